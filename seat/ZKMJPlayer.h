#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/RefPtr.h"
#include "rules/GameLogicDefine.h"
#include "seat/WeaveActionRecords.h"
#include "services/GamePlayer.h"

namespace engine {
class Action;
class Node;
class Sprite;
class SpriteFrame;
class Touch;
}  // namespace engine

namespace ui {
class Button;
class ImageView;
class Layout;
class Text;
class TextAtlas;
enum class TouchEventType;
}  // namespace ui

class Card;
class ZKMJTableScene;

// A record type that only `setCardFrame` names.
struct OutCardInfo {
    uint8_t cbCardData = 0;
};

// The view of one seat at the table: the head (nickname, head image, scores, banker, owner,
// ready and offline marks), the local player's hand in columns and layers, the weaves, the
// passed cards, the voice bubble and the action pictures. It drives the seat panel
// "player_<index>" of the table's scene file; index 0 is the local player at the bottom.
//
// The table makes three of them once and keeps them for the whole run; the same seat serves
// one user after another and is only reset in between. Everything runs on the main thread.
class ZKMJPlayer : public GamePlayer {
public:
    // Hand geometry: ten columns of at most four layers.
    static constexpr int kColumnCount = 10;
    static constexpr int kLayerCount = 4;
    // A card is "at" a place when both coordinates differ by at most this much.
    static constexpr float kSlotTolerance = 10.0f;
    static constexpr int kMaxWeaveCount = 7;

    ZKMJPlayer(int index, engine::Node* seatNode, uint32_t rule);
    ~ZKMJPlayer() override;
    ZKMJPlayer(const ZKMJPlayer&) = delete;
    ZKMJPlayer& operator=(const ZKMJPlayer&) = delete;

    // Construction, hooks and resets ------------------------------------------------------
    void init();
    void PlayerEnter() override;
    void PlayerLeave() override;
    void upPlayerInfo() override;
    void upPlayerState() override;
    void playVoiceAction(float seconds) override;
    void defaultState(uint32_t rule);
    void cleanDeskInfo();
    void setFreeInfo();
    void recoverGame();
    void EndGame();
    // Ends whatever the hand is in the middle of, so that it stands at rest: a deal still
    // running (the cards the server took meanwhile leave the display), the card under the
    // finger (back in its place), the moves holding the hand, a sao chuan card waiting for
    // the deal, a weave redraw still to come. Every rebuild of the hand starts with it, and
    // the table calls it whenever a phase of the game ends.
    void resetHandState();
    int getIdex() const { return m_iIdex; }
    engine::Node* getPlayerNode() const { return m_pSeatNode; }

    // Head, popup and scores ---------------------------------------------------------------
    void showAddr();
    void initHeadInfo();
    void setBanker(bool isBanker, uint32_t rule);
    void showFangzhu();
    void hideFangzhu();
    void setLeaveImg(bool show);
    void showHeadInfo(ZKMJTableScene* table);
    void hideHeadInfo(engine::Touch* touch);
    void setScoreValue(int32_t score);
    void reSetScore();
    void setScore(int32_t delta);
    void setTotalScore(int32_t total);
    void reSetTotalScore();

    // Voices, action pictures ----------------------------------------------------------------
    void playSound(uint32_t code, bool isHu);
    void showAnimation(const std::string& file);
    void hideImage();
    void hideDangdi();
    void showImage(const std::string& frameName);
    void showExpression(uint32_t n);
    void playEffect(const std::string& file);
    void showDianPao();
    void showDangDi();

    // Hand layout --------------------------------------------------------------------------
    float initCardSize();
    void initCardOrgPos();
    void sortWeaveCards(bool animated);
    void addSameCards();
    void setCardZorder(engine::Node* node);
    engine::Action* cardMoveToDelay(Card* card, float delay, engine::Vec2 position);
    void resetHandCards();
    void clearHandCards();
    void cleanCardsInfo();
    void addHandCard(uint8_t card);
    Card* getCardByType(uint8_t card) const;
    Card* getCardByType(uint8_t card, std::vector<engine::RefPtr<Card>>& list) const;
    void showHuHandCards(const std::vector<tagWeaveItem>& groups);
    Card* getCardByPos(engine::Vec2 position) const;
    Card* getTopCardByPos(engine::Vec2 position, const Card* except) const;
    engine::Vec2 getCardTopPos(const Card* card, const Card* moving) const;
    int getColCount(const Card* card) const;
    float getLeftPointX() const;
    float getRightPointX() const;
    bool isOutOfLeft() const;
    bool isOutOfRight() const;
    void removeCard(Card* card);
    void removeCards(const std::vector<Card*>& cards);
    Card* getTouchCard() const { return m_pTouchCard; }
    void sortSameCards(const uint8_t counts[kCardIndexCount], bool animated);
    void sortCards(bool animated);
    void showHuHandCards();

    // Dragging, dropping, discarding ---------------------------------------------------------
    bool ccTouchBegan(engine::Touch* touch, ZKMJTableScene* table);
    void ccTouchMoved(engine::Touch* touch);
    bool ccTouchEnded(engine::Touch* touch, engine::Vec2 line, engine::Vec2 other);
    void SendCard(Card* card, engine::Vec2 other);
    void playerMoveCard(Card*& card, engine::Vec2 start);
    void touchCardMoveTo(Card*& card, engine::Vec2 target);
    void sortMoveCard(Card* card);
    void moveCards(engine::Vec2 gap);
    void updateHandCard(const uint8_t* indexes, uint8_t count);
    void updateHandCard(const std::vector<uint8_t>& indexes);
    void moveWeaveCard(const std::vector<uint8_t>& indexes);
    void moveInsert(Card*& card, engine::Vec2 start, engine::Vec2 point, engine::Vec2 other);
    void cardMoveBoth(Card*& card, engine::Vec2 start, engine::Vec2 point);
    void cardMoveLeft(Card*& card, engine::Vec2 start, engine::Vec2 point);
    void cardMoveRight(Card*& card, engine::Vec2 start, engine::Vec2 point);

    // Dealing and card flights -------------------------------------------------------------
    float startGame(const uint8_t cards[kMaxHandCardCount], ZKMJTableScene* table, int count,
                    engine::Vec2 origin);
    void cardFadeAction(Card* card, float delay);
    void sendCardsMove();
    ui::ImageView* createCardBack();
    void sendCardAction(ui::ImageView* back, float delay, int direction);
    void cleanSendCardAction();
    void sendStartMsg();
    void showTakenDuringDeal();
    void dropHandSprites();
    void showLastCard(uint8_t card);
    void cardMoveToAndFlip(engine::Node* card, float delay, engine::Vec2 target);
    void showFrontCallBack(engine::Node* card);
    void showFrontCard(Card* card);

    // Shown and passed cards ---------------------------------------------------------------
    void addFoulCard(uint8_t card);
    void addFoulCards(const uint8_t counts[kCardIndexCount]);
    void removeFoulCard(uint8_t card);
    void showFoulCards();
    void addAllFoul(uint8_t card);
    void cleanAllFoul();
    bool isWeiFoul(uint8_t card) const;
    void bigCardMoveToFoul(engine::Node* bigCard, engine::Vec2 worldPosition);
    void showHideCard(uint8_t card, bool isOwn);
    void removeHideCard();
    void hideBigCard();
    void showBigCard(uint8_t card);
    void showBigCardBack(uint8_t card, bool showFace);
    void cleanBigCardClone();
    void cleanCloneCardInfo();

    // Weaves ---------------------------------------------------------------------------------
    void setWeaveItemArray(const tagWeaveItem* items, int count, bool isSelf);
    bool isExistWeave(uint8_t card, uint32_t kind) const;
    void updateShowWeaveCards(bool flag, bool reveal);
    void showWeaveCards(uint8_t cards[4], uint8_t count, bool flag, uint8_t centre, uint32_t kind,
                        bool passed, bool reveal);
    void onClickWeave(engine::Node* touched, ui::TouchEventType type, engine::Node* column,
                      uint8_t card, int count);
    void showConverCard(engine::Node* column, uint8_t card, int count);
    void hideConverCard(engine::Node* column, uint8_t card, int count);
    void showWeaveCardsAction(const uint8_t cards[], int count, uint32_t kind, bool showTop);
    void cleanWeaveActions();
    void defalutWeaveArray();
    void showWeaveCards(const std::vector<Card*>& cards, bool flag);
    std::string getWeaveNameByKind(uint32_t kind) const;
    void showHuAnimation(const std::string& name);
    std::string getCardNameByIndex(uint8_t index, CARD_SIZE size) const;
    void getCardNameByIndex(uint8_t index, char* buffer, std::size_t bufferSize,
                            CARD_SIZE size) const;
    engine::SpriteFrame* getCardFrameByIndex(uint8_t index, CARD_SIZE size) const;
    void setCardFrame(OutCardInfo& info, uint8_t card);

    // Weave results of actions -------------------------------------------------------------
    void setTiCardResoult(const CMD_S_UserTiCard* message, bool flag);
    void setPaoCardResoult(const CMD_S_UserPaoCard* message);
    void setWeiCardResoult(const CMD_S_UserWeiCard* message, bool isSelf, bool wasPassed);
    void setPengCardResoult(const CMD_S_UserPengCard* message);
    void setChiCardResoult(const CMD_S_UserChiCard* message);

    // Members, in the order of the seat's design --------------------------------------------
    int m_iIdex = 0;
    engine::Node* m_pSeatNode = nullptr;
    engine::Sprite* m_pHeadNode = nullptr;
    engine::Sprite* m_pFace = nullptr;
    ui::ImageView* m_pBankerImg = nullptr;
    ui::TextAtlas* m_pZhuangCount = nullptr;
    ui::Text* m_pNameTxt = nullptr;
    ui::Text* m_pAllScoreTxt = nullptr;
    ui::Text* m_pScoreTxt = nullptr;
    engine::Sprite* m_pReadySp = nullptr;
    ui::Layout* m_pFoulNode = nullptr;
    ui::Layout* m_pWeaveNode = nullptr;
    engine::RefPtr<ui::ImageView> m_pFoulItem;
    engine::RefPtr<ui::Layout> m_pWeaveItem;
    ui::Layout* m_pHandNode = nullptr;
    uint8_t m_bCanOutCard = 0;
    uint8_t m_cbOutCard = 0;
    uint8_t m_cbWeaveCount = 0;
    tagWeaveItem m_WeaveItemArray[kMaxWeaveCount] = {};
    uint8_t m_cbCardIndex[kCardIndexCount] = {};
    uint8_t m_cbStartByte = 0;
    std::vector<engine::RefPtr<Card>> m_HandCards;
    engine::Vec2 m_CursorPos;
    engine::Size m_CardSize;
    Card* m_pTouchCard = nullptr;
    engine::Vec2 m_TouchCardOrgPos;
    ui::ImageView* m_pLeaveImg = nullptr;
    int m_iWeaveColumn = 0;
    float m_fOrgPosX = 0.0f;
    float m_fBasePosY = 0.0f;
    engine::Sprite* m_pCardBackSp = nullptr;
    float m_fLayerHeight = 0.0f;
    engine::Vec2 m_SendCardOrgPos;
    int m_iGender = 0;
    std::vector<uint8_t> m_FoulCards;
    int32_t m_lScore = 0;
    engine::Sprite* m_pAnimationSp = nullptr;
    uint8_t m_bTouching = 0;
    int m_iFlipCount = 0;
    int m_iSorted = 0;
    ZKMJTableScene* m_pGameScence = nullptr;
    int m_iDealCardCount = 0;
    engine::Node* m_pDianPaoNode = nullptr;
    uint32_t m_dwGameRule = 0;
    engine::Node* m_pWeaveActionNode = nullptr;
    ui::Layout* m_pNormalCardItem = nullptr;
    engine::Vec2 m_WeaveNextPos;
    ui::ImageView* m_pPlayerInfoBg = nullptr;
    ui::Button* m_pHeadBtn = nullptr;
    ui::ImageView* m_pBigCard = nullptr;
    engine::Vec2 m_BigCardOrgPos;
    engine::Vec2 m_WeaveOrgPos;
    ui::ImageView* m_pVoiceBg = nullptr;
    float m_fVoiceTime = 0.0f;
    uint8_t m_bVoicePlaying = 0;
    uint8_t m_bHandLocked = 0;
    uint8_t m_bLastCardShown = 0;
    uint8_t m_bOperateWait = 0;
    uint8_t m_cbLastCard = 0;
    // The deal's last card is in the counts: by a weave laid while it flew, or on landing.
    uint8_t m_bLastCardCounted = 0;
    engine::Vec2 m_SendCardPos;
    engine::Vec2 m_BigCardBackPos;
    std::vector<uint8_t> m_AllFoulCards;
    std::vector<engine::RefPtr<Card>> m_SameCards;
    std::vector<engine::RefPtr<engine::Node>> m_WeaveActions;
    std::vector<engine::RefPtr<Card>> m_WeaveMoveCards;
    std::vector<engine::RefPtr<ui::ImageView>> m_SendCardBacks;
    ui::Text* m_pTotalScoreTxt = nullptr;
    int32_t m_lTotalScore = 0;
    ui::ImageView* m_pDangdiImg = nullptr;

    // Beyond the design's members: the users whose pictures the head and the popup show, a
    // deal in progress, and the hand moves still running.
    uint32_t m_dwHeadUserID = 0;
    uint32_t m_dwPopupUserID = 0;
    uint8_t m_bDealRunning = 0;
    int m_iPendingMoves = 0;
    // Moves of an earlier hand (stopped by a reset) do not count for the hand of now.
    unsigned m_uMoveGeneration = 0;
    // Cards (by index) the server took out of the hand while the deal still ran: they leave
    // the hand display when the deal is over, so that the deal's count of its cards holds.
    std::vector<uint8_t> m_TakenDuringDeal;
    // Cards (second sao chuan cards) that came while the deal still ran: they fly in when the
    // deal is over, so that the deal's own last card and its count stay the deal's.
    std::vector<uint8_t> m_WaitingExtraCards;
    // Cards (codes) the server has put in the hand whose sprites are still flying in: they
    // count from their record on, so a weave the server lays meanwhile takes them too.
    std::vector<uint8_t> m_CountedInFlight;
    // Weave redraws still to come, and the passed-card look the last of them asked for.
    int m_iWeaveRedrawsDue = 0;
    uint8_t m_bLastRedrawPassed = 0;

private:
    struct ColumnSpan {
        float startX = 0.0f;
        float step = 0.0f;
    };

    // One more of a card in a hand count, held to what the count's byte holds.
    static void raiseCount(uint8_t& count) { count = static_cast<uint8_t>(count < 255 ? count + 1 : 255); }

    // Construction and resets.
    void findHeadWidgets();
    void findPanelWidgets();
    void findTemplates();
    bool reconnecting() const;
    void emptyAreas();
    void resetTransientState();
    // A delayed step of the hand (the end of a touch, a move's hold, a weave redraw) on the
    // seat node, dropped by resetHandState.
    static constexpr int kHandStepTag = 7301;
    void runHandStep(double seconds, std::function<void()> step);
    void releaseTouchCard();
    // Every hand card's running move lands at once, so a change from the server finds the
    // cards where their moves were taking them.
    void settleHandCards();
    // The flights of a last card (the deal's, a sao chuan card) still under way.
    void dropLastCardFlights();

    // Voices.
    std::string voiceFolder() const;
    std::string actionVoiceOf(uint32_t code) const;
    int tiPaoWeaveCount() const;
    void updateVoiceTime(float dt);

    // Hand layout.
    ColumnSpan columnSpan(int columns) const;
    ColumnSpan groupsSpan(const std::vector<tagWeaveItem>& groups) const;
    void placeHandCard(const engine::RefPtr<Card>& card, bool animated);
    void placeWithoutListing(Card* card, bool animated);
    static engine::RefPtr<Card> takeCard(uint8_t code, std::vector<engine::RefPtr<Card>>& list);
    Card* addNewHandCard(uint8_t code);
    engine::SpriteFrame* normalFaceOf(uint8_t code) const;

    // Dragging and gaps.
    void dropLeft(Card*& card, engine::Vec2 start);
    void dropRight(Card*& card, engine::Vec2 start);
    void dropOverHand(Card*& card, engine::Vec2 start);
    void restackZOrders();
    bool dropCardAt(engine::Vec2 position);
    void runHandMove(engine::Node* card, engine::Vec2 delta);
    void holdHandForMove(engine::Node* counter);
    void handMoveEnded(unsigned generation);
    void forgetHandMoves();
    void closeColumnFromSide(engine::Vec2 gap);

    // Deal.
    void dealStep();
    void finishDealStep();
    void joinLastCard(uint8_t code);
    void flipEnded();

    // Passed cards and weaves.
    engine::Vec2 foulCellCentre(int n) const;
    void showThirdOpen(engine::Node* column, const uint8_t cards[4], int places);
    void bindPeek(engine::Node* column, uint8_t card, int count);
    std::string smallFaceName(uint8_t code) const;
    std::string bigFaceName(uint8_t code, bool faceUp) const;

    // Weave results.
    bool actsOn(uint16_t chair, uint8_t card) const;
    uint8_t& handCountOf(uint8_t card);
    void appendWeave(const tagWeaveItem& weave);
    tagWeaveItem* weaveOfCard(uint8_t card, std::initializer_list<uint32_t> kinds);
    void turnWeave(tagWeaveItem& weave, uint8_t card, uint32_t kind, uint16_t extra);
    void takeFromHandDisplay(uint8_t card, int copies);
    // The weaves are drawn again after `seconds`; a reset of the hand draws them at once.
    void redrawLater(double seconds, bool passed = false);
};
