/*
 * Drives the real room connection against a fake room server on a local port and checks what its
 * listeners hear and what the server receives. The manager, the table and the private-room scene
 * write to one shared journal, so a test compares the order across them in a single list. The
 * usual path is: prepare the server's answers, connect, step the loop until the logon is done, sit
 * down, and attach the table from within StartGame. Answers have to be set before the request that
 * needs them, and the helpers clear the journal so that a test sees its own events alone. Messages
 * are handled while the loop steps, so a check on received traffic comes after a step or a wait.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/RoomServerConnection.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "support/NetLoop.h"

namespace {

namespace room = framework::room;
using framework::RoomServerConnection;
using peers::FakeRoomServer;
using peers::FakeRoomUser;
using zktest::NetLoop;

// Tells the connection which of the users in the room is the own one; the other users in these
// tests count up from 1002.
constexpr uint32_t kOwnId = 1001;

// Strings for the message sink and nicknames arrive in the wire's code page and pass through here
// before they are compared with literals. The texts of logon failure, request failure and server
// close are journaled as they come, so those arrive in UTF-8 already.
std::string utf8(const char* wire) {
    return utility::gb2312ToUtf8(wire);
}

// What the room connection manager, the table and the private-room scene hear, in one list.
struct Journal {
    // Shared by the three listeners, which makes an order such as manager before table checkable.
    // Tests clear it directly.
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Plays the room manager and the text receiver in one object. The journal is held by reference and
// has to outlive it.
class Manager : public IServerItemSink, public IStringMessageSink {
public:
    explicit Manager(Journal& journal) : journal_(journal) {}
    void onGRRequestFailure(const char* text) override {
        journal_.add(std::string("request failure ") + text);
    }
    void OnGRLogonSuccess(void*, int size) override {
        journal_.add("logon success " + std::to_string(size));
    }
    void OnGRLogonFailure(long code, const char* text) override {
        journal_.add("logon failure " + std::to_string(code) + " " + text);
    }
    void OnGRLogonFinish() override { journal_.add("logon finish"); }
    void OnGRConfigColumn() override { journal_.add("config column"); }
    void OnGRConfigServer() override { journal_.add("config server"); }
    void OnGRConfigProperty() override { journal_.add("config property"); }
    void OnGRConfigUserRight() override { journal_.add("config right"); }
    void OnGRConfigFinish() override { journal_.add("config finish"); }
    void OnGRUserEnter(IClientUserItem* item) override {
        journal_.add("enter " + std::to_string(item->GetUserID()));
    }
    void OnGRUserUpdate(IClientUserItem* item) override {
        journal_.add("update " + std::to_string(item->GetUserID()));
    }
    void OnGRUserDelete(IClientUserItem* item) override {
        journal_.add("delete " + std::to_string(item->GetUserID()));
    }
    void OnGFServerClose(const char* text) override {
        journal_.add(std::string("server close [") + text + "]");
    }
    // The line is added before the hook runs, so "start game" comes ahead of whatever attaching
    // the table sets off.
    bool StartGame() override {
        journal_.add("start game");
        if (onStartGame) {
            onStartGame();
        }
        return true;
    }
    // Counted and not journaled: a keep-alive answer that happens to arrive would otherwise break
    // an exact comparison of the lines.
    void HeartTick() override { ++heartbeats; }
    void onEventTCPSocketError(int code) override {
        journal_.add("socket error " + std::to_string(code));
    }
    void onEventTCPSocketShut() override { journal_.add("socket shut"); }

    bool InsertNormalString(const char* text) override {
        // The comma runs the journal entry first and then yields true as the result.
        return journal_.add("normal " + utf8(text)), true;
    }
    bool InsertSystemString(const char* text) override {
        return journal_.add("system " + utf8(text)), true;
    }
    bool InsertSystemStringScript(const char* key) override {
        return journal_.add(std::string("script ") + key), true;
    }
    bool InsertPromptString(const char* text, int type) override {
        return journal_.add("prompt " + utf8(text) + " " + std::to_string(type)), true;
    }

    std::function<void()> onStartGame;
    int heartbeats = 0;

private:
    Journal& journal_;
};

// Plays the game table: it notes what it hears and lets a test choose its answer to the setup and
// its behaviour on closing.
class Table : public IClientKernelSink {
public:
    explicit Table(Journal& journal) : journal_(journal) {}
    void clearInfo() override { journal_.add("table clearInfo"); }
    bool SetupGameClient() override {
        journal_.add("table setup");
        // With false the connection holds back the game option message, which one test relies on.
        return setupAnswer;
    }
    void CloseGameClient() override {
        journal_.add("table close");
        // Runs after the line is written, so events caused by the hook are listed behind "table
        // close".
        if (onClose) {
            onClose();
        }
    }
    bool OnEventSceneMessage(uint8_t status, bool lookon, void* data, int size) override {
        // Copies the bytes out, so a test can compare them after the call has returned.
        scene.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        journal_.add("table scene " + std::to_string(status) + (lookon ? " lookon" : ""));
        return true;
    }
    bool OnEventGameMessage(int sub, void*, int size) override {
        journal_.add("table game " + std::to_string(sub) + " " + std::to_string(size));
        return true;
    }
    void OnEventUserEnter(IClientUserItem* item, bool) override {
        journal_.add("table enter " + std::to_string(item->GetUserID()));
    }
    void OnEventUserLeave(IClientUserItem* item, bool) override {
        journal_.add("table leave " + std::to_string(item->GetUserID()));
    }
    void OnEventUserScore(IClientUserItem* item, bool) override {
        journal_.add("table score " + std::to_string(item->GetUserID()));
    }
    void OnEventUserStatus(IClientUserItem* item, bool) override {
        journal_.add("table status " + std::to_string(item->GetUserID()));
    }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override {
        journal_.add("table room info " + std::to_string(info->dwRoomNumber));
    }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) override {
        // Notes how many values and bytes were read, which is enough to tell how the two counted
        // lists were split.
        journal_.add("table end " + std::to_string(info->kValues.size()) + "/" +
                     std::to_string(info->kBytes.size()));
    }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override {
        journal_.add("table dismiss " + std::to_string(info->dwAgreeCount) + " " +
                     std::to_string(info->cbRunning));
    }
    void RevTalkFile(void*, int size) override {
        journal_.add("table voice " + std::to_string(size));
    }

    std::vector<uint8_t> scene;
    std::function<void()> onClose;
    bool setupAnswer = true;

private:
    Journal& journal_;
};

// Listens to the private-room messages when no table does. Its lines start with "private" and the
// table's with "table", so the journal tells which of the two got a message.
class PrivateScene : public IServerPrivateSink {
public:
    explicit PrivateScene(Journal& journal) : journal_(journal) {}
    void OnSocketSubPrivateInfo(CMD_GR_Private_Info* info) override {
        // A test sends a body of two bytes and expects 0 at index 293, so the part of the record
        // that the body doesn't reach has to be zeroed.
        journal_.add("private info " + std::to_string(info->cbData[0]) + " " +
                     std::to_string(info->cbData[293]));
    }
    void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess*) override {
        journal_.add("private created");
    }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override {
        journal_.add("private room info " + std::to_string(info->dwRoomNumber));
    }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) override { journal_.add("private end"); }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) override {
        journal_.add("private dismiss");
    }

private:
    Journal& journal_;
};

// Builds a user record for the fake server. The game id is derived from the user id, so 1002 gets
// 51002 and a test can tell the two apart. A table and chair of 0xFFFF mean that the user has no
// place.
FakeRoomUser user(uint32_t id, uint16_t table, uint16_t chair, uint8_t status,
                  const std::string& nickname) {
    FakeRoomUser u;
    u.userId = id;
    u.gameId = id + 50000;
    u.table = table;
    u.chair = chair;
    u.status = status;
    u.nickname = nickname;
    return u;
}

// Member order matters here: the server starts before the loop and the connection use it, and the
// connection, declared behind its listeners, is destroyed before them.
class RoomServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server is started by a member initializer, where a fatal assertion can't be used, so
        // its result is checked here.
        ASSERT_TRUE(roomStarted);
        loop.add(server);
        tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
        // Set before connecting, since the logon message carries this id and password.
        own->dwUserID = kOwnId;
        framework::setFixedText(own->szPassword, "0123456789abcdef0123456789abcdef");
        GameDescription::getInstance()->setGameDescription(407, 3, 0x06060003, "Game");
        // The port is known once the server has started, so the list entry is made here and not as
        // a member initializer.
        entry = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(2, 407, server.port(), 8));
        connection.SetServerItemSink(&manager);
        connection.SetStringMessageSink(&manager);
        connection.SetServerPrivateSink(&privateScene);
        connection.SetGameCloseHook(
            [this](int reason) { journal.add("game close hook " + std::to_string(reason)); });
        // Does what a manager does when the game starts: the table is attached first, because
        // SendGameReady() asks the attached table to set itself up.
        manager.onStartGame = [this] {
            connection.SetClientKernelSink(&table);
            connection.SendGameReady();
        };
    }

    // A logon of the own user (free, not seated) with two players already at table 4.
    void logOn(uint8_t ownStatus = US_FREE) {
        // A status from US_SIT upwards puts the own user on chair 0 of table 4, next to the two
        // others; below that the user comes in without a place.
        server.acceptLogon({user(kOwnId, ownStatus >= US_SIT ? 4 : 0xFFFF,
                                 ownStatus >= US_SIT ? 0 : 0xFFFF, ownStatus, "自己"),
                            user(1002, 4, 1, US_SIT, "张三"), user(1003, 4, 2, US_READY, "李四")});
        // A failed assertion in a helper leaves just the helper, not the test that called it.
        ASSERT_TRUE(connection.ConnectServer(entry, 0, 0));
        ASSERT_TRUE(loop.runUntil([&] { return connection.IsService(); }));
        // Drops the lines of the logon, so a test's list starts with its own first event.
        journal.lines.clear();
    }

    // Logged on and seated by a quick sit-down, with the table attached.
    void seat() {
        logOn();
        // The answer has to be in place before the request goes out.
        server.seatOnQuickSitDown(kOwnId, 4, 0);
        ASSERT_TRUE(connection.QuickSitDown());
        // The attach happens in StartGame, which follows from the server's seating. Waiting for it
        // proves that the whole chain has run.
        ASSERT_TRUE(loop.runUntil([&] { return connection.GetClientKernelSink() == &table; }));
        // One more step lets messages that follow the attach come in, so they don't land in the
        // cleared journal.
        loop.step();
        journal.lines.clear();
    }

    // First in line, so it is destroyed last: the listeners refer to it.
    Journal journal;
    testing_support::EngineHarness engine;
    FakeRoomServer server;
    // The initializer runs right after the server's construction, so the port exists by the time
    // SetUp asks for it.
    bool roomStarted = server.start();
    NetLoop loop{engine};
    Manager manager{journal};
    Table table{journal};
    PrivateScene privateScene{journal};
    // Declared after its listeners and destroyed before them, so it does not outlive a sink it
    // points to.
    RoomServerConnection connection;
    GameServerItem* entry = nullptr;
};

// Follows one logon from both ends: the bytes the server got, and the order of the events the
// client gave out.
TEST_F(RoomServerConnectionTest, RoomLogonSendsTheGameVersionAndUsersEnterOwnFirst) {
    server.acceptLogon(
        {user(kOwnId, 0xFFFF, 0xFFFF, US_FREE, "自己"), user(1002, 4, 1, US_SIT, "张三")});
    EXPECT_FALSE(connection.QuickSitDown()) << "not in service before the logon";
    ASSERT_TRUE(connection.ConnectServer(entry, 0, 0));
    EXPECT_FALSE(connection.ConnectServer(entry, 0, 0)) << "a connect is already on its way";
    ASSERT_TRUE(loop.runUntil([&] { return connection.IsService(); }));

    const auto logons = server.receivedOf(room::kMainLogon, room::kSubLogonUserID);
    ASSERT_EQ(logons.size(), 1u);
    // The fields have to be read in the order they were written. Three numbers of 4 bytes, a text
    // of 33 and a number of 2 make the 47 bytes.
    framework::ByteReader logon(logons[0].body.data(), logons[0].body.size());
    EXPECT_EQ(logon.size(), 47u);
    EXPECT_EQ(logon.u32(), 0x06090003u);
    // The version that SetUp passed to setGameDescription, so the logon takes it from there.
    EXPECT_EQ(logon.u32(), 0x06060003u);
    EXPECT_EQ(logon.u32(), kOwnId);
    // 33 bytes hold the 32 characters and a closing zero.
    EXPECT_EQ(logon.fixedText(33), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(logon.u16(), 407);

    // The users enter before the logon is reported as finished, so a manager can look up its own
    // user in OnGRLogonFinish.
    const std::vector<std::string> expected = {"logon success 8", "config column", "config server",
                                               "config property", "config right",  "config finish",
                                               "enter 1001",      "enter 1002",    "logon finish"};
    EXPECT_EQ(journal.lines, expected);
    EXPECT_EQ(connection.GetServerConfig().wServerType, 0);

    IClientUserItem* own = connection.GetMeUserItem();
    ASSERT_NE(own, nullptr);
    // The own user is at index 0 and the others follow; the first index past the last user gives
    // null.
    EXPECT_EQ(own, connection.GetUserItemByIndex(0));
    IClientUserItem* other = connection.GetUserItemByIndex(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(connection.GetUserItemByIndex(2), nullptr);
    EXPECT_EQ(other->GetChairID(), 1);
    EXPECT_EQ(other->GetTableID(), 4);
    EXPECT_EQ(other->GetGameID(), 51002u);
    EXPECT_EQ(other->GetUserStatus(), US_SIT);
    EXPECT_EQ(utf8(other->GetNickName()), "张三") << "kept in the wire code page";
    EXPECT_EQ(connection.SearchUserByUserID(1002), other);
}

TEST_F(RoomServerConnectionTest, RefusedLogonReportsCodeAndText) {
    // The code comes through as a number and the text beside it, and a refusal must not leave the
    // connection in service.
    server.refuseLogon(7, "房间已满");
    ASSERT_TRUE(connection.ConnectServer(entry, 0, 0));
    ASSERT_TRUE(loop.runUntil([&] { return !journal.lines.empty(); }));
    EXPECT_EQ(journal.lines, std::vector<std::string>{"logon failure 7 房间已满"});
    EXPECT_FALSE(connection.IsService());
}

TEST_F(RoomServerConnectionTest, ATableThatIsNotReadyKeepsTheGameOptionUnsent) {
    logOn();
    // The table says that it is not set up yet, so the game option, which makes the server send
    // the scene, must not go out.
    table.setupAnswer = false;
    server.seatOnQuickSitDown(kOwnId, 4, 0);
    ASSERT_TRUE(connection.QuickSitDown());
    ASSERT_TRUE(loop.runUntil([&] { return journal.has("table setup"); }));
    // Gives a message sent by mistake the time to reach the server; without the step the empty
    // list would prove little.
    loop.step();
    EXPECT_TRUE(server.receivedOf(room::kMainFrame, room::kSubGameOption).empty());
    // A direct call fails for the same reason, so a caller can try again later. After the table's
    // answer changes, the same call succeeds and the option is sent.
    EXPECT_FALSE(connection.SendGameReady());

    table.setupAnswer = true;
    EXPECT_TRUE(connection.SendGameReady());
    ASSERT_TRUE(loop.runUntil(
        [&] { return !server.receivedOf(room::kMainFrame, room::kSubGameOption).empty(); }));
}

TEST_F(RoomServerConnectionTest,
       QuickSitDownSeatsTheOwnUserStartsTheGameAndTheTableGetsSceneAndGameMessages) {
    logOn();
    server.seatOnQuickSitDown(kOwnId, 4, 0);
    // The fake answers the game option with a scene of status 101 and these six bytes. It is set
    // before sitting down, as the option follows without a further call by the test.
    server.answerGameOption(101, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(connection.QuickSitDown());
    ASSERT_TRUE(loop.runUntil([&] { return journal.has("table scene 101"); }));
    // The seat reaches the user's record first, then the game starts, the table is set up, and the
    // scene comes last, when there is a table to take it.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"update 1001", "start game", "table setup",
                                        "table scene 101"}));
    EXPECT_EQ(table.scene, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    const auto options = server.receivedOf(room::kMainFrame, room::kSubGameOption);
    ASSERT_EQ(options.size(), 1u);
    // Nine bytes: one flag byte and two numbers of four, low byte first. The last four, 03 00 06
    // 06, are the game version 0x06060003 from SetUp.
    EXPECT_EQ(options[0].body, (std::vector<uint8_t>{0, 0x01, 0, 0, 0x06, 0x03, 0, 0x06, 0x06}));

    journal.lines.clear();
    // Five messages queued at once and handled in one step; their events must not mix.
    server.sendToClient(room::kMainGame, 100, std::vector<uint8_t>(28, 0));
    server.sendToClient(room::kMainUser, room::kSubUserStatus,
                        FakeRoomServer::userStatus(1002, 4, 1, US_READY));
    server.sendToClient(room::kMainUser, room::kSubUserScore, FakeRoomServer::userScore(1003, -40));
    // The new user sits at table 7 and the own user at table 4, yet the table hears of the
    // arrival: the connection passes it on without comparing tables.
    server.sendToClient(room::kMainUser, room::kSubUserEnter,
                        FakeRoomServer::userRecord(user(1004, 7, 0, US_SIT, "王五")));
    server.sendToClient(room::kMainUser, room::kSubUserLeave, FakeRoomServer::userLeave(1004));
    loop.step();
    // For a user message the manager's line comes first and the table's second. The game message
    // goes to the table alone.
    const std::vector<std::string> expected = {
        "table game 100 28", "update 1002",      "table status 1002",
        "update 1003",       "table score 1003", "enter 1004",
        "table enter 1004",  "delete 1004",      "table leave 1004"};
    EXPECT_EQ(journal.lines, expected);
    // A negative score has to survive the wire as a signed number.
    EXPECT_EQ(connection.SearchUserByUserID(1003)->GetUserScore(), -40);
    EXPECT_EQ(connection.SearchUserByUserID(1004), nullptr);

    ASSERT_TRUE(connection.SendUserReady());
    loop.step();
    EXPECT_EQ(server.countOf(room::kMainFrame, room::kSubUserReady), 1u);
}

// Sends the same five records twice, once with the private-room receiver set and once with just
// the table attached, and compares who hears what.
TEST_F(RoomServerConnectionTest, PrivateRoomMessagesGoToTheReceiverAndOnlySomeToTheTable) {
    logOn();
    framework::ByteWriter roomInfo;
    roomInfo.u8(0).u8(1).u32(0x15).u8(0).u32(2).u32(123456).u32(kOwnId).u32(10).u32(5).u32(9).u32(
        9);  // 5 announced, 2 sent
    framework::ByteWriter end;
    // Two values of eight bytes and three single bytes, both lists led by their count; the table
    // notes this as 2/3.
    end.u32(2).i64(1).i64(2).u32(3).bytes("abc", 3);
    framework::ByteWriter dismiss;
    // 4 + 400 + 4 + 400 + 1 = 809 bytes, the size a dismiss record must have. The leading 2 and
    // the last byte, 1, are what the table writes down.
    dismiss.u32(2).zeros(400).u32(0).zeros(400).u8(1);
    auto sendAll = [&] {
        server.sendToClient(room::kMainPrivate, room::kSubPrivateInfo, {7, 8});
        server.sendToClient(room::kMainPrivate, room::kSubCreateSuccess,
                            std::vector<uint8_t>(12, 0));
        server.sendToClient(room::kMainPrivate, room::kSubPrivateRoomInfo, roomInfo.data());
        server.sendToClient(room::kMainPrivate, room::kSubPrivateDismiss, dismiss.data());
        server.sendToClient(room::kMainPrivate, room::kSubPrivateEnd, end.data());
        loop.step();
    };
    // No table is attached yet, so the five records go to the private-room receiver, in the order
    // sent.
    sendAll();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"private info 7 0", "private created",
                                                       "private room info 123456",
                                                       "private dismiss", "private end"}));

    // A table attached and the private-room receiver cleared, as the manager does.
    journal.lines.clear();
    connection.SetClientKernelSink(&table);
    connection.SetServerPrivateSink(nullptr);
    sendAll();
    // Three lines for five records: the private info and the creation result have no counterpart
    // at the table and end without a receiver.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"table room info 123456",
                                                       "table dismiss 2 1", "table end 2/3"}));
}

// Calls the readers directly, without a server, with bodies that end early or promise more than
// they hold.
TEST_F(RoomServerConnectionTest, PrivateRoomInfoIsReadFieldByFieldAndBoundedByTheBody) {
    CMD_GF_Private_Room_Info info;
    framework::ByteWriter body;
    body.u8(9)
        .u8(1)
        .u32(0x00000145)
        .u8(0)
        .u32(3)
        .u32(654321)
        .u32(77)
        .u32(20)
        .u32(1000)
        .u32(5)
        .u32(6);
    // The count field says 1000 while 8 bytes are left, so the reader has to stop after two values
    // of four bytes.
    framework::readPrivateRoomInfo(body.data().data(), body.size(), info);
    EXPECT_EQ(info.cbRoomType, 1);
    EXPECT_EQ(info.dwPlayRule, 0x145u);
    EXPECT_EQ(info.dwPlayedCount, 3u);
    EXPECT_EQ(info.dwRoomNumber, 654321u);
    EXPECT_EQ(info.dwCreatorUserID, 77u);
    EXPECT_EQ(info.dwTotalCount, 20u);
    EXPECT_EQ(info.kValues, (std::vector<uint32_t>{5, 6}))
        << "a count of 1000 is cut to what the body holds";
    // Nine bytes cover the first four fields (1 + 1 + 4 + 1 = 7) and half of the next number,
    // which must read as 0 and not as half a value. The record is reused on purpose: the values of
    // the earlier read have to be gone.
    framework::readPrivateRoomInfo(body.data().data(), 9, info);
    EXPECT_EQ(info.dwPlayedCount, 0u) << "a field the body does not reach stays 0";
    EXPECT_EQ(info.dwPlayRule, 0x145u);
    EXPECT_TRUE(info.kValues.empty());

    CMD_GF_Private_End_Info endInfo;
    // A count of 0xFFFFFFFF with three bytes behind it: not one full value fits, so both lists
    // stay empty, and the count must not be used as a size to reserve.
    const uint8_t shortEnd[] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    framework::readPrivateEndInfo(shortEnd, sizeof(shortEnd), endInfo);
    EXPECT_TRUE(endInfo.kValues.empty());
    EXPECT_TRUE(endInfo.kBytes.empty());
}

// Bad sizes in the platform's own messages end the connection, unlike bad private-room records,
// which are dropped one by one.
TEST_F(RoomServerConnectionTest, PlatformMessagesOfTheWrongSizeCloseTheConnectionWithAnError) {
    struct Case {
        uint16_t main;
        uint16_t sub;
        std::size_t size;
    };
    const Case cases[] = {{room::kMainUser, room::kSubUserEnter, 375},
                          {room::kMainUser, room::kSubUserStatus, 8},
                          {room::kMainFrame, room::kSubVoice, 7}};
    for (const Case& c : cases) {
        // The case before has closed the connection, so a new logon is needed; it also clears the
        // journal.
        logOn();
        server.sendToClient(c.main, c.sub, std::vector<uint8_t>(c.size, 0));
        // A well-formed record right behind the bad one. It must not be delivered, which the
        // single line in the journal shows.
        server.sendToClient(room::kMainPrivate, room::kSubPrivateInfo, {1});
        loop.step();
        EXPECT_EQ(journal.lines, std::vector<std::string>{"socket error 1002"})
            << c.main << "/" << c.sub << " " << c.size;
        EXPECT_EQ(connection.GetServiceStatus(), RoomServerConnection::Status::Closed);
        // The error has closed the connection already, so there is nothing left to close.
        EXPECT_FALSE(connection.CloseConnect(0));
        // Waits until the server has noticed the end too, so the next round starts with no old
        // session.
        ASSERT_TRUE(loop.runUntil([&] { return server.openSessions() == 0; }, 10));
    }
}

// The private-room records are the room's, not the connection's: one of a size the client
// cannot read is dropped with a log line, and the records after it still arrive.
TEST_F(RoomServerConnectionTest, PrivateRoomRecordsOfTheWrongSizeAreDroppedAndTheConnectionStays) {
    // Sizes just beside the right ones, 12 for the creation result and 809 for the dismiss record,
    // and the far ends: 0, 1 and 65535.
    const struct {
        uint16_t sub;
        std::size_t size;
        const char* logged;
    } cases[] = {{room::kSubCreateSuccess, 0, "create success of 0 bytes dropped"},
                 {room::kSubCreateSuccess, 11, "create success of 11 bytes dropped"},
                 {room::kSubCreateSuccess, 13, "create success of 13 bytes dropped"},
                 {room::kSubPrivateDismiss, 1, "dismiss info of 1 bytes dropped"},
                 {room::kSubPrivateDismiss, 808, "dismiss info of 808 bytes dropped"},
                 {room::kSubPrivateDismiss, 810, "dismiss info of 810 bytes dropped"},
                 {room::kSubPrivateDismiss, 65535, "dismiss info of 65535 bytes dropped"}};
    logOn();
    connection.SetClientKernelSink(&table);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        journal.lines.clear();
        // A new capture for this round, so a log line from an earlier case can't satisfy the
        // check.
        testing_support::LogCapture log;
        server.sendToClient(room::kMainPrivate, c.sub, std::vector<uint8_t>(c.size, 0xFF));
        // Serves as a marker: messages are handled in order, so once this one has arrived the
        // record before it has been dealt with.
        server.sendToClient(room::kMainPrivate, room::kSubPrivateInfo, {1});
        ASSERT_TRUE(loop.runUntil([&] { return journal.has("private info 1 0"); }, 30));
        EXPECT_EQ(journal.lines, std::vector<std::string>{"private info 1 0"});
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(connection.IsService());
        EXPECT_EQ(connection.GetClientKernelSink(), &table);
    }
    // Still one session after the whole list, so the client did not quietly reconnect in between.
    EXPECT_EQ(server.openSessions(), 1u);
}

TEST_F(RoomServerConnectionTest, CloseWithAReasonRunsTheGameCloseUnlessItIsTen) {
    seat();
    // Closes again from inside the close. The lines in the expected list must still appear once,
    // so the inner call has to find the work under way.
    table.onClose = [this] { connection.CloseConnect(0); };  // the table's exit closes too
    EXPECT_TRUE(connection.CloseConnect(3));
    // The hook hears of the end while the table is still there, then the table closes and is
    // cleared, the manager is told, and the socket goes last.
    const std::vector<std::string> expected = {"game close hook 3", "table close",
                                               "table clearInfo", "server close []", "socket shut"};
    EXPECT_EQ(journal.lines, expected);
    EXPECT_EQ(connection.GetClientKernelSink(), nullptr);
    EXPECT_FALSE(connection.CloseConnect(0)) << "already closed";
    EXPECT_EQ(connection.GetMeUserItem(), nullptr) << "the room's users went with the connection";

    // Reason 10 keeps the table: it is restored after the next logon.
    journal.lines.clear();
    table.onClose = nullptr;
    // Logs on and sits down anew, which is possible because the first close has finished
    // completely.
    seat();
    EXPECT_TRUE(connection.CloseConnect(10));
    // The socket's end is the one event: neither the hook nor the table hears of a close, and the
    // table stays attached for the next logon.
    EXPECT_EQ(journal.lines, std::vector<std::string>{"socket shut"});
    EXPECT_EQ(connection.GetClientKernelSink(), &table);
}

TEST_F(RoomServerConnectionTest, PeerDropGivesAShutAndAGameCloseCanStillFollow) {
    seat();
    server.dropAll();
    ASSERT_TRUE(loop.runUntil([&] { return !journal.lines.empty(); }, 10));
    EXPECT_EQ(journal.lines, std::vector<std::string>{"socket shut"});
    EXPECT_EQ(connection.GetClientKernelSink(), &table) << "a dropped socket is no game close";
    // The drop has already closed the socket, so this returns false and, with reason 0, must not
    // take the table with it.
    EXPECT_FALSE(connection.CloseConnect(0));
    journal.lines.clear();
    // Ending the game doesn't need an open connection. The lines are those of a close with a
    // reason, without the socket's.
    connection.CloseGame(1);  // the manager's decision after a logon that found the game over
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"game close hook 1", "table close",
                                                       "table clearInfo", "server close []"}));
    // The first call detached the table, so the second has nothing to end and the journal still
    // has four lines.
    connection.CloseGame(1);
    EXPECT_EQ(journal.lines.size(), 4u) << "no table, no game close";
}

TEST_F(RoomServerConnectionTest, OwnUserStandingUpEndsTheGame) {
    seat();
    ASSERT_TRUE(connection.StandUp());
    loop.step();
    const auto standUps = server.receivedOf(room::kMainUser, room::kSubStandUp);
    ASSERT_EQ(standUps.size(), 1u);
    // Table 4 and chair 0 as two-byte numbers, low byte first, and one more byte of 0.
    EXPECT_EQ(standUps[0].body, (std::vector<uint8_t>{4, 0, 0, 0, 0}));
    // The server's confirmation: the own user has no table and no chair any more. This status ends
    // the game, not the request.
    server.sendToClient(room::kMainUser, room::kSubUserStatus,
                        FakeRoomServer::userStatus(kOwnId, 0xFFFF, 0xFFFF, US_FREE));
    loop.step();
    // The journal was not cleared after StandUp(), so the list beginning with the update shows
    // that the request caused no event itself. The table still hears of the new status before it
    // is closed.
    const std::vector<std::string> expected = {
        "update 1001",     "table status 1001", "game close hook 0", "table close",
        "table clearInfo", "server close []",   "socket shut"};
    EXPECT_EQ(journal.lines, expected);
}

// Failures known before the attempt return false at once. A refused connection comes later, as a
// socket error.
TEST_F(RoomServerConnectionTest, ConnectFailuresShowTheirTextThroughTheStringSink) {
    GameServerItem* noId = ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(0, 407, server.port()));
    EXPECT_FALSE(connection.ConnectServer(noId, 0, 0));
    GameServerItem* noAddress = ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(9, 407, 1, 0, ""));
    EXPECT_FALSE(connection.ConnectServer(noAddress, 0, 0));
    EXPECT_FALSE(connection.ConnectServer(nullptr, 0, 0));
    // Three refused calls but two texts: one of them returns false without telling the user
    // anything. The first text is for the entry with id 0.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"system 房间ID等于0", "system 连接失败"}));

    journal.lines.clear();
    // The entry still holds the port on which nobody listens now, so the system refuses the
    // connection.
    server.stop();
    ASSERT_TRUE(connection.ConnectServer(entry, 0, 0))
        << "a refusal on loopback arrives with the poll";
    ASSERT_TRUE(loop.runUntil([&] { return !journal.lines.empty(); }, 10));
    // The listener gets the system's error number as it is, so the test takes it from errno's
    // constants.
    EXPECT_EQ(journal.lines,
              std::vector<std::string>{"socket error " + std::to_string(ECONNREFUSED)});
    EXPECT_FALSE(connection.CloseConnect(0));
}

TEST_F(RoomServerConnectionTest, KeepAliveAnswersAreHeartbeatsUntilTheServerStopsAnswering) {
    logOn();
    // Simulated time long enough for two answers to come in.
    loop.runFor(6.1);
    EXPECT_EQ(manager.heartbeats, 2);
    server.setAnswerKeepAlive(false);
    // Twice as long without an answer: no heartbeat is added, and the connection neither closes
    // nor reports an error by itself.
    loop.runFor(12.0);
    EXPECT_EQ(manager.heartbeats, 2);
    EXPECT_TRUE(connection.IsService()) << "the watch that reconnects belongs to the manager";
}

// The type picks the method: 1 normal, 2 system, 3 prompt, which also gets the type, and 4 a
// script key. Type 9 is unknown and vanishes, so seven messages leave six lines.
TEST_F(RoomServerConnectionTest, ServerTextsGoToTheStringSinkByType) {
    logOn();
    server.sendToClient(room::kMainSystem, room::kSubSystemMessage,
                        FakeRoomServer::systemMessage(1, "普通"));
    server.sendToClient(room::kMainSystem, room::kSubSystemMessage,
                        FakeRoomServer::systemMessage(2, "系统"));
    server.sendToClient(room::kMainSystem, room::kSubSystemMessage,
                        FakeRoomServer::systemMessage(3, "提示"));
    server.sendToClient(room::kMainSystem, room::kSubSystemMessage,
                        FakeRoomServer::systemMessage(4, "RoomFull"));
    server.sendToClient(room::kMainSystem, room::kSubSystemMessage,
                        FakeRoomServer::systemMessage(9, "dropped"));
    // The text is encoded for the wire here, and the expected line is in UTF-8, so the connection
    // has converted it on the way.
    server.sendToClient(room::kMainSystem, room::kSubServerClose,
                        framework::ByteWriter().cText(utility::utf8ToGb2312("维护")).take());
    server.sendToClient(room::kMainUser, room::kSubRequestFailure,
                        peers::FakePlazaServer::codeAndText(3, "失败"));
    loop.step();
    const std::vector<std::string> expected = {"normal 普通",         "system 系统",
                                               "prompt 提示 3",       "script RoomFull",
                                               "server close [维护]", "request failure 失败"};
    EXPECT_EQ(journal.lines, expected);
}

TEST_F(RoomServerConnectionTest, UserItemsAreReusedByUserIdAndOutliveTheirStayInTheRoom) {
    logOn();
    // Plain pointers, kept over a leave and a reconnect to see whether the same objects come back.
    IClientUserItem* other = connection.SearchUserByUserID(1002);
    IClientUserItem* own = connection.GetMeUserItem();
    ASSERT_NE(other, nullptr);
    server.sendToClient(room::kMainUser, room::kSubUserLeave, FakeRoomServer::userLeave(1002));
    loop.step();
    // Leaving takes the user out of the lookup but not out of memory: the item can still be read
    // through the old pointer.
    EXPECT_EQ(connection.SearchUserByUserID(1002), nullptr);
    EXPECT_EQ(other->GetUserID(), 1002u) << "a seat holding it may still read it";
    FakeRoomUser back = user(1002, 5, 2, US_SIT, "张三");
    server.sendToClient(room::kMainUser, room::kSubUserEnter, FakeRoomServer::userRecord(back));
    loop.step();
    // The same address, now with the new table: an item is found again by its user id and
    // refilled, not replaced.
    EXPECT_EQ(connection.SearchUserByUserID(1002), other);
    EXPECT_EQ(other->GetTableID(), 5);

    // A new connection (a reconnect) hands out the same items, refreshed.
    EXPECT_TRUE(connection.CloseConnect(10));
    logOn();
    EXPECT_EQ(connection.GetMeUserItem(), own);
    EXPECT_EQ(connection.SearchUserByUserID(1002), other);
    // The logon puts the user at table 4 again, so the reused item carries the new data and not
    // the 5 from before.
    EXPECT_EQ(other->GetTableID(), 4);
}

TEST_F(RoomServerConnectionTest, AUserAtAChairTheTablesDoNotHaveIsDropped) {
    logOn();
    IClientUserItem* other = connection.SearchUserByUserID(1002);
    ASSERT_NE(other, nullptr);
    // Kept for comparison: a status with an impossible chair must change nothing in the record.
    const uint16_t chairBefore = other->GetChairID();
    // The room's tables have three chairs: chair 3 and chair 4358 are no place at a table.
    for (uint16_t chair : {uint16_t{3}, uint16_t{4358}}) {
        SCOPED_TRACE(chair);
        // The same bad chair in both ways: as a new status for a known user, whose record stays,
        // and as the arrival of a new user, who isn't added at all.
        server.sendToClient(room::kMainUser, room::kSubUserStatus,
                            FakeRoomServer::userStatus(1002, 4, chair, US_SIT));
        server.sendToClient(room::kMainUser, room::kSubUserEnter,
                            FakeRoomServer::userRecord(user(1004, 4, chair, US_SIT, "李四")));
        loop.step();
        EXPECT_EQ(other->GetChairID(), chairBefore);
        EXPECT_EQ(connection.SearchUserByUserID(1004), nullptr);
        EXPECT_TRUE(connection.IsService()) << "the connection stays";
    }
    // Standing up (no chair) is still a status.
    server.sendToClient(room::kMainUser, room::kSubUserStatus, FakeRoomServer::userStatus(1002, 0xFFFF, 0xFFFF, US_FREE));
    loop.step();
    EXPECT_EQ(other->GetChairID(), 0xFFFF);
}

// Uses no fixture, because the connection has to be destroyed in the middle of the test while the
// engine and the server stay. No listener is set either, so the logon has to work without one.
TEST(RoomUserItemLifetime, ARetainedItemOutlivesTheConnection) {
    testing_support::EngineHarness engine;
    FakeRoomServer server;
    ASSERT_TRUE(server.start());
    NetLoop loop{engine};
    loop.add(server);
    server.acceptLogon({user(kOwnId, 1, 0, US_SIT, "自己")});
    GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID = kOwnId;
    GameServerItem* entry = ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(2, 407, server.port()));
    auto connection = std::make_unique<RoomServerConnection>();
    ASSERT_TRUE(connection->ConnectServer(entry, 0, 0));
    ASSERT_TRUE(loop.runUntil([&] { return connection->IsService(); }));
    // Takes a share of its own in the item, as a seat would, before the connection goes away.
    engine::RefPtr<IClientUserItem> held = connection->GetMeUserItem();
    connection.reset();
    EXPECT_EQ(held->GetUserID(), kOwnId);
    // A count of 1 means that the connection gave up its share, so the item is freed when this
    // last holder lets go.
    EXPECT_EQ(held->referenceCount(), 1);
}

}  // namespace
