#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "services/LoginWorld.h"
#include "services/PlayerLocation.h"

namespace {

using svctest::ModifyItem;
using peers::FakeWebServer;
namespace plaza = framework::plaza;

// A lobby scene's stand-in: counts the user-info reports it is given.
class LobbyProbe : public engine::Node {
public:
    void upPlayerInfo() { ++reports; }
    void loginFinished() { ++logins; }
    int reports = 0;
    int logins = 0;
};

std::vector<uint8_t> field(const std::string& text, std::size_t width) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(width, 0);
    return bytes;
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& body, std::size_t offset,
                           std::size_t count) {
    return {body.begin() + static_cast<long>(offset),
            body.begin() + static_cast<long>(offset + count)};
}

class LoginChainTest : public svctest::LoginWorld {
protected:
    void scriptTheWholeLogin() {
        plaza.acceptLogon(account(), servers());
        plaza.refuseLogon(1, "账号不存在");
        svctest::AccountInfo info;
        info.ip = "58.20.1.9 湖南电信";
        info.insure = 12;
        svctest::answerUserService(plaza, info);
        web.queueReply(FakeWebServer::kAccessTokenPath, svctest::jsonReply(svctest::kTokenAnswer));
        web.queueReply(FakeWebServer::kUserInfoPath, svctest::jsonReply(svctest::kUserAnswer));
        web.setJson(player_location::kPath, svctest::kLocationAnswer);
        javaPart.answerLoginWith(svctest::kGrant);
    }
    bool locationPushAnswered() {
        return user->getSendAddress() == 1 && plazaGot(3, svctest::kSubModify).size() == 2 &&
               std::string(GlobalUserInfo::getInstance()->GetGlobalUserData()->szUnderWrite) ==
                   "湖南省-长沙市";
    }
};

// The bridge grants the authorisation; the access token and user record come from the web;
// the plaza does not know the account (code 1), so the login scene registers it; its modify
// then succeeds, the lobby is entered, the account information names the IP, and the location
// goes to the plaza as the under-write.
TEST_F(LoginChainTest, WholeLoginFromTheBridgeToThePublishedLocation) {
    scriptTheWholeLogin();
    auto* lobby = new LobbyProbe();
    user->addUpPlayerInfoCB(lobby, &LobbyProbe::upPlayerInfo);
    user->addLoginSucessCB(lobby, &LobbyProbe::loginFinished);
    makeLoginScene();

    loginScene->pressWeiXinButton();
    ASSERT_TRUE(runUntil([&] { return locationPushAnswered(); }));
    settle();

    const std::vector<std::string> expected = {
        "login:wx ok openid-9f8e refresh=0",  // UserInfo was told first
        "login:plaza refused 1",
        "login:plaza ok",
        "login:plaza complete",
        "login:modify ok 3",
        "GameBackScence flag=0",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(scenes->lobbyEntered, 1);
    EXPECT_EQ(user->m_iLobbyState, 1);
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
    EXPECT_GE(lobby->reports, 2) << "plaza logon, account information";
    EXPECT_EQ(lobby->logins, 1);

    // Plaza logon, 106 bytes, then the registration, 238 bytes, on the same connection.
    const auto logon = plazaGot(plaza::kMainLogon, plaza::kSubLogonAccounts);
    ASSERT_EQ(logon.size(), 1u);
    EXPECT_EQ(logon[0].body, svctest::logonRecordBytes(svctest::kLogonPassword, "openid-9f8e"));

    const auto reg = plazaGot(plaza::kMainLogon, plaza::kSubRegisterAccounts);
    ASSERT_EQ(reg.size(), 1u);
    // WeiXin gives no sex (0), as it does for most users: the plaza's default gender 0.
    EXPECT_EQ(reg[0].body,
              svctest::registerRecordBytes(svctest::kLogonPassword, 0, "openid-9f8e", "张三"));
    EXPECT_EQ(reg[0].session, logon[0].session);

    // The login scene's modify, then UserInfo's location push, each with the user id and the
    // password the plaza logon left in the global user info.
    const auto modifies = plazaGot(3, svctest::kSubModify);
    ASSERT_EQ(modifies.size(), 2u);
    std::vector<uint8_t> header = {0x01, 0x11, 0x27, 0x00, 0x00};
    for (uint8_t b : field(svctest::kLogonPassword, 33))
        header.push_back(b);
    EXPECT_EQ(slice(modifies[0].body, 0, 38), header);
    EXPECT_EQ(svctest::modifyItems(modifies[0].body),
              (std::vector<ModifyItem>{{1, "张三"}, {10, "http://head.example/abc/0"}}));
    EXPECT_EQ(slice(modifies[1].body, 0, 38), header) << "the account's gender 1 is kept";
    const std::string location = "湖南省-长沙市";
    EXPECT_EQ(modifies[1].body, svctest::withItems(header, {{3, location}}));

    const auto accountInfo = plazaGot(3, svctest::kSubAccountInfo);
    ASSERT_EQ(accountInfo.size(), 1u);
    EXPECT_EQ(accountInfo[0].body, (std::vector<uint8_t>{0x11, 0x27, 0x00, 0x00}));

    // The web: token, user record and one location lookup, with the IP before its blank.
    EXPECT_EQ(web.requestsTo(FakeWebServer::kAccessTokenPath).size(), 1u);
    EXPECT_EQ(web.requestsTo(FakeWebServer::kUserInfoPath).size(), 1u);
    const auto lookups = web.requestsTo(player_location::kPath);
    ASSERT_EQ(lookups.size(), 1u) << "the push's own change report asks for nothing more";
    EXPECT_EQ(lookups[0].query, "ip=58.20.1.9&key=ABCDE-FGHIJ-KLMNO-PQRST-UVWXY-Z0123");

    // What stays on disk: the tokens and the openid only sealed.
    const std::string plain = settings.fileText(engine::SettingsStore::kValuesFileName);
    EXPECT_EQ(plain.find("openid-9f8e"), std::string::npos);
    EXPECT_EQ(plain.find("AT-fresh-1"), std::string::npos);
    EXPECT_EQ(plain.find("RT-fresh-1"), std::string::npos);
    EXPECT_EQ(plain.find(svctest::kLogonPassword), std::string::npos);
    user->delCallByPoint(lobby);
    lobby->release();
}

// Which refusal codes lead to a registration is the login scene's choice, made in its double
// here; what the services owe it is the refusal itself: its code, its text in UTF-8, no success
// report after it, and the connection kept open for a registration.
TEST_F(LoginChainTest, ARefusalReachesTheLoginSceneWithItsCodeAndTextOnAnOpenConnection) {
    plaza.acceptLogon(account(), servers());
    plaza.refuseLogon(5, "账号已冻结");
    web.queueReply(FakeWebServer::kAccessTokenPath, svctest::jsonReply(svctest::kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, svctest::jsonReply(svctest::kUserAnswer));
    javaPart.answerLoginWith(svctest::kGrant);
    makeLoginScene();
    loginScene->pressWeiXinButton();
    ASSERT_TRUE(runUntil([&] { return !loginScene->shownText.empty(); }));
    settle();
    EXPECT_EQ(loginScene->shownText, "账号已冻结") << "sent in GB2312, handed on in UTF-8";
    EXPECT_EQ(journal, (std::vector<std::string>{"login:wx ok openid-9f8e refresh=0",
                                                 "login:plaza refused 5"}));
    EXPECT_EQ(plaza.openSessions(), 1u);
}

// A registration after a refusal (code 3 here) goes out on the refused connection, and the
// plaza's answer to it completes the login as a logon would.
TEST_F(LoginChainTest, ARegistrationGoesOutOnTheRefusedConnectionAndCompletesTheLogin) {
    plaza.acceptLogon(account(), servers());
    plaza.refuseLogon(3, "请注册");
    svctest::answerUserService(plaza, svctest::AccountInfo{});
    web.queueReply(FakeWebServer::kAccessTokenPath, svctest::jsonReply(svctest::kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, svctest::jsonReply(svctest::kUserAnswer));
    javaPart.answerLoginWith(svctest::kGrant);
    makeLoginScene();
    loginScene->pressWeiXinButton();
    ASSERT_TRUE(runUntil([&] { return scenes->lobbyEntered == 1; }));
    const auto logon = plazaGot(plaza::kMainLogon, plaza::kSubLogonAccounts);
    const auto reg = plazaGot(plaza::kMainLogon, plaza::kSubRegisterAccounts);
    ASSERT_EQ(logon.size(), 1u);
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].session, logon[0].session);
    EXPECT_EQ(reg[0].body,
              svctest::registerRecordBytes(svctest::kLogonPassword, 0, "openid-9f8e", "张三"));
    const std::vector<std::string> expected = {"login:wx ok openid-9f8e refresh=0",
                                               "login:plaza refused 3", "login:plaza ok",
                                               "login:plaza complete"};
    EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + 4), expected);
}

// Each plaza request that the player waits for under the overlay ends after 10 s of silence
// (keep-alives still answered): the connection closes, the overlay goes and the waiting screen
// hears an error, never earlier and never not at all. One login per case: the first one
// leaves WeiXin tokens behind that would change the second.
enum class Silence { AfterLogonRecord, AfterLogonSuccess, ProfileUpdate };

void PrintTo(Silence silence, std::ostream* out) {
    *out << static_cast<int>(silence);
}

class SilentPlazaTest : public LoginChainTest, public ::testing::WithParamInterface<Silence> {};

TEST_P(SilentPlazaTest, EndsTheWaitAfterTenSeconds) {
    using Frame = peers::ReceivedFrame;
    using Session = peers::PeerSession;
    uint16_t main = plaza::kMainLogon;
    uint16_t waitedSub = plaza::kSubLogonAccounts;
    std::string heard = "login:plaza error 10";
    switch (GetParam()) {
        case Silence::AfterLogonRecord:
            plaza.on(main, waitedSub, [](Session&, const Frame&) {});
            break;
        case Silence::AfterLogonSuccess:
            plaza.on(main, waitedSub, [](Session& session, const Frame&) {
                session.send(plaza::kMainLogon, plaza::kSubLogonSuccess,
                             peers::FakePlazaServer::logonSuccessBody(account()));
            });
            break;
        case Silence::ProfileUpdate:
            plaza.acceptLogon(account(), servers());
            svctest::answerUserService(plaza, svctest::AccountInfo{});
            main = 3;
            waitedSub = svctest::kSubModify;
            plaza.on(main, waitedSub, [](Session&, const Frame&) {});
            heard = "login:modify failed 0";
            break;
    }
    web.queueReply(FakeWebServer::kAccessTokenPath, svctest::jsonReply(svctest::kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, svctest::jsonReply(svctest::kUserAnswer));
    javaPart.answerLoginWith(svctest::kGrant);
    makeLoginScene();
    loginScene->pressWeiXinButton();
    ASSERT_TRUE(runUntil([&] { return plaza.countOf(main, waitedSub) == 1; }));
    loop.runFor(9.5);
    EXPECT_TRUE(LoadingOverlay::getInstance()->isShown());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), heard), 0);
    loop.runFor(1.0);
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), heard), 1);
    EXPECT_EQ(scenes->lobbyEntered, 0);
    loginScene.reset();
    loop.runFor(0.5);
    EXPECT_EQ(plaza.openSessions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Waits, SilentPlazaTest,
                         ::testing::Values(Silence::AfterLogonRecord, Silence::AfterLogonSuccess,
                                           Silence::ProfileUpdate),
                         [](const ::testing::TestParamInfo<Silence>& param) {
                             switch (param.param) {
                                 case Silence::AfterLogonRecord:
                                     return std::string("AfterTheLogonRecord");
                                 case Silence::AfterLogonSuccess:
                                     return std::string("AfterTheLogonSuccess");
                                 case Silence::ProfileUpdate:
                                     return std::string("OnTheProfileUpdate");
                             }
                             return std::string("?");
                         });

// The in-game-server query of the lobby, unanswered: after 10 s the scene manager hears a
// time-out (error 10), which takes the overlay away and shows the login scene.
TEST_F(LoginChainTest, AnUnansweredInGameServerQueryEndsWithATimeOut) {
    plaza.on(3, 305, [](peers::PeerSession&, const peers::ReceivedFrame&) {});
    LoadingOverlay::getInstance()->show();
    user->checkInGameServer();
    ASSERT_TRUE(runUntil([&] { return plaza.countOf(3, 305) == 1; }));
    loop.runFor(9.5);
    EXPECT_TRUE(journal.empty());
    loop.runFor(1.0);
    EXPECT_EQ(journal, std::vector<std::string>{"SocketError 10"});
    EXPECT_EQ(scenes->loginShown, 1);
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
    EXPECT_EQ(plaza.openSessions(), 0u);
}

// No log line of the whole chain carries a token, the app secret, the authorisation code, the
// openid, the WeiXin logon password or the location key, at any level.
TEST_F(LoginChainTest, NothingSecretIsLoggedOnTheWholeChain) {
    const engine::LogLevel level = engine::logLevel();
    engine::setLogLevel(engine::LogLevel::Debug);
    std::vector<std::string> lines;
    {
        testing_support::LogCapture log;
        scriptTheWholeLogin();
        makeLoginScene();
        loginScene->pressWeiXinButton();
        ASSERT_TRUE(runUntil([&] { return locationPushAnswered(); }));
        user->checkInGameServer();
        ASSERT_TRUE(runUntil([&] { return scenes->lobbyEntered == 1 && journal.size() >= 7; }));
        settle();
        lines = log.lines();
    }
    engine::setLogLevel(level);
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        for (const char* secret :
             {"AT-fresh-1", "RT-fresh-1", "app-secret-77", "auth-code-55", "openid-9f8e",
              svctest::kLogonPassword, svctest::kLocationKey, "access_token=", "key="}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
