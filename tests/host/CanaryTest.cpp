#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/MatchPilot.h"
#include "peers/MatchPlayer.h"
#include "peers/MatchScript.h"
#include "platform/engine/SettingsStore.h"
#include "services/SecretCanaries.h"
#include "shell/ShellWorld.h"
#include "shell/ZKLogonScence.h"
#include "shell/ZKPrivateScenceZK.h"

// The app's own login, from the login button to the lobby with the published location, and
// then a whole game at the table of a room joined by its number, with a recognisable value for
// every secret and id, at the most verbose log level: none of them in a log line or in any file
// the app writes in the clear (the settings files included).
namespace {

using namespace svctest::canary;
namespace plaza = framework::plaza;
namespace room = framework::room;

// The frames of the test's loop, for the pilot that makes the moves with touches.
class LoopFrames : public host::FrameWaiter {
public:
    LoopFrames(zktest::NetLoop& loop, const peers::MatchPlayer& match) : loop_(loop), match_(match) {}
    bool waitFor(const std::function<bool()>& ready, double seconds) override {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (ready()) {
                return true;
            }
            if (match_.failed()) {
                return false;
            }
            loop_.step();
        }
        return ready();
    }
    void frame() override { loop_.step(); }

private:
    zktest::NetLoop& loop_;
    const peers::MatchPlayer& match_;
};

class CanaryTest : public shelltest::ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        engine::SettingsStore& store = *engine::SettingsStore::getInstance();
        store.setProtectedString(weixin_settings::kLogonPasswordKey, kPassword);
        store.setProtectedString(weixin_settings::kIpLocationKeyKey, kLocationKey);
        store.flush();
        std::string error;
        auto script = peers::MatchScript::load(std::string(ZK_ASSET_DIR) + "/matches/one-game.json", error);
        ASSERT_TRUE(script.has_value()) << error;
        match = &room.playMatch(std::move(*script));
        scriptUserService(match->script().localSeat().userId);
        // The plaza account is the match's local player, and the room is the match's.
        peers::FakeAccount canaryAccount = account();
        canaryAccount.userId = match->script().localSeat().userId;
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

    // Joins the match's room by its number from the lobby and plays the whole match at the
    // table with touches, to the summary's out button and back to the lobby.
    void playTheMatch() {
        ASSERT_TRUE(tapWidget(lobbyScene(ZKScenceManager::kTagHome), "btnJoinRoom"));
        ZKPrivateScenceZK* rooms = scenes()->getPrivateScene();
        ASSERT_NE(rooms, nullptr);
        for (char digit : std::to_string(match->script().room().number)) {
            ASSERT_TRUE(tapWidget(rooms->getJoinPage(), std::string("btnNum") + digit));
        }
        LoopFrames frames(loop, *match);
        host::MatchPilot pilot(frames, room);
        for (int frame = 0; frame < 60 * 600 && !match->finished() && !match->failed(); ++frame) {
            loop.step();
            while (auto move = match->takeLocalMove()) {
                std::string error;
                ASSERT_TRUE(pilot.make(*move, error)) << error << "\n" << match->report();
            }
        }
        ASSERT_TRUE(match->finished()) << match->report();
        ASSERT_TRUE(frames.waitFor([&] { return root() != nullptr && shown(ZKScenceManager::kTagHome); }, 30.0));
        settle();
    }

    peers::MatchPlayer* match = nullptr;
};

TEST_F(CanaryTest, TheLoginAndAGameLeaveNoSecretOrIdInTheLogOrAFileInTheClear) {
    std::vector<std::string> lines;
    {
        shelltest::DebugLog log;
        ASSERT_TRUE(tapWidget(lobbyScene(ZKScenceManager::kTagLogon), "btnWxLogin"));
        ASSERT_TRUE(runUntil([&] {
            return shown(ZKScenceManager::kTagHome) && UserInfo::getInstance()->getSendAddress() == 1;
        }));
        settle();
        playTheMatch();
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
    // The room logon carries the logon password too; the game went to its end.
    const auto roomLogon = room.receivedOf(room::kMainLogon, room::kSubLogonUserID);
    ASSERT_FALSE(roomLogon.empty());
    EXPECT_NE(std::string(roomLogon[0].body.begin(), roomLogon[0].body.end()).find(kPassword), std::string::npos);
    EXPECT_EQ(room.countOf(room::kMainGame, 1), 2u) << "the match's two discards";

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
