#include <gtest/gtest.h>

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
    // WeiXin sex 2: gender 1.
    EXPECT_EQ(reg[0].body,
              svctest::registerRecordBytes(svctest::kLogonPassword, 1, "openid-9f8e", "张三"));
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

TEST_F(LoginChainTest, OtherRefusalCodesShowThePlazaTextAndRegisterNothing) {
    plaza.acceptLogon(account(), servers());
    plaza.refuseLogon(5, "账号已冻结");
    web.queueReply(FakeWebServer::kAccessTokenPath, svctest::jsonReply(svctest::kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, svctest::jsonReply(svctest::kUserAnswer));
    javaPart.answerLoginWith(svctest::kGrant);
    makeLoginScene();
    loginScene->pressWeiXinButton();
    ASSERT_TRUE(runUntil([&] { return !loginScene->shownText.empty(); }));
    settle();
    EXPECT_EQ(loginScene->shownText, "账号已冻结");
    EXPECT_EQ(plazaGot(plaza::kMainLogon, plaza::kSubRegisterAccounts).size(), 0u);
    EXPECT_EQ(scenes->lobbyEntered, 0);
}

TEST_F(LoginChainTest, RegistrationAlsoFollowsCode3) {
    plaza.acceptLogon(account(), servers());
    plaza.refuseLogon(3, "请注册");
    svctest::answerUserService(plaza, svctest::AccountInfo{});
    web.queueReply(FakeWebServer::kAccessTokenPath, svctest::jsonReply(svctest::kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, svctest::jsonReply(svctest::kUserAnswer));
    javaPart.answerLoginWith(svctest::kGrant);
    makeLoginScene();
    loginScene->pressWeiXinButton();
    ASSERT_TRUE(runUntil([&] { return scenes->lobbyEntered == 1; }));
    EXPECT_EQ(plazaGot(plaza::kMainLogon, plaza::kSubRegisterAccounts).size(), 1u);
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
