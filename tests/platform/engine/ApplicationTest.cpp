/*
 * Takes an application through its lifecycle and checks how it works with the director, the
 * display view and background threads. A journal in the test application records the order of the
 * hooks, while the other tests look at the global state after a failed launch or a reset. The
 * director and the default surface attributes are shared, so each test creates an engine harness
 * first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/BackgroundThreads.h"
#include "platform/engine/Director.h"
#include "platform/engine/DisplayView.h"
#include "support/EngineHarness.h"

namespace {

using namespace engine;

class JournalApp : public Application {
public:
    void initSurfaceAttributes() override {
        journal.push_back("attributes");
        // Must come before the view is created: the view made during launch is expected to carry
        // these values.
        DisplayView::setDefaultSurfaceAttributes({8, 8, 8, 8, 24, 8});
    }
    bool applicationDidFinishLaunching() override {
        journal.push_back("launch");
        Director::getInstance()->setDisplayView(DisplayView::create("view"));
        return launches;
    }
    void applicationDidEnterBackground() override { journal.push_back("background"); }
    void applicationWillEnterForeground() override { journal.push_back("foreground"); }

    std::vector<std::string> journal;
    bool launches = true;
};

TEST(ApplicationTest, TheLifecycleEntriesReachTheDelegateInOrder) {
    testing_support::EngineHarness engine(false);
    JournalApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_TRUE(app.launch());
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(app.journal, (std::vector<std::string>{"attributes", "launch", "background", "foreground"}));

    DisplayView* view = Director::getInstance()->getDisplayView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "view");
    EXPECT_EQ(view->getSurfaceAttributes(), (SurfaceAttributes{8, 8, 8, 8, 24, 8}));
}

TEST(ApplicationTest, AFailedLaunchRunsNoLoop) {
    testing_support::EngineHarness engine(false);
    JournalApp app;
    app.launches = false;
    // A launch that returns false gives exit code 1 and not a single frame, even though the view
    // was already set.
    EXPECT_EQ(app.run(0.05), 1);
    EXPECT_EQ(Director::getInstance()->getFrameCount(), 0u);
}

TEST(ApplicationTest, AGivenViewSetsTheFrameSizeAndTheResetForgetsIt) {
    testing_support::EngineHarness engine(false);
    DisplayView* view = DisplayView::create("wide");
    view->setFrameSize({1600, 720});
    Director::getInstance()->setDisplayView(view);
    EXPECT_FLOAT_EQ(Director::getInstance()->getFrameSize().width, 1600.0f);
    // The reset drops the view and also puts the default surface attributes back, so settings do
    // not leak into the next start.
    Director::getInstance()->reset();
    EXPECT_EQ(Director::getInstance()->getDisplayView(), nullptr);
    EXPECT_EQ(DisplayView::getDefaultSurfaceAttributes(), SurfaceAttributes{});
}

TEST(ApplicationTest, TheEngineResetWaitsForBackgroundThreads) {
    testing_support::EngineHarness engine;
    std::atomic<bool> finished{false};
    startBackgroundThread([&finished] {
        // The sleep keeps the thread alive long enough for the count of 1 to be seen and for the
        // reset to have something to wait for. The closure refers to a local flag, so the thread
        // must end before this test returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished.store(true);
    });
    EXPECT_EQ(backgroundThreadCount(), 1u);
    Director::getInstance()->reset();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(backgroundThreadCount(), 0u);
}

}  // namespace
