// Operations still to be written; each moves to its topic's file when it is built.
#include "platform/engine/Action.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"
#include "seat/ZKMJTableScene.h"

// Gives the seat's operations bodies that do nothing, so a call that lands here changes neither
// the hand, the weaves nor the screen. Operations with a result hand back a neutral value: zero
// for numbers, false for tests, null for cards, actions and views, an empty string for names.
// Parameters are left unnamed because no body reads them. No state is kept and no order of calls
// is needed, but callers must be ready for the neutral results, above all the null pointers.
void ZKMJPlayer::PlayerEnter() {  }
void ZKMJPlayer::PlayerLeave() {  }
void ZKMJPlayer::upPlayerInfo() {  }
void ZKMJPlayer::upPlayerState() {  }
void ZKMJPlayer::playVoiceAction(float) {  }
void ZKMJPlayer::defaultState(uint32_t) {  }
void ZKMJPlayer::cleanDeskInfo() {  }
void ZKMJPlayer::setFreeInfo() {  }
void ZKMJPlayer::recoverGame() {  }
void ZKMJPlayer::EndGame() {  }
void ZKMJPlayer::showAddr() {  }
void ZKMJPlayer::initHeadInfo() {  }
void ZKMJPlayer::setBanker(bool, uint32_t) {  }
void ZKMJPlayer::showFangzhu() {  }
void ZKMJPlayer::hideFangzhu() {  }
void ZKMJPlayer::setLeaveImg(bool) {  }
void ZKMJPlayer::showHeadInfo(ZKMJTableScene*) {  }
void ZKMJPlayer::hideHeadInfo(engine::Touch*) {  }
void ZKMJPlayer::setScoreValue(int32_t) {  }
void ZKMJPlayer::reSetScore() {  }
void ZKMJPlayer::setScore(int32_t) {  }
void ZKMJPlayer::setTotalScore(int32_t) {  }
void ZKMJPlayer::reSetTotalScore() {  }
void ZKMJPlayer::playSound(uint32_t, bool) {  }
void ZKMJPlayer::showAnimation(const std::string&) {  }
void ZKMJPlayer::hideImage() {  }
void ZKMJPlayer::hideDangdi() {  }
void ZKMJPlayer::showImage(const std::string&) {  }
void ZKMJPlayer::showExpression(uint32_t) {  }
void ZKMJPlayer::playEffect(const std::string&) {  }
void ZKMJPlayer::showDianPao() {  }
void ZKMJPlayer::showDangDi() {  }
// The size is 0, so a caller that divides by it or spaces cards with it has to allow for zero.
float ZKMJPlayer::initCardSize() { return 0.0f; }
void ZKMJPlayer::initCardOrgPos() {  }
void ZKMJPlayer::sortWeaveCards(bool) {  }
void ZKMJPlayer::addSameCards() {  }
void ZKMJPlayer::setCardZorder(engine::Node*) {  }
// Null means there is no action, so a caller has to test the result before it runs it or puts it
// in a sequence.
engine::Action* ZKMJPlayer::cardMoveToDelay(Card*, float, engine::Vec2) { return nullptr; }
void ZKMJPlayer::resetHandCards() {  }
void ZKMJPlayer::clearHandCards() {  }
void ZKMJPlayer::cleanCardsInfo() {  }
void ZKMJPlayer::addHandCard(uint8_t) {  }
Card* ZKMJPlayer::getCardByType(uint8_t) const { return nullptr; }
// The list comes in by mutable reference, yet it is left as it was; the result is null whatever
// the list holds.
Card* ZKMJPlayer::getCardByType(uint8_t, std::vector<engine::RefPtr<Card>>&) const { return nullptr; }
void ZKMJPlayer::showHuHandCards(const std::vector<tagWeaveItem>&) {  }
// Null stands for no card at that position, which is also what a caller has to expect for a point
// beside the hand.
Card* ZKMJPlayer::getCardByPos(engine::Vec2) const { return nullptr; }
Card* ZKMJPlayer::getTopCardByPos(engine::Vec2, const Card*) const { return nullptr; }
// The result is a value-initialised Vec2, which a caller cannot tell from a real position with the
// same coordinates.
engine::Vec2 ZKMJPlayer::getCardTopPos(const Card*, const Card*) const { return {}; }
int ZKMJPlayer::getColCount(const Card*) const { return 0; }
// Left and right edge are both 0, so a width taken as their difference is 0 as well.
float ZKMJPlayer::getLeftPointX() const { return 0.0f; }
float ZKMJPlayer::getRightPointX() const { return 0.0f; }
// With both edge tests false, the hand counts as lying within its bounds on either side.
bool ZKMJPlayer::isOutOfLeft() const { return false; }
bool ZKMJPlayer::isOutOfRight() const { return false; }
void ZKMJPlayer::removeCard(Card*) {  }
void ZKMJPlayer::removeCards(const std::vector<Card*>&) {  }
void ZKMJPlayer::sortSameCards(const uint8_t*, bool) {  }
void ZKMJPlayer::sortCards(bool) {  }
void ZKMJPlayer::showHuHandCards() {  }
bool ZKMJPlayer::ccTouchBegan(engine::Touch*, ZKMJTableScene*) { return false; }
void ZKMJPlayer::ccTouchMoved(engine::Touch*) {  }
bool ZKMJPlayer::ccTouchEnded(engine::Touch*, engine::Vec2, engine::Vec2) { return false; }
void ZKMJPlayer::SendCard(Card*, engine::Vec2) {  }
// The card is a reference to the caller's own pointer, which would let a body replace or clear it;
// the pointer comes back unchanged.
void ZKMJPlayer::playerMoveCard(Card*&, engine::Vec2) {  }
void ZKMJPlayer::touchCardMoveTo(Card*&, engine::Vec2) {  }
void ZKMJPlayer::sortMoveCard(Card*) {  }
void ZKMJPlayer::moveCards(engine::Vec2) {  }
void ZKMJPlayer::updateHandCard(const uint8_t*, uint8_t) {  }
// The bytes are card indexes, not card codes: takeFromHandDisplay fills the list with one entry
// for each copy to take, so {7, 7} asks for two cards of index 7. The pointer overload carries its
// length separately.
void ZKMJPlayer::updateHandCard(const std::vector<uint8_t>&) {  }
void ZKMJPlayer::moveWeaveCard(const std::vector<uint8_t>&) {  }
void ZKMJPlayer::moveInsert(Card*&, engine::Vec2, engine::Vec2, engine::Vec2) {  }
void ZKMJPlayer::cardMoveBoth(Card*&, engine::Vec2, engine::Vec2) {  }
void ZKMJPlayer::cardMoveLeft(Card*&, engine::Vec2, engine::Vec2) {  }
void ZKMJPlayer::cardMoveRight(Card*&, engine::Vec2, engine::Vec2) {  }
float ZKMJPlayer::startGame(const uint8_t*, ZKMJTableScene*, int, engine::Vec2) { return 0.0f; }
void ZKMJPlayer::cardFadeAction(Card*, float) {  }
void ZKMJPlayer::sendCardsMove() {  }
ui::ImageView* ZKMJPlayer::createCardBack() { return nullptr; }
void ZKMJPlayer::sendCardAction(ui::ImageView*, float, int) {  }
void ZKMJPlayer::cleanSendCardAction() {  }
void ZKMJPlayer::sendStartMsg() {  }
void ZKMJPlayer::showLastCard(uint8_t) {  }
void ZKMJPlayer::cardMoveToAndFlip(engine::Node*, float, engine::Vec2) {  }
void ZKMJPlayer::showFrontCallBack(engine::Node*) {  }
void ZKMJPlayer::showFrontCard(Card*) {  }
void ZKMJPlayer::addFoulCard(uint8_t) {  }
void ZKMJPlayer::addFoulCards(const uint8_t*) {  }
// setPaoCardResoult calls this before it checks which seat acts, and calls showFoulCards right
// after. It therefore has to accept a card that this seat never passed.
void ZKMJPlayer::removeFoulCard(uint8_t) {  }
void ZKMJPlayer::showFoulCards() {  }
void ZKMJPlayer::addAllFoul(uint8_t) {  }
void ZKMJPlayer::cleanAllFoul() {  }
// The answer steers two places. On false, updateShowWeaveCards draws a wei covered unless it is
// asked to reveal, and setWeiCardResoult shows sao.png rather than guoSao.png and plays the voice
// of the action itself.
bool ZKMJPlayer::isWeiFoul(uint8_t) const { return false; }
void ZKMJPlayer::bigCardMoveToFoul(engine::Node*, engine::Vec2) {  }
void ZKMJPlayer::showHideCard(uint8_t, bool) {  }
void ZKMJPlayer::removeHideCard() {  }
void ZKMJPlayer::hideBigCard() {  }
void ZKMJPlayer::showBigCard(uint8_t) {  }
void ZKMJPlayer::showBigCardBack(uint8_t, bool) {  }
void ZKMJPlayer::cleanBigCardClone() {  }
void ZKMJPlayer::cleanCloneCardInfo() {  }
void ZKMJPlayer::setWeaveItemArray(const tagWeaveItem*, int, bool) {  }
bool ZKMJPlayer::isExistWeave(uint8_t, uint32_t) const { return false; }
void ZKMJPlayer::updateShowWeaveCards(bool, bool) {  }
void ZKMJPlayer::showWeaveCards(uint8_t*, uint8_t, bool, uint8_t, uint32_t, bool, bool) {  }
void ZKMJPlayer::onClickWeave(engine::Node*, ui::TouchEventType, engine::Node*, uint8_t, int) {  }
void ZKMJPlayer::showConverCard(engine::Node*, uint8_t, int) {  }
void ZKMJPlayer::hideConverCard(engine::Node*, uint8_t, int) {  }
void ZKMJPlayer::showWeaveCardsAction(const uint8_t*, int, uint32_t, bool) {  }
void ZKMJPlayer::cleanWeaveActions() {  }
void ZKMJPlayer::defalutWeaveArray() {  }
void ZKMJPlayer::showWeaveCards(const std::vector<Card*>&, bool) {  }
std::string ZKMJPlayer::getWeaveNameByKind(uint32_t) const { return {}; }
void ZKMJPlayer::showHuAnimation(const std::string&) {  }
std::string ZKMJPlayer::getCardNameByIndex(uint8_t, CARD_SIZE) const { return {}; }
void ZKMJPlayer::getCardNameByIndex(uint8_t, char*, std::size_t, CARD_SIZE) const {  }
engine::SpriteFrame* ZKMJPlayer::getCardFrameByIndex(uint8_t, CARD_SIZE) const { return nullptr; }
void ZKMJPlayer::setCardFrame(OutCardInfo&, uint8_t) {  }
void ZKMJPlayer::setTiCardResoult(const CMD_S_UserTiCard*, bool) {  }
void ZKMJPlayer::setPaoCardResoult(const CMD_S_UserPaoCard*) {  }
void ZKMJPlayer::setWeiCardResoult(const CMD_S_UserWeiCard*, bool, bool) {  }
void ZKMJPlayer::setPengCardResoult(const CMD_S_UserPengCard*) {  }
void ZKMJPlayer::setChiCardResoult(const CMD_S_UserChiCard*) {  }
void ZKMJPlayer::init() {}
