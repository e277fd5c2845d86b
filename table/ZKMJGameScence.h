#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/RefPtr.h"
#include "platform/framework/TimeNode.h"
#include "platform/ui/WidgetFind.h"
#include "rules/GameLogicDefine.h"
#include "seat/ZKMJTableScene.h"
#include "services/GameBase.h"
#include "table/GameEndLayer.h"
#include "table/GameLifeCycle.h"
#include "table/GameMessages.h"

namespace engine {
class Scene;
class Sprite;
class ProgressTimer;
class Touch;
}  // namespace engine
namespace ui {
class Button;
class ImageView;
class LoadingBar;
class Layout;
class Text;
class Timeline;
class WidgetData;
enum class TouchEventType;
}  // namespace ui

class ZKMJPlayer;
class ZKSetScence;
class Card;
class WinLayer;
struct CMD_S_UserChiCard;

// The table scene: the one layer on which a whole match is played. The game manager builds
// it once and shows it in a fresh engine scene whenever the room connection seats the local
// user. It is the room connection's game-kernel receiver, owns the three seat views, the
// table's layout and pop-up layers, and all of the table's state.
class ZKMJGameScence : public GameBase, public TimeNode, public ZKMJTableScene {
public:
    // Children other code finds.
    static constexpr int kTableTag = 500;
    static constexpr int kSettingsTag = 102;
    static constexpr int kFadeLayerTag = 510;
    static constexpr int kMatchSummaryTag = 520;
    static constexpr const char* kWinLayerName = "winLayerNode";

    // Keys of the timed steps (and passing nodes) of the game's phases (GameLifeCycle): a
    // step armed again under its key replaces the one still pending.
    static constexpr int kAfterDealTag = 630;
    static constexpr int kContinueTag = 631;       // sub 3 after a turn without a discard
    static constexpr int kAutoPassTag = 632;       // the pass answer of an empty offer
    static constexpr int kWinLayerTimeoutTag = 633;
    static constexpr int kCardInfoTag = 635;       // the centre card 0.1 s after a refresh
    static constexpr int kCentreFlightTag = 636;   // the card flying to the centre

    // GameState values.
    static constexpr int kStateFree = 0;
    static constexpr int kStateEnded = 2;
    static constexpr int kStatePlaying = 3;

    static constexpr const char* kHeadScheduleKey = "UpdateHead";
    static constexpr const char* kAutoReadyKey = "autoSendReady";

    ZKMJGameScence();
    ~ZKMJGameScence() override;

    static ZKMJGameScence* create() { return engine::createObject<ZKMJGameScence>(); }
    // A new engine scene holding a new table (no flow uses it).
    static engine::Scene* createScene();
    using GameBase::init;
    bool init() override;
    const char* typeName() const override { return "ZKMJGameScence"; }

    // Node life.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;

    // Table base and game kernel.
    void ExitGame() override;
    bool SetupGameClient() override;
    void ResetGameClient() override;
    bool OnEventSceneMessage(uint8_t status, bool lookon, void* data, int size) override;
    void OnEventUserLeave(IClientUserItem* item, bool lookon) override;
    using GameBase::OnEventUserStatus;
    void OnEventUserStatus(GamePlayer* seat) override;
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override;
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) override;
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override;
    void playVoiceAction(int chair, float seconds) override;
    GamePlayer* CreatePlayer(IClientUserItem* item) override;
    void DeletePlayer(GamePlayer* seat) override;
    void upSelfPlayerInfo() override;
    void queryPlayerInfo() override;
    virtual void OnGFGameClose(int code);

    // What the seats and the result layer need of the table.
    bool isReconnecting() const override { return m_bReconnecting != 0; }
    bool sendGameMessage(int sub, const void* data, int size) override;
    bool canSendOutCard() const override { return canSendDiscard(); }
    void playChairVoice(uint16_t chair) override;
    engine::Node* createGameRecord() override;
    void dealFinished() override;

    // The phase of the game and the steps it owns.
    const GameLifeCycle& lifeCycle() const { return m_kLife; }

    // Resets and visits.
    void EnterScence();
    void defaultState();
    void cleanDeskInfo();
    void HideAll();
    void recoverGame();
    void setGameState(int state) { m_iGameState = state; }
    int getGameState() const { return m_iGameState; }
    void setPlayCount(int count) { m_iPlayCount = count; }
    int getPlayCount() const { return m_iPlayCount; }
    Card* getSmallCard(uint8_t card);
    Card* getCardByType(uint8_t card);

    // Seats.
    ZKMJPlayer* getPlayerByChairID(int chair) const;
    ZKMJPlayer* getSeatByViewIndex(int viewIndex) const;
    ZKMJPlayer* getSelfPlayer() const { return m_pSelfPlayer; }
    void initPrivate() {}
    void defaultPrivateState() {}
    void updatePlayerHead(float dt);

    // Game messages.
    void initNet();
    void OnSubGameStart(void* data, int size);
    void OnSubTiCard(void* data, int size);
    void OnPaoCardCard(void* data, int size);
    void OnWeiCardCard(void* data, int size);
    void OnPengCardCard(void* data, int size);
    void OnChiCardCard(void* data, int size);
    void OnSubOperateNotify(void* data, int size);
    void onOutCardNotify(void* data, int size);
    void OnSubSendCard(void* data, int size);
    void OnPutCardSendCard(void* data, int size);
    void OnSubGameEnd(void* data, int size);
    void OnOutFoulCard(void* data, int size);
    void OnTwoSaoChuan(void* data, int size);
    void onSubUpdateSocre(void* data, int size);
    void onSubUpdateData(void* data, int size);
    std::string getSoundName() const;
    void peng(uint8_t card);

    // The operate panel and the chi choice.
    void operateNotifyShow(uint8_t card);
    void onBtnPeng(engine::Node* sender);
    void onBtnHu(engine::Node* sender);
    void onBtnGuo(engine::Node* sender);
    void onBtnChi(engine::Node* sender);
    void chiStart(const tagChiCardInfo* options, uint8_t count);
    void luoStart(const tagChiCardInfo& option, uint8_t count);
    bool chiBegan(engine::Touch* touch, const tagChiCardInfo* options, uint8_t count);
    bool luoBegan(engine::Touch* touch, const tagChiCardInfo& option, uint8_t count);
    void chiEnded(engine::Touch* touch);
    void initChi();
    void closeChiSelect(engine::Node* sender = nullptr);
    void autoPassOperate();

    // Touches and the discard.
    void initTouch();
    bool ccTouchBegan(engine::Touch* touch);
    void ccTouchMoved(engine::Touch* touch);
    void ccTouchEnded(engine::Touch* touch);
    // A touch the system took away: no choice is made and no card is played.
    void ccTouchCancelled(engine::Touch* touch);
    void SendOutCard();

    // Restore after a reconnect.
    // Each true when its record read and was applied.
    bool OnFreeScence(void* data, int size);
    bool OnPlayScence(void* data, int size);

    // Buttons, invitation and voice talk.
    void initButton();
    // The button of that name under `parent`, zooming when pressed and calling `click`; none
    // without such a button (or parent).
    static ui::Button* bindButton(engine::Node* parent, const char* name,
                                  std::function<void(engine::Node*)> click);
    void ZKMJButton_Ready(engine::Node* sender);
    void SettingCallback(engine::Node* sender);
    void showQuitLayer(engine::Node* sender = nullptr);
    void hideQuitLayer(engine::Node* sender = nullptr);
    void confirmQuit(engine::Node* sender = nullptr);
    void applyDismiss(engine::Node* sender = nullptr);
    void XZDDButton_WeiXinFriend(engine::Node* sender);
    void Button_YuYinEvent(engine::Node* sender, ui::TouchEventType type);
    void ZKMJButton_TalkBegin();
    void ZKMJButton_TalkEnd();
    void endButtonTalk();
    void XZDDButton_WeiXinImagic(engine::Node* sender);

    // The centre panel, the turn indicator, the turn timer and the clock.
    void updateCardInfo(bool animate);
    // Shows the invitation while a seat of a private room is empty; true when all three are taken.
    bool updateInviteButton();
    void updateCardInfoCard(bool animate);
    void updateCardInfoDirection();
    void showCardInfoDirection(int viewIndex);
    void hideCardInfoDirection();
    void initTimer();
    void resetTime();
    void showRedTime();
    void hideTime();
    void showCurrentTime();

    // The room rules panel.
    void showRoomInfo(uint32_t rules, uint32_t roomNumber, uint8_t gameType);
    void showFangzhu();

    // The game end.
    float showFanxing(const std::vector<uint8_t>& cards, const std::vector<int32_t>& values,
                      int count, int winnerChair);
    void showOnceFanXing(uint8_t card, int64_t runningTotal, int index);
    void showAllHandCards(const CMD_S_GameEnd& end);
    void showPlayerHandCard(int viewIndex, engine::Node* columnTemplate, const uint8_t* cards,
                            uint8_t count);
    void showLeftCards(const CMD_S_GameEnd& end, std::vector<uint8_t> xingCards);
    void cleanHandCards();
    void cleanLeftCards();
    void cleanGameEndInfo();

    // The game result.
    void showWinLayer(std::shared_ptr<const CMD_S_GameEnd> end, const std::vector<uint8_t>& xingCards,
                      const std::vector<int32_t>& xingValues);
    void winLayerReady();
    void winLayerShare();
    void winLayerTimeout();
    void autoSendReady(float dt);
    void WinLayer_WeiXinImagic(engine::Node* sender);

    // Card flights and effects.
    void bigCardMove(uint8_t card, engine::Vec2 from, engine::Vec2 to);
    void sendCardAction(uint8_t card);
    void outCardNotify();
    void initAnimation();
    void playHuEffectByKind(uint32_t huKind);
    std::string getHuNameByKind(uint32_t huKind) const;

    // The match end.
    void showGameEndLayer();

    // The dismiss vote.
    void reSetDissMissScene();
    void showDissMissScene();
    void showDissmissLayer(engine::Node* sender);
    void rejectDismissVote(engine::Node* sender = nullptr);
    void closeDismissRejectBox(engine::Node* sender = nullptr);
    void updateDissmissTime(float dt);
    void showRejectBox();
    void ButtonPlayerHeadClick(engine::Node* sender, const ui::WidgetData* data);

    // ---------------------------------------------------------------------------------------
    // State. Node pointers are non-owning references into the table's own tree.
    engine::Node* m_pRoomInfo = nullptr;
    engine::Node* m_pCardInfo = nullptr;
    engine::Node* m_pRootNode = nullptr;
    int m_wBankerUser = 0;
    int m_wCurrentUser = 0;
    uint32_t m_dwActionMask = 0;
    ZKMJPlayer* m_pSelfPlayer = nullptr;
    std::array<ZKMJPlayer*, 3> m_pPlayers{};
    int m_iGameState = kStateFree;
    int m_iPlayCount = 0;
    uint32_t m_dwPlayRule = 0;
    uint8_t m_cbMustOutCard = 0;
    uint16_t m_wOutCardUser = game_cmd::kNoChair;
    uint8_t m_bOutCardData = 0;
    int m_iLeftCardCount = 0;
    engine::Node* m_pOperateNode = nullptr;
    ui::Button* m_pBtnChi = nullptr;
    ui::Button* m_pBtnPeng = nullptr;
    ui::Button* m_pBtnHu = nullptr;
    ui::Button* m_pBtnGuo = nullptr;
    engine::Vec2 m_posSelectChi;
    engine::Size m_sizeSmallCard;
    std::vector<engine::RefPtr<engine::Node>> m_vecChiItems;
    ui::ImageView* m_pSelectChiBg = nullptr;
    engine::RefPtr<engine::Node> m_pSelectLuoBg;
    std::unique_ptr<std::array<tagChiCardInfo, kMaxChiCount>> m_pChiCardInfo;
    // The operate answer; zeroed whole, so no stale byte of an earlier answer goes out.
    uint8_t m_pOperateCard[CMD_C_OperateCard::kSize] = {};
    engine::RefPtr<ui::Timeline> m_pOutCardTip;
    engine::Node* m_pTipsNode = nullptr;
    engine::Vec2 m_posOutCardLine;
    ui::Button* m_pBtnSetting = nullptr;
    ui::Button* m_pBtnQuit = nullptr;
    ui::Button* m_pBtnDismiss = nullptr;
    engine::Node* m_pOutCardLine = nullptr;
    engine::Node* m_pQuitLayer = nullptr;
    engine::Node* m_pDismissLayer = nullptr;
    engine::Node* m_pDismissText = nullptr;
    ui::Button* m_pBtnAgree = nullptr;
    ui::Button* m_pBtnReject = nullptr;
    engine::Node* m_pBiaoQingBg = nullptr;
    ui::Button* m_pBtnSelectClose = nullptr;
    ui::Button* m_pBtnLuoClose = nullptr;
    uint32_t m_dwCreatorUserID = 0;
    int m_cbChiCount = 0;
    uint8_t m_bLuoSelect = 0;
    tagChiCardInfo m_pSelectChi{};
    uint8_t m_bTalking = 0;
    int m_iTalkTimerID = 0;
    uint32_t m_dwRoomNumber = 0;
    int m_iTotalCount = 0;
    std::vector<int> m_vecDismissChairs;
    float m_fTalkTime = 0.0f;
    engine::Node* m_pVoiceBg = nullptr;
    ui::LoadingBar* m_pVoiceProcess = nullptr;
    uint8_t m_bCardFromStock = 0;
    uint8_t m_bPrivateEnd = 0;
    uint8_t m_cbEndedGameType = 0;  // the room's kind when its end came
    uint8_t m_bWinLayerShow = 0;
    uint8_t m_isFirstGame = 0;
    float m_fDismissTime = 120.0f;
    uint8_t m_bDismissRunning = 0;
    ui::Text* m_pDismissTimeText = nullptr;
    ui::Layout* m_pLeftCardsLayout = nullptr;
    // "cardImg" of "leftCards": the template the laid-out cards are copied from.
    engine::Node* m_pLeftCardTemplate = nullptr;
    engine::ProgressTimer* m_pDirection = nullptr;
    uint8_t m_pUpdateData[CMD_S_UpdateData::kSize] = {};
    engine::ProgressTimer* m_pTurnTimer = nullptr;
    float m_fTurnPercent = 100.0f;
    float m_fTurnRotation = 180.0f;
    uint8_t m_bTurnTimerRed = 0;
    uint8_t m_cbGameType = 0;

    // The scores of each game of the room `m_dwScoresRoomNumber` that this run has seen, by
    // chair, for the per-game record; a rejoin of the same room keeps them.
    std::vector<std::array<int32_t, 3>> m_vecGameScores;
    uint32_t m_dwScoresRoomNumber = 0;

private:
    void bindLayout();
    void bindEndOfGameLayouts();
    void initQuitLayer();
    void initDismissLayer();
    void initSeats();
    void initSettings();
    void initTurnIndicator();
    // The one place the game's phase moves: a phase that ends takes its steps and passing
    // nodes with it, and the seats' hands come to rest.
    void moveLife(GameLifeCycle::Event event);
    void phaseEnded(GameLifeCycle::Phase ended, GameLifeCycle::Event event);
    void setRootText(const char* name, const std::string& text);
    void showReadyButton(bool shown);
    // The large face of a card code, as the centre card shows it.
    static std::string largeFaceOf(uint8_t card);
    template <class T>
    T* cardInfoChild(const char* name) const {
        return m_pCardInfo ? ui::findChild<T>(m_pCardInfo, name) : nullptr;
    }
    // Stops a recording without sending it.
    void dropRecording();
    // The common end of an action that takes the turn.
    void turnReset(int actingChair);
    void setLocalMayDiscard(bool may);
    void cancelContinue();
    void sendContinueAfter(double seconds);
    bool isLocalChair(int chair) const;
    // The seat of a chair that the table base lists as taken; none otherwise.
    ZKMJPlayer* seatOfChair(int chair) const;
    // The seat whose player sits on the chair; none otherwise.
    ZKMJPlayer* seatHoldingChair(int chair) const;
    static std::string voiceFolderOf(const ZKMJPlayer* seat);
    void playCardVoice(uint8_t card);
    static bool isBankerMarkShown(const ZKMJPlayer* seat);
    static engine::Vec2 worldPositionOf(const engine::Node* node);
    void handDealPositionsToSeats();
    void afterDeal(uint8_t extraCard);
    static std::vector<uint8_t> chiCardsFromHand(const CMD_S_UserChiCard& chi);
    void hideDiscardHint();
    void hideEmotePanel();
    bool panelOverTable() const;
    bool canSendDiscard() const;
    void endDrag(engine::Touch* touch, bool cancelled);

    // The operate panel.
    void closeChiChoice();
    void sendOperate(uint8_t chiKind, uint32_t code, uint8_t luoKind);
    void setOperateAnswer(uint8_t chiKind, uint32_t code, uint8_t luoKind);
    void answered();
    void fillChoiceRow(engine::Node* row, const uint8_t (&cards)[3], uint8_t centre, bool moreChoices);
    engine::Node* layOutChoicePanel(engine::Node* panel, ui::Button* closeButton, int rows);
    engine::Node* addChoiceRow(engine::Node* panel, engine::Node* rowTemplate, int index);
    void pickRow(engine::Node* row);

    // Buttons and roles.
    void bindDismissButtonToVote();
    void showQuitRole();
    void showQuitImages();
    void showQuitTexts();

    // The game end and the result.
    void showHuCard(const CMD_S_GameEnd& end);
    void showWinnerAndVoices(const CMD_S_GameEnd& end);
    void fillWinLayer(WinLayer& result, const CMD_S_GameEnd& end, const std::vector<uint8_t>& xingCards,
                      const std::vector<int32_t>& xingValues);
    void showHuStatistics(WinLayer& result, const CMD_S_GameEnd& end, const std::vector<int32_t>& xingValues);
    void standUpInPublicRoom();
    void readiedAfterResult();
    void shareScreenshot();

    // The restore.
    void restoreSeat(const CMD_S_StatusPlay& play, int chair);
    void restoreTurn(const CMD_S_StatusPlay& play);

    // The match end and the dismiss vote.
    void keepGameScoresOfRoom(uint32_t roomNumber);
    GameEndLayer::tagPlayerInfo summaryRowOfChair(int chair) const;
    engine::Node* dismissPanel() const;
    std::string nameOfChair(uint32_t chair) const;
    void showDismissVotes(const CMD_GF_Private_Dismiss_Info& info, int agreed);
    void showDismissRejected(const CMD_GF_Private_Dismiss_Info& info);

    std::unique_ptr<ZKMJPlayer> m_kSeats[3];
    GameLifeCycle m_kLife{this};
    // A centre-card refresh still to come animates when any refresh since the last one asked.
    bool m_bCardInfoAnimate = false;
};

// The local time now: "%Y-%m-%d %X" when `longForm`, else " %H:%M" (a blank, hours and
// minutes), from the engine's clock, independent of the machine's locale.
std::string gettimecurrent(bool longForm);
