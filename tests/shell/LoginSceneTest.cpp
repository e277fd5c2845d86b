/*
 * Taps the WeiXin login button with the Java side, the web server and the plaza all scripted, and
 * follows the player to the lobby or back to the button. A good login goes from the LoginWX call
 * to the plaza's logon record, through a registration when the account is unknown, and on to one
 * profile modify and one account request. The fixture's helpers read these steps back from the
 * frames the plaza recorded, so a test that counts per case has to clear them first. Failures are
 * judged by the login state, the overlay and the banner text, which must be gone before the next
 * case is judged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "services/WxUserInfo.h"
#include "shell/ShellWorld.h"
#include "shell/ZKHomeScence.h"
#include "shell/ZKLogonScence.h"

namespace {

namespace plaza = framework::plaza;
using shelltest::kOpenId;

class LoginSceneTest : public shelltest::ShellWorld {
protected:
    // Leaves m_iLobbyState untouched, unlike the lobby tests, so startRoot comes up at the login
    // scene.
    void SetUp() override {
        ShellWorld::SetUp();
        scriptUserService();
        startRoot(false);
        ASSERT_TRUE(shown(ZKScenceManager::kTagLogon));
        logon = dynamic_cast<ZKLogonScence*>(lobbyScene(ZKScenceManager::kTagLogon));
        ASSERT_NE(logon, nullptr);
    }
    bool buttonEnabled() const { return logon->getLoginButton()->isEnabled(); }
    void pressLogin() { ASSERT_TRUE(tapWidget(logon, "btnWxLogin")); }
    // Asks for both, since the lobby being shown does not by itself prove that the login scene has
    // left the screen.
    bool inLobby() const { return shown(ZKScenceManager::kTagHome) && !shown(ZKScenceManager::kTagLogon); }
    // Back at the login screen, ready for another try.
    void expectIdleAtLogin() {
        EXPECT_TRUE(shown(ZKScenceManager::kTagLogon));
        EXPECT_FALSE(shown(ZKScenceManager::kTagHome));
        EXPECT_TRUE(buttonEnabled());
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(logon->getLoginState(), ZKLogonScence::LoginState::Idle);
    }
    // The login scene's profile modifies (the ones that carry the nickname); UserInfo's location
    // push after the account information is a modify of its own.
    std::vector<std::vector<svctest::ModifyItem>> profileModifies() const {
        std::vector<std::vector<svctest::ModifyItem>> modifies;
        for (const auto& body : bodiesOf(plaza::kMainUserService, svctest::kSubModify)) {
            const auto items = svctest::modifyItems(body);
            // A profile modify is known by its first item, which has type 1 and carries the
            // nickname: {1, "张三"}, {10, picture address} is kept. A modify without items, or one
            // that begins with another type, is left out.
            if (!items.empty() && items.front().type == 1) {
                modifies.push_back(items);
            }
        }
        return modifies;
    }
    std::vector<std::vector<uint8_t>> bodiesOf(uint16_t main, uint16_t sub) const {
        std::vector<std::vector<uint8_t>> bodies;
        for (const auto& frame : plaza.receivedOf(main, sub)) {
            bodies.push_back(frame.body);
        }
        return bodies;
    }

    ZKLogonScence* logon = nullptr;
};

TEST_F(LoginSceneTest, FromTheButtonToTheLobbyWithOneModifyAndOneAccountRequest) {
    // Must exist before the button is pressed, so that the lines of the whole login are among
    // those searched at the end.
    shelltest::DebugLog log;
    plaza.acceptLogon(account(), servers());
    scriptWeiXin();
    engine.advance(ZKGame::kFadeInSeconds);
    shelltest::capture(engine, "login-scene");

    pressLogin();
    // Checked before the loop runs again: the tap itself has to disable the button and raise the
    // overlay, so that no second login can be started while the first waits for WeiXin.
    EXPECT_FALSE(buttonEnabled());
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(javaPart.callCount("LoginWX"), 1u);
    ASSERT_TRUE(runUntil([&] { return inLobby(); }));
    // The counts below expect exactly one; this gives a surplus modify or account request the time
    // to arrive and be counted.
    settle();

    // Comparing the whole list checks two things at once: a single logon record was sent, and its
    // bytes are the expected ones.
    EXPECT_EQ(bodiesOf(plaza::kMainLogon, plaza::kSubLogonAccounts),
              std::vector<std::vector<uint8_t>>{svctest::logonRecordBytes(svctest::kLogonPassword, kOpenId)});
    EXPECT_EQ(profileModifies().size(), 1u) << "the logon success and the finished answer send one modify";
    EXPECT_EQ(plazaGot(plaza::kMainUserService, svctest::kSubAccountInfo), 1u);
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(buttonEnabled());
    EXPECT_EQ(engine::SettingsStore::getInstance()->getProtectedString("Accounts"), kOpenId);
    EXPECT_EQ(engine::SettingsStore::getInstance()->getString("Password"), "") << "no password is stored";

    // The gender is no item of the modify but the first byte of its body, so it is read from the
    // raw bytes and not through modifyItems.
    const auto modify = bodiesOf(plaza::kMainUserService, svctest::kSubModify).front();
    EXPECT_EQ(modify[0], 1) << "WeiXin sex 2 is the plaza's gender 1";
    EXPECT_EQ(profileModifies(), (std::vector<std::vector<svctest::ModifyItem>>{{{1, "张三"}, {10, headAddress()}}}));

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kOpenId), std::string::npos) << "the openid is not logged: " << line;
        EXPECT_EQ(line.find(svctest::kLogonPassword), std::string::npos) << line;
    }
}

TEST_F(LoginSceneTest, AnUntickedAgreementOnlyShowsAnEmptyBanner) {
    ui::CheckBox* agreement = ui::findWidget<ui::CheckBox>(logon, "cbYhxy");
    ASSERT_NE(agreement, nullptr);
    ASSERT_TRUE(tapWidget(logon, "cbYhxy"));
    EXPECT_FALSE(agreement->isSelected());
    pressLogin();
    EXPECT_EQ(javaPart.callCount("LoginWX"), 0u);
    // The visibility has to be checked along with the text, because topMessage() is also empty
    // when no banner is up.
    engine::Node* banner = ui::XmlLayout::find(NoticeMsg::getInstance(), "TopNoticeMsgBack");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(topMessage(), "");
    expectIdleAtLogin();
}

TEST_F(LoginSceneTest, UnknownAccountsAreRegisteredWithTheirWeiXinProfile) {
    struct Case {
        uint32_t code;
        int sex;
        std::string nickname;
        uint8_t gender;
        std::string sentNickname;
    };
    // 31 bytes hold ten three-byte characters and one more byte: the cut ends on the tenth.
    const std::string longName = "一二三四五六七八九十甲乙";
    // Codes 1 and 3 both mean registration. The long nickname has twelve characters of three
    // bytes, 36 bytes in all; ten of them take 30, and the one byte left cannot hold an eleventh.
    // The shortened name must appear in the registration and again in the modify that follows.
    const std::vector<Case> cases = {
        {1, 2, "张三", 1, "张三"},
        // WeiXin sends no sex for most users: the plaza's default gender goes out.
        {3, 0, longName, kDefaultPlazaGender, "一二三四五六七八九十"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        plaza.clearReceived();
        // A player who was never logged on: no account data from an earlier logon.
        *GlobalUserInfo::getInstance()->GetGlobalUserData() = tagGlobalUserData{};
        plaza.acceptLogon(account(), servers());
        // Comes after acceptLogon, so that only the logon record is refused while the registration
        // is still answered with success; otherwise no case could reach the lobby.
        plaza.refuseLogon(static_cast<int32_t>(c.code), "账号不存在");
        scriptWeiXin(kOpenId, c.sex, c.nickname);
        // The case before ended in the lobby and left the state at 1, so it is put back before the
        // login scene is entered again.
        UserInfo::getInstance()->m_iLobbyState = 0;
        scenes()->InLogonScence();
        pressLogin();
        ASSERT_TRUE(runUntil([&] { return inLobby(); }));
        settle();
        EXPECT_EQ(bodiesOf(plaza::kMainLogon, plaza::kSubRegisterAccounts),
                  std::vector<std::vector<uint8_t>>{svctest::registerRecordBytes(
                      svctest::kLogonPassword, c.gender, kOpenId, c.sentNickname)});
        const auto modifies = profileModifies();
        ASSERT_EQ(modifies.size(), 1u);
        EXPECT_EQ(modifies.front().front(), (svctest::ModifyItem{1, c.sentNickname}));
        // The lobby's rejoin check, 0.5 s after its entry, is answered before the next login.
        ASSERT_TRUE(runUntil([&] { return plazaGot(plaza::kMainUserService, plaza::kSubInGameServer) > 0; }));
        settle();
    }
}

TEST_F(LoginSceneTest, OtherRefusalsAndFailuresBringThePlayerBackToTheButton) {
    struct Case {
        const char* what;
        std::function<void()> script;
        std::string message;
    };
    // All cases run against one plaza, each script setting the answers it depends on. The case
    // that stops the plaza must stay last, because nothing starts it again.
    const std::vector<Case> cases = {
        {"a refused modify",
         [&] {
             plaza.acceptLogon(account(), servers());
             plaza.on(plaza::kMainUserService, svctest::kSubModify, [](peers::PeerSession& s, const peers::ReceivedFrame&) {
                 s.send(plaza::kMainUserService, svctest::kSubOperateFailure, svctest::operateResult(1, "修改失败"));
             });
         },
         "修改失败"},
        {"a modify whose connection drops brings no text of the plaza's",
         [&] {
             // The counterpart of the case before: the logon succeeds and the modify is sent, but
             // no answer comes back. With no text from the plaza to show, the banner falls back on
             // the app's own.
             plaza.acceptLogon(account(), servers());
             plaza.on(plaza::kMainUserService, svctest::kSubModify,
                      [](peers::PeerSession& s, const peers::ReceivedFrame&) { s.drop(); });
         },
         ui::scriptText("LogonRefused")},
        {"code 2 shows the plaza's text", [&] { plaza.refuseLogon(2, "账号已冻结"); }, "账号已冻结"},
        {"a refusal without a text still says so", [&] { plaza.refuseLogon(2, ""); }, ui::scriptText("LogonRefused")},
        {"registration refused again and again stops",
         [&] { plaza.refuseLogon(1, "账号不存在"); plaza.on(plaza::kMainLogon, plaza::kSubRegisterAccounts,
               [](peers::PeerSession& s, const peers::ReceivedFrame&) {
                   // The refusal carries code 1, the very code that makes the client register. A
                   // client without a limit would go round forever, so this case is what puts
                   // kMaxRegistrations to the test.
                   s.send(plaza::kMainLogon, plaza::kSubLogonFailure, peers::LoopbackServer::codeAndText(1, "注册失败"));
               }); },
         "注册失败"},
        {"the plaza drops the connection after the logon record",
         [&] { plaza.on(plaza::kMainLogon, plaza::kSubLogonAccounts,
                        [](peers::PeerSession& s, const peers::ReceivedFrame&) { s.drop(); }); },
         ui::scriptText("NetError")},
        {"the plaza drops the connection after the registration",
         [&] { plaza.refuseLogon(1, "账号不存在");
               plaza.on(plaza::kMainLogon, plaza::kSubRegisterAccounts,
                        [](peers::PeerSession& s, const peers::ReceivedFrame&) { s.drop(); }); },
         ui::scriptText("NetError")},
        {"a logon answer the client refuses closes the connection",
         [&] {
             plaza.on(plaza::kMainLogon, plaza::kSubLogonAccounts,
                      [](peers::PeerSession& s, const peers::ReceivedFrame&) {
                          // Three bytes are too few for a logon success, so the client must give
                          // up the connection and report a network error instead of entering the
                          // lobby.
                          s.send(plaza::kMainLogon, plaza::kSubLogonSuccess, {1, 2, 3});
                      });
         },
         ui::scriptText("NetError")},
        {"a plaza that cannot be reached", [&] { plaza.stop(); }, ui::scriptText("NetError")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plaza.clearReceived();
        c.script();
        scriptWeiXin();
        pressLogin();
        // Waits for the end of the attempt, not for a message, as the cases fail at different
        // stages. The settle after it would bring out a late event that disturbs the idle state.
        ASSERT_TRUE(runUntil([&] { return logon->getLoginState() == ZKLogonScence::LoginState::Idle && !overlayShown(); }));
        settle();
        expectIdleAtLogin();
        EXPECT_EQ(topMessage(), c.message);
        // Holds per case because the frames are cleared at the top of the loop.
        EXPECT_LE(plazaGot(plaza::kMainLogon, plaza::kSubRegisterAccounts), ZKLogonScence::kMaxRegistrations);
        // Lets the banner slide away; several cases in a row expect the same text, and an old
        // banner would let the next one pass without showing anything.
        engine.advance(4.5);
    }
}

TEST_F(LoginSceneTest, AWeiXinAccountWithoutAUsableOpenIdNeverReachesThePlaza) {
    // One openid is missing and the other, 40 characters long, is refused just the same; both must
    // stop before a logon record is sent.
    for (const std::string& openid : {std::string(), std::string(40, 'o')}) {
        SCOPED_TRACE(openid.size());
        scriptWeiXin(openid);
        pressLogin();
        ASSERT_TRUE(runUntil([&] { return !overlayShown(); }));
        settle();
        expectIdleAtLogin();
        EXPECT_EQ(topMessage(), ui::scriptText("LogonRefused")) << "the player is told";
        // Guards the line above: if the script had no text under that name, an empty banner would
        // equal an empty expectation.
        EXPECT_NE(topMessage(), "");
        engine.advance(4.5);
    }
    EXPECT_EQ(plazaGot(plaza::kMainLogon, plaza::kSubLogonAccounts), 0u);
    // A refusal reaching a scene that keeps no WeiXin identity registers nothing either.
    logon->onGPLoginFailure(1, "账号不存在");
    expectIdleAtLogin();
    EXPECT_EQ(topMessage(), ui::scriptText("LogonRefused"));
    engine.advance(ZKGame::kFadeInSeconds);
    shelltest::capture(engine, "login-refused");
    // Gives a registration sent in spite of that time to reach the plaza before the count is
    // taken.
    settle();
    EXPECT_EQ(plazaGot(plaza::kMainLogon, plaza::kSubRegisterAccounts), 0u);
}

TEST_F(LoginSceneTest, AWeiXinFailureShowsItsText) {
    javaPart.failLoginWith("用户取消了授权");
    pressLogin();
    // The failure comes from the Java side, before any logon record, so the end of the overlay is
    // the only thing to wait for, and the banner shows that side's text unchanged.
    ASSERT_TRUE(runUntil([&] { return !overlayShown(); }));
    expectIdleAtLogin();
    EXPECT_EQ(topMessage(), "用户取消了授权");
}

}  // namespace
