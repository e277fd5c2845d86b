/*
 * Walks the app from its launch through the loading scene to the root scene, and into the
 * background and back. The harness starts without a scene, so each test launches the app or runs
 * the loading scene itself. A background thread fills the script tables; the tests join it, move
 * the virtual clock past the loading scene's poll and then check which layer the running scene
 * holds. Waits for the plaza or a room go through the loop, because plain engine frames do not
 * poll the peers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/BackgroundThreads.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DisplayView.h"
#include "platform/engine/Layer.h"
#include "shell/AppDelegate.h"
#include "shell/ShellWorld.h"
#include "shell/StartScene.h"

namespace {

using engine::AudioEventKind;

// Members are destroyed in reverse order after TearDown: the app and the loop go first, then the
// plaza, the engine and the settings. The loop refers to the engine and the plaza, so it must stay
// declared below both.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plaza.start());
        loop.add(plaza);
    }
    void TearDown() override { shelltest::releaseShellSingletons(engine); }

    engine::Scene* running() const { return engine::Director::getInstance()->getRunningScene(); }
    template <class Layer>
    Layer* runningLayer() const {
        return shelltest::childOfType<Layer>(running());
    }
    // The loader has published both tables; the test then points the plaza address at the
    // loopback plaza, before anything reads it.
    void loaderFinished() {
        // The join has to come first: before the thread ends the flag may still be unset, and a
        // late table load could replace the plaza address set below.
        engine::joinBackgroundThreads();
        ASSERT_TRUE(StartScene::isLoaded());
        svctest::loadPlazaScript(plaza.port());
    }
    // Searches the whole record of the player, so a kind heard once stays heard; a false answer
    // means it has not occurred since the last reset.
    bool saw(AudioEventKind kind) const {
        for (const engine::AudioEvent& event : engine::AudioPlayer::getInstance()->events()) {
            if (event.kind == kind) {
                return true;
            }
        }
        return false;
    }

    svctest::TempSettings settings;
    testing_support::EngineHarness engine{false};
    peers::FakePlazaServer plaza;
    zktest::NetLoop loop{engine};
    AppDelegate app;
};

TEST_F(StartupTest, TheLaunchSetsUpTheDisplayAndRunsTheLoadingScene) {
    // The manual clock moves only with frames, so the launch reads the same second as this line.
    // The expected draw is taken from that seed, then the generator is reseeded with 12345, so a
    // launch that did not seed it would give a different number.
    const long seconds = static_cast<long>(engine::clock().unixSeconds());
    srand48(seconds);
    const long firstDraw = lrand48();
    srand48(12345);

    ASSERT_TRUE(app.launch());
    EXPECT_EQ(lrand48(), firstDraw) << "the 48-bit generator is seeded with the time in whole seconds";

    engine::Director* director = engine::Director::getInstance();
    ASSERT_NE(director->getDisplayView(), nullptr);
    EXPECT_EQ(director->getDisplayView()->getViewName(), "GameBase");
    EXPECT_EQ(director->getDisplayView()->getSurfaceAttributes(), (engine::SurfaceAttributes{8, 8, 8, 8, 24, 8}));
    EXPECT_FLOAT_EQ(director->getWinSize().width, 1280.0f);
    EXPECT_FLOAT_EQ(director->getWinSize().height, 720.0f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.0f);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_TRUE(engine::ResourceFiles::getInstance()->exists("Script/ZKScriptValue.xml"))
        << "the asset root is on the search path";

    StartScene* loading = runningLayer<StartScene>();
    ASSERT_NE(loading, nullptr);
    engine::Node* layout = loading->getChildByName("LoadingRoot");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getLocalZOrder(), StartScene::kLayoutZOrder);
    loaderFinished();
    EXPECT_FALSE(ui::scriptText("Version").empty()) << "the tables are filled on the loader thread";

    // 0.49 s runs 29 full frames and a short one of about 0.0067 s; the 0.02 s below brings the
    // total to 0.51 s, just past the poll at 0.5 s.
    engine.advance(0.49);
    EXPECT_NE(runningLayer<StartScene>(), nullptr) << "the first poll is 0.5 s after the start";
    engine.advance(0.02);
    engine.frame();
    EXPECT_EQ(runningLayer<StartScene>(), nullptr);
    ASSERT_NE(runningLayer<ZKGame>(), nullptr) << "the root scene follows the first poll that sees the flag";
    EXPECT_NE(ZKGameManager::pInstance(), nullptr);
    EXPECT_TRUE(ZKScenceManager::pInstance()->getRootNode()->getChildByTag(ZKScenceManager::kTagLogon) != nullptr);
    // The root of the first hand-over checks the version 0.1 s later.
    ASSERT_TRUE(loop.runUntil([&] { return plaza.countOf(framework::plaza::kMainUserService,
                                                         framework::plaza::kSubNoticeByKey) == 1; }));
}

TEST_F(StartupTest, MissingScriptFilesStillHandOverWithEmptyTexts) {
    // The folder holds the loading layout and nothing else. As the search paths are replaced and
    // not extended, both script files are out of reach, yet the loaded flag must still be set or
    // the loading scene would never hand over.
    const std::filesystem::path folder = std::filesystem::path(settings.folder()) / "assets";
    std::filesystem::create_directories(folder / "Login_res");
    std::filesystem::copy_file(std::filesystem::path(ZK_ASSET_DIR) / "ClientZK_VEM/Login_res/LoadingLayer.json",
                               folder / "Login_res/LoadingLayer.json");
    engine::ResourceFiles::getInstance()->setSearchPaths({folder.string()});
    engine::Director::getInstance()->runWithScene(StartScene::scene());
    engine::joinBackgroundThreads();
    EXPECT_TRUE(StartScene::isLoaded());
    EXPECT_EQ(ui::scriptText("Version"), "");
    EXPECT_EQ(ui::scriptNumber("Port"), 0);
    engine.advance(0.5);
    engine.frame();
    EXPECT_NE(runningLayer<ZKGame>(), nullptr);
}

TEST_F(StartupTest, BackgroundAndForegroundStopTheLoopPauseTheMusicAndReachTheGameManager) {
    ASSERT_TRUE(app.launch());
    app.enterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_TRUE(saw(AudioEventKind::PauseMusic));
    EXPECT_FALSE(saw(AudioEventKind::PauseAll)) << "sound effects are left alone";
    EXPECT_EQ(GameManagerBase::pInstance(), nullptr) << "no room connection manager yet";
    app.enterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    EXPECT_TRUE(saw(AudioEventKind::ResumeMusic));

    loaderFinished();
    // 0.6 s takes the clock past the 0.5 s poll, so the root scene and its game manager exist from
    // here on.
    engine.advance(0.6);
    ASSERT_NE(ZKGameManager::pInstance(), nullptr);
    // This room lives only as long as the test body while the loop keeps a pointer to it, so the
    // loop must not step afterwards; TearDown runs plain engine frames for that reason.
    peers::FakeRoomServer room;
    ASSERT_TRUE(room.start());
    loop.add(room);
    room.acceptLogon({shelltest::roomUser(shelltest::kOwnId)});
    GameServerItem* entry =
        ServerList::getInstance()->insertOrUpdate(peers::FakePlazaServer::server(7, 407, room.port(), 0));
    ZKGameManager* games = ZKGameManager::getInstance();
    ASSERT_TRUE(games->connectGameServer(entry));
    ASSERT_TRUE(loop.runUntil([&] { return games->getRoomConnection()->IsService(); }));
    // Clears any overlay left from connecting, so the one seen after the next enterBackground can
    // only come from the reconnect.
    LoadingOverlay::getInstance()->remove();

    app.enterBackground();
    EXPECT_EQ(games->getReconnectState(), GameManagerBase::ReconnectState::MustReconnect)
        << "the game manager starts a reconnect";
    EXPECT_TRUE(LoadingOverlay::getInstance()->isShown());
    app.enterForeground();
    ASSERT_TRUE(loop.runUntil([&] { return games->getRoomConnection()->IsService(); }, 300))
        << "back in the foreground the connection comes back";
    room.stop();
}

}  // namespace
