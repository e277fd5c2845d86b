// The table driven as a game server drives it: the input is a sequence of events of a small
// grammar (fuzz/support/SequenceInput.h): server records of their right sizes with mostly
// plausible fields, sent over the loopback room server one read at a time or several in one
// read; a reconnect the server answers with a status record; touches on the hand, the operate
// buttons, the chi and luo rows, the result, the ready, quit and talk buttons and anywhere on
// the screen; and time. After every frame it checks what a player would state, whatever the
// order of the events: one result at most and none over a later game, a hand that takes a
// touch on the player's turn and is never left locked, each ready, discard, operate answer,
// go-on and deal-finished sent at most once for the request that asked for it, the hand's
// cards as its counts, and a loading overlay that goes.
//
// ZK_FUZZ_LOG=1 prints each event and the system's log; ZK_FUZZ_SKIP=name,name leaves those
// checks out (their names are in the failure lines), for a run that looks past a known fault.
#include <algorithm>
#include <map>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/PeerScript.h"
#include "fuzz/support/SequenceExpect.h"
#include "fuzz/support/SequenceGame.h"
#include "fuzz/support/SequenceInput.h"
#include "fuzz/support/TableWorld.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "peers/GameRecords.h"
#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"
#include "platform/framework/WebServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/WidgetFind.h"
#include "platform/ui/XmlLayout.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"
#include "services/NoticeMsg.h"
#include "services/PlazaScript.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"
#include "table/GameRecord.h"
#include "table/LobbyHooks.h"
#include "table/ZKGameManager.h"
#include "table/ZKMJGameScence.h"
#include "table/ZKSetScence.h"

namespace {

using fuzzing::centreOf;

using namespace fuzzing::sequence;
namespace room = framework::room;

constexpr uint16_t kServerId = 2;
constexpr std::size_t kMaxEvents = 400;
constexpr double kMaxSeconds = 300.0;  // of virtual time an input may pass
constexpr double kFrame = 1.0 / 60.0;
constexpr double kLongFrame = 0.1;
// A hand move, a card flight or a layout of the hand is over within this after the event that
// started it; the deal (21 cards, the last card's flight, the layout) within kDealSeconds.
constexpr double kQuietSeconds = 1.0;
constexpr double kDealSeconds = 5.0;
// A touch leaves the hand ready for the next one within this after the finger went up.
constexpr double kTouchSettleSeconds = 0.5;
// An offer of nothing is answered after 3 s by itself.
constexpr double kOfferAnswerSeconds = 3.5;
// The longest time-out of the room connection is 10 s; a reconnect that follows one may show
// the overlay again at once.
constexpr double kOverlaySeconds = 25.0;
constexpr int kReconnectFrames = 600;
constexpr double kReconnectFrame = 1.0 / 30.0;
constexpr float kAboveLineY = 460.0f;
constexpr float kBelowScreenY = -30.0f;
constexpr float kTapStepX = 5.0f;
constexpr float kTapStepY = 720.0f / 256.0f;
constexpr uint8_t kPickAnyCard = 160;
constexpr uint8_t kPickAnyPoint = 224;

// The shell's side: leaving the table shows an empty lobby scene.
class EmptyLobby : public LobbyHooks {
public:
    void hideLobbyScenes() override {}
    engine::Scene* makeLobbyRootScene() override { return engine::Scene::create(); }
};

testing_support::EngineHarness* harness = nullptr;
zktest::NetLoop* loop = nullptr;
peers::FakePlazaServer* plaza = nullptr;
peers::FakeRoomServer* roomServer = nullptr;
ZKGameManager* manager = nullptr;
GameServerItem* entry = nullptr;
bridge::DesktopJavaBridge* javaBridge = nullptr;
EmptyLobby lobby;

// ZK_FUZZ_SKIP: the checks a run leaves out.
bool checked(const char* name) {
    static const std::set<std::string> skipped = [] {
        std::set<std::string> names;
        const char* list = std::getenv("ZK_FUZZ_SKIP");
        std::stringstream in(list != nullptr ? list : "");
        for (std::string name; std::getline(in, name, ',');) {
            names.insert(name);
        }
        return names;
    }();
    return skipped.count(name) == 0;
}

#define SEQUENCE_CHECK(name, condition, what)                        \
    do {                                                             \
        if (checked(name)) {                                         \
            FUZZ_CHECK(condition, std::string("[" name "] ") + what); \
        }                                                            \
    } while (0)

ZKMJGameScence& table() { return *manager->getTable(); }
ZKMJPlayer& own() { return *table().getSelfPlayer(); }

// The state of one input's run -----------------------------------------------------------------

struct Finger {
    bool down = false;
    engine::Vec2 at;
};

struct Run {
    GameView view;
    Expectations expect;
    // Sent before the coming frame: the table reads them in it.
    std::vector<ServerRecord> pending;
    // Sent by the server's answers during a frame: the table reads them in the next one.
    std::vector<ServerRecord> answered;
    std::optional<ServerRecord> reconnectScene;
    ServerRecord roomInfo;
    int frame = 0;
    double now = 0.0;
    std::size_t receivedSeen = 0;
    int gameOptionsAnswered = 0;
    Finger hand;        // id 0: drags and taps
    Finger other;       // id 1: a second finger
    Finger talk;        // id 2: the talk button
    double handUpAt = -1e9;
    double overlaySince = -1.0;
};

Run* current = nullptr;

// The table and the connection -------------------------------------------------------------------

bool seated() { return fuzzing::tableSeated(*manager); }

bool inRunningScene(const engine::Node* node) {
    const engine::Node* root = node;
    while (root != nullptr && root->getParent() != nullptr) {
        root = root->getParent();
    }
    return root != nullptr && root == engine::Director::getInstance()->getRunningScene();
}

bool atTable() { return seated() && inRunningScene(&table()) && utility::isNodeVisible(table().m_pRootNode); }

peers::PeerSession* session() {
    peers::PeerSession* last = roomServer->lastSession();
    return last != nullptr && last->isOpen() ? last : nullptr;
}

ServerRecord freeScene() {
    return {room::kMainFrame, room::kSubGameScene, peers::encode(peers::StatusFreeRecord{}), game_cmd::kStatusFree};
}

ServerRecord defaultRoomInfo() {
    peers::FakeRoomServer::PrivateRoomInfo info;
    info.playRule = 0x055;
    info.roomNumber = 123456;
    info.creatorUserId = kOwnUserId;
    info.totalCount = 3;
    return {room::kMainPrivate, room::kSubPrivateRoomInfo, peers::FakeRoomServer::privateRoomInfo(info), 0};
}

void sendOn(peers::PeerSession& to, const ServerRecord& record) {
    if (record.main == room::kMainFrame && record.sub == room::kSubGameScene) {
        to.send(room::kMainFrame, room::kSubGameStatus, {record.status, 0});
    }
    to.send(record.main, record.sub, record.body);
}

// The scene the server answers a game option with: the one a reconnect event chose, or the
// game as it stands (no turn, no offer).
ServerRecord sceneForGameOption() {
    if (current->reconnectScene) {
        return *current->reconnectScene;
    }
    if (!current->view.inGame()) {
        return freeScene();
    }
    Event neutral;
    neutral.kind = kStatusPlay;
    neutral.a = 200;  // no current chair
    return current->view.build(neutral).front();
}

// The connection comes back: what the table shows is in between until the scene is read.
void connectionEvent() {
    if (current != nullptr) {
        current->expect.lastEventAt = current->now;
    }
}

void answerGameOption(peers::PeerSession& to) {
    connectionEvent();
    const ServerRecord scene = sceneForGameOption();
    sendOn(to, scene);
    sendOn(to, current->roomInfo);
    current->view.observe(scene);
    current->answered.push_back(scene);
    ++current->gameOptionsAnswered;
}

void scriptRoomServer() {
    roomServer->on(room::kMainLogon, room::kSubLogonUserID, [](peers::PeerSession& to, const peers::ReceivedFrame&) {
        connectionEvent();
        const uint8_t status = current != nullptr && current->view.inGame() ? 5 : 2;
        peers::FakeRoomServer::sendLogonAnswer(
            to, {roomUser(kOwnUserId, kLocalChair, status), roomUser(1002, 1, status), roomUser(1003, 2, status)}, 8);
    });
    roomServer->seatOnQuickSitDown(kOwnUserId, kTableId, kLocalChair);
    roomServer->on(room::kMainFrame, room::kSubGameOption,
                   [](peers::PeerSession& to, const peers::ReceivedFrame&) { answerGameOption(to); });
}

// Frames and checks --------------------------------------------------------------------------------

int handCardsAt(engine::Vec2 position, float tolerance) {
    int count = 0;
    for (const auto& card : own().m_HandCards) {
        const engine::Vec2 at = card->getPosition();
        count += std::fabs(at.x - position.x) <= tolerance && std::fabs(at.y - position.y) <= tolerance;
    }
    return count;
}

bool shown(const engine::Node* node) { return utility::isNodeVisible(node); }

engine::Node* resultLayer() { return table().getChildByName(ZKMJGameScence::kWinLayerName); }

// The table adds its result layers to itself.
int resultLayers() {
    const auto& children = table().getChildren();
    return static_cast<int>(std::count_if(children.begin(), children.end(), [](const engine::Node* child) {
        return child->getName() == ZKMJGameScence::kWinLayerName;
    }));
}

// Something over the table takes the touches, or asks for an answer first.
std::string panelUp() {
    ZKMJGameScence& shownTable = table();
    if (LoadingOverlay::getInstance()->isShown()) {
        return "the loading overlay";
    }
    if (resultLayer() != nullptr) {
        return "the result";
    }
    if (shownTable.getChildByTag(ZKMJGameScence::kMatchSummaryTag) != nullptr) {
        return "the match summary";
    }
    const std::pair<const engine::Node*, const char*> panels[] = {
        {shownTable.m_pDismissLayer, "the dismiss vote"},
        {shownTable.m_pQuitLayer, "the quit question"},
        {shownTable.getChildByTag(ZKMJGameScence::kSettingsTag), "the settings"},
        {shownTable.m_pOperateNode, "the operate panel"},
        {shownTable.m_pSelectChiBg, "the chi rows"},
        {shownTable.m_pSelectLuoBg.get(), "the luo rows"},
    };
    for (const auto& [panel, name] : panels) {
        if (panel != nullptr && shown(panel)) {
            return name;
        }
    }
    if (shownTable.m_cbChiCount > 0 || shownTable.m_bLuoSelect != 0) {
        return "a chi choice";
    }
    return "";
}

bool inPlay() {
    const Run& run = *current;
    return run.expect.phase == Phase::Playing && table().getGameState() == ZKMJGameScence::kStatePlaying &&
           run.now - run.expect.phaseSince >= 2 * kFrame;
}

// Nothing happened for a while, and nothing the server sent is still on its way.
bool quiet(double seconds = kQuietSeconds) {
    const Run& run = *current;
    return run.now - run.expect.lastEventAt >= seconds && run.pending.empty() && run.answered.empty();
}
bool dealOver() { return current->expect.dealCut || current->now - current->expect.dealAt >= kDealSeconds; }
bool handFree() { return !current->hand.down && current->now - current->handUpAt >= kTouchSettleSeconds; }
// The hand should be at rest: a game in play, nothing happened for a while, no finger on it.
bool handAtRest() { return inPlay() && quiet() && dealOver() && handFree(); }

bool sameCard(const Card* card) {
    const auto& same = own().m_SameCards;
    return std::any_of(same.begin(), same.end(), [card](const auto& held) { return held.get() == card; });
}

// A card a finger could pick up now: not one of three or four of a kind, and alone in its slot.
bool draggable(const Card* card) {
    return card != nullptr && !sameCard(card) && handCardsAt(card->getPosition(), ZKMJPlayer::kSlotTolerance) == 1;
}

// Why the hand would refuse a drag now; empty when it would take one.
std::string whyNoDrag() {
    ZKMJGameScence& shownTable = table();
    ZKMJPlayer& seat = own();
    if (shownTable.getGameState() != ZKMJGameScence::kStatePlaying) {
        return "the table is not in play";
    }
    if (seat.m_bHandLocked != 0) {
        return "the hand is locked";
    }
    if (seat.m_bTouching != 0) {
        return "the hand still counts a touch";
    }
    const auto& hand = seat.m_HandCards;
    if (std::none_of(hand.begin(), hand.end(), [](const auto& card) { return draggable(card.get()); })) {
        return "no hand card can be picked up";
    }
    return "";
}

std::string countsText(const GameView::Counts& counts) {
    std::string text;
    for (int index = 0; index < kCardIndexCount; ++index) {
        for (int n = 0; n < counts[index]; ++n) {
            char name[8];
            std::snprintf(name, sizeof(name), "%02x ", CGameLogic::getInstance()->SwitchToCardData(static_cast<uint8_t>(index)));
            text += name;
        }
    }
    return text.empty() ? "none" : text;
}

void checkHandCards() {
    const GameView& view = current->view;
    GameView::Counts seatCounts{};
    std::copy(std::begin(own().m_cbCardIndex), std::end(own().m_cbCardIndex), seatCounts.begin());
    SEQUENCE_CHECK("hand-counts", seatCounts == view.hand(),
                   "the hand counts " + countsText(seatCounts) + " where the server's records give " +
                       countsText(view.hand()));
    GameView::Counts cards{};
    for (const auto& card : own().m_HandCards) {
        if (CGameLogic::getInstance()->IsValidCard(card->m_cbCardData)) {
            ++cards[CGameLogic::getInstance()->SwitchToCardIndex(card->m_cbCardData)];
        }
    }
    GameView::Counts expected = seatCounts;
    for (uint8_t played : view.unconfirmedDiscards()) {
        uint8_t& count = expected[CGameLogic::getInstance()->SwitchToCardIndex(played)];
        count = static_cast<uint8_t>(std::max(0, count - 1));
    }
    SEQUENCE_CHECK("hand-sprites", cards == expected,
                   "the hand shows " + countsText(cards) + " but counts " + countsText(expected));
}

// Columns of the hand: no two cards in one place, each on a layer, none over a hole.
void checkHandLayout() {
    const ZKMJPlayer& seat = own();
    for (const auto& card : seat.m_HandCards) {
        const engine::Vec2 at = card->getPosition();
        SEQUENCE_CHECK("hand-layout", handCardsAt(at, ZKMJPlayer::kSlotTolerance) == 1,
                       "two hand cards lie in one place");
        const float layers = (at.y - seat.m_fBasePosY) / seat.m_fLayerHeight;
        const float layer = std::round(layers);
        SEQUENCE_CHECK("hand-layout",
                       layer >= 0.0f && std::fabs(at.y - (seat.m_fBasePosY + layer * seat.m_fLayerHeight)) <=
                                            ZKMJPlayer::kSlotTolerance,
                       "a hand card floats between the layers of its column");
        if (layer >= 1.0f) {
            const engine::Vec2 below(at.x, at.y - seat.m_fLayerHeight);
            SEQUENCE_CHECK("hand-layout", handCardsAt(below, ZKMJPlayer::kSlotTolerance) >= 1,
                           "a hand card stands over a hole in its column");
        }
    }
}

void checkHand() {
    if (!handAtRest()) {
        return;
    }
    ZKMJPlayer& seat = own();
    SEQUENCE_CHECK("hand-unlocked", seat.m_bHandLocked == 0,
                   "the hand is locked though no deal and no hand move runs");
    // After the room's end the hand is the ended match's: a deal it cut short counts for nothing.
    // Without the local user every chair names the local seat, the banker's among them.
    if (current->view.handComparable() && !current->expect.roomEnded && own().getUserItem() != nullptr) {
        checkHandCards();
    }
    checkHandLayout();
    // Three or four of a kind stay together: a hand of nothing else has no card to drag.
    const auto& counts = current->view.hand();
    const bool looseCard = std::any_of(counts.begin(), counts.end(), [](uint8_t n) { return n == 1 || n == 2; });
    if (current->expect.discard.open() && panelUp().empty() && current->view.handComparable() && looseCard) {
        const std::string why = whyNoDrag();
        SEQUENCE_CHECK("turn-drag", why.empty(), "it is the local player's turn to discard, but no drag can start: " + why);
    }
}

void checkTouchReleased() {
    if (!inPlay() || !handFree()) {
        return;
    }
    SEQUENCE_CHECK("touch-released", own().m_bTouching == 0 && own().m_pTouchCard == nullptr,
                   "a touch that ended still holds the hand: the next touch is refused");
}

void checkResult() {
    SEQUENCE_CHECK("result-once", resultLayers() <= 1,
                   "more than one game result is shown");
    if (inPlay()) {
        SEQUENCE_CHECK("result-in-game", resultLayer() == nullptr,
                       "a game result is shown over a game dealt after it");
    }
}

void checkOffer() {
    const Expectations& expect = current->expect;
    // After the room's end nothing of its last game is answered.
    if (!expect.offerPending || expect.roomEnded || !inPlay() || current->now - expect.offerAt < kOfferAnswerSeconds ||
        !quiet()) {
        return;
    }
    ZKMJGameScence& shownTable = table();
    const bool answerable = shown(shownTable.m_pOperateNode) || shown(shownTable.m_pSelectChiBg) ||
                            shown(shownTable.m_pSelectLuoBg.get());
    SEQUENCE_CHECK("offer-answerable", answerable,
                   "an offer is neither answered nor shown: no button or row is left to answer it");
}

void checkTimer() {
    if (current->expect.phase != Phase::Free || current->expect.timerStarted) {
        return;
    }
    SEQUENCE_CHECK("timer-free", !shown(table().m_pTurnTimer), "the turn timer shows at a table where no game runs");
}

engine::Node* centreCard() {
    return table().m_pCardInfo != nullptr ? ui::childByName(table().m_pCardInfo, "bigCard") : nullptr;
}

void checkCentre() {
    const Expectations& expect = current->expect;
    if (!expect.passedLast || !inPlay() || current->now - expect.passedAt < kQuietSeconds) {
        return;
    }
    SEQUENCE_CHECK("centre-passed", !shown(centreCard()), "the passed card still shows in the centre");
}

// Right after the frame that read a passed card of the centre card: the card flying into the
// passed cards shows it.
void checkPassFlight(uint8_t card, uint16_t chair) {
    // Without the local user every chair names the local seat: its flights are not told apart.
    if (!game_records::isChair(chair) || own().getUserItem() == nullptr) {
        return;
    }
    engine::Node* seatNode = table().getPlayerByChairID(chair)->getPlayerNode();
    const ui::ImageView* flying = nullptr;
    for (engine::Node* child : seatNode != nullptr ? seatNode->getChildren() : std::vector<engine::Node*>{}) {
        if (child->getName() == "bigCardClone") {
            flying = dynamic_cast<const ui::ImageView*>(child);
        }
    }
    if (flying == nullptr) {
        return;
    }
    CGameLogic* logic = CGameLogic::getInstance();
    const std::string face = logic->getCardNameByIndex(logic->SwitchToCardIndex(card), CARD_SIZE_LARGE);
    SEQUENCE_CHECK("pass-flight", flying->getImageName() == face,
                   "the card flying into the passed cards shows " + flying->getImageName() + ", not the passed " + face);
}

// Right after the frame that read a card turned face down: its back shows in the centre.
void checkFaceDownDraw() {
    engine::Node* cardInfo = table().m_pCardInfo;
    SEQUENCE_CHECK("face-down-draw", cardInfo != nullptr && cardInfo->getChildByName("hideCardBack") != nullptr,
                   "a card turned face down from the stock does not show");
}

// After a user left: an empty seat in a private room shows the invite button, and no centre
// panel.
void checkLeave() {
    const Expectations& expect = current->expect;
    if (!expect.userLeft || expect.publicRoom || expect.roomEnded || table().isReconnecting()) {
        return;
    }
    bool empty = false;
    for (int view = 0; view < 3; ++view) {
        empty = empty || table().getSeatByViewIndex(view)->getUserItem() == nullptr;
    }
    if (!empty) {
        return;
    }
    SEQUENCE_CHECK("leave-refresh", shown(ui::seekByName(table().m_pRootNode, "invite_btn")) && !shown(table().m_pCardInfo),
                   "a seat is empty after a player left, but the table shows no invite button, or still its centre panel");
}

// An open per-game record lists every game of the room the table has read.
void checkRecordSheet() {
    engine::Node* result = resultLayer();
    if (result == nullptr || !atTable()) {
        return;
    }
    for (engine::Node* child : result->getChildren()) {
        if (dynamic_cast<GameRecord*>(child) == nullptr) {
            continue;
        }
        int rows = 0;
        if (auto* list = ui::findWidget<ui::ListView>(child, "listView")) {
            for (const ui::Widget* item : list->getItems()) {
                rows += item->getName() == "recordLayout";
            }
        }
        SEQUENCE_CHECK("record-sheet", rows >= current->expect.gameEnds,
                       "the per-game record lists " + std::to_string(rows) + " games of a room that has played " +
                           std::to_string(current->expect.gameEnds));
    }
}

void checkOverlay() {
    Run& run = *current;
    if (!LoadingOverlay::getInstance()->isShown()) {
        run.overlaySince = -1.0;
        return;
    }
    if (run.overlaySince < 0.0) {
        run.overlaySince = run.now;
    }
    SEQUENCE_CHECK("overlay", run.now - run.overlaySince <= kOverlaySeconds,
                   "the loading overlay stays up longer than the longest time-out");
}

// Away from the table (left for the lobby): no recording runs and the sound is as stored.
void checkAway() {
    if (inRunningScene(&table())) {
        return;
    }
    SEQUENCE_CHECK("away-quiet", !javaBridge->isRecording(), "a voice recording still runs after the table was left");
    engine::SettingsStore* settings = engine::SettingsStore::getInstance();
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    SEQUENCE_CHECK("away-quiet",
                   audio->effectsVolume() == settings->getFloat(ZKSetScence::kEffectKey, 1.0f) &&
                       audio->musicVolume() == settings->getFloat(ZKSetScence::kMusicKey, 1.0f),
                   "the sound stays muted after the table was left");
}

// The room has ended and no game result is shown or still to come: the match summary shows.
void checkSummary() {
    const Expectations& expect = current->expect;
    if (!expect.roomEnded || expect.endedPublic || resultLayer() != nullptr || !quiet()) {
        return;
    }
    if (expect.gameEndSeen && current->now - expect.gameEndAt < expect.resultDue) {
        return;
    }
    SEQUENCE_CHECK("summary", table().getChildByTag(ZKMJGameScence::kMatchSummaryTag) != nullptr,
                   "the room has ended and no game result is shown or to come, but no match summary shows");
}

void checkFrame() {
    checkOverlay();
    checkAway();
    if (!atTable()) {
        return;
    }
    checkResult();
    checkTimer();
    checkTouchReleased();
    checkHand();
    checkOffer();
    checkCentre();
    checkSummary();
    checkLeave();
}

// What the table sent, against what the server asked for.
void judgeSent() {
    Run& run = *current;
    const auto& received = roomServer->received();
    for (; run.receivedSeen < received.size(); ++run.receivedSeen) {
        const peers::ReceivedFrame& frame = received[run.receivedSeen];
        if (frame.main == framework::keepalive::kMain) {
            continue;
        }
        const Verdict verdict = run.expect.judge(frame.main, frame.sub, frame.body, run.frame);
        if (checked(verdict.check)) {
            FUZZ_CHECK(verdict.wrong.empty(), "[" + std::string(verdict.check) + "] " + verdict.wrong);
        }
        if (frame.main == room::kMainGame && frame.sub == game_cmd::SUB_C_OUT_CARD && frame.body.size() == 1) {
            run.view.discardSent(frame.body[0]);
        }
        if (frame.main == room::kMainGame && frame.sub == game_cmd::SUB_C_DEAL_FINISHED) {
            run.view.dealFinished();
        }
    }
}

void step(double dt) {
    Run& run = *current;
    loop->step(dt);
    ++run.frame;
    run.now += dt;
    // A read may pass several cards to one chair, the centre card or another: the flight that
    // shows last is the last one's.
    std::map<uint16_t, uint8_t> lastPassed;
    // A user record in the same read may move the local player, and with him which seat a
    // chair names: the flights are then not told apart by chair.
    bool seatsMoved = false;
    for (const ServerRecord& record : run.pending) {
        run.expect.observe(record, run.frame, run.now);
        seatsMoved = seatsMoved || record.main == room::kMainUser;
        CMD_S_OutFoulCard passed;
        if (record.main == room::kMainGame && record.sub == game_cmd::SUB_S_OUT_FOUL_CARD &&
            readRecord(record.body, passed)) {
            lastPassed[passed.wChairID] = passed.cbCardData;
        }
    }
    for (const auto& [chair, card] : lastPassed) {
        if (atTable() && !seatsMoved) {
            checkPassFlight(card, chair);
        }
    }
    if (!run.pending.empty() && run.expect.faceDownDraw && atTable() && inPlay()) {
        checkFaceDownDraw();
    }
    run.pending = std::move(run.answered);
    run.answered.clear();
    judgeSent();
    checkFrame();
}

void passTime(double seconds, double frame) {
    for (double left = seconds; left > 1e-9 && current->now < kMaxSeconds; left -= frame) {
        step(std::min(frame, left));
    }
}

// Server records -----------------------------------------------------------------------------------

void send(const std::vector<ServerRecord>& records) {
    peers::PeerSession* to = session();
    if (to == nullptr || !seated()) {
        return;  // no table to tell: the records are not sent
    }
    for (const ServerRecord& record : records) {
        sendOn(*to, record);
        current->view.observe(record);
        current->pending.push_back(record);
        if (record.main == room::kMainPrivate && record.sub == room::kSubPrivateRoomInfo) {
            current->roomInfo = record;
        }
    }
}

bool sceneReads(const ServerRecord& scene) {
    if (scene.status == game_cmd::kStatusFree) {
        CMD_S_StatusFree free;
        return readRecord(scene.body, free);
    }
    CMD_S_StatusPlay play;
    return scene.status == game_cmd::kStatusPlay && readRecord(scene.body, play);
}

void reconnect(const Event& event) {
    if (!seated()) {
        return;
    }
    Run& run = *current;
    if (event.kind == kRawReconnect) {
        Event scene = event;
        scene.kind = kRawScene;
        run.reconnectScene = run.view.build(scene).front();
    } else if ((event.b & 0x80) != 0) {
        run.reconnectScene = freeScene();
    } else {
        Event scene = event;
        scene.kind = kStatusPlay;
        scene.b = event.b & 0x7F;
        run.reconnectScene = run.view.build(scene).front();
    }
    run.expect.lastEventAt = run.now;
    // What the table still owed the lost link (an automatic pass among it) is dropped; the
    // status record that answers the reconnect asks anew.
    run.expect.offerPending = false;
    const int answered = run.gameOptionsAnswered;
    roomServer->dropAll();
    for (int i = 0; i < kReconnectFrames && run.gameOptionsAnswered == answered && run.now < kMaxSeconds; ++i) {
        step(kReconnectFrame);
        run.expect.lastEventAt = run.now;
    }
    step(kFrame);
    step(kFrame);
    if (run.reconnectScene && !sceneReads(*run.reconnectScene)) {
        run.view.lostTrack();
    }
    run.reconnectScene.reset();
}

// A fresh visit of the table, as for the next room: shown again, its users seated, a free
// status, the room's info.
void visit() {
    Run& run = *current;
    table().HideAll();
    table().EnterScence();
    table().m_isFirstGame = 1;
    if (auto* settings = dynamic_cast<ZKSetScence*>(table().getChildByTag(ZKMJGameScence::kSettingsTag))) {
        settings->hideAll();
    }
    run.view.reset();
    run.expect.reset(run.now);
    run.roomInfo = defaultRoomInfo();
    send({{room::kMainUser, room::kSubUserEnter, peers::FakeRoomServer::userRecord(roomUser(1002, 1, 2)), 0},
          {room::kMainUser, room::kSubUserEnter, peers::FakeRoomServer::userRecord(roomUser(1003, 2, 2)), 0},
          {room::kMainUser, room::kSubUserStatus, peers::FakeRoomServer::userStatus(kOwnUserId, kTableId, kLocalChair, 2), 0},
          run.roomInfo,
          freeScene()});
    step(kFrame);
    step(kFrame);
}

// Touches ------------------------------------------------------------------------------------------


// A point of the hand: column `a % 10` and layer `a / 10` of the band, above the play line, or
// below the screen.
engine::Vec2 handTarget(uint8_t pick) {
    const ZKMJPlayer& seat = own();
    const uint8_t target = pick % kTargetCount;
    if (target == kTargetAboveLine) {
        return {640.0f, kAboveLineY};
    }
    if (target == kTargetBelowScreen) {
        return {640.0f, kBelowScreenY};
    }
    const engine::Vec2 local(seat.m_fOrgPosX + static_cast<float>(target % 10) * seat.m_CardSize.width,
                             seat.m_fBasePosY + static_cast<float>(target / 10) * seat.m_fLayerHeight);
    return seat.m_pHandNode != nullptr ? seat.m_pHandNode->convertToWorldSpace(local) : local;
}

// Right after a finger went down on the hand: a hand at rest took it, and never with a card the
// player cannot see.
void probeDrag(bool shouldTake) {
    const Card* taken = own().m_pTouchCard;
    if (shouldTake) {
        SEQUENCE_CHECK("turn-drag", taken != nullptr, "a hand card at rest does not follow the finger: " + whyNoDrag());
    }
    // A peng or chi during the deal (which no server sends) takes cards out of a hand still
    // fading in; the harness asks nothing of the hand after one.
    if (taken != nullptr && current->view.handComparable()) {
        SEQUENCE_CHECK("drag-shown", taken->getOpacity() == 255 && shown(taken),
                       "the finger picked up a hand card that is not fully shown");
    }
}

// The card a drag starts on: one of the code when the hand holds it, otherwise mostly a card a
// finger can pick up, now and then any card, or none (a point of the band).
const Card* aimedCard(uint8_t pick, uint8_t code) {
    std::vector<const Card*> cards;
    for (const auto& card : own().m_HandCards) {
        if (card->m_cbCardData == code) {
            return card.get();
        }
        if (pick >= kPickAnyCard || draggable(card.get())) {
            cards.push_back(card.get());
        }
    }
    return !cards.empty() && pick < kPickAnyPoint ? cards[pick % cards.size()] : nullptr;
}

void dragStart(uint8_t pick, uint8_t code) {
    Run& run = *current;
    if (run.hand.down) {
        return;
    }
    const Card* aimed = aimedCard(pick, code);
    const engine::Vec2 point = aimed != nullptr ? centreOf(aimed) : handTarget(pick);
    // Whether the hand must take this finger: at rest, nothing over it, the card free.
    const bool shouldTake = atTable() && handAtRest() && panelUp().empty() && draggable(aimed);
    run.expect.lastEventAt = run.now;
    harness->touchDown(point, 0);
    run.hand = {true, point};
    probeDrag(shouldTake);
    step(kFrame);
}

void dragMove(uint8_t target) {
    Run& run = *current;
    if (!run.hand.down) {
        return;
    }
    run.hand.at = handTarget(target);
    run.expect.lastEventAt = run.now;
    harness->touchMove(run.hand.at, 0);
    step(kFrame);
}

void dragEnd(bool cancelled) {
    Run& run = *current;
    if (!run.hand.down) {
        return;
    }
    if (cancelled) {
        harness->touchCancel(run.hand.at, 0);
    } else {
        harness->touchUp(run.hand.at, 0);
    }
    run.hand.down = false;
    run.handUpAt = run.now;
    run.expect.lastEventAt = run.now;
    step(kFrame);
}

// A tap with the first free finger: the hand's own when it is up.
void tapAt(engine::Vec2 point) {
    Run& run = *current;
    const int id = run.hand.down ? 3 : 0;
    harness->tap(point, id);
    if (id == 0) {
        run.handUpAt = run.now;
    }
    run.expect.lastEventAt = run.now;
    step(kFrame);
}

engine::Node* tapTarget(uint8_t pick) {
    ZKMJGameScence& shownTable = table();
    switch (pick % kTapTargetCount) {
        case kTapChi: return shownTable.m_pBtnChi;
        case kTapPeng: return shownTable.m_pBtnPeng;
        case kTapHu: return shownTable.m_pBtnHu;
        case kTapPass: return shownTable.m_pBtnGuo;
        case kTapResultOk: return resultLayer() != nullptr ? ui::seekByName(resultLayer(), "ok") : nullptr;
        case kTapReady: return ui::seekByName(shownTable.m_pRootNode, "ready_btn");
        case kTapQuit: return shown(shownTable.m_pBtnQuit) ? shownTable.m_pBtnQuit : shownTable.m_pBtnDismiss;
        case kTapQuitConfirm:
            return shownTable.m_pQuitLayer != nullptr ? ui::seekByName(shownTable.m_pQuitLayer, "btnConfirm") : nullptr;
        case kTapDismissAgree: return shownTable.m_pBtnAgree;
        case kTapDismissReject: return shownTable.m_pBtnReject;
        default: return resultLayer() != nullptr ? ui::seekByName(resultLayer(), "btnRecord") : nullptr;
    }
}

void tapRow(const Event& event) {
    engine::Node* panel = event.a % 2 == 0 ? static_cast<engine::Node*>(table().m_pSelectChiBg)
                                           : table().m_pSelectLuoBg.get();
    if (panel == nullptr || !shown(panel)) {
        return;
    }
    std::vector<engine::Node*> rows;
    for (engine::Node* child : panel->getChildren()) {
        if (child->getName() == "selectChiItem") {
            rows.push_back(child);
        }
    }
    if (!rows.empty()) {
        tapAt(centreOf(rows[event.b % rows.size()]));
    }
}

void talk(bool press) {
    Run& run = *current;
    engine::Node* button = ui::seekByName(table().m_pRootNode, "btnYuYin");
    if (button == nullptr || press == run.talk.down) {
        return;
    }
    if (press) {
        run.talk = {true, centreOf(button)};
        harness->touchDown(run.talk.at, 2);
    } else {
        harness->touchUp(run.talk.at, 2);
        run.talk.down = false;
    }
    run.expect.lastEventAt = run.now;
    step(kFrame);
}

void secondFinger(const Event& event) {
    Run& run = *current;
    if (run.other.down) {
        harness->touchUp(run.other.at, 1);
        run.other.down = false;
    } else {
        run.other = {true, {event.a * kTapStepX, event.b * kTapStepY}};
        harness->touchDown(run.other.at, 1);
    }
    run.expect.lastEventAt = run.now;
    step(kFrame);
}

void liftFingers() {
    Run& run = *current;
    if (run.hand.down) {
        dragEnd(false);
    }
    if (run.other.down) {
        harness->touchUp(run.other.at, 1);
        run.other.down = false;
    }
    if (run.talk.down) {
        talk(false);
    }
}

// Events -------------------------------------------------------------------------------------------

// The local hand as "code@column.layer" from the band's left end, for reading a run.
std::string handLayout() {
    const ZKMJPlayer& seat = own();
    std::string text;
    for (const auto& card : seat.m_HandCards) {
        const engine::Vec2 at = card->getPosition();
        char place[32];
        std::snprintf(place, sizeof(place), " %02x@%.1f.%.1f", card->m_cbCardData,
                      (at.x - seat.m_fOrgPosX) / std::max(1.0f, seat.m_CardSize.width),
                      (at.y - seat.m_fBasePosY) / std::max(1.0f, seat.m_fLayerHeight));
        text += place;
    }
    return text;
}

void traceEvent(const Event& event) {
    if (!fuzzing::logWanted()) {
        return;
    }
    int held = 0;
    for (uint8_t count : own().m_cbCardIndex) {
        held += count;
    }
    std::fprintf(stderr, "fuzz: %6.2f s event %d%s (%u %u %u); state %d; hand %d counted, %zu shown:%s; records: %s\n",
                 current->now, static_cast<int>(event.kind), event.burst ? " burst" : "", event.a, event.b, event.c,
                 table().getGameState(), held, own().m_HandCards.size(), handLayout().c_str(),
                 countsText(current->view.hand()).c_str());
}

void passEventTime(uint8_t amount) {
    if (amount < 120) {
        passTime((amount + 1) * kFrame, kFrame);
    } else {
        passTime((amount - 119) * kLongFrame, kLongFrame);
    }
}

void runEvent(const Event& event) {
    switch (event.kind) {
        case kTime: passEventTime(event.a); break;
        case kReconnect:
        case kRawReconnect: reconnect(event); break;
        case kDragStart: dragStart(event.a, event.c); break;
        case kDragMove: dragMove(event.a); break;
        case kDragEnd: dragEnd(event.a % 2 != 0); break;
        case kDrop:
            dragStart(event.a, event.c);
            dragMove(event.b);
            dragEnd(false);
            break;
        case kSecondFinger: secondFinger(event); break;
        case kTapButton:
            if (engine::Node* target = tapTarget(event.a)) {
                tapAt(centreOf(target));
                checkRecordSheet();
            }
            break;
        case kTapRow: tapRow(event); break;
        case kTalk: talk(event.a % 2 == 0); break;
        case kTapAt: tapAt({event.a * kTapStepX, event.b * kTapStepY}); break;
        case kNewVisit:
            liftFingers();
            if (seated()) {
                visit();
            }
            break;
        default:
            send(current->view.build(event));
            if (!event.burst) {
                step(kFrame);
            }
            break;
    }
}

// Seating ------------------------------------------------------------------------------------------

void seatPlayers() {
    manager->connectGameServer(entry);
    loop->runUntil(seated, 600);
    loop->run(30);
    FUZZ_CHECK(seated(), "the table was not seated at the loopback room server");
}

void startInput(Run& run) {
    current = &run;
    if (!seated()) {
        seatPlayers();
    }
    roomServer->clearReceived();
    LoadingOverlay::getInstance()->remove();
    if (javaBridge->isRecording()) {
        javaBridge->StopVoiceRecord();
    }
    javaBridge->clearCalls();
    engine::AudioPlayer::getInstance()->clearEvents();
    visit();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    const fuzzing::TableWorld world = fuzzing::startTableWorld(kOwnUserId, kServerId, lobby);
    harness = world.harness;
    loop = world.loop;
    plaza = world.plaza;
    roomServer = world.roomServer;
    entry = world.entry;
    manager = world.manager;
    javaBridge = new bridge::DesktopJavaBridge();
    bridge::setJavaBridge(javaBridge);
    scriptRoomServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader reader(data, size);
    const std::vector<Event> events = readEvents(reader, kMaxEvents);
    Run run;
    startInput(run);
    for (const Event& event : events) {
        if (run.now >= kMaxSeconds) {
            break;
        }
        runEvent(event);
        traceEvent(event);
    }
    liftFingers();
    passTime(kQuietSeconds + kLongFrame, kLongFrame);
    fuzzing::checkTree(engine::Director::getInstance()->getRunningScene(), 64);
    fuzzing::printSentByClient(*roomServer);
    current = nullptr;
    return 0;
}
