/*
 * Takes a login service through logon, registration, bad replies and lost connections against a
 * fake plaza server. The mission sends a blank record on link, the scripted server answers, and
 * the service fills the GlobalUserInfo and ServerList singletons while calling its sinks. Mission
 * and sink write into one shared event list, so the tests can check the order of callbacks across
 * all three sink interfaces. The list is reachable only between SetUp and TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/PlazaLoginService.h"
#include "platform/framework/ServerList.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "support/NetLoop.h"

namespace {

using peers::FakeAccount;
using peers::FakePlazaServer;
using zktest::NetLoop;

// Points at the running test's list and is null otherwise. TearDown clears it before the fixture's
// members are destroyed, so a callback raised by the mission's destructor is ignored and not
// written to a list that is going away.
std::vector<std::string>* g_events = nullptr;

void note(const std::string& event) {
    if (g_events != nullptr) {
        g_events->push_back(event);
    }
}

// Stands in for the system's login mission: sends a logon (or registration) record of the
// right size on link.
class LoginMission : public framework::PlazaLoginService {
public:
    using PlazaLoginService::PlazaLoginService;

    void loginAccount() {
        // The sub has to be set before start(): on a live connection the link callback can run
        // inside that call and reads it to choose the record.
        m_iSub = framework::plaza::kSubLogonAccounts;
        start();
    }
    void registerAccount() {
        m_iSub = framework::plaza::kSubRegisterAccounts;
        start();
    }
    void onEventTCPSocketLink() override {
        // The record is all zeros, since the fake server's answer is scripted and only the size
        // matters: 106 bytes for a logon, 238 for a registration.
        const std::vector<uint8_t> record(m_iSub == framework::plaza::kSubLogonAccounts ? 106 : 238,
                                          0);
        send(framework::plaza::kMainLogon, m_iSub, record.data(), static_cast<int>(record.size()));
    }
    void onEventTCPSocketShut() override {
        note("shut");
        // The base handler must still run, or the service would miss its own handling of a closed
        // connection.
        PlazaLoginService::onEventTCPSocketShut();
    }

private:
    int m_iSub = 0;
};

// One object serves all three interfaces so that user, server list and login callbacks land in a
// single sequence. It has no callback for a plain close; "shut" entries come from the mission
// itself.
class RecordingSink : public IGPLoginMissionSink,
                      public GlobalUserInfoSink,
                      public IServerListDataSink {
public:
    void onGPLoginSuccess() override { note("login success"); }
    void onGPLoginComplete() override { note("login complete"); }
    void onGPLoginFailure(unsigned int code, const char* text) override {
        note("login failure " + std::to_string(code) + " " + text);
    }
    void onGPError(int code) override { note("error " + std::to_string(code)); }
    void upPlayerInfo() override { note("user info changed"); }
    void LoginSucess() override { note("user logged in"); }
    void OnGameItemInsert(GameServerItem* item) override {
        note("server " + std::to_string(item->GetServerID()));
    }
    void OnGameItemFinish() override { note("list finished"); }
};

class PlazaLoginServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events = &events;
        // The server was started by a member initializer, where a gtest assertion cannot be used,
        // so the result is checked here.
        ASSERT_TRUE(plazaStarted);
        loop.add(plaza);
        GlobalUserInfo::getInstance()->setSink(&sink);
        ServerList::getInstance()->setSink(&sink);
        mission.setMissionSink(&sink);
    }
    void TearDown() override { g_events = nullptr; }

    std::vector<std::string> events;
    testing_support::EngineHarness engine;
    FakePlazaServer plaza;
    // Starting the server as a member initializer is deliberate in its position: members are built
    // in declaration order, and the mission below needs plaza.port() when it is constructed,
    // before SetUp runs. Moving this line under the mission would hand it the port of a server
    // that is not started.
    bool plazaStarted = plaza.start();
    NetLoop loop{engine};
    RecordingSink sink;
    // Declared last, so it is destroyed first, while the sink it points to still exists.
    LoginMission mission{"127.0.0.1", plaza.port()};
};

TEST_F(PlazaLoginServiceTest, FullLogonFillsTheUserAndServerListThenCloses) {
    FakeAccount account;
    account.userId = 4242;
    account.gameId = 777;
    account.gender = 1;
    // A negative score checks that the value stays signed from the wire to lUserScore.
    account.score = -15;
    account.insure = 12;
    account.accounts = "oWx-openid";
    account.nickname = "张三";
    account.headHttp = "http://img.example/head/0";
    // Server 2 gets a fourth argument of 8 and server 5 leaves it at its default. That difference
    // is what makes IsPrivateRoom() true for the first and false for the second further down.
    plaza.acceptLogon(
        account, {FakePlazaServer::server(2, 407, 9001, 8), FakePlazaServer::server(5, 407, 9002)});
    mission.loginAccount();
    // "user logged in" is the last callback of a successful logon, so waiting for it leaves the
    // complete sequence in the list.
    ASSERT_TRUE(
        loop.runUntil([&] { return !events.empty() && events.back() == "user logged in"; }));

    // The user data is announced before the login success, and the servers arrive between success
    // and completion, in the order the server sent them.
    const std::vector<std::string> expected = {
        "user info changed", "login success",  "server 2",      "server 5",
        "list finished",     "login complete", "user logged in"};
    EXPECT_EQ(events, expected) << "no shut: the service closed the connection itself";
    const auto logons =
        plaza.receivedOf(framework::plaza::kMainLogon, framework::plaza::kSubLogonAccounts);
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].body.size(), 106u);

    const tagGlobalUserData* user = GlobalUserInfo::getInstance()->GetGlobalUserData();
    EXPECT_EQ(user->dwUserID, 4242u);
    EXPECT_EQ(user->dwGameID, 777u);
    EXPECT_EQ(user->cbGender, 1);
    EXPECT_STREQ(user->szAccounts, "oWx-openid");
    EXPECT_STREQ(user->szNickName, "张三") << "converted from the wire code page";
    EXPECT_STREQ(user->szHeadHttp, "http://img.example/head/0");
    EXPECT_EQ(GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserScore, -15);
    EXPECT_EQ(GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserInsure, 12);

    GameServerItem* privateServer = ServerList::getInstance()->SearchGameServer(2);
    ASSERT_NE(privateServer, nullptr);
    EXPECT_TRUE(privateServer->IsPrivateRoom());
    EXPECT_EQ(privateServer->m_GameServer.wServerPort, 9001);
    EXPECT_STREQ(privateServer->m_GameServer.szServerAddr, "127.0.0.1");
    EXPECT_FALSE(ServerList::getInstance()->SearchGameServer(5)->IsPrivateRoom());
    ASSERT_TRUE(loop.runUntil([&] { return plaza.openSessions() == 0; }, 10));
    EXPECT_FALSE(mission.isAlive());
}

TEST_F(PlazaLoginServiceTest,
       RefusedLogonReportsCodeAndUtf8TextAndARegistrationFollowsOnTheSameConnection) {
    // Both answers are scripted up front: the logon meets the refusal, the registration after it
    // the acceptance. The account has no servers, so an empty list must not keep the login from
    // completing.
    plaza.refuseLogon(3, "账号不存在");
    plaza.acceptLogon(FakeAccount{}, {});
    mission.loginAccount();
    ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"login failure 3 账号不存在"});
    EXPECT_TRUE(mission.isAlive()) << "a refusal leaves the connection for the registration";
    events.clear();
    // The mission is still alive, so this start() reuses the open connection, which the session
    // count of 1 confirms.
    mission.registerAccount();
    ASSERT_TRUE(
        loop.runUntil([&] { return !events.empty() && events.back() == "user logged in"; }));
    EXPECT_EQ(plaza.sessionCount(), 1u);
    EXPECT_EQ(
        plaza.receivedOf(framework::plaza::kMainLogon, framework::plaza::kSubRegisterAccounts)[0]
            .body.size(),
        238u);
}

TEST_F(PlazaLoginServiceTest, MalformedRepliesAreRefusedAndNothingIsFilled) {
    struct Case {
        uint16_t main;
        uint16_t sub;
        std::size_t size;
    };
    // The first three cases pair a command the service knows with a body size it refuses; the last
    // two are command pairs it does not accept at all.
    const Case cases[] = {
        {framework::plaza::kMainLogon, framework::plaza::kSubLogonSuccess, 420},
        {framework::plaza::kMainLogon, framework::plaza::kSubLogonFailure, 3},
        {framework::plaza::kMainServerList, framework::plaza::kSubServerEntries, 85},
        {framework::plaza::kMainLogon, 150, 0},
        {9, 1, 0},
    };
    for (const Case& c : cases) {
        events.clear();
        plaza.on(framework::plaza::kMainLogon, framework::plaza::kSubLogonAccounts,
                 [c](peers::PeerSession& session, const peers::ReceivedFrame&) {
                     session.send(c.main, c.sub, std::vector<uint8_t>(c.size, 0x31));
                 });
        // Each refusal closes the connection, so the same mission connects afresh in every round.
        mission.loginAccount();
        ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); })) << c.main << "/" << c.sub;
        // Only the close is reported. Even the 3-byte logon failure must not surface as a "login
        // failure" with a made-up code.
        EXPECT_EQ(events, std::vector<std::string>{"shut"}) << c.main << "/" << c.sub;
        EXPECT_EQ(GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID, 0u);
        EXPECT_TRUE(ServerList::getInstance()->servers().empty());
    }
}

TEST_F(PlazaLoginServiceTest, ConnectionErrorReachesOnGPErrorAndTakesTheLoadingOverlayAway) {
    LoadingOverlay::getInstance()->show();
    plaza.stop();
    mission.loginAccount();
    ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); }, 10));
    // 111 is ECONNREFUSED on Linux. A connect that fails reports the error alone, with no "shut"
    // after it.
    EXPECT_EQ(events, std::vector<std::string>{"error 111"});
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
}

TEST_F(PlazaLoginServiceTest, AClosedConnectionTakesTheLoadingOverlayAway) {
    plaza.on(framework::plaza::kMainLogon, framework::plaza::kSubLogonAccounts,
             [](peers::PeerSession& session, const peers::ReceivedFrame&) { session.drop(); });
    mission.loginAccount();
    // The request has reached the server but the client has not yet handled the drop. The overlay
    // must be shown in this gap: any later and the close would already be over, leaving nothing to
    // take the overlay away.
    ASSERT_TRUE(loop.runUntil([&] { return plaza.countOf(1, 2) == 1; }));
    LoadingOverlay::getInstance()->show();
    ASSERT_TRUE(loop.runUntil([&] { return !events.empty(); }, 10));
    EXPECT_EQ(events, std::vector<std::string>{"shut"});
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
}

}  // namespace
