/*
 * Runs the root node and the scene manager against loopback plaza and room servers. The version
 * tests start a root that asks first for the download page and then for the version, and look for
 * a prompt under the running scene. The scene manager tests follow one lobby flag in the user
 * data: at 0 a new root opens the login, at 1 the lobby. Switching screens also closes the room
 * connection, so several checks pair the visible scene with the state of that connection.
 * Settings, script values, user data and the manager are shared objects, so tests set the values
 * they depend on before starting a root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Layer.h"
#include "shell/ShellWorld.h"
#include "shell/VersionUpdate.h"
#include "shell/ZKHelpScence.h"
#include "shell/ZKHomeScence.h"
#include "shell/ZKLogonScence.h"
#include "shell/ZKNewsScence.h"
#include "shell/ZKPrivateScenceZK.h"
#include "table/ZKSetScence.h"

namespace {

// Root node and version check -----------------------------------------------------------------

class VersionCheckTest : public shelltest::ShellWorld {
protected:
    // Searches the running scene on each call, so a new root is never judged by the prompt of an
    // earlier one.
    VersionUpdate* prompt() const {
        return shelltest::childOfType<VersionUpdate>(engine::Director::getInstance()->getRunningScene());
    }
    std::size_t asked(const std::string& key) const { return noticeRequestsFor(key); }
    // Stands in for the script file's version entry; it has to be loaded before the root starts,
    // because the check compares against it.
    void setLocalVersion(const std::string& version) {
        ui::ScriptValues::shared().loadDocument(
            "<ScriptValues><Text key=\"Version\">" + version + "</Text></ScriptValues>", "test");
    }
};

TEST_F(VersionCheckTest, TheServerVersionDecidesThePromptAndFailuresEndTheCheckQuietly) {
    struct Case {
        const char* what;
        int downloadCode;
        std::string page;
        int versionCode;
        std::string local;
        std::string server;
        bool prompt;
        std::string stored;
    };
    // The parts are compared from the left and the first difference decides. In 2.0.0 against
    // 1.5.0 the 5 exceeds the 0, but 2 against 1 has already settled it; in 1.2.0 against 1.1.5
    // the middle part does the same. An empty local version counts as older than 0.0.1.
    const std::vector<Case> cases = {
        {"the download page fails", 1, "", 0, "1.0.0", "9.0.0", false, "http://earlier.invalid/"},
        {"the version fails", 0, "https://dl.invalid/new", 1, "1.0.0", "9.0.0", false, "https://dl.invalid/new"},
        {"equal versions", 0, "https://dl.invalid/a", 0, "1.2.3", "1.2.3", false, "https://dl.invalid/a"},
        {"a newer patch", 0, "https://dl.invalid/a", 0, "1.2.3", "1.2.4", true, "https://dl.invalid/a"},
        {"a newer major", 0, "https://dl.invalid/a", 0, "1.9.9", "2.0.0", true, "https://dl.invalid/a"},
        {"an older server: 2.0.0 against 1.5.0", 0, "https://dl.invalid/a", 0, "2.0.0", "1.5.0", false,
         "https://dl.invalid/a"},
        {"an older server: 1.2.0 against 1.1.5", 0, "https://dl.invalid/a", 0, "1.2.0", "1.1.5", false,
         "https://dl.invalid/a"},
        {"an empty download page", 0, "", 0, "", "0.0.1", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A known earlier value tells a page that was not written, as in the first case, from an
        // empty one that was, as in the last.
        engine::SettingsStore::getInstance()->setString("DownloadHttp", "http://earlier.invalid/");
        // Drops the requests of the case before, so the count at the end covers this start alone.
        plaza.clearReceived();
        plaza.setNotice("DownloadHttp", c.downloadCode, c.page);
        plaza.setNotice("AndroidVersion", c.versionCode, c.server);
        setLocalVersion(c.local);
        startRoot(true);
        engine.frames(5);
        EXPECT_TRUE(overlayShown()) << "the check runs under the overlay";
        ASSERT_TRUE(runUntil([&] { return !overlayShown(); }));
        settle();
        EXPECT_EQ(prompt() != nullptr, c.prompt);
        EXPECT_EQ(engine::SettingsStore::getInstance()->getString("DownloadHttp"), c.stored);
        // The version is asked for only after the download page has arrived, so a failure there
        // ends the check with no second request.
        EXPECT_EQ(asked("AndroidVersion"), c.downloadCode == 0 ? 1u : 0u);
        EXPECT_EQ(topMessage(), "") << "no failure shows a prompt or a message";
    }
}

TEST_F(VersionCheckTest, ThePromptOpensOnlyAWebPage) {
    // Higher than the local version, so each start below brings up the prompt.
    plaza.setNotice("AndroidVersion", 0, "9.9.9");
    const struct {
        std::string stored;
        std::string opened;
    } cases[] = {
        {"https://dl.invalid/zipai.apk", "https://dl.invalid/zipai.apk"},
        {"HTTP://dl.invalid/page", "HTTP://dl.invalid/page"},
        {"", ui::scriptText("PrivateTxtUrl")},
        {"javascript:alert(1)", ui::scriptText("PrivateTxtUrl")},
        {"file:///data/app/secret", ui::scriptText("PrivateTxtUrl")},
        {"intent://scan/#Intent;end", ui::scriptText("PrivateTxtUrl")},
    };
    // An address beginning with http or https in either letter case is opened exactly as stored.
    // An empty one or one with another scheme gives way to the address in the script text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        plaza.setNotice("DownloadHttp", 0, c.stored);
        startRoot(true);
        ASSERT_TRUE(runUntil([&] { return prompt() != nullptr; }));
        // Lets the fade of the new root finish before the button is tapped.
        engine.advance(ZKGame::kFadeInSeconds);
        // Forgets calls made during the start, so the one found below belongs to this tap.
        javaPart.clearCalls();
        ASSERT_TRUE(tapWidget(prompt(), "ok"));
        const bridge::DesktopJavaBridge::Call* open = javaPart.lastCall("OpenWebPage");
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->args, std::vector<std::string>{c.opened});
        EXPECT_NE(prompt(), nullptr) << "the prompt stays";
    }
}

TEST_F(VersionCheckTest, EveryNewRootFadesInAndOnlyTheFirstChecks) {
    // The argument tells the root whether to check the version; false is the start after a table.
    ZKGame* first = startRoot(false);
    ASSERT_NE(first, nullptr);
    // The black layer is the last child, which puts it above the lobby it covers.
    auto* black = dynamic_cast<engine::LayerColor*>(first->getChildren().back());
    ASSERT_NE(black, nullptr) << "the lobby is covered by black";
    EXPECT_GE(black->getOpacity(), 250);
    engine.advance(0.5);
    // The tolerance allows 120 to 128, about half of full opacity, since the exact value depends
    // on how the frames divide the time.
    EXPECT_NEAR(black->getOpacity(), 124, 4) << "half way through the 1 s fade";
    engine.advance(0.5);
    EXPECT_EQ(dynamic_cast<engine::LayerColor*>(first->getChildren().back()), nullptr) << "gone after 1 s";
    settle(0.2);
    EXPECT_EQ(asked("DownloadHttp"), 0u) << "a root after a table checks nothing";
}

// Scene manager -------------------------------------------------------------------------------

class SceneManagerTest : public shelltest::ShellWorld {
protected:
    int zOrderOf(int tag) const {
        engine::Node* scene = lobbyScene(tag);
        EXPECT_NE(scene, nullptr) << tag;
        // A missing scene is reported above; the odd value then fails the caller's comparison
        // without a null access.
        return scene != nullptr ? scene->getLocalZOrder() : -100;
    }
    void SetUp() override {
        // The base set-up comes first, and the room server must accept logons before a test
        // connects.
        ShellWorld::SetUp();
        room.acceptLogon({shelltest::roomUser(shelltest::kOwnId)});
        entry = ServerList::getInstance()->insertOrUpdate(peers::FakePlazaServer::server(7, 407, room.port(), 0));
    }
    void connectRoom() {
        ASSERT_TRUE(ZKGameManager::getInstance()->connectGameServer(entry));
        ASSERT_TRUE(runUntil([&] { return room.openSessions() == 1 && roomInService(); }));
        // Connecting brings up the overlay. Removing it here means that a later overlay check sees
        // only what the test itself caused.
        LoadingOverlay::getInstance()->remove();
    }
    bool roomInService() const { return ZKGameManager::getInstance()->getRoomConnection()->IsService(); }

    GameServerItem* entry = nullptr;
};

TEST_F(SceneManagerTest, TheLobbyFlagDecidesTheFirstScreenAndEachShowClosesTheRoomConnection) {
    startRoot(false);
    // The flag is still 0 here, so the login is built and the lobby scene does not exist yet.
    EXPECT_TRUE(shown(ZKScenceManager::kTagLogon));
    EXPECT_EQ(zOrderOf(ZKScenceManager::kTagLogon), 0);
    EXPECT_EQ(lobbyScene(ZKScenceManager::kTagHome), nullptr);
    EXPECT_EQ(NoticeMsg::getInstance()->getParent(), scenes()->getRootNode());
    EXPECT_EQ(NoticeMsg::getInstance()->getLocalZOrder(), ZKScenceManager::kBannerZOrder);
    EXPECT_EQ(PopScence::getInstance()->getParent(), scenes()->getRootNode());
    EXPECT_EQ(PopScence::getInstance()->getLocalZOrder(), ZKScenceManager::kBannerZOrder);
    EXPECT_EQ(ZKGameManager::getInstance()->getLobbyHooks(), scenes());

    connectRoom();
    // With the flag at 0 this call does the full switch: it shows the lobby, hides the login, sets
    // the flag to 1 and closes the connection.
    scenes()->GameBackScence();
    EXPECT_TRUE(shown(ZKScenceManager::kTagHome));
    EXPECT_FALSE(shown(ZKScenceManager::kTagLogon));
    EXPECT_EQ(zOrderOf(ZKScenceManager::kTagHome), ZKScenceManager::kHomeZOrder);
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
    EXPECT_FALSE(roomInService()) << "showing the lobby closes the room connection";

    connectRoom();
    LoadingOverlay::getInstance()->show();
    // The same call with the flag at 1 stops early, which is why the room connection opened just
    // above survives it.
    scenes()->GameBackScence();
    EXPECT_FALSE(overlayShown()) << "with the flag already 1 only the overlay goes";
    EXPECT_TRUE(roomInService()) << "and nothing else changes";

    scenes()->InLogonScence();
    EXPECT_TRUE(shown(ZKScenceManager::kTagLogon));
    EXPECT_FALSE(shown(ZKScenceManager::kTagHome));
    // Going to the login closes the connection that the early return had left open.
    EXPECT_FALSE(roomInService());

    // After a table, with the flag at 1, the new root goes straight to the lobby.
    UserInfo::getInstance()->m_iLobbyState = 1;
    // A second root in the same test: the manager's scenes belong to the root they were made
    // under, so the login of the first is not found here.
    startRoot(false);
    EXPECT_TRUE(shown(ZKScenceManager::kTagHome));
    EXPECT_EQ(lobbyScene(ZKScenceManager::kTagLogon), nullptr) << "the scenes were rebuilt under the new root";
}

TEST_F(SceneManagerTest, HideAllHidesEveryLobbySceneAndTheGettersKeepOneNode) {
    UserInfo::getInstance()->m_iLobbyState = 1;
    startRoot(false);
    ZKSetScence* settingsScene = scenes()->getSetScene();
    ASSERT_NE(settingsScene, nullptr);
    EXPECT_FALSE(settingsScene->isVisible()) << "a new scene starts hidden";
    // Shown between the two getter calls, so that a getter which hid its scene again would be
    // noticed.
    settingsScene->EnterScence();
    EXPECT_EQ(scenes()->getSetScene(), settingsScene);
    EXPECT_TRUE(settingsScene->isVisible()) << "the second call neither adds nor hides it";
    ZKPrivateScenceZK* rooms = scenes()->getPrivateScene();
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(scenes()->getPrivateScene(), rooms);
    rooms->showCreateRoomScene();
    ZKNewsScence* news = scenes()->getNewsScene();
    ZKHelpScence* help = scenes()->getHelpScene();
    ASSERT_NE(news, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(scenes()->getNewsScene(), news);
    EXPECT_EQ(scenes()->getHelpScene(), help);
    EXPECT_EQ(scenes()->getHomeScene(), lobbyScene(ZKScenceManager::kTagHome));
    // The news and help scenes show their panels, which is what the player would see of them.
    const auto panelShown = [](engine::Node* scene, const char* panel) {
        // Visibility is asked through all the parents, so a panel also counts as hidden when
        // something above it is.
        engine::Node* node = ui::XmlLayout::find(scene, panel);
        return node != nullptr && node->isVisibleInTree();
    };
    EXPECT_FALSE(panelShown(news, ZKNewsScence::kPageName)) << "a new scene starts hidden";
    EXPECT_FALSE(panelShown(help, ZKHelpScence::kPanelName)) << "a new scene starts hidden";
    // The button handlers are called directly with no sender, which opens the panels without a tap
    // on the lobby.
    news->Button_XinWen(nullptr, nullptr);
    help->Button_WanFaGuiZhe(nullptr, nullptr);
    // These must hold before the hide, or the checks after it would pass on panels that were never
    // open.
    ASSERT_TRUE(panelShown(news, ZKNewsScence::kPageName));
    ASSERT_TRUE(panelShown(news, "NewsPlane0"));
    ASSERT_TRUE(panelShown(help, ZKHelpScence::kPanelName));

    scenes()->HideAll(nullptr);
    for (int tag : {ZKScenceManager::kTagHome, ZKScenceManager::kTagSetting}) {
        EXPECT_FALSE(shown(tag)) << tag;
    }
    // Here the pages are checked and not the scene node, because this scene hides what lies inside
    // it.
    EXPECT_FALSE(rooms->getCreatePage()->isVisible()) << "the private-room scene hides its pages";
    EXPECT_FALSE(rooms->getJoinPage()->isVisible());
    EXPECT_FALSE(panelShown(news, ZKNewsScence::kPageName)) << "the news scene hides its panel";
    EXPECT_FALSE(panelShown(news, "NewsPlane0"));
    EXPECT_FALSE(panelShown(help, ZKHelpScence::kPanelName)) << "the help scene hides its panel";

    // A child under a lobby tag that is of another class is not the scene.
    scenes()->getRootNode()->removeChildByTag(ZKScenceManager::kTagSetting);
    scenes()->getRootNode()->addChild(engine::Node::create(), 0, ZKScenceManager::kTagSetting);
    // The getter checks the class of the node it finds under the tag. On a mismatch it returns
    // null, and neither casts the node nor builds a second scene, so callers have to allow for
    // null.
    EXPECT_EQ(scenes()->getSetScene(), nullptr);
}

TEST_F(SceneManagerTest, SocketErrorShowsItsCodeAndWithARootReturnsToTheLogin) {
    UserInfo::getInstance()->m_iLobbyState = 1;
    startRoot(false);
    ASSERT_TRUE(shown(ZKScenceManager::kTagHome));
    LoadingOverlay::getInstance()->show();
    scenes()->SocketError(10);
    EXPECT_EQ(topMessage(), "error = 10");
    // The flag has to fall back to 0, since the switch to the lobby does nothing but remove the
    // overlay while it is 1.
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 0);
    EXPECT_TRUE(shown(ZKScenceManager::kTagLogon));
    EXPECT_FALSE(shown(ZKScenceManager::kTagHome));
    EXPECT_FALSE(overlayShown());

    // While the table runs there is no root: only the message shows.
    UserInfo::getInstance()->m_iLobbyState = 1;
    // Takes the root away from the manager, as happens while a table runs.
    scenes()->clearRootNode(root());
    // Lets the first message run out; the second has the same text and could not be told from it.
    engine.advance(4.5);
    scenes()->SocketError(10);
    EXPECT_EQ(topMessage(), "error = 10");
    // The flag stays at 1, so the root started after the table goes to the lobby and not to the
    // login.
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
}

}  // namespace
