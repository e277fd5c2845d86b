#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/framework/GlobalUserInfo.h"
#include "services/LoginWorld.h"
#include "services/SecretCanaries.h"
#include "services/PlayerLocation.h"

// The whole login chain with a recognisable value for every secret and id it handles, at the
// most verbose log level: none of them may appear in a log line, nor in any file the app
// writes in the clear (the settings files included). The values must still reach the peers
// that need them, or the run would prove nothing.
namespace {

using peers::FakeWebServer;

using namespace svctest::canary;

class SecretsCanaryTest : public svctest::LoginWorld {
protected:
    void SetUp() override {
        svctest::LoginWorld::SetUp();
        engine::SettingsStore& store = *engine::SettingsStore::getInstance();
        store.setProtectedString(weixin_settings::kLogonPasswordKey, kPassword);
        store.setProtectedString(weixin_settings::kIpLocationKeyKey, kLocationKey);
        store.flush();

        peers::FakeAccount canaryAccount = account();
        canaryAccount.accounts = kOpenId;
        plaza.acceptLogon(canaryAccount, servers());
        plaza.refuseLogon(1, "账号不存在");  // the first logon registers the account
        svctest::AccountInfo info;
        info.accounts = kOpenId;
        info.ip = "58.20.1.9 湖南电信";
        svctest::answerUserService(plaza, info);
        web.queueReply(FakeWebServer::kAccessTokenPath, svctest::jsonReply(tokenAnswer(kToken, kRefresh)));
        web.queueReply(FakeWebServer::kRefreshTokenPath,
                       svctest::jsonReply(tokenAnswer(kToken2, kRefresh2)));
        web.setJson(FakeWebServer::kUserInfoPath, userAnswer());
        web.setJson(player_location::kPath, svctest::kLocationAnswer);
        javaPart.answerLoginWith(grant(svctest::kAppId));
    }

    std::size_t weixinLogins() const {
        std::size_t count = 0;
        for (const std::string& line : journal) {
            count += line.rfind("login:wx ok", 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

// A first login through the Java part's authorisation (the plaza registers the account, the
// location goes out), the rejoin query, then a second login that refreshes the stored token.
TEST_F(SecretsCanaryTest, NoSecretOrIdReachesTheLogOrAFileInTheClear) {
    const engine::LogLevel level = engine::logLevel();
    engine::setLogLevel(engine::LogLevel::Debug);
    std::vector<std::string> lines;
    {
        testing_support::LogCapture log;
        makeLoginScene();
        loginScene->pressWeiXinButton();
        ASSERT_TRUE(runUntil([&] { return user->getSendAddress() == 1 && scenes->lobbyEntered == 1; }));
        user->checkInGameServer();
        loginScene->pressWeiXinButton();
        ASSERT_TRUE(runUntil([&] { return weixinLogins() == 2 && scenes->lobbyEntered == 2; }));
        settle();
        lines = log.lines();
    }
    engine::setLogLevel(level);

    // The values went where they must: WeiXin, the plaza, the location service.
    const auto tokenRequests = web.requestsTo(FakeWebServer::kAccessTokenPath);
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].param("code"), kCode);
    EXPECT_EQ(tokenRequests[0].param("secret"), kSecret);
    const auto refreshRequests = web.requestsTo(FakeWebServer::kRefreshTokenPath);
    ASSERT_EQ(refreshRequests.size(), 1u);
    EXPECT_EQ(refreshRequests[0].param("refresh_token"), kRefresh);
    const auto userRequests = web.requestsTo(FakeWebServer::kUserInfoPath);
    ASSERT_EQ(userRequests.size(), 2u);
    EXPECT_EQ(userRequests[1].param("access_token"), kToken2);
    EXPECT_EQ(userRequests[1].param("openid"), kOpenId);
    EXPECT_EQ(web.requestsTo(player_location::kPath).at(0).param("key"), kLocationKey);
    const auto logons = plaza.receivedOf(framework::plaza::kMainLogon,
                                         framework::plaza::kSubLogonAccounts);
    ASSERT_EQ(logons.size(), 2u);
    EXPECT_EQ(logons[0].body, svctest::logonRecordBytes(kPassword, kOpenId));
    // The plaza refuses every logon with code 1 here, so each login registers.
    EXPECT_EQ(plaza.countOf(framework::plaza::kMainLogon, framework::plaza::kSubRegisterAccounts), 2u);
    EXPECT_EQ(plaza.countOf(framework::plaza::kMainUserService, framework::plaza::kSubInGameServer), 1u);

    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        for (const Canary& canary : all()) {
            EXPECT_EQ(line.find(canary.value), std::string::npos) << canary.what << " in: " << line;
        }
    }
    const auto files = writtenFiles(settings.folder());
    bool sawPlainSettings = false;
    for (const auto& [path, bytes] : files) {
        sawPlainSettings |= path.filename() == engine::SettingsStore::kValuesFileName;
        for (const Canary& canary : all()) {
            EXPECT_EQ(bytes.find(canary.value), std::string::npos) << canary.what << " in " << path;
        }
    }
    EXPECT_TRUE(sawPlainSettings) << "the login stores its state";

    // What was sealed still opens: the next login can refresh.
    engine::SettingsStore& store = *engine::SettingsStore::getInstance();
    store.reset();
    store.open(settings.folder());
    EXPECT_EQ(store.getProtectedString(weixin_settings::kRefreshToken), kRefresh2);
    EXPECT_EQ(store.getProtectedString(weixin_settings::kOpenId), kOpenId);
}

}  // namespace
