#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/SettingsStore.h"
#include "services/SecretCanaries.h"
#include "shell/ShellWorld.h"
#include "shell/ZKLogonScence.h"

// The app's own login, from the login button to the lobby with the published location, with a
// recognisable value for every secret and id, at the most verbose log level: none of them in a
// log line or in any file the app writes in the clear (the settings files included).
namespace {

using namespace svctest::canary;
namespace plaza = framework::plaza;

class LoginCanaryTest : public shelltest::ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        engine::SettingsStore& store = *engine::SettingsStore::getInstance();
        store.setProtectedString(weixin_settings::kLogonPasswordKey, kPassword);
        store.setProtectedString(weixin_settings::kIpLocationKeyKey, kLocationKey);
        store.flush();
        scriptUserService();
        peers::FakeAccount canaryAccount = account();
        canaryAccount.accounts = kOpenId;
        plaza.acceptLogon(canaryAccount, servers());
        plaza.refuseLogon(1, "账号不存在");  // the logon registers the account first
        MissionWeiXin::getInstance()->restWeiXin();
        web.queueReply(peers::FakeWebServer::kAccessTokenPath,
                       svctest::jsonReply(svctest::canary::tokenAnswer(kToken, kRefresh)));
        web.queueReply(peers::FakeWebServer::kUserInfoPath, svctest::jsonReply(svctest::canary::userAnswer(headAddress())));
        javaPart.answerLoginWith(grant(svctest::kAppId));
        startRoot(false);
        ASSERT_TRUE(shown(ZKScenceManager::kTagLogon));
    }
};

TEST_F(LoginCanaryTest, TheLoginLeavesNoSecretOrIdInTheLogOrAFileInTheClear) {
    std::vector<std::string> lines;
    {
        shelltest::DebugLog log;
        ASSERT_TRUE(tapWidget(lobbyScene(ZKScenceManager::kTagLogon), "btnWxLogin"));
        ASSERT_TRUE(runUntil([&] {
            return shown(ZKScenceManager::kTagHome) && UserInfo::getInstance()->getSendAddress() == 1;
        }));
        settle();
        lines = log.lines();
    }

    // The values reached the peers that need them.
    const auto token = web.requestsTo(peers::FakeWebServer::kAccessTokenPath);
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].param("code"), kCode);
    EXPECT_EQ(token[0].param("secret"), kSecret);
    EXPECT_EQ(web.requestsTo(peers::FakeWebServer::kUserInfoPath).at(0).param("access_token"), kToken);
    EXPECT_EQ(web.requestsTo(player_location::kPath).at(0).param("key"), kLocationKey);
    const auto logon = plaza.receivedOf(plaza::kMainLogon, plaza::kSubLogonAccounts);
    ASSERT_EQ(logon.size(), 1u);
    EXPECT_EQ(logon[0].body, svctest::logonRecordBytes(kPassword, kOpenId));
    EXPECT_EQ(plaza.countOf(plaza::kMainLogon, plaza::kSubRegisterAccounts), 1u);

    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        for (const Canary& canary : all()) {
            EXPECT_EQ(line.find(canary.value), std::string::npos) << canary.what << " in: " << line;
        }
    }
    bool sawPlainSettings = false;
    for (const auto& [path, bytes] : writtenFiles(settings.folder())) {
        sawPlainSettings |= path.filename() == engine::SettingsStore::kValuesFileName;
        for (const Canary& canary : all()) {
            EXPECT_EQ(bytes.find(canary.value), std::string::npos) << canary.what << " in " << path;
        }
    }
    EXPECT_TRUE(sawPlainSettings) << "the login stores its state";
    // Sealed, not lost: the account name the logon stored is still there.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getProtectedString(ZKLogonScence::kAccountsKey), kOpenId);
}

}  // namespace
