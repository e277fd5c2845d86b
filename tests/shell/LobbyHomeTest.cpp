/*
 * Drives the lobby through taps, simulated time and scripted server answers, then checks the
 * widgets, the requests the fake servers got and the calls that reached the Java bridge. SetUp
 * scripts the server and fills the account singletons before the root scene starts, so a test body
 * begins with the lobby on screen. From there a test edits the shared account data and calls
 * accountChanged() to push it into the widgets, or taps a widget by name and looks at the scene
 * tree. Where an answer must cross a connection or a worker thread, the test runs the loop until a
 * condition holds instead of counting frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "shell/CustomerLayer.h"
#include "shell/RecordLayer.h"
#include "shell/ShellWorld.h"
#include "shell/SysMsgLayer.h"
#include "shell/ZKHomeScence.h"
#include "shell/ZKPrivateScenceZK.h"
#include "table/ZKSetScence.h"

namespace {

namespace plaza = framework::plaza;
using shelltest::textOf;

class LobbyHomeTest : public shelltest::ShellWorld {
protected:
    // The order matters: notice, account and lobby flag are set before startRoot, because the
    // lobby takes them up as it starts. A fatal failure here makes GoogleTest skip the test body,
    // so the bodies may use home without a null check.
    void SetUp() override {
        ShellWorld::SetUp();
        scriptUserService();
        plaza.setNotice("Notice", 0, "欢迎来到字牌大厅");
        tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
        own->dwUserID = shelltest::kOwnId;
        framework::setFixedText(own->szNickName, "张三");
        GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserInsure = 12;
        UserInfo::getInstance()->m_iLobbyState = 1;
        startRoot(false);
        engine.advance(ZKGame::kFadeInSeconds);  // the lobby has faded in from black
        home = dynamic_cast<ZKHomeScence*>(lobbyScene(ZKScenceManager::kTagHome));
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(shown(ZKScenceManager::kTagHome));
        EXPECT_FALSE(shown(ZKScenceManager::kTagLogon)) << "a set lobby flag goes straight to the lobby";
    }
    // The account data changed: the global user info tells UserInfo, which tells the lobby.
    void accountChanged() { GlobalUserInfo::getInstance()->upPlayerInfo(); }
    tagGlobalUserData* own() const { return GlobalUserInfo::getInstance()->GetGlobalUserData(); }
    // Counts since the start or since the last plaza.clearReceived(), so a test that wants
    // absolute numbers clears first.
    std::size_t noticeRequests() const { return plazaGot(plaza::kMainUserService, plaza::kSubNoticeByKey); }
    // Finds a layer by its type and gives null once it is gone. The pointer is not owned, so it
    // must not be kept past removeFromParent().
    template <class Layer>
    Layer* childOfLobby() const {
        return shelltest::childOfType<Layer>(home);
    }

    // Not owned: the scene tree keeps the lobby alive. A test that takes it out of the tree has to
    // hold its own RefPtr meanwhile.
    ZKHomeScence* home = nullptr;
};

TEST_F(LobbyHomeTest, TheHeaderShowsNicknamePaddedIdBalanceAndOneRoundHead) {
    const struct {
        uint32_t id;
        const char* shown;
    } ids[] = {{7, "ID:000007"}, {0, "ID:000000"}, {123456, "ID:123456"}, {1234567, "ID:1234567"}};
    // The id is padded with zeros to six digits and never cut: 7 becomes 000007, while 1234567
    // already has seven digits and stays whole.
    for (const auto& c : ids) {
        own()->dwUserID = c.id;
        accountChanged();
        EXPECT_EQ(textOf(home, "id"), c.shown);
    }
    EXPECT_EQ(textOf(home, "name"), "张三");
    EXPECT_EQ(textOf(home, "pineText"), "12");
    GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserInsure = 30;
    accountChanged();
    EXPECT_EQ(textOf(home, "pineText"), "30") << "the balance follows every change of the account";

    engine::Node* clip = ui::seekByName(home, "headClip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getChildByName("clipping"), nullptr) << "no head before the address and the IP are known";
    // The loop above left 1234567 as the id. It goes back to kOwnId because the head image is
    // looked up in the cache under that id below.
    own()->dwUserID = shelltest::kOwnId;
    framework::setFixedText(own()->szHeadHttp, headAddress());
    accountChanged();
    EXPECT_EQ(clip->getChildByName("clipping"), nullptr) << "the IP is still missing";
    framework::setFixedText(own()->szLogonIp, "58.20.1.9");
    accountChanged();
    // The second, identical update is deliberate: it would add another clip if the lobby did not
    // notice that the head is already there.
    accountChanged();
    std::size_t clips = 0;
    // Counts by hand, since getChildByName yields a single node and could not reveal a duplicate.
    for (engine::Node* child : clip->getChildren()) {
        clips += child->getName() == "clipping" ? 1 : 0;
    }
    EXPECT_EQ(clips, 1u) << "the round clip is made once";
    // The image arrives asynchronously. Once it is in the cache, the request count below shows
    // that the repeated updates led to one download.
    ASSERT_TRUE(runUntil([&] { return HeadImageDownloader::getInstance()->cachedImage(shelltest::kOwnId) != nullptr; }));
    EXPECT_EQ(web.requestsTo("/head/zhangsan/132").size(), 1u);
    settle();
    engine.advance(1.0);
    shelltest::capture(engine, "lobby");
}

// Each page or layer is closed again before the next tap, so that the tap meets the bare lobby.
// btnOut has to come last because it asks the director to end.
TEST_F(LobbyHomeTest, EachButtonOpensWhatItNames) {
    ASSERT_TRUE(tapWidget(home, "btnSetting"));
    EXPECT_TRUE(shown(ZKScenceManager::kTagSetting));
    EXPECT_EQ(scenes()->getSetScene(), lobbyScene(ZKScenceManager::kTagSetting));
    engine.frame();
    shelltest::capture(engine, "settings-scene");
    scenes()->getSetScene()->hideAll();

    ASSERT_TRUE(tapWidget(home, "btnCreateRoom"));
    ZKPrivateScenceZK* rooms = scenes()->getPrivateScene();
    ASSERT_NE(rooms, nullptr);
    EXPECT_TRUE(rooms->getCreatePage()->isVisibleInTree());
    rooms->hideAll();
    ASSERT_TRUE(tapWidget(home, "btnJoinRoom"));
    EXPECT_TRUE(rooms->getJoinPage()->isVisibleInTree());
    // isVisible reads the page's own flag, while isVisibleInTree also depends on its ancestors.
    // Checking the own flag here shows that the join page replaced the create page, even though
    // their common scene is showing.
    EXPECT_FALSE(rooms->getCreatePage()->isVisible());
    rooms->hideAll();

    ASSERT_TRUE(tapWidget(home, "btnRecord"));
    ASSERT_NE(childOfLobby<RecordLayer>(), nullptr);
    // The layer's query puts up the loading overlay; it must be gone before the next button is
    // tapped.
    ASSERT_TRUE(runUntil([&] { return !overlayShown(); }));
    childOfLobby<RecordLayer>()->removeFromParent();

    ASSERT_TRUE(tapWidget(home, "btnCustomer"));
    ASSERT_NE(childOfLobby<CustomerLayer>(), nullptr);
    childOfLobby<CustomerLayer>()->removeFromParent();

    ASSERT_TRUE(tapWidget(home, "btnMessage"));
    ASSERT_NE(childOfLobby<SysMsgLayer>(), nullptr);
    // Read before the loop runs, so this is still the placeholder and not the server's notice.
    EXPECT_EQ(textOf(childOfLobby<SysMsgLayer>(), "textContent"), "UserAgreement Usseraa");
    ASSERT_TRUE(runUntil([&] { return !overlayShown(); }));
    childOfLobby<SysMsgLayer>()->removeFromParent();
    engine.frame();

    // Taken after the opened layers were removed, so a child added by one of the idle buttons
    // changes the count.
    const std::size_t children = home->getChildrenCount();
    for (const char* idle : {"btnMoreGame", "btnAdd", "btnHelp"}) {
        ASSERT_TRUE(tapWidget(home, idle));
        EXPECT_EQ(home->getChildrenCount(), children) << idle << " opens nothing";
    }
    EXPECT_TRUE(ui::seekByName(home, "btnMoreGame")->isVisible());

    ASSERT_TRUE(tapWidget(home, "btnOut"));
    EXPECT_TRUE(engine::Director::getInstance()->isEndRequested()) << "the display loop ends: the app quits";
}

TEST_F(LobbyHomeTest, TheShareSendsTheDownloadPageOrTheConfiguredOne) {
    ASSERT_TRUE(tapWidget(home, "btnShare"));
    // With no DownloadHttp stored yet, the page comes from the script text PrivateTxtUrl. The
    // arguments are compared as a whole, so their order counts too.
    const bridge::DesktopJavaBridge::Call* share = javaPart.lastCall("ShareUrlWX");
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->args, (std::vector<std::string>{ui::scriptText("PrivateTxtUrl"), "一起来玩字牌",
                                                     ui::scriptText("PrivateTxt3"), "0"}));
    // The stored page is the server's word: only a web page is passed on to friends.
    const struct {
        const char* stored;
        std::string shared;
    } cases[] = {
        {"https://example.invalid/get", "https://example.invalid/get"},
        {"HTTP://example.invalid/get?a=1", "HTTP://example.invalid/get?a=1"},
        {"javascript:alert(1)", ui::scriptText("PrivateTxtUrl")},
        {"file:///data/data/app/secret", ui::scriptText("PrivateTxtUrl")},
        {"weixin://dl/business", ui::scriptText("PrivateTxtUrl")},
        {"http://", ui::scriptText("PrivateTxtUrl")},
        {"https://example.invalid/a b", ui::scriptText("PrivateTxtUrl")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::SettingsStore::getInstance()->setString("DownloadHttp", c.stored);
        ASSERT_TRUE(tapWidget(home, "btnShare"));
        share = javaPart.lastCall("ShareUrlWX");
        ASSERT_NE(share, nullptr);
        EXPECT_EQ(share->args, (std::vector<std::string>{c.shared, "一起来玩字牌",
                                                         ui::scriptText("PrivateTxt3"), "0"}));
    }
}

TEST_F(LobbyHomeTest, TheRejoinCheckRunsOnceHalfASecondAfterEntries) {
    const auto checks = [&] { return plazaGot(plaza::kMainUserService, plaza::kSubInGameServer); };
    // Waits out the check caused by the start itself, so that the counts below begin at a known 1.
    ASSERT_TRUE(loop.runUntil([&] { return checks() == 1; }, 60)) << "the entry at start";
    loop.runFor(1.0);

    // The delay runs from the first entry and the second does not restart it. The entries come at
    // 0 s and 0.2 s; at 0.45 s nothing has been sent, and at 0.55 s the check is out, although the
    // second entry is then only 0.35 s old.
    scenes()->InHomeScence();
    loop.runFor(0.2);
    scenes()->InHomeScence();
    loop.runFor(0.25);
    EXPECT_EQ(checks(), 1u) << "not before 0.5 s";
    loop.runFor(0.1);
    EXPECT_EQ(checks(), 2u);
    // Long enough for a separate check of the second entry to show up, had one been scheduled.
    loop.runFor(1.0);
    EXPECT_EQ(checks(), 2u) << "one check for two entries within 0.5 s";
    EXPECT_TRUE(shown(ZKScenceManager::kTagHome)) << "no running game: the lobby stays";
}

TEST_F(LobbyHomeTest, TheMarqueeCrossesIn20SecondsAndAFailedNoticeIsAskedAgainEvery3) {
    ui::Text* marquee = home->getMarqueeText();
    ASSERT_NE(marquee, nullptr);
    ASSERT_TRUE(loop.runUntil([&] { return marquee->getString() == "欢迎来到字牌大厅"; }));
    // Start and width are read while the text stands at its starting place, before time is
    // advanced; the positions expected below are derived from them.
    const float start = marquee->getPositionX();
    const float width = marquee->getContentSize().width;
    EXPECT_FLOAT_EQ(marquee->getFontSize(), 26.0f);
    engine.advance(10.0);
    // The text moves evenly from start to -width, where it has left on the left side. With a start
    // of 600 and a width of 200, the middle of the way is (600 - 200) / 2 = 200.
    EXPECT_NEAR(marquee->getPositionX(), (start - width) / 2, 1.0) << "halfway after 10 s";
    engine.advance(10.0);
    EXPECT_NEAR(marquee->getPositionX(), start, 1.0) << "back at the start after 20 s";

    // Status 1 makes the notice request fail. Clearing the received frames lets the counts below
    // start from zero.
    plaza.setNotice("Notice", 1, "");
    plaza.clearReceived();
    // The lobby enters the stage again (as after a table): it asks for the notice anew.
    engine::RefPtr<engine::Node> held(home);
    engine::Node* rootNode = home->getParent();
    // Without the reference held above, leaving the parent could destroy the lobby before it is
    // added back.
    home->removeFromParentAndCleanup(false);
    rootNode->addChild(home, ZKScenceManager::kHomeZOrder, ZKScenceManager::kTagHome);
    ASSERT_TRUE(loop.runUntil([&] { return noticeRequests() == 1; }, 10));
    // 2.9 s stays just short of the retry interval and the further 0.3 s passes it, so the pair
    // pins the interval to about 3 s from both sides.
    loop.runFor(2.9);
    EXPECT_EQ(noticeRequests(), 1u);
    loop.runFor(0.3);
    EXPECT_EQ(noticeRequests(), 2u) << "asked again 3 s after the failure";
    const std::string longNotice = "今晚八点进行系统维护，届时将暂停服务一小时，请各位玩家提前做好安排，谢谢配合！";
    plaza.setNotice("Notice", 0, longNotice);
    // The next retry falls into this span and meets the new, successful answer, which makes it the
    // third request and ends the repeating.
    loop.runFor(3.2);
    EXPECT_EQ(noticeRequests(), 3u);
    EXPECT_EQ(marquee->getString(), longNotice);
    loop.runFor(10.0);
    EXPECT_EQ(noticeRequests(), 3u) << "nothing more after a success";
    EXPECT_GT(marquee->getContentSize().width, width) << "a longer text, the same 20 s: it moves faster";
}

TEST_F(LobbyHomeTest, ThePlayerPanelTakesEveryTouchAndClosesOnAReleaseOutside) {
    own()->dwUserID = 42;
    framework::setFixedText(own()->szHeadHttp, headAddress());
    // The start may already have asked for the account info, so the test compares with this count
    // and not with zero.
    const std::size_t asked = plazaGot(plaza::kMainUserService, svctest::kSubAccountInfo);
    ASSERT_TRUE(tapWidget(home, "btnHead"));
    // Holding the panel keeps it valid after it closes, so that its parent can still be checked.
    engine::RefPtr<engine::Node> panel(home->getPanelRoot());
    ASSERT_TRUE(panel.get() != nullptr);
    EXPECT_EQ(textOf(panel.get(), "textName"), "昵称：张三");
    EXPECT_EQ(textOf(panel.get(), "textId"), "ID：000042");
    EXPECT_EQ(textOf(panel.get(), "textIp"), "IP:未知") << "without an IP the layout's text stays";
    EXPECT_EQ(ui::seekByName(panel.get(), "clipping"), nullptr) << "and no head is asked for";
    loop.runFor(0.5);
    EXPECT_EQ(plazaGot(plaza::kMainUserService, svctest::kSubAccountInfo), asked + 1);

    engine::Node* background = ui::seekByName(panel.get(), "playerInfoBg");
    const engine::Vec2 inside = shelltest::centreOf(background);
    const engine::Vec2 outside{40, 40};
    // The release point alone decides. Inside to inside and outside to inside keep the panel;
    // inside to outside, further down, closes it.
    engine.tap(inside);
    EXPECT_EQ(home->getPanelRoot(), panel.get());
    engine.touchDown(outside);
    engine.touchUp(inside);
    EXPECT_EQ(home->getPanelRoot(), panel.get()) << "a release inside keeps it, wherever the press began";
    // The tap is delivered at the button's place, but the open panel takes it, so the settings
    // stay hidden.
    ASSERT_TRUE(tapWidget(home, "btnSetting"));
    EXPECT_FALSE(shown(ZKScenceManager::kTagSetting)) << "the lobby below takes no touch";
    engine.touchDown(inside);
    engine.touchUp(outside);
    EXPECT_EQ(home->getPanelRoot(), nullptr);
    // The lobby forgets the panel at once; the node's removal from the tree is checked after a
    // frame has run.
    engine.frame();
    EXPECT_EQ(panel->getParent(), nullptr);
    scenes()->InHomeScence();

    framework::setFixedText(own()->szLogonIp, "58.20.1.9");
    ASSERT_TRUE(tapWidget(home, "btnHead"));
    ASSERT_NE(home->getPanelRoot(), nullptr);
    EXPECT_EQ(textOf(home->getPanelRoot(), "textIp"), "IP:58.20.1.9");
    EXPECT_NE(ui::seekByName(home->getPanelRoot(), "clipping"), nullptr);
}

// The player opens the panel just as the rejoin check leaves for the login (its connection
// fails) and logs in again: the lobby entry closes the panel, so nothing over the lobby swallows
// the taps that follow.
TEST_F(LobbyHomeTest, EveryLobbyEntryClosesAnOpenPlayerPanel) {
    const auto checks = [&] { return plazaGot(plaza::kMainUserService, plaza::kSubInGameServer); };
    // The check made at start has to be over before the handler below is installed, or it would be
    // the one that gets dropped.
    ASSERT_TRUE(loop.runUntil([&] { return checks() == 1; }, 60)) << "the entry at start";
    loop.runFor(1.0);
    // Shared between the test body and the handler. The handler stays with the fake server, which
    // outlives this body, so a reference to a local variable could dangle.
    auto asked = std::make_shared<int>(0);
    plaza.on(plaza::kMainUserService, plaza::kSubInGameServer,
             [asked](peers::PeerSession& session, const peers::ReceivedFrame& frame) {
                 // The first check loses its connection, which sends the player to the login.
                 // Later ones are answered.
                 if ((*asked)++ == 0) {
                     session.drop();
                     return;
                 }
                 // The answer repeats the first number of the request and adds 0, which stands for
                 // no running game.
                 framework::ByteReader reader(frame.body.data(), frame.body.size());
                 framework::ByteWriter notPlaying;
                 notPlaying.u32(reader.u32()).u32(0);
                 session.send(plaza::kMainUserService, plaza::kSubInGameServer, notPlaying.take());
             });
    plaza.acceptLogon(account(), servers());
    scriptWeiXin();

    scenes()->InHomeScence();
    // Tapped right after the entry, while the check is still waiting out its half second, so the
    // panel is open when the connection fails.
    ASSERT_TRUE(tapWidget(home, "btnHead"));
    engine::RefPtr<engine::Node> panel(home->getPanelRoot());
    ASSERT_TRUE(panel.get() != nullptr);
    ASSERT_TRUE(runUntil([&] { return shown(ZKScenceManager::kTagLogon); }))
        << "the failed check goes to the login";
    EXPECT_FALSE(shown(ZKScenceManager::kTagHome));

    ASSERT_TRUE(tapWidget(lobbyScene(ZKScenceManager::kTagLogon), "btnWxLogin"));
    ASSERT_TRUE(runUntil([&] { return shown(ZKScenceManager::kTagHome) && !overlayShown(); }));
    // The second check proves that logging in again went through a regular lobby entry and did not
    // just make the old lobby visible.
    ASSERT_TRUE(runUntil([&] { return *asked == 2; })) << "the next entry's check is answered";
    settle();
    EXPECT_TRUE(shown(ZKScenceManager::kTagHome));
    EXPECT_EQ(home->getPanelRoot(), nullptr);
    engine.frame();
    EXPECT_EQ(panel->getParent(), nullptr) << "the panel left the lobby";
    engine.advance(4.0);  // the banner of the failed check has gone
    shelltest::capture(engine, "lobby-after-panel");

    // The public-room button lies in the middle of the lobby, under where the panel was.
    ASSERT_TRUE(tapWidget(home, "btnPublic"));
    // A session at the room server is the evidence that no leftover panel swallowed the tap.
    ASSERT_TRUE(runUntil([&] { return room.sessionCount() > 0; })) << "the tap reached the lobby";
}

// The spare message panel sizes its scroll area to the message: every line lies inside the
// area, so the player can scroll to it, and the first line is at the top as the panel opens.
TEST_F(LobbyHomeTest, TheSpareMessagePanelHoldsTheWholeMessageInItsScrollArea) {
    const std::string longMessage =
        "系统维护通知：今晚二十二点至次日凌晨两点进行服务器升级，届时大厅与房间将暂停服务。"
        "请各位玩家提前结束对局，升级完成后房卡与战绩都会保留。给您带来的不便敬请谅解，感谢支持！"
        "如有疑问请联系客服。";
    // The cases run from no text at all to four times the long message, so both an area no taller
    // than the view and one that must scroll are covered.
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        {"no message", ""},
        {"one short line", "欢迎来到字牌大厅"},
        {"a message of several lines", longMessage},
        {"a message taller than the panel", longMessage + longMessage + longMessage + longMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        home->setMsg(c.message);
        engine::Node* panel = nullptr;
        // The panel is recognised by its z-order among the lobby's children.
        for (engine::Node* child : home->getChildren()) {
            if (child->getLocalZOrder() == ZKHomeScence::kMessageZOrder) {
                panel = child;
            }
        }
        ASSERT_NE(panel, nullptr);
        engine::RefPtr<engine::Node> held(panel);
        auto* scroll = ui::findWidget<ui::ScrollView>(panel, "ScrollView");
        ASSERT_NE(scroll, nullptr);
        auto* text = ui::findWidget<ui::Text>(scroll->getInnerContainer(), "textContent");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), c.message);

        const engine::Size view = scroll->getContentSize();
        const engine::Size area = scroll->getInnerContainerSize();
        // The lines as they are drawn, from the top left of the text's box.
        const engine::Size drawn = text->getAutoRenderSize();
        // The box can differ from the size of the drawn lines, so the checks take the position
        // from the box and the extent from the drawn size.
        const engine::Rect box = text->getBoundingBox();
        // The y axis points up, so the text hangs down from here. With a top of 320 and 310 of
        // drawn lines the last line ends at 10, inside the area; a value below 0 could not be
        // scrolled to.
        const float top = box.origin.y + box.size.height;
        EXPECT_TRUE(std::isfinite(view.height) && std::isfinite(area.height)) << "no division by a missing width";
        EXPECT_GT(view.height, 0.0f) << "the panel keeps a visible area";
        EXPECT_GE(box.origin.x, 0.0f);
        EXPECT_LE(box.origin.x + drawn.width, view.width + 0.5f) << "no line runs past the view's edge";
        EXPECT_LE(top, area.height + 0.5f);
        EXPECT_GE(top - drawn.height, -0.5f) << "the last line can be scrolled to";
        // The two points belong to different nodes, and the container moves as it scrolls. Only in
        // world space does their equality mean that the panel opened scrolled to its top.
        const float textTop = scroll->getInnerContainer()->convertToWorldSpace({0.0f, top}).y;
        const float viewTop = scroll->convertToWorldSpace({0.0f, view.height}).y;
        EXPECT_NEAR(textTop, viewTop, 0.5f) << "the first line shows at the top";
        if (!c.message.empty()) {
            engine.frame();
            // The byte length makes the picture's name different for each case.
            shelltest::capture(engine, std::string("spare-message-") + std::to_string(c.message.size()));
        }
        ASSERT_TRUE(tapWidget(panel, "btnBack"));
        engine.frame();
        EXPECT_EQ(panel->getParent(), nullptr);
    }
}

}  // namespace
