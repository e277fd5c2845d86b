/*
 * Drives the room connection's manager against loopback servers and checks what the player would
 * see: the loading overlay, messages, the attached table and the lobby state. A test usually first
 * scripts the server's answer to the next logon, then connects or breaks the connection, and then
 * runs the loop until the result shows. The fixture supplies the manager, its connection, the
 * servers and a recording table, whose journal tells which calls reached it and in what order.
 * Counts of server sessions show whether the once-a-second watch reopened a connection or left it
 * closed. Many checks follow a call with no frame in between, so an added loop step can change
 * their result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/framework/NetworkDelegate.h"
#include "platform/framework/TextUtility.h"
#include "services/GameManagerBase.h"
#include "tests/services/RoomTestSupport.h"

namespace {

using namespace roomtest;
using State = GameManagerBase::ReconnectState;

// The logon decision on its own ------------------------------------------------------------

TEST(LogonDecision, TheOwnStatusAndAnAttachedTableChooseTheStep) {
    // Between them the rows show that the table matters only when the own user is known and has no
    // seat: US_FREE asks for a seat without a table but leaves a finished game with one. From
    // US_SIT upwards the game starts either way.
    const struct {
        int status;  // -1: the own user is not in the room
        bool table;
        LogonOutcome outcome;
    } cases[] = {
        {-1, false, LogonOutcome::AskForSeat},
        {-1, true, LogonOutcome::AskForSeat},
        {US_NULL, false, LogonOutcome::AskForSeat},
        {US_FREE, false, LogonOutcome::AskForSeat},
        {US_NULL, true, LogonOutcome::LeaveFinishedGame},
        {US_FREE, true, LogonOutcome::LeaveFinishedGame},
        {US_SIT, false, LogonOutcome::StartGame},
        {US_READY, true, LogonOutcome::StartGame},
        {US_LOOKON, false, LogonOutcome::StartGame},
        {US_PLAYING, true, LogonOutcome::StartGame},
        {US_OFFLINE, false, LogonOutcome::StartGame},
    };
    // One item serves all the rows, since the decision is made anew from the status and the table
    // flag on each call.
    auto* item = new IClientUserItem();
    for (const auto& c : cases) {
        // The 0 written for a negative status is a filler: that row passes nullptr instead of the
        // item, so the decision cannot see it.
        item->GetUserInfo()->cbUserStatus = static_cast<uint8_t>(c.status < 0 ? 0 : c.status);
        EXPECT_EQ(decideLogonOutcome(c.status < 0 ? nullptr : item, c.table), c.outcome)
            << "status " << c.status << " table " << c.table;
    }
    item->release();
}

// After the logon, over the wire -------------------------------------------------------------

struct LogonCase {
    // Becomes the last part of the generated test name, so it has to be unique in the suite and
    // made of letters, digits and underscores, as GoogleTest demands.
    const char* name;
    int ownStatus;  // -1: the room does not list the own user
    bool expectSitDown;
    bool expectTable;
};

// A case shows as its name: its bytes hold pointers and padding, which differ from build to build.
void PrintTo(const LogonCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs the decision again as a whole logon, so that the messages the server receives and the state
// of the table are checked as well as the returned value.
class LogonFinish : public RoomFixture, public ::testing::WithParamInterface<LogonCase> {};

TEST_P(LogonFinish, AsksForASeatOrAttachesTheTable) {
    const LogonCase& c = GetParam();
    // Another user already sits at the table in every case, so "not in the room" means a list
    // without the own user and not an empty list.
    std::vector<FakeRoomUser> users = {roomUser(1002, kTable, 1, US_SIT)};
    if (c.ownStatus >= 0) {
        // The own user goes to the front of the list; with a status of -1 nothing is inserted and
        // the server lists user 1002 alone.
        users.insert(users.begin(), ownUser(static_cast<uint8_t>(c.ownStatus)));
    }
    server.acceptLogon(users);
    logOnAt(privateServer);
    // The wait is a fixed time and not a wait for a condition, because half of the checks below
    // are that something did not happen.
    runFor(0.2);

    // The seat request and the game option exclude each other here: each case expects exactly one
    // of the two, sent once.
    EXPECT_EQ(sent(server, room::kMainUser, room::kSubQuickSitDown), c.expectSitDown ? 1u : 0u);
    EXPECT_EQ(tableAttached(), c.expectTable);
    EXPECT_EQ(sent(server, room::kMainFrame, room::kSubGameOption), c.expectTable ? 1u : 0u);
    EXPECT_EQ(manager->getReconnectState(), State::Watching);
    EXPECT_EQ(manager->getServerItem(), privateServer);
    if (c.expectTable) {
        // The table is asked for once, for the server's kind, and set up for the game; the
        // overlay stays for the game manager's CreateGame, which takes it away with the table
        // scene it shows.
        EXPECT_EQ(manager->createdKinds, std::vector<uint16_t>{kGameKind});
        EXPECT_EQ(table.journal,
                  (std::vector<std::string>{"clearInfo", "reset reconnecting=0", "setup"}));
        EXPECT_TRUE(loadingShown());
    } else {
        // No table may be made yet: the seat has only been asked for, and this server was not told
        // to grant it.
        EXPECT_TRUE(manager->createdKinds.empty());
        // A free user's logon ends the wait here; without the own user in the room the wait
        // goes on until the seat is given.
        EXPECT_EQ(loadingShown(), c.ownStatus < 0);
    }
}

INSTANTIATE_TEST_SUITE_P(OwnStatus, LogonFinish,
                         ::testing::Values(LogonCase{"NotInTheRoom", -1, true, false},
                                           LogonCase{"None", US_NULL, true, false},
                                           LogonCase{"Free", US_FREE, true, false},
                                           LogonCase{"Seated", US_SIT, false, true},
                                           LogonCase{"Ready", US_READY, false, true},
                                           LogonCase{"LookingOn", US_LOOKON, false, true},
                                           LogonCase{"Playing", US_PLAYING, false, true},
                                           LogonCase{"Offline", US_OFFLINE, false, true}),
                         [](const ::testing::TestParamInfo<LogonCase>& param) {
                             return std::string(param.param.name);
                         });

class GameManagerBaseTest : public RoomFixture {};

// Follows the full way from the lobby to the table: logon as a free user, seat request, seat given
// by the server, table made and attached, game option sent.
TEST_F(GameManagerBaseTest, QuickSitDownSeatsTheUserAndAttachesTheTableWithTheGameReady) {
    server.acceptLogon({ownUser(US_FREE), roomUser(1002, kTable, 1, US_SIT)});
    // Has to be set before the connect, because the manager asks for the seat by itself as soon as
    // the logon ends.
    server.seatOnQuickSitDown(kOwnId, kTable, 0);
    ASSERT_TRUE(manager->connectGameServer(privateServer));
    EXPECT_TRUE(loadingShown());
    // The kind is loaded by the connect call itself, before a single frame has run, while the
    // table is made only after the seat is given.
    EXPECT_EQ(manager->loadedKinds, std::vector<uint16_t>{kGameKind});

    ASSERT_TRUE(runUntil([&] { return tableAttached(); }));
    // One more step after the table attaches gives the game option time to show up among the
    // messages the server has received.
    loop->step();
    EXPECT_EQ(manager->createdKinds, std::vector<uint16_t>{kGameKind});
    // The table is set up for the game just before the game option goes out.
    EXPECT_EQ(table.journal,
              (std::vector<std::string>{"clearInfo", "reset reconnecting=0", "setup"}));
    // The game option: look-on not allowed, the frame version, the game version.
    const auto options = server.receivedOf(room::kMainFrame, room::kSubGameOption);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].body,
              (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x06, 0x03, 0x00, 0x06, 0x06}));
    // The logon success record is kept as it came.
    EXPECT_EQ(manager->getLogonSuccessWord(0), 0x11111111u);
    EXPECT_EQ(manager->getLogonSuccessWord(1), 0x22222222u);
    EXPECT_FALSE(loadingShown());
}

// The record is accepted at 8 bytes only. A message of another size must neither overwrite the two
// stored words nor count as a sign of life from the server.
TEST_F(GameManagerBaseTest, ALogonSuccessOfAnotherSizeLeavesTheRecordAndTheWatch) {
    // With answers the count would keep falling back to 0, and a wrongly accepted message could
    // not be told from a refused one.
    server.setAnswerKeepAlive(false);
    seatAtTable();
    // Nine bytes, so that the call with a size of 9 still points at memory that exists.
    uint8_t body[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    runFor(3.0);
    const float counted = manager->getSecondsSinceHeartbeat();
    ASSERT_GT(counted, 0.0f);
    // The calls go straight to the handler with no frame between them, so the heartbeat count can
    // be compared for exact equality.
    for (int size : {7, 9, 0}) {
        manager->OnGRLogonSuccess(body, size);
        EXPECT_EQ(manager->getSecondsSinceHeartbeat(), counted) << size;
        EXPECT_EQ(manager->getLogonSuccessWord(0), 0x11111111u) << size;
    }
    manager->OnGRLogonSuccess(body, 8);
    // The words are read with the low byte first: bytes 1, 2, 3, 4 give 0x04030201 and bytes 5 to
    // 8 give 0x08070605. The ninth byte takes no part.
    EXPECT_EQ(manager->getLogonSuccessWord(0), 0x04030201u);
    EXPECT_EQ(manager->getLogonSuccessWord(1), 0x08070605u);
    // A record of the right size also restarts the heartbeat count.
    EXPECT_EQ(manager->getSecondsSinceHeartbeat(), 0.0f);
}

TEST_F(GameManagerBaseTest, ASeatThatCannotBeAskedForShowsRoomFullAndStaysClosed) {
    server.acceptLogon({ownUser(US_FREE)});
    logOnAt(privateServer);
    // The connection is closed under the manager and the end of the logon is then reported by
    // hand, so the seat request that follows has no connection to go out on.
    connection()->CloseConnect(GameManagerBase::kCloseReconnect);
    manager->CB_GameLogonFinsh();
    EXPECT_EQ(topMessage(), ui::scriptText("RoomFull"));
    // Dropping the entry is what keeps the watch from reopening: it has no server to go back to.
    EXPECT_EQ(manager->getServerItem(), nullptr);
    const std::size_t sessions = server.sessionCount();
    // Five seconds span several ticks of the watch, so a reconnect would show up as an additional
    // session.
    runFor(5.0);
    EXPECT_EQ(server.sessionCount(), sessions);
}

// The own user is already playing, so the logon goes straight to making a table. For kind 408 none
// comes back, and the manager has to end the connection and forget the server instead of trying
// again.
TEST_F(GameManagerBaseTest, AKindWithoutATableClosesTheConnectionForGood) {
    GameServerItem* strange = ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(9, 408, other.port(), 0));
    other.acceptLogon({ownUser(US_PLAYING)});
    ASSERT_TRUE(manager->connectGameServer(strange));
    ASSERT_TRUE(runUntil([&] { return !manager->createdKinds.empty(); }));
    EXPECT_EQ(manager->createdKinds, std::vector<uint16_t>{408});
    EXPECT_EQ(connection()->GetClientKernelSink(), nullptr);
    EXPECT_EQ(manager->getServerItem(), nullptr);
    runFor(5.0);
    EXPECT_EQ(other.sessionCount(), 1u);
    // Together with the single session above, this shows that the connection was opened once,
    // closed, and not replaced.
    EXPECT_EQ(other.openSessions(), 0u);
}

// The heartbeat watch ---------------------------------------------------------------------

TEST_F(GameManagerBaseTest, TenSecondsWithoutAHeartbeatAreStillTolerated) {
    server.setAnswerKeepAlive(false);
    seatAtTable();
    // The limit of 700 frames leaves room for ten ticks of one second at 60 frames a second, which
    // is 600 frames, plus the tick's offset.
    ASSERT_TRUE(runUntil([&] { return manager->getSecondsSinceHeartbeat() >= 10.0f; }, 700));
    // Ten seconds exactly is still within the limit, because the watch acts only on a count above
    // 10.
    EXPECT_EQ(manager->getSecondsSinceHeartbeat(), 10.0f);
    EXPECT_TRUE(inService());
    EXPECT_EQ(fadingNotice(), "");
    EXPECT_EQ(table.m_bReconnecting, 0);

    // The next tick brings the count above 10 s.
    ASSERT_TRUE(runUntil([&] { return !inService(); }, 61));
    // The notice, the mark on the table and the closed connection all come from the same tick,
    // while the new connection waits for the next one.
    EXPECT_EQ(fadingNotice(), ui::scriptText("NetReconnectError"));
    EXPECT_EQ(table.m_bReconnecting, 1);
    EXPECT_TRUE(tableAttached());  // a reconnect keeps the table
    EXPECT_EQ(manager->getReconnectState(), State::MustReconnect);
    // The count starts from 0 again; otherwise the new connection would be over the limit at its
    // first tick.
    EXPECT_EQ(manager->getSecondsSinceHeartbeat(), 0.0f);

    // The tick after opens a new connection to the same server and the table is restored.
    server.acceptLogon({ownUser(US_PLAYING), roomUser(1002, kTable, 1, US_PLAYING)});
    ASSERT_TRUE(runUntil([&] { return server.sessionCount() == 2; }, 70));
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(runUntil([&] { return table.m_bReconnecting == 0; }));
    // Once for the first logon and once for the reconnect: the option goes out after each logon
    // that finds the user in a game.
    EXPECT_EQ(sent(server, room::kMainFrame, room::kSubGameOption), 2u);
    // The reconnect used the table that was still attached and did not ask for another.
    EXPECT_EQ(manager->createdKinds.size(), 1u);
}

// Thirty seconds are three times the tolerated silence, so without the answers the watch would
// have reconnected by now.
TEST_F(GameManagerBaseTest, AnsweredKeepAlivesKeepTheWatchQuiet) {
    seatAtTable();
    runFor(30.0);
    EXPECT_LT(manager->getSecondsSinceHeartbeat(), 4.0f);
    EXPECT_EQ(server.sessionCount(), 1u);
    EXPECT_EQ(fadingNotice(), "");
}

TEST_F(GameManagerBaseTest, ADroppedConnectionIsReopenedAndTheTableKeepsItsSeats) {
    seatAtTable();
    // Empties the journal of the first seating, so that the comparison at the end sees only what
    // the reconnect did.
    table.journal.clear();
    server.acceptLogon({ownUser(US_PLAYING), roomUser(1002, kTable, 1, US_PLAYING)});
    // The server ends the connection itself, so the client learns of it from the socket and not
    // from a missed heartbeat.
    server.lastSession()->drop();
    ASSERT_TRUE(runUntil([&] { return manager->getReconnectState() == State::MustReconnect; }, 30));
    EXPECT_TRUE(tableAttached());
    // The lost socket only changes the state of the watch. The table is marked by the next tick,
    // which also starts the new connection.
    EXPECT_EQ(table.m_bReconnecting, 0);

    // The next tick marks the table and starts the new connection.
    ASSERT_TRUE(runUntil([&] { return table.m_bReconnecting == 1; }, 61));
    ASSERT_TRUE(runUntil([&] { return server.sessionCount() == 2; }, 30));
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(runUntil([&] { return table.m_bReconnecting == 0; }));
    // The table was not cleared: it drops what it kept and restores itself from the scene
    // message.
    EXPECT_EQ(table.journal, (std::vector<std::string>{"reset reconnecting=0", "setup"}));
    EXPECT_EQ(manager->createdKinds.size(), 1u);
    EXPECT_EQ(sent(server, room::kMainFrame, room::kSubGameOption), 2u);
}

// An attached table and a logon that finds the own user merely free mean the game is over. The
// table is closed and the lobby shown, with no new seat requested.
TEST_F(GameManagerBaseTest, TheGameEndedWhileAwayTakesTheTableBackToTheLobby) {
    seatAtTable();
    // Set after the seating, so that it answers the reconnect and not the first logon.
    server.acceptLogon({ownUser(US_FREE)});
    manager->StartGameReconnect();
    ASSERT_TRUE(runUntil([&] { return table.saw("close"); }, 200));
    EXPECT_FALSE(tableAttached());
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
    EXPECT_EQ(manager->getServerItem(), nullptr);
    EXPECT_FALSE(loadingShown());
    runFor(5.0);
    EXPECT_EQ(server.sessionCount(), 2u);
    // The one request belongs to the first seating; a second would mean the reconnect had put the
    // user into a new game.
    EXPECT_EQ(sent(server, room::kMainUser, room::kSubQuickSitDown), 1u);
}

// The reconnect watch as a table of events -------------------------------------------------

struct WatchRow {
    // One row is a starting state, an event and everything that must hold right after it. The name
    // also becomes part of the test name.
    const char* name;
    bool live;                                   // logged on before the event (else connecting)
    std::function<void(GameManagerBase&)> from;  // brings the watch to the row's state
    std::function<void(GameManagerBase&)> event;
    State to;
    // The mark expected on the table. In a row that is still connecting no table is attached, so
    // it stays 0.
    uint8_t reconnecting;
    bool closed;  // the live connection was closed by the event
    // The heartbeat count after the event, compared for exact equality, which holds because the
    // ticks add whole seconds.
    float seconds;
};

void PrintTo(const WatchRow& row, std::ostream* out) {
    *out << row.name;
}

// Calls the manager's handlers directly, so that each row checks a single transition without
// waiting for real time or socket events.
class WatchTable : public RoomFixture, public ::testing::WithParamInterface<WatchRow> {};

TEST_P(WatchTable, EventsMoveTheWatchAsItsTableSays) {
    const WatchRow& row = GetParam();
    server.acceptLogon({ownUser(US_PLAYING)});
    if (row.live) {
        seatAtTable();
    } else {
        // With the server not accepting, the connect stays on its way while the row runs.
        server.setAccepting(false);
        ASSERT_TRUE(manager->connectGameServer(privateServer));
    }
    row.from(*manager);
    // Follows the line before it without a loop step; a frame in between could add a tick of its
    // own and spoil the expected seconds.
    row.event(*manager);
    EXPECT_EQ(manager->getReconnectState(), row.to);
    EXPECT_EQ(table.m_bReconnecting, row.reconnecting);
    if (row.live) {
        EXPECT_EQ(inService(), !row.closed);
        EXPECT_TRUE(tableAttached());  // no event of the watch takes the table away
    }
    EXPECT_EQ(manager->getSecondsSinceHeartbeat(), row.seconds);
    // Holds in every row, because the kept entry tells the next tick where to reconnect.
    EXPECT_EQ(manager->getServerItem(), privateServer);
}

// Stands in where a row starts from the fresh watch and needs no preparation.
void nothing(GameManagerBase&) {}
void socketShut(GameManagerBase& m) {
    m.onEventTCPSocketShut();
}
// Plays one tick of the watch by hand, one second long.
void tick(GameManagerBase& m) {
    m.upDataTime(1.0f);
}

// The two rows around the limit differ by one second: 9 + 1 = 10 stays in Watching, while 10 + 1 =
// 11 closes the connection. The last two rows split the MustReconnect tick. If the connection
// still counts as in service, the tick closes it and stays in MustReconnect; if it is already
// closed, the tick starts the new connection and goes back to Watching.
INSTANTIATE_TEST_SUITE_P(
    Watch, WatchTable,
    ::testing::Values(
        WatchRow{"WatchingTickInService", true, nothing, tick, State::Watching, 0, false, 1.0f},
        WatchRow{"WatchingTickWhileConnecting", false, nothing, tick, State::Watching, 0, false,
                 0.0f},
        WatchRow{"ExactlyTenSeconds", true, [](GameManagerBase& m) { m.upDataTime(9.0f); }, tick,
                 State::Watching, 0, false, 10.0f},
        WatchRow{"AboveTenSeconds", true, [](GameManagerBase& m) { m.upDataTime(10.0f); }, tick,
                 State::MustReconnect, 1, true, 0.0f},
        WatchRow{"HeartbeatRestarts", true, tick, [](GameManagerBase& m) { m.HeartTick(); },
                 State::Watching, 0, false, 0.0f},
        WatchRow{"RestTickFromMustReconnect", true, socketShut,
                 [](GameManagerBase& m) { m.RestTick(); }, State::Watching, 0, false, 0.0f},
        WatchRow{"SocketShut", true, nothing, socketShut, State::MustReconnect, 0, false, 0.0f},
        WatchRow{"FirstTimeOut", false, nothing,
                 [](GameManagerBase& m) { m.onEventTCPSocketError(10); }, State::MustReconnect, 0,
                 false, 0.0f},
        WatchRow{"SecondTimeOut", false, [](GameManagerBase& m) { m.onEventTCPSocketError(10); },
                 [](GameManagerBase& m) { m.onEventTCPSocketError(10); }, State::MustReconnect, 0,
                 false, 0.0f},
        WatchRow{"BackgroundLive", true, nothing,
                 [](GameManagerBase& m) { m.StartGameReconnect(); }, State::MustReconnect, 1, true,
                 0.0f},
        WatchRow{"BackgroundWhileConnecting", false, nothing,
                 [](GameManagerBase& m) { m.StartGameReconnect(); }, State::Watching, 0, false,
                 0.0f},
        WatchRow{"MustReconnectTickStillInService", true, socketShut, tick, State::MustReconnect, 1,
                 true, 0.0f},
        WatchRow{"MustReconnectTickClosed", true,
                 [](GameManagerBase& m) { m.getRoomConnection()->CloseConnect(10); }, tick,
                 State::Watching, 1, true, 0.0f}),
    [](const ::testing::TestParamInfo<WatchRow>& param) { return std::string(param.param.name); });

// Connection time-outs ------------------------------------------------------------------------

class TimeoutTest : public RoomFixture {
protected:
    // Builds a server that can be addressed but does not answer a handshake, which makes a connect
    // run into its time-out instead of being refused at once.
    void SetUp() override {
        RoomFixture::SetUp();
        // A listener with a backlog of 0 that never accepts: once one connection waits in its
        // queue, every later handshake is dropped and the connect times out after 5 s.
        ASSERT_TRUE(full.start(0));
        full.setAccepting(false);
        // Takes up the one waiting place in the queue. The test must not go on until it is
        // connected, or the manager's own connect could take that place and succeed.
        ASSERT_TRUE(filler.connect("127.0.0.1", full.port()));
        ASSERT_TRUE(runUntil([&] { return filler.isConnected(); }, 30));
        // Entered under id 5, which the tests use to connect.
        silent = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(5, kGameKind, full.port(), 8));
    }
    // Gives up the filler and the listener before the base fixture takes down what it set up.
    void TearDown() override {
        filler.close();
        full.stop();
        RoomFixture::TearDown();
    }

    // Ignores every event: the filler needs a listener, but nothing that happens on its connection
    // matters to the tests.
    struct Quiet : framework::NetworkListener {
        void onNetLink() override {}
        bool onNetMessage(uint16_t, uint16_t, uint8_t*, std::size_t) override { return true; }
        void onNetShut() override {}
        void onNetError(int) override {}
    } quiet;
    peers::LoopbackServer full;
    // Declared after quiet, whose address it takes. Members are destroyed in reverse order, so the
    // listener outlives the delegate.
    framework::NetworkDelegate filler{&quiet};
    // The list entry of the silent server. A test can change its port to decide whether the next
    // retry is answered.
    GameServerItem* silent = nullptr;
};

// The count of retries goes 1, 2 and then back to 0, when the manager drops the entry and tells
// the player. The first two time-outs show no message.
TEST_F(TimeoutTest, TwoTimeOutsRetrySilentlyAndTheThirdGivesUp) {
    ASSERT_TRUE(manager->connectGameServerByServerID(5));
    const struct {
        int retries;
        bool held;
        const char* message;
    } afterEach[] = {
        {1, true, ""},
        {2, true, ""},
        {0, false, "连接超时"},
    };
    for (const auto& step : afterEach) {
        // Each round lasts 5.05 + 1.0 s. The reconnect starts at a tick within that last second,
        // so its 5 s are over before the next round's first wait ends: at the latest 1.0 + 5 = 6.0
        // s against 6.05 s.
        runFor(5.05);  // the connect times out
        EXPECT_EQ(manager->getSocketErrorRetries(), step.retries);
        EXPECT_EQ(manager->getServerItem() != nullptr, step.held);
        EXPECT_EQ(topMessage(), step.message);
        runFor(1.0);  // the tick reconnects while the entry is held
        EXPECT_EQ(loadingShown(), step.held);
    }
    // Time enough for another tick and another time-out, had the watch kept trying.
    runFor(10.0);
    EXPECT_EQ(manager->getServerItem(), nullptr);
    EXPECT_EQ(manager->getSocketErrorRetries(), 0);
}

TEST_F(TimeoutTest, AConnectByIdAndASuccessfulLogonStartTheCountAgain) {
    // A thousand frames are over 16 s, enough for two time-outs of 5 s and the ticks between them.
    auto retriesReach = [&](int count) {
        return runUntil([&] { return manager->getSocketErrorRetries() == count; }, 1000);
    };
    ASSERT_TRUE(manager->connectGameServerByServerID(5));
    ASSERT_TRUE(retriesReach(2));
    // A connect by id is a new wish of the player, so it starts with the full number of retries
    // although two were already used up.
    ASSERT_TRUE(manager->connectGameServerByServerID(5));
    EXPECT_EQ(manager->getSocketErrorRetries(), 0);
    ASSERT_TRUE(retriesReach(2));

    // The server answers before a third time-out: the logon starts the count again, so the
    // next two time-outs are retried silently as well.
    server.acceptLogon({ownUser(US_PLAYING)});
    // The retry takes the port from the list entry when it connects, so changing the entry leads
    // it to the server that answers.
    silent->m_GameServer.wServerPort = server.port();
    ASSERT_TRUE(runUntil([&] { return tableAttached(); }, 200));
    EXPECT_EQ(manager->getSocketErrorRetries(), 0);
    // Pointed back at the full listener before the drop, so that the reconnect times out again.
    silent->m_GameServer.wServerPort = full.port();
    server.lastSession()->drop();
    ASSERT_TRUE(retriesReach(1));
    // Without the restart at the logon this would be the fourth time-out in a row and the entry
    // would be gone.
    ASSERT_TRUE(retriesReach(2));
    EXPECT_EQ(topMessage(), "");
    EXPECT_EQ(manager->getServerItem(), silent);
    EXPECT_TRUE(tableAttached());
}

// Silent and failing room servers --------------------------------------------------------------

// The server accepts and then says nothing (or part of the logon): the player waits under the
// overlay for the logon time-out, then the overlay goes, a message says why, and the watch
// does not try again.
TEST_F(GameManagerBaseTest, ALogonThatNeverFinishesIsGivenUpWithAMessage) {
    // The second case shows that a logon which has begun is not enough: the wait ends only when
    // the logon has finished.
    const struct {
        const char* name;
        peers::LoopbackServer::Handler onLogon;
    } cases[] = {
        {"silent after accepting", [](peers::PeerSession&, const peers::ReceivedFrame&) {}},
        {"part of the logon, then silence",
         [](peers::PeerSession& session, const peers::ReceivedFrame&) {
             session.send(room::kMainLogon, room::kSubLogonSuccess,
                          std::vector<uint8_t>(8, 0x11));
             session.send(room::kMainConfig, room::kSubConfigServer,
                          FakeRoomServer::configServer(8));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on(room::kMainLogon, room::kSubLogonUserID, c.onLogon);
        // Taken anew in each case, because both use the same server and its sessions add up.
        const std::size_t sessions = server.sessionCount();
        ASSERT_TRUE(manager->connectGameServer(privateServer));
        // The two waits enclose the time-out: at 9.5 s the player is still waiting, at 11.5 s the
        // attempt has been given up.
        runFor(9.5);
        EXPECT_TRUE(loadingShown());
        EXPECT_EQ(topMessage(), "");
        runFor(2.0);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(topMessage(), "连接超时");
        EXPECT_EQ(manager->getServerItem(), nullptr);
        // Looks in the scene itself, so an overlay that is only marked as gone would be noticed.
        EXPECT_FALSE(harness->scene()->getChildByName("LoadingOverlay"));
        runFor(20.0);
        EXPECT_EQ(server.sessionCount(), sessions + 1);
        EXPECT_EQ(server.openSessions(), 0u);
    }
}

// A running game loses its connection and the reconnect meets a server that no longer
// answers: the table leaves for the lobby instead of waiting under the overlay.
TEST_F(GameManagerBaseTest, AReconnectThatMeetsASilentServerLeavesTheTableForTheLobby) {
    seatAtTable();
    // Starts from 0, so that the 1 expected later can only come from the table leaving for the
    // lobby.
    UserInfo::getInstance()->m_iLobbyState = 0;
    // Replaces the answer only after the seating, so the first logon works and the reconnect is
    // the one that meets silence.
    server.on(room::kMainLogon, room::kSubLogonUserID,
              [](peers::PeerSession&, const peers::ReceivedFrame&) {});
    server.lastSession()->drop();
    ASSERT_TRUE(runUntil([&] { return server.sessionCount() == 2; }, 200));
    EXPECT_TRUE(loadingShown());
    EXPECT_TRUE(tableAttached());
    // Twelve seconds of frames, to outlast the logon time-out.
    ASSERT_TRUE(runUntil([&] { return !tableAttached(); }, 12 * 60));
    EXPECT_TRUE(table.saw("close"));
    // The mark has to be taken back even though the reconnect failed, or the table would still
    // count as reconnecting.
    EXPECT_EQ(table.m_bReconnecting, 0);
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(topMessage(), "连接超时");
    runFor(20.0);
    EXPECT_EQ(server.sessionCount(), 2u);
}

// A server that drops every connection right after the logon request is tried again with a
// growing pause, then given up: the overlay goes, a message shows, and an attached table
// leaves for the lobby.
TEST_F(GameManagerBaseTest, AServerThatDropsEveryLogonIsRetriedAFewTimesThenGivenUp) {
    // The lobby case comes first and leaves the dropping handler in place; each pass installs it
    // again after its own start.
    for (const bool withTable : {false, true}) {
        SCOPED_TRACE(withTable ? "a running game" : "from the lobby");
        const std::size_t before = server.sessionCount();
        if (withTable) {
            seatAtTable();
            server.lastSession()->drop();
        } else {
            ASSERT_TRUE(manager->connectGameServer(privateServer));
        }
        // Set before the loop runs again, so every logon from here on is dropped, beginning with
        // the first one counted below.
        server.on(room::kMainLogon, room::kSubLogonUserID,
                  [](peers::PeerSession& session, const peers::ReceivedFrame&) { session.drop(); });
        // The moments (in frames) at which each new connection arrived.
        std::vector<int> arrivals;
        bool told = false;
        // The session that seated the user is not an attempt of this series. If there were 5
        // sessions before, the seating makes 6 and counting starts at the seventh.
        const std::size_t first = before + (withTable ? 1 : 0);
        for (int frame = 0; frame < 30 * 60; ++frame) {
            loop->step();
            if (server.sessionCount() > first + arrivals.size()) {
                arrivals.push_back(frame);
            }
            // Remembered once seen, since the message need not be up in the last frame.
            told = told || topMessage() == ui::scriptText("NetError");
        }
        EXPECT_TRUE(told);
        ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(GameManagerBase::kMaxLostLogons));
        for (std::size_t i = 2; i < arrivals.size(); ++i) {
            // Compares neighbouring pauses, so it needs three arrivals. Each pause must exceed the
            // one before by more than 30 frames, half a second: after a pause of 60 frames, one of
            // 90 would still be too short.
            EXPECT_GT(arrivals[i] - arrivals[i - 1], arrivals[i - 1] - arrivals[i - 2] + 30);
        }
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(manager->getServerItem(), nullptr);
        EXPECT_FALSE(tableAttached());
        if (withTable) {
            EXPECT_TRUE(table.saw("close"));
            EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
        }
    }
}

// Background and foreground ------------------------------------------------------------------

TEST_F(GameManagerBaseTest, BackgroundWithoutAServerDoesNothingVisible) {
    manager->applicationDidEnterBackground();
    manager->applicationWillEnterForeground();
    runFor(3.0);
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(server.sessionCount(), 0u);
    EXPECT_EQ(topMessage(), "");
}

// Both hooks give up the current connection and open a new one, hence one more session after each.
// The table stays attached throughout.
TEST_F(GameManagerBaseTest, BackgroundAndForegroundReconnectToTheSameServer) {
    seatAtTable();
    server.acceptLogon({ownUser(US_PLAYING), roomUser(1002, kTable, 1, US_PLAYING)});
    // Holds the hook as a pointer to a member function, so that both directions go through the
    // same checks.
    const struct {
        void (GameManagerBase::*hook)();
        std::size_t sessions;
    } steps[] = {{&GameManagerBase::applicationDidEnterBackground, 2},
                 {&GameManagerBase::applicationWillEnterForeground, 3}};
    for (const auto& step : steps) {
        (manager->*step.hook)();
        // These checks follow the hook without a frame: the old connection is already closed and
        // the table marked when the call returns.
        EXPECT_TRUE(loadingShown());
        EXPECT_EQ(table.m_bReconnecting, 1);
        EXPECT_FALSE(inService());
        EXPECT_TRUE(tableAttached());
        EXPECT_EQ(manager->getReconnectState(), State::MustReconnect);
        ASSERT_TRUE(runUntil([&] { return table.m_bReconnecting == 0; }, 200));
        EXPECT_EQ(server.sessionCount(), step.sessions);
        EXPECT_EQ(manager->getServerItem(), privateServer);
    }
    EXPECT_EQ(manager->createdKinds.size(), 1u);
}

// A connect under way is left alone, since closing it would only start the same connect over
// again.
TEST_F(GameManagerBaseTest, BackgroundWhileAConnectIsOnItsWayOnlyShowsTheOverlay) {
    server.acceptLogon({ownUser(US_FREE)});
    ASSERT_TRUE(manager->connectGameServer(privateServer));
    // The connect has already shown the overlay. It is taken away so that its return can be put
    // down to the background hook.
    LoadingOverlay::getInstance()->remove();
    manager->applicationDidEnterBackground();
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(runUntil([&] { return inService(); }));
    EXPECT_EQ(server.sessionCount(), 1u);
}

// Failures ------------------------------------------------------------------------------------

TEST_F(GameManagerBaseTest, ARefusedLogonShowsTheNoticeAndForgetsTheServer) {
    server.refuseLogon(5, "密码错误");
    ASSERT_TRUE(manager->connectGameServer(privateServer));
    ASSERT_TRUE(runUntil([&] { return manager->getServerItem() == nullptr; }));
    // The player sees the client's own text and not the reason the server sent.
    EXPECT_EQ(fadingNotice(), "Game LogonFailure");
    EXPECT_FALSE(loadingShown());
    runFor(5.0);
    // A refusal is final: with the entry forgotten, the watch does not ask the same server again.
    EXPECT_EQ(server.sessionCount(), 1u);
}

// Unlike a game that has ended, which leads to the lobby (state 1), a refused logon leads back to
// the login (state 0).
TEST_F(GameManagerBaseTest, ARefusedLogonOfAnAttachedTableGoesBackToTheLogin) {
    seatAtTable();
    // Set to 1 first, so that the 0 below proves the change.
    UserInfo::getInstance()->m_iLobbyState = 1;
    server.refuseLogon(5, "");
    manager->StartGameReconnect();
    ASSERT_TRUE(runUntil([&] { return table.saw("close"); }, 200));
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 0);
    EXPECT_FALSE(tableAttached());
    EXPECT_EQ(manager->getServerItem(), nullptr);
}

// An orderly close by the server and a user record too short to read end the same way: the table
// leaves for the lobby and no reconnect follows.
TEST_F(GameManagerBaseTest, ServerCloseAndBrokenMessagesLeaveTheTableForTheLobby) {
    const struct {
        const char* name;
        uint16_t main;
        uint16_t sub;
        std::vector<uint8_t> body;
    } cases[] = {
        {"server close", room::kMainSystem, room::kSubServerClose, {'b', 'y', 'e', 0}},
        {"user record of 3 bytes", room::kMainUser, room::kSubUserEnter, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seated again for each case, because the case before has closed the table and the
        // connection.
        seatAtTable();
        UserInfo::getInstance()->m_iLobbyState = 0;
        // Removes any earlier "close", which would otherwise end the wait below at once.
        table.journal.clear();
        server.sendToClient(c.main, c.sub, c.body);
        ASSERT_TRUE(runUntil([&] { return table.saw("close"); }, 30));
        EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
        EXPECT_FALSE(tableAttached());
        EXPECT_EQ(manager->getServerItem(), nullptr);
        const std::size_t sessions = server.sessionCount();
        runFor(3.0);
        EXPECT_EQ(server.sessionCount(), sessions);
    }
}

// A private-room record of a size the client cannot read is the room's matter, not the
// connection's: it is dropped, and the game at the table goes on on the same connection.
TEST_F(GameManagerBaseTest, AnUnreadablePrivateRoomRecordIsDroppedAndTheTableStays) {
    // Seated once for all the cases: the same table and connection have to survive every one of
    // them.
    seatAtTable();
    UserInfo::getInstance()->m_iLobbyState = 0;
    const struct {
        const char* name;
        uint16_t sub;
        std::size_t size;
    } cases[] = {
        {"dismiss info of 1 byte", room::kSubPrivateDismiss, 1},
        {"dismiss info of 65535 bytes", room::kSubPrivateDismiss, 65535},
        {"create success of 11 bytes", room::kSubCreateSuccess, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.journal.clear();
        server.sendToClient(room::kMainPrivate, c.sub, std::vector<uint8_t>(c.size, 0x01));
        // A good record after it still reaches the table.
        server.sendToClient(room::kMainPrivate, room::kSubPrivateDismiss,
                            FakeRoomServer::dismissInfo({0, 1}, {}, 1));
        // Messages on one connection arrive in order, so once the good record shows in the journal
        // the bad one has already been handled.
        ASSERT_TRUE(runUntil([&] { return table.saw("dismiss 2"); }, 30));
        // Comparing the whole journal shows that the bad record did not reach the table in any
        // form.
        EXPECT_EQ(table.journal, std::vector<std::string>{"dismiss 2"});
        EXPECT_TRUE(tableAttached());
        EXPECT_TRUE(inService());
        EXPECT_EQ(manager->getServerItem(), privateServer);
    }
    runFor(3.0);
    EXPECT_EQ(server.sessionCount(), 1u) << "the connection was never closed or reopened";
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 0) << "the table never left";
    EXPECT_FALSE(table.saw("close"));
}

// An entry with the id 0 is refused during the call itself, so the result, the message and the
// cleared entry can be checked without running the loop.
TEST_F(GameManagerBaseTest, AFailedConnectForgetsTheServerAndReportsIt) {
    GameServerItem* zero = ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(0, kGameKind, server.port(), 8));
    // Has to exist before the connect, whose log line it is meant to catch.
    testing_support::LogCapture log;
    EXPECT_FALSE(manager->connectGameServer(zero));
    EXPECT_TRUE(log.contains("Server GameManagerBase Faile"));
    EXPECT_EQ(topMessage(), "房间ID等于0");
    EXPECT_EQ(manager->getServerItem(), nullptr);
    EXPECT_FALSE(loadingShown());
}

// An unknown id and an unknown kind have messages of their own, and neither leaves an overlay or a
// held entry behind.
TEST_F(GameManagerBaseTest, ConnectsToServersTheListLacksAreRefusedWithAMessage) {
    EXPECT_FALSE(manager->connectGameServerByServerID(3));
    EXPECT_EQ(topMessage(), ui::scriptText("JoinRoomNumError"));
    EXPECT_FALSE(manager->connectGameServerByKindID(999));
    EXPECT_EQ(topMessage(), ui::scriptText("NetError"));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(manager->getServerItem(), nullptr);
    // The id is looked up by its low 16 bits.
    EXPECT_EQ(manager->SearchGameServer(0x10000 + kPrivateServerId), privateServer);
    EXPECT_TRUE(manager->connectGameServerByKindID(kGameKind));
    EXPECT_EQ(manager->getServerItem(), privateServer);
}

TEST_F(GameManagerBaseTest, ARequestFailureRemovesTheOverlayAndShowsItsOwnText) {
    server.acceptLogon({ownUser(US_FREE)});
    logOnAt(privateServer);
    // Shown by hand, because the logon of a free user has already taken the overlay away.
    LoadingOverlay::getInstance()->show();
    server.sendToClient(room::kMainUser, room::kSubRequestFailure,
                        peers::FakePlazaServer::codeAndText(3, "桌子已满"));
    ASSERT_TRUE(runUntil([&] { return !loadingShown(); }, 30));
    // As with a refused logon, the server's text is not what the player sees.
    EXPECT_EQ(topMessage(), "Game onGRRequestFailure");
}

// Deliberate closes ---------------------------------------------------------------------------

TEST_F(GameManagerBaseTest, ADeliberateDisconnectIsNotReopenedByTheWatch) {
    // Leaving the table the way the table base exits (the table takes itself off first), and
    // going back from the lobby with no table at all.
    const struct {
        const char* name;
        bool seated;
    } cases[] = {{"table exit", true}, {"lobby", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list of received messages, so that the single logon expected below belongs
        // to this case alone.
        server.clearReceived();
        // The added one is the session this case opens itself; anything beyond it would be a
        // reconnect.
        const std::size_t sessions = server.sessionCount() + 1;
        if (c.seated) {
            seatAtTable();
            // Prepares an answer that would seat the user again, so a mistaken reconnect would
            // succeed and be seen.
            server.acceptLogon({ownUser(US_SIT)});
            connection()->SetClientKernelSink(nullptr);
        } else {
            server.acceptLogon({ownUser(US_FREE)});
            logOnAt(privateServer);
        }
        manager->disconnectServer();
        EXPECT_EQ(manager->getServerItem(), nullptr);
        runFor(10.0);
        EXPECT_EQ(server.sessionCount(), sessions);
        EXPECT_EQ(sent(server, room::kMainLogon, room::kSubLogonUserID), 1u);
        EXPECT_FALSE(tableAttached());
    }
}

// The new connect follows the disconnect in the same frame, before the loop has run. The late end
// of the old connection must not disturb the new one or bring the old server back.
TEST_F(GameManagerBaseTest, ADisconnectFollowedByAConnectGoesOnlyToTheNewServer) {
    server.acceptLogon({ownUser(US_FREE)});
    other.acceptLogon({ownUser(US_FREE)});
    logOnAt(privateServer);
    manager->disconnectServer();
    ASSERT_TRUE(manager->connectGameServer(otherServer));
    ASSERT_TRUE(runUntil([&] { return inService(); }));
    runFor(5.0);
    EXPECT_EQ(server.sessionCount(), 1u);
    EXPECT_EQ(other.sessionCount(), 1u);
    EXPECT_EQ(manager->getServerItem(), otherServer);
}

// No frame runs between the two calls, so the first connect is still under way. The second must
// take over both the connection and the held entry.
TEST_F(GameManagerBaseTest, AConnectWhileAnotherIsOnItsWayReplacesIt) {
    server.acceptLogon({ownUser(US_FREE)});
    other.acceptLogon({ownUser(US_FREE)});
    ASSERT_TRUE(manager->connectGameServer(privateServer));
    ASSERT_TRUE(manager->connectGameServer(otherServer));
    ASSERT_TRUE(runUntil([&] { return inService(); }));
    EXPECT_EQ(connection()->GetServerEntry(), otherServer);
    EXPECT_EQ(manager->getServerItem(), otherServer);
}

TEST_F(GameManagerBaseTest, ClosingTheManagerLeavesTheTableForTheLogin) {
    seatAtTable();
    UserInfo::getInstance()->m_iLobbyState = 1;
    manager->release();
    // The released manager must not be used again, so the pointer is cleared at once.
    manager = nullptr;
    EXPECT_TRUE(table.saw("close"));
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 0);
    EXPECT_EQ(GameManagerBase::pInstance(), nullptr);
    // The server notices the closed socket only when the loop runs, so this check has to wait
    // while the others do not.
    ASSERT_TRUE(runUntil([&] { return server.openSessions() == 0; }, 30));
}

// Texts from the room server ------------------------------------------------------------------

TEST_F(GameManagerBaseTest, RoomTextsBecomeTopMessages) {
    // Loads the one key that the script case uses. For that message type the server sends a key,
    // and the player sees the text stored under it.
    ASSERT_TRUE(ui::ScriptValues::shared().loadDocument(
        R"(<ScriptValues><Text key="ServerBusy">服务器忙</Text></ScriptValues>)", "test"));
    server.acceptLogon({ownUser(US_FREE)});
    logOnAt(privateServer);
    const struct {
        uint16_t type;
        const char* text;
        const char* shown;
    } cases[] = {
        {room::kMessageNormal, "普通消息", "普通消息"},
        {room::kMessageSystem, "系统消息", "系统消息"},
        {room::kMessagePrompt, "提示消息", "提示消息"},
        {room::kMessageScript, "ServerBusy", "服务器忙"},
    };
    for (const auto& c : cases) {
        server.sendToClient(room::kMainSystem, room::kSubSystemMessage,
                            FakeRoomServer::systemMessage(c.type, c.text));
        // Every shown text differs from the one before, so the wait cannot be satisfied by the
        // previous message.
        ASSERT_TRUE(runUntil([&] { return topMessage() == c.shown; }, 30)) << c.text;
    }
    // Both calls report success but show nothing: the last message from the loop is still on top
    // afterwards.
    EXPECT_TRUE(manager->InsertUserEnter("x"));
    EXPECT_TRUE(manager->InsertGladString("a", "b", "c", 1, 2, 3));
    EXPECT_EQ(topMessage(), "服务器忙");
}

}  // namespace
