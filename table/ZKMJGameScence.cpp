// The table scene's object, its layout, its visits and its resets. The other files of the
// table scene hold the game messages, the operate panel, the touches, the restore, the
// buttons, the centre panel, the game end, the match end and the dismiss vote.

#include "table/ZKMJGameScence.h"

#include <cstdio>
#include <cstring>

#include "platform/engine/Actions.h"
#include "platform/engine/Clock.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TimerManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/Timeline.h"
#include "platform/ui/WidgetFind.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"
#include "seat/ZKMJSoundFun.h"
#include "services/NoticeMsg.h"
#include "services/UserInfo.h"
#include "table/LobbyHooks.h"
#include "table/ZKGameManager.h"
#include "table/ZKSetScence.h"

namespace {

// Builds the table layer once in init and then reuses it for each visit. init loads the scene
// files, looks up their nodes by name into plain pointers and creates the three seats, so the
// later methods rely on it having succeeded. Each visit runs from onEnter, which resets everything
// through EnterScence and defaultState, to onExit, which stops timers through HideAll and empties
// the seats. Smaller resets serve other moments: cleanDeskInfo clears the cards, and recoverGame
// cancels pending steps before a restore. Nodes the layout may lack are tested for null before
// use.
constexpr const char* kSceneFile = "kv_game_res/GameScene.csb";
constexpr const char* kQuitSceneFile = "kv_game_res/QuitScene.csb";
constexpr const char* kDismissSceneFile = "kv_game_res/DissMissScene.csb";
constexpr const char* kBackgroundMusic = "sound/background.mp3";
// Length of the black cover's fade-out in onEnter, which the player sees as the table fading in.
constexpr double kFadeInSeconds = 1.0;

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }

// A scene file sized to the screen and laid out, or none.
engine::Node* loadScreen(const char* file) {
    engine::Node* node = ui::SceneReader::createNode(file);
    if (node != nullptr) {
        // The size has to be set before doLayout, which arranges the children within it.
        node->setContentSize(visibleSize());
        ui::doLayout(node);
    }
    return node;
}

// Accepts null, so resets can name optional layout nodes without testing each one.
void hide(engine::Node* node) {
    if (node != nullptr) {
        node->setVisible(false);
    }
}

}  // namespace

ZKMJGameScence::ZKMJGameScence() {
    // Every user who sits down at the table has its IP and head-image address asked for.
    m_bQueryIndividual = 1;
}

// Destroys the seats while the table's other members still exist, since each seat holds a pointer
// back to the table. The plain pointers in m_pPlayers and m_pSelfPlayer must not be used after
// this.
ZKMJGameScence::~ZKMJGameScence() {
    for (auto& seat : m_kSeats) {
        seat.reset();
    }
}

engine::Scene* ZKMJGameScence::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // If no table can be created, the caller still receives a scene, only an empty one.
    if (ZKMJGameScence* table = create()) {
        scene->addChild(table);
    }
    return scene;
}

// Initialisation -----------------------------------------------------------------------------

bool ZKMJGameScence::init() {
    if (!GameBase::init()) {
        return false;
    }
    setPosition(engine::Director::getInstance()->getVisibleOrigin());
    setTag(kTableTag);
    for (const char* sheet : {"ui3.plist", "kv_game_res/card.plist", "ui1.plist"}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    m_pRootNode = loadScreen(kSceneFile);
    if (m_pRootNode == nullptr) {
        ZK_LOGE("ZKMJGameScence: %s could not be loaded", kSceneFile);
        return false;
    }
    addChild(m_pRootNode);
    bindLayout();
    initAnimation();
    bindEndOfGameLayouts();
    initQuitLayer();
    initDismissLayer();
    initSeats();
    // The seats know the centre card and the deal's places from the start: a game restored
    // before any deal of this run shows its face-down draws there too.
    handDealPositionsToSeats();
    initSettings();
    initButton();
    initNet();
    initTouch();
    if (engine::Sprite* small = engine::Sprite::createWithSpriteFrameName("b_s_card1.png")) {
        m_sizeSmallCard = small->getContentSize();
    }
    if (auto* back = cardInfoChild<ui::ImageView>("bigCardBack")) {
        back->setLocalZOrder(10);
        back->loadTexture("bigCardBack.png", ui::ImageSource::Frame);
    }
    initTurnIndicator();
    initTimer();
    setRootText("textFanxing", "");
    return true;
}

void ZKMJGameScence::bindLayout() {
    m_pRoomInfo = ui::childByName(m_pRootNode, "roomInfo");
    m_pCardInfo = ui::childByName(m_pRootNode, "cardInfo");
    if (engine::Node* bigCard = cardInfoChild<engine::Node>("bigCard")) {
        bigCard->setLocalZOrder(11);
        bigCard->setVisible(false);
    }
    m_pSelectChiBg = ui::findChild<ui::ImageView>(m_pRootNode, "bgSelectChi");
    if (m_pSelectChiBg != nullptr) {
        m_pBtnSelectClose = ui::findChild<ui::Button>(m_pSelectChiBg, "btnSelectClose");
        m_pSelectChiBg->setVisible(false);
        // Read now, while the panel still stands where the layout file put it.
        m_posSelectChi = m_pSelectChiBg->getPosition();
    }
    m_pOutCardTip.reset();
    m_cbChiCount = 0;
    if (m_pBtnSelectClose != nullptr) {
        m_pBtnSelectClose->setPressedZoomEnabled(true);
        m_pBtnSelectClose->addClickEventListener([this](engine::Node* sender) { closeChiSelect(sender); });
    }
    m_pTipsNode = ui::childByName(m_pRootNode, "TipsNode");
    hide(m_pTipsNode);
    m_pOutCardLine = ui::childByName(m_pRootNode, "outCardLine");
    if (m_pOutCardLine != nullptr) {
        m_pOutCardLine->setVisible(false);
        // The line's layout position is kept for the same reason as that of the chi panel.
        m_posOutCardLine = m_pOutCardLine->getPosition();
    }
    m_pBiaoQingBg = ui::childByName(m_pRootNode, "biaoQingBg");
    hide(m_pBiaoQingBg);
    m_pVoiceBg = ui::childByName(m_pRootNode, "voiceBg");
    m_pVoiceProcess = m_pVoiceBg ? ui::findChild<ui::LoadingBar>(m_pVoiceBg, "voiceProcess") : nullptr;
    hide(m_pVoiceBg);
}

void ZKMJGameScence::bindEndOfGameLayouts() {
    m_pLeftCardsLayout = ui::findChild<ui::Layout>(m_pRootNode, "leftCards");
    hide(m_pLeftCardsLayout);
    // Stays null when the layout has no leftCards node, so code that copies the template has to
    // allow for that.
    m_pLeftCardTemplate = m_pLeftCardsLayout ? ui::childByName(m_pLeftCardsLayout, "cardImg") : nullptr;
    hide(ui::childByName(m_pRootNode, "handCardLayout_1"));
    hide(ui::childByName(m_pRootNode, "handCardLayout_2"));
}

void ZKMJGameScence::initQuitLayer() {
    m_pQuitLayer = loadScreen(kQuitSceneFile);
    // Without this screen m_pQuitLayer stays null, and the table still initialises.
    if (m_pQuitLayer == nullptr) {
        return;
    }
    addChild(m_pQuitLayer);
    // May be null; bindButton then binds nothing and returns none.
    engine::Node* confirm = ui::childByName(m_pQuitLayer, "confirmBg");
    bindButton(confirm, "btnCancel", [this](engine::Node* sender) { hideQuitLayer(sender); });
    bindButton(confirm, "btnConfirm", [this](engine::Node* sender) { confirmQuit(sender); });
    m_pQuitLayer->setVisible(false);
}

void ZKMJGameScence::initDismissLayer() {
    m_pDismissLayer = loadScreen(kDismissSceneFile);
    if (m_pDismissLayer == nullptr) {
        return;
    }
    addChild(m_pDismissLayer);
    engine::Node* bg = ui::childByName(m_pDismissLayer, "bg");
    if (bg != nullptr) {
        m_pDismissText = ui::childByName(bg, "nodeText");
        m_pDismissTimeText = ui::findChild<ui::Text>(bg, "timeText");
    }
    // Runs after the text nodes are bound but before the two buttons are, so m_pBtnAgree and
    // m_pBtnReject are still null during this first call.
    reSetDissMissScene();
    m_pBtnAgree = bindButton(bg, "btnAgree", [this](engine::Node* sender) { applyDismiss(sender); });
    m_pBtnReject =
        bindButton(bg, "btnReject", [this](engine::Node* sender) { rejectDismissVote(sender); });
}

void ZKMJGameScence::initSeats() {
    for (int i = 0; i < 3; ++i) {
        engine::Node* seatRoot = ui::childByName(m_pRootNode, "player_" + std::to_string(i));
        // Seat i takes the layout node of the same number, so seat 2 is drawn in player_2.
        // m_kSeats owns the object and m_pPlayers only refers to it. The play rule is passed again
        // in each defaultState.
        m_kSeats[i] = std::make_unique<ZKMJPlayer>(i, seatRoot, m_dwPlayRule);
        m_kSeats[i]->m_pGameScence = this;
        m_pPlayers[static_cast<std::size_t>(i)] = m_kSeats[i].get();
    }
    // Seat 0 is the local user's place on screen, whatever chair number the user has in the room.
    m_pSelfPlayer = m_pPlayers[0];
}

void ZKMJGameScence::initSettings() {
    // A settings layer that cannot be set up is left out; the settings button then does
    // nothing.
    ZKSetScence* settings = ZKSetScence::create();
    if (settings == nullptr) {
        ZK_LOGW("ZKMJGameScence: no settings layer");
        return;
    }
    addChild(settings, 10, kSettingsTag);
    settings->hideAll();
}

// Visits ------------------------------------------------------------------------------------

void ZKMJGameScence::onEnter() {
    GameBase::onEnter();
    // Must come before the fade layer is added: EnterScence removes any child with kFadeLayerTag
    // and would take the new cover away at once.
    EnterScence();
    m_isFirstGame = 1;
    engine::LayerColor* fade = engine::LayerColor::create(engine::Color4B{0, 0, 0, 255});
    if (fade != nullptr) {
        // Order 1000 puts the cover above the table's other children, such as the settings layer
        // at 10. It starts fully opaque and removes itself when the fade ends.
        addChild(fade, 1000, kFadeLayerTag);
        fade->runAction(engine::Sequence::create(
            {engine::FadeOut::create(kFadeInSeconds), engine::RemoveSelf::create()}));
    }
}

void ZKMJGameScence::onEnterTransitionDidFinish() { GameBase::onEnterTransitionDidFinish(); }

void ZKMJGameScence::onExit() {
    GameBase::onExit();
    HideAll();
    // The table object outlives the visit, so users and total scores are cleared here rather than
    // left to destruction.
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->initHeadInfo();
        seat->setUserItem(nullptr);
        seat->initHeadInfo();
        seat->reSetTotalScore();
    }
    // The overlay is a shared singleton rather than a child of the table, so it does not go away
    // with the table's scene.
    LoadingOverlay::getInstance()->remove();
    m_isFirstGame = 0;
}

void ZKMJGameScence::EnterScence() {
    moveLife(GameLifeCycle::Event::Exit);
    stopAllActions();
    m_pRootNode->setVisible(true);
    defaultState();
    removeChildByTag(kMatchSummaryTag);
    removeChildByTag(kFadeLayerTag);
    m_bTurnTimerRed = 0;
    if (m_bPrivateEnd != 0) {
        // That match is over: the record of its games is no record of the next room.
        m_vecGameScores.clear();
        m_dwScoresRoomNumber = 0;
    }
    m_bPrivateEnd = 0;
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->cleanDeskInfo();
    }
    engine::AudioPlayer::getInstance()->setEffectsVolume(
        engine::SettingsStore::getInstance()->getFloat(ZKSetScence::kEffectKey, 1.0f));
    ZKMJSoundFun::stopBackMusic();
    ZKMJSoundFun::playBackMusic(kBackgroundMusic);
    unschedule(kHeadScheduleKey);
    schedule([this](float dt) { updatePlayerHead(dt); }, kHeadScheduleKey, 1.0f);
    initChi();
    NoticeMsg::getInstance()->resetUi();
    // Users left from an earlier visit go. The room connection seats this visit's users while
    // it attaches the table, before the table's scene comes on screen, so the seats the table
    // base lists now are current and keep their players.
    for (ZKMJPlayer* seat : m_pPlayers) {
        if (getGamePlayerByUserItem(seat->getUserItem()) != seat) {
            seat->setUserItem(nullptr);
        }
    }
    std::memset(m_pUpdateData, 0, sizeof(m_pUpdateData));
    unscheduleUpdate();
    scheduleUpdate();
    if (m_pBtnDismiss != nullptr) {
        m_pBtnDismiss->setPressedZoomEnabled(true);
        m_pBtnDismiss->addClickEventListener([this](engine::Node* sender) { showQuitLayer(sender); });
    }
}

void ZKMJGameScence::defaultState() {
    m_cbMustOutCard = 0;
    // kNoChair marks that no one has discarded; 0 would not do, since it is a valid chair number.
    m_wOutCardUser = game_cmd::kNoChair;
    m_vecDismissChairs.clear();
    m_bOutCardData = 0;
    m_iLeftCardCount = 0;
    initChi();
    cleanHandCards();
    hideCardInfoDirection();
    // The result layer is found by name, while the match summary and the fade layer are found by
    // tag.
    removeChildByName(kWinLayerName);
    showReadyButton(false);
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->defaultState(m_dwPlayRule);
        seat->EndGame();
    }
    hide(m_pOperateNode);
    hide(m_pTipsNode);
    hide(m_pCardInfo);
    hide(m_pOutCardLine);
    hide(m_pVoiceBg);
    m_bLuoSelect = 0;
    m_bDismissRunning = 0;
    setRootText("textFanxing", "");
    cleanLeftCards();
    // Comes last so that the refresh works from the card data and left-card count already set to
    // zero above.
    updateCardInfo(false);
}

// Narrower than defaultState: it clears the cards on the table but leaves the dismiss vote, the
// ready button, the operate panel and the record of who discarded last untouched in this method.
void ZKMJGameScence::cleanDeskInfo() {
    cleanHandCards();
    cleanLeftCards();
    // Cleared before the refresh below, so the centre card is not drawn again from the old
    // discard.
    m_bOutCardData = 0;
    updateCardInfoCard(false);
    hide(m_pCardInfo);
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->cleanDeskInfo();
    }
}

void ZKMJGameScence::HideAll() {
    moveLife(GameLifeCycle::Event::Exit);
    // A recording still held when the table goes must not keep the recorder running and the
    // sound muted in the lobby.
    dropRecording();
    m_pRootNode->setVisible(false);
    hide(m_pDismissLayer);
    hide(m_pQuitLayer);
    hide(m_pTipsNode);
    TimerManager::getInstance().cancelTimers(static_cast<TimeNode*>(this));
    unschedule(kHeadScheduleKey);
    unschedule(kAutoReadyKey);
    unscheduleUpdate();
    removeChildByTag(kMatchSummaryTag);
    removeChildByTag(kFadeLayerTag);
    m_bTurnTimerRed = 0;
    std::memset(m_pUpdateData, 0, sizeof(m_pUpdateData));
}

void ZKMJGameScence::recoverGame() {
    m_cbMustOutCard = 0;
    dropRecording();
    initChi();
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->recoverGame();
    }
    unschedule(kAutoReadyKey);
    // What was waiting to go out belongs to the table before the drop; the restore decides
    // anew what is due.
    moveLife(GameLifeCycle::Event::Reconnect);
    cleanGameEndInfo();
}

bool ZKMJGameScence::SetupGameClient() {
    // The whole client setup is this reset, and it reports success unconditionally.
    recoverGame();
    return true;
}

void ZKMJGameScence::ResetGameClient() {}

void ZKMJGameScence::ExitGame() {
    GameBase::ExitGame();
    ZKGameManager* manager = ZKGameManager::pInstance();
    LobbyHooks* hooks = manager ? manager->getLobbyHooks() : nullptr;
    if (hooks == nullptr) {
        ZK_LOGW("ZKMJGameScence::ExitGame: no lobby to return to");
        return;
    }
    // The lobby scene is made before anything on screen changes. If none comes back, the overlay
    // is still removed but the table stays. After a replacement the table object lives on, because
    // the game manager holds a reference to it.
    engine::Scene* lobby = hooks->makeLobbyRootScene();
    LoadingOverlay::getInstance()->remove();
    if (lobby != nullptr) {
        engine::Director::getInstance()->replaceScene(lobby);
    }
}

// The close code is ignored: every close leaves the table in the same way.
void ZKMJGameScence::OnGFGameClose(int) { ExitGame(); }

void ZKMJGameScence::playVoiceAction(int chair, float seconds) {
    // The room relays voices of up to eight chairs; a chair beyond the three of this game would
    // wrap onto another player's seat and show his bubble for a voice he never sent.
    if (!game_records::isChair(static_cast<unsigned>(chair))) {
        ZK_LOGW("ZKMJGameScence: voice of chair %d shown on no seat", chair);
        return;
    }
    getPlayerByChairID(chair)->playVoiceAction(seconds);
}

void ZKMJGameScence::queryPlayerInfo() {
    for (ZKMJPlayer* seat : m_pPlayers) {
        if (seat->getUserItem() == nullptr) {
            return;
        }
        m_kIndividualMission.query(static_cast<int>(seat->GetUserID()), false);
    }
}

bool ZKMJGameScence::sendGameMessage(int sub, const void* data, int size) {
    // With null data only the message number is sent, and size is ignored.
    return data == nullptr ? SendSocketData(sub) : SendSocketData(sub, data, size);
}

void ZKMJGameScence::playChairVoice(uint16_t chair) { playLastTalkOfChair(chair); }

Card* ZKMJGameScence::getSmallCard(uint8_t card) {
    Card* sprite = Card::create(card);
    if (sprite == nullptr) {
        return nullptr;
    }
    // The card code is turned into an index, the index into the name of the small frame, and that
    // frame replaces the face the card was created with. The caller gets null if the card could
    // not be created.
    const uint8_t index = CGameLogic::getInstance()->SwitchToCardIndex(card);
    sprite->setSpriteFrame(CGameLogic::getInstance()->getCardNameByIndex(index, CARD_SIZE_SMALL));
    return sprite;
}

// Uses the local seat to make the card, so it may only be called once initSeats has run.
Card* ZKMJGameScence::getCardByType(uint8_t card) { return m_pSelfPlayer->getCardByType(card); }

// Helpers ----------------------------------------------------------------------------------

void ZKMJGameScence::moveLife(GameLifeCycle::Event event) {
    const GameLifeCycle::Phase before = m_kLife.phase();
    if (m_kLife.handle(event)) {
        phaseEnded(before, event);
    }
    // A game result is pending or shown exactly while the game's end runs.
    m_bWinLayerShow = m_kLife.resultDue() ? 1 : 0;
}

void ZKMJGameScence::phaseEnded(GameLifeCycle::Phase ended, GameLifeCycle::Event event) {
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->resetHandState();
    }
    m_bCardInfoAnimate = false;
    // An offer belongs to the turn that made it: a restore shows again the one still due.
    hide(m_pOperateNode);
    closeChiChoice();
    if (ended == GameLifeCycle::Phase::Ending) {
        // The open hands and the undrawn cards of the game that has gone.
        cleanHandCards();
        cleanLeftCards();
    }
    if (ended == GameLifeCycle::Phase::Result || m_kLife.inPlay()) {
        // The result's ready button goes with it, and a game in play has no ready to give.
        showReadyButton(false);
    }
    // The turn timer belongs to a game in play; a new deal starts it afresh at its first turn.
    if (event == GameLifeCycle::Event::Deal || !m_kLife.inPlay()) {
        hideTime();
    }
}

void ZKMJGameScence::dealFinished() { moveLife(GameLifeCycle::Event::DealShown); }

void ZKMJGameScence::showReadyButton(bool shown) {
    // Looked up on each call; a layout without the button makes this a no-op.
    if (engine::Node* ready = ui::childByName(m_pRootNode, "ready_btn")) {
        ready->setVisible(shown);
    }
}

void ZKMJGameScence::setRootText(const char* name, const std::string& text) {
    if (auto* label = ui::findChild<ui::Text>(m_pRootNode, name)) {
        label->setString(text);
    }
}

// The local time ------------------------------------------------------------------------------

std::string gettimecurrent(bool longForm) {
    const engine::WallTime now = engine::clock().localTime();
    char text[64];
    if (longForm) {
        std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month,
                      now.day, now.hour, now.minute, now.second);
    } else {
        // The short form starts with a blank and pads to two digits: 9 hours and 7 minutes give "
        // 09:07".
        std::snprintf(text, sizeof(text), " %02d:%02d", now.hour, now.minute);
    }
    // The characters are copied into the returned string, so the local buffer may end with the
    // function.
    return text;
}
