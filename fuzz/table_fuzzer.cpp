// The game table: the room server's 16 game messages and both game-status records, delivered
// through the table's own dispatch (the room connection's game-kernel entries) to the real
// handlers of the table scene, seated with three players at a loopback room server; between
// them time passes and the player touches the operate buttons, the chi and luo rows, a hand
// card and the ready button. After every input: chairs, cards and counts in range, every seat's
// cards and nodes where the seat's lists say, the scene graph consistent, and nothing sent to
// the server that the input did not call for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/PeerScript.h"
#include "fuzz/support/TableInput.h"
#include "fuzz/support/TableWorld.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "peers/GameRecords.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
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
#include "table/LobbyHooks.h"
#include "table/ZKGameManager.h"
#include "table/ZKMJGameScence.h"

namespace {

using fuzzing::centreOf;

using fuzzing::Message;
namespace input = fuzzing::table_input;
namespace room = framework::room;

constexpr uint32_t kOwnId = 1001;
constexpr uint16_t kServerId = 2;
constexpr uint16_t kTableId = 4;
constexpr int kFramesPerInput = 1500;  // 25 s of time events at most
constexpr std::size_t kMaxEvents = 160;  // a whole game of the shipped matches
constexpr int kSettleFrames = 60;      // flights and redraws land
// 6 frames of 1/60 s make the tenth of a second that passTime steps by.
constexpr int kFramesPerStep = 6;
// The weave kinds that take up a column in a seat's weave node; drawnWeaves counts no column for
// any other kind.
constexpr uint32_t kWeaveKinds[] = {0x01, 0x02, 0x04, 0x08, 0x20, 0x10000};

// Stands in for the lobby, which this harness does not have: there are no scenes to hide and no
// root scene to return to.
class NoLobby : public LobbyHooks {
public:
    void hideLobbyScenes() override {}
    engine::Scene* makeLobbyRootScene() override { return nullptr; }
};

// Set once in LLVMFuzzerInitialize and shared by every input after it. The table therefore
// outlives an input, and freshTable has to put it back to a known state before the next one.
testing_support::EngineHarness* harness = nullptr;
zktest::NetLoop* loop = nullptr;
peers::FakePlazaServer* plaza = nullptr;
peers::FakeRoomServer* roomServer = nullptr;
ZKGameManager* manager = nullptr;
GameServerItem* entry = nullptr;
NoLobby lobby;

// Asks the manager at each call instead of keeping the table's address. Usable only once a table
// exists, which is after seatPlayers.
ZKMJGameScence& table() { return *manager->getTable(); }
ZKMJPlayer& own() { return *table().getSeatByViewIndex(0); }

bool seated() { return fuzzing::tableSeated(*manager); }

peers::FakeRoomUser user(uint32_t id, uint16_t chair, uint8_t status) {
    peers::FakeRoomUser user;
    user.userId = id;
    user.gameId = id + 50000;
    // 0xFFFF stands for no chair, and a user without a chair has no table either.
    user.table = chair == 0xFFFF ? 0xFFFF : kTableId;
    user.chair = chair;
    user.status = status;
    user.nickname = "玩家" + std::to_string(id % 10);
    return user;
}

// The local player and two others at table 4, the local player at chair 0.
void seatPlayers() {
    // The local player logs on without a seat while the other two already sit; the sit-down answer
    // then gives chair 0. All three answers must be in place before the connection starts, because
    // the loop plays the whole exchange.
    roomServer->acceptLogon({user(kOwnId, 0xFFFF, 1), user(1002, 1, 2), user(1003, 2, 2)}, 8);
    roomServer->seatOnQuickSitDown(kOwnId, kTableId, 0);
    roomServer->answerGameOption(0, peers::encode(peers::StatusFreeRecord{}));
    manager->connectGameServer(entry);
    // The wait is bounded, so it may end without a seat. The check after the extra frames catches
    // that, and also a link that was lost again meanwhile.
    loop->runUntil(seated, 600);
    loop->run(30);
    FUZZ_CHECK(seated(), "the table was not seated at the loopback room server");
}

// The table as it is shown afresh, seated, between games.
void freshTable() {
    // An earlier input may have cost the table its connection; it is then seated again before
    // anything else touches it.
    if (!seated()) {
        seatPlayers();
    }
    table().HideAll();
    table().EnterScence();
    const std::vector<uint8_t> free = peers::encode(peers::StatusFreeRecord{});
    // The free status goes straight to the handler, not through the server, so it has taken effect
    // when the call returns.
    table().OnEventSceneMessage(0, false, const_cast<uint8_t*>(free.data()), static_cast<int>(free.size()));
    LoadingOverlay::getInstance()->remove();
    engine::AudioPlayer::getInstance()->clearEvents();
    loop->run(2);
    // Comes after the frames above: what the reset itself makes the table send must not be held
    // against the input in checkSent.
    roomServer->clearReceived();
}

// Touches ---------------------------------------------------------------------------------------


void tapIfShown(engine::Node* node) {
    // A missing or hidden node is passed over without a touch. count() has counted the tap all the
    // same, which only loosens the limits in checkSent.
    if (node != nullptr && utility::isNodeVisible(node)) {
        harness->tap(centreOf(node));
        loop->step();
    }
}

void tapRow(engine::Node* panel, int index) {
    if (panel == nullptr || !utility::isNodeVisible(panel)) {
        return;
    }
    // Both panels name their rows alike, so one search serves the chi and the luo panel. Other
    // children are skipped, and the index counts rows only.
    std::vector<engine::Node*> rows;
    for (engine::Node* child : panel->getChildren()) {
        if (child->getName() == "selectChiItem") {
            rows.push_back(child);
        }
    }
    if (!rows.empty()) {
        // The index wraps round: argument 7 with 3 rows taps row 1. The test for an empty list
        // keeps the modulo from dividing by zero.
        tapIfShown(rows[static_cast<std::size_t>(index) % rows.size()]);
    }
}

void dragCard(uint8_t argument) {
    const auto& hand = own().m_HandCards;
    if (hand.empty()) {
        return;
    }
    // The fallback pick, by index: argument 45 with 20 cards takes card 5. The loop below replaces
    // it when a held card has the argument as its code; of several such cards the last one in the
    // list is dragged.
    Card* card = hand[argument % hand.size()].get();
    for (const auto& held : hand) {
        if (held->m_cbCardData == argument) {
            card = held.get();
        }
    }
    const engine::Vec2 from = centreOf(card);
    // The card is lifted straight up from its middle in two moves and let go at height 540,
    // whatever the input says.
    loop->drag({from, {from.x, 420.0f}, {from.x, 540.0f}});
}

void tapReady() {
    engine::Node* result = table().getChildByName(ZKMJGameScence::kWinLayerName);
    engine::Node* ok = result ? ui::seekByName(result, "ok") : nullptr;
    // The result's ok is preferred only while it is visible. With no result, or a hidden ok, the
    // tap goes to the ready button, which is skipped in turn if it is hidden.
    tapIfShown(ok != nullptr && utility::isNodeVisible(ok) ? ok : ui::seekByName(table().m_pRootNode, "ready_btn"));
}

void touch(uint16_t sub) {
    const uint8_t argument = static_cast<uint8_t>(sub >> 8);
    // The modulo makes any low byte a touch: 0x0304 taps row 3 of the chi panel, and so does
    // 0x030C. The default case is kTapReady, the one kind left over.
    switch ((sub & 0xFF) % input::kTouchKinds) {
        case input::kTapPeng: tapIfShown(table().m_pBtnPeng); break;
        case input::kTapChi: tapIfShown(table().m_pBtnChi); break;
        case input::kTapHu: tapIfShown(table().m_pBtnHu); break;
        case input::kTapPass: tapIfShown(table().m_pBtnGuo); break;
        case input::kTapChiRow: tapRow(table().m_pSelectChiBg, argument); break;
        case input::kTapLuoRow: tapRow(table().m_pSelectLuoBg.get(), argument); break;
        case input::kDragCard: dragCard(argument); break;
        default: tapReady(); break;
    }
}

// What the input may make the table send ------------------------------------------------------

struct Calls {
    int gameStarts = 0;
    int playScenes = 0;
    int turnNotices = 0;
    int emptyOffers = 0;
    int gameEnds = 0;
    int drags = 0;
    int operateTaps = 0;
    int readyTaps = 0;
};

// Tallies what the input asks for, not what the table did with it: a refused message or a tap on a
// hidden button counts too. The sums are therefore upper limits for checkSent, never exact
// expectations.
void count(const Message& event, Calls& calls) {
    if (event.main == input::kMainGame) {
        calls.gameStarts += event.sub == 100;
        calls.turnNotices += event.sub == 107;
        calls.gameEnds += event.sub == 110;
        // An offer of nothing is answered with a pass.
        const bool empty = event.body.size() == 7 &&
                           std::all_of(event.body.begin() + 3, event.body.end(), [](uint8_t b) { return b == 0; });
        // Only a body of exactly 7 bytes whose last four are zero counts as empty; the first three
        // may hold anything.
        calls.emptyOffers += event.sub == 106 && empty;
    } else if (event.main == input::kMainScene) {
        // Only the low byte counts, as in run(), which passes the handler the same byte: sub 357
        // is status 101 in both places.
        calls.playScenes += (event.sub & 0xFF) == 101;
    } else if (event.main == input::kMainTouch) {
        const int kind = (event.sub & 0xFF) % input::kTouchKinds;
        calls.drags += kind == input::kDragCard;
        calls.readyTaps += kind == input::kTapReady;
        // The row taps belong here along with the four buttons, since choosing a row can answer an
        // offer as well.
        calls.operateTaps += kind != input::kDragCard && kind != input::kTapReady;
    }
}

// Compares what the server received since freshTable with the tallies. Each test is an upper
// limit: sending less than the input allowed is fine, sending more means the table acted unasked.
void checkSent(const Calls& calls) {
    for (const peers::ReceivedFrame& frame : roomServer->received()) {
        // Keepalives follow the clock and not the input, so they are left out.
        if (frame.main == framework::keepalive::kMain) {
            continue;
        }
        const std::string what = std::to_string(frame.main) + "/" + std::to_string(frame.sub);
        FUZZ_CHECK(frame.main == room::kMainGame || (frame.main == room::kMainFrame && frame.sub == room::kSubUserReady),
                   "the table sent " + what + ", which nothing called for");
    }
    const auto sent = [](uint16_t main, uint16_t sub) { return roomServer->countOf(main, sub); };
    // A discard needs both a drag and a turn, hence the smaller of the two: 3 drags in 1 turn
    // allow 1 discard. A restored game may open in a turn, so play scenes count with the turn
    // notices.
    FUZZ_CHECK(static_cast<int>(sent(200, 1)) <= std::min(calls.drags, calls.turnNotices + calls.playScenes),
               "a discard that no drag in a turn called for");
    // An empty offer adds to the limit because the table passes on it without a tap.
    FUZZ_CHECK(static_cast<int>(sent(200, 2)) <= calls.operateTaps + calls.emptyOffers,
               "an operate answer that no tap or empty offer called for");
    FUZZ_CHECK(static_cast<int>(sent(200, 3)) <= calls.turnNotices + calls.playScenes,
               "a go-on that no turn called for");
    FUZZ_CHECK(static_cast<int>(sent(200, 5)) <= calls.gameStarts + calls.playScenes,
               "a deal-finished message that no deal or restore called for");
    // Game ends are added to the taps, so a ready that follows a game end without a touch is
    // accepted.
    FUZZ_CHECK(static_cast<int>(sent(room::kMainFrame, room::kSubUserReady)) <= calls.readyTaps + calls.gameEnds,
               "a ready that no tap or game end called for");
    for (uint16_t sub : {uint16_t{4}, uint16_t{6}}) {
        FUZZ_CHECK(sent(200, sub) == 0, "the table sent a game message of its own sub " + std::to_string(sub));
    }
}

// The table's state -----------------------------------------------------------------------------

bool chairOrNone(int chair) { return (chair >= 0 && chair < 3) || chair == 0xFFFF; }
// 0 marks an empty place and is allowed for the centre card and in weaves. Hand and passed cards
// are tested with IsValidCard directly, because a listed card must be a real one.
bool cardOrNone(uint8_t card) { return card == 0 || CGameLogic::getInstance()->IsValidCard(card); }

// Runs after the settling time, so it judges the values the table comes to rest on, not those in
// the middle of an event.
void checkTable() {
    const ZKMJGameScence& shown = table();
    FUZZ_CHECK(chairOrNone(shown.m_wCurrentUser), "the current chair out of range");
    FUZZ_CHECK(chairOrNone(shown.m_wOutCardUser), "the centre card's chair out of range");
    FUZZ_CHECK(chairOrNone(shown.m_wBankerUser), "the banker out of range");
    FUZZ_CHECK(cardOrNone(shown.m_bOutCardData), "the centre card is no card");
    FUZZ_CHECK(shown.m_iLeftCardCount >= 0 && shown.m_iLeftCardCount <= 80, "the cards left out of range");
    const int state = shown.getGameState();
    FUZZ_CHECK(state == ZKMJGameScence::kStateFree || state == ZKMJGameScence::kStateEnded ||
                   state == ZKMJGameScence::kStatePlaying,
               "a game state of no meaning");
}

int drawnWeaves(const ZKMJPlayer& seat) {
    int columns = 0;
    // Capped at the array's size, so the loop stays in bounds whatever count the seat holds.
    for (int i = 0; i < std::min<int>(seat.m_cbWeaveCount, ZKMJPlayer::kMaxWeaveCount); ++i) {
        const uint32_t kind = seat.m_WeaveItemArray[i].dwWeaveKind;
        // Adds 1 for a known kind and 0 otherwise: two known weaves and one of kind 0 make 2
        // columns.
        columns += std::find(std::begin(kWeaveKinds), std::end(kWeaveKinds), kind) != std::end(kWeaveKinds);
    }
    return columns;
}

// Compares a seat's lists with the nodes that draw them. The weave, passed-card and count tests
// hold for every seat; the card-by-card tests at the end are for the local hand alone.
void checkSeat(const ZKMJPlayer& seat, bool local) {
    // Tested ahead of the loop, which uses the count to index the weave array. The card count of
    // each weave is tested before its cards for the same reason.
    FUZZ_CHECK(seat.m_cbWeaveCount <= ZKMJPlayer::kMaxWeaveCount, "more weaves than a seat keeps");
    for (int i = 0; i < seat.m_cbWeaveCount; ++i) {
        const tagWeaveItem& weave = seat.m_WeaveItemArray[i];
        FUZZ_CHECK(weave.cbCardCount <= 4, "a weave of more than four cards");
        for (int k = 0; k < weave.cbCardCount; ++k) {
            FUZZ_CHECK(cardOrNone(weave.cbCardData[k]), "a weave card that is no card");
        }
    }
    FUZZ_CHECK(static_cast<int>(seat.m_pWeaveNode->getChildrenCount()) == drawnWeaves(seat),
               "the weave columns are not the seat's weaves");
    // Only the number of nodes is compared with the list here; the cards themselves are tested
    // below.
    FUZZ_CHECK(seat.m_pFoulNode->getChildrenCount() == seat.m_FoulCards.size(),
               "the passed-card grid is not the seat's passed cards");
    for (uint8_t card : seat.m_FoulCards) {
        FUZZ_CHECK(CGameLogic::getInstance()->IsValidCard(card), "a passed card that is no card");
    }
    // Each entry is how many of one card the seat holds, and none may exceed four.
    for (uint8_t count : seat.m_cbCardIndex) {
        FUZZ_CHECK(count <= 4, "a hand that counts a card more often than the deck holds it");
    }
    if (!local) {
        // The other seats are known by their counts only, so a card object in their lists is an
        // error.
        FUZZ_CHECK(seat.m_HandCards.empty(), "another seat shows hand cards");
        return;
    }
    // Every listed card is in the hand node once, and every card in the hand node is listed.
    std::vector<const Card*> listed;
    for (const auto& card : seat.m_HandCards) {
        FUZZ_CHECK(card->getParent() == seat.m_pHandNode, "a listed hand card outside the hand");
        // Compares addresses, not card codes: two cards of the same code are allowed, the same
        // object twice is not.
        FUZZ_CHECK(std::find(listed.begin(), listed.end(), card.get()) == listed.end(), "a hand card listed twice");
        FUZZ_CHECK(CGameLogic::getInstance()->IsValidCard(card->m_cbCardData), "a hand card that is no card");
        listed.push_back(card.get());
    }
    for (const engine::Node* child : seat.m_pHandNode->getChildren()) {
        // The hand node may hold children that are not cards; the cast leaves those out of the
        // comparison.
        if (const auto* card = dynamic_cast<const Card*>(child)) {
            FUZZ_CHECK(std::find(listed.begin(), listed.end(), card) != listed.end(), "a hand card the seat does not list");
        }
    }
}

// With ZK_FUZZ_LOG=1, each event and the local hand after it, for reading a saved input's run.
void traceEvent(const Message& event) {
    if (!fuzzing::logWanted()) {
        return;
    }
    // Sums the counts per card, so that the trace shows the counted hand beside the number of card
    // objects. A difference between the two points to the event that set them apart.
    int held = 0;
    for (uint8_t count : own().m_cbCardIndex) {
        held += count;
    }
    std::fprintf(stderr, "fuzz: event %u/%u of %zu bytes; hand %d counted, %zu shown; state %d\n", event.main,
                 event.sub, event.body.size(), held, own().m_HandCards.size(), table().getGameState());
}

// Time in frames of a tenth of a second: every timed step of the table still runs in its
// order, in a sixth of the frames.
void passTime(int frames) {
    // The last step takes what is left: 14 frames run as 6, 6 and 2. Zero or fewer frames make no
    // step at all.
    for (; frames > 0; frames -= kFramesPerStep) {
        loop->step(std::min(frames, kFramesPerStep) / 60.0);
    }
}

// Calls the handlers directly, so an event has been handled when this returns and none waits on
// the network. Time events are dealt with by the caller, and a main number not listed here does
// nothing. The casts are there because the handlers take a pointer to non-const bytes.
void run(const Message& event) {
    if (event.main == input::kMainGame) {
        table().OnEventGameMessage(event.sub, const_cast<uint8_t*>(event.body.data()),
                                   static_cast<int>(event.body.size()));
    } else if (event.main == input::kMainScene) {
        table().OnEventSceneMessage(static_cast<uint8_t>(event.sub), false, const_cast<uint8_t*>(event.body.data()),
                                    static_cast<int>(event.body.size()));
    } else if (event.main == input::kMainTouch) {
        touch(event.sub);
    }
}

}  // namespace

// Runs once before the first input. The pointers have to be copied out before seatPlayers, which
// works through them; the objects they point to are never freed, so they stay valid when the local
// struct goes.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    const fuzzing::TableWorld world = fuzzing::startTableWorld(kOwnId, kServerId, lobby);
    harness = world.harness;
    loop = world.loop;
    plaza = world.plaza;
    roomServer = world.roomServer;
    entry = world.entry;
    manager = world.manager;
    seatPlayers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader reader(data, size);
    const std::vector<Message> events = fuzzing::readMessages(reader, kMaxEvents);
    // The reset comes before the first event is counted, so the tallies and the server's received
    // list start from the same moment.
    freshTable();
    Calls calls;
    int frames = 0;
    for (const Message& event : events) {
        // Counted before it runs, so that whatever the event makes the table send is already
        // allowed for.
        count(event, calls);
        if (event.main == input::kMainTime) {
            // Values above 180 wrap round, so 181 asks for no frames. The rest of the input's
            // budget limits the result: after 1400 frames a wish for 180 gets 100, and once 1500
            // are spent time events pass no time.
            const int wanted = std::min<int>(event.sub % (input::kMaxFramesPerStep + 1), kFramesPerInput - frames);
            passTime(wanted);
            frames += wanted;
        } else {
            run(event);
            // One step after each event lets the loop carry its effects on before the next event
            // arrives.
            loop->step();
        }
        traceEvent(event);
    }
    // Comes on top of the frame budget, so even an input that used it up settles before its state
    // is checked.
    passTime(kSettleFrames);
    checkTable();
    for (int view = 0; view < 3; ++view) {
        // View 0 is the local player's seat, the one whose hand is checked card by card.
        checkSeat(*table().getSeatByViewIndex(view), view == 0);
    }
    fuzzing::checkTree(engine::Director::getInstance()->getRunningScene(), 64);
    fuzzing::printSentByClient(*roomServer);
    // Has to run before the next input, as freshTable empties the list it reads.
    checkSent(calls);
    return 0;
}
