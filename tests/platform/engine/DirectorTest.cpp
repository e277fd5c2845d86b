/*
 * Runs the director frame by frame and checks what a frame does and in which order: schedules,
 * actions, frame hooks, work handed over to the main thread, then the draining of the release
 * pool. Most tests move time through the harness and its manual clock, while two let the real-time
 * driver loop by itself and end it from a frame hook. The rest cover the fit of the design area to
 * the frame, the default settings and the clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/RealTimeDriver.h"
#include "platform/engine/Scene.h"
#include "support/EngineHarness.h"

namespace {

using engine::Director;
using engine::Node;

// Writes its step into the journal every frame, for ordering checks.
class JournalAction : public engine::Action {
public:
    // The journal is set after createObject has run init, so init cannot use it. The action does
    // not own the journal, which has to outlive it.
    static JournalAction* create(std::vector<std::string>* journal) {
        JournalAction* action = engine::createObject<JournalAction>();
        action->journal_ = journal;
        return action;
    }
    bool init() { return true; }
    double advance(double) override {
        journal_->push_back("action");
        return 0.0;
    }

private:
    std::vector<std::string>* journal_ = nullptr;
};

class DirectorTest : public ::testing::Test {
protected:
    Director* director() { return Director::getInstance(); }
    testing_support::EngineHarness engine_;
};

TEST_F(DirectorTest, OneFrameRunsSchedulesActionsHooksHandedOverWorkThenDrainsThePool) {
    std::vector<std::string> journal;
    Node* node = Node::create();
    engine_.scene()->addChild(node);
    node->schedule([&](float) { journal.push_back("schedule"); }, "s", 0.0f);
    node->runAction(JournalAction::create(&journal));
    // The hook is added after the schedule and the action, but its place in the journal comes from
    // the phases of the frame and not from the order of these calls.
    director()->addFrameHook([&](double) {
        journal.push_back("hook");
        // Made now and released by the pool at the end of this same frame.
        engine::Node::create();
    });
    director()->runOnMainThread([&] { journal.push_back("handed over"); });
    // Counted before the hook has made its node. An equal count after the frame shows that this
    // node was made and freed within the same frame, while the node in the scene stayed alive.
    const std::size_t alive = engine::Ref::liveObjects();
    engine_.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"schedule", "action", "hook", "handed over"}));
    EXPECT_EQ(engine::Ref::liveObjects(), alive);
    EXPECT_EQ(engine::ReleasePool::instance().pending(), 0u);
}

// Four threads hand over 100 items each, coded as t * 1000 + i: item 37 of thread 2 is 2037, which
// divides back into thread 2 and item 37. The order between threads is left open, and just the
// order within a thread is checked.
TEST_F(DirectorTest, WorkHandedOverFromOtherThreadsRunsOnTheNextFrameInOrder) {
    std::vector<int> seen;
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // The push runs later, on the thread that runs the frame, so seen needs no lock. t
                // and i are copied because the loop variables are gone by then.
                director()->runOnMainThread([&seen, t, i] { seen.push_back(t * 1000 + i); });
            }
            ready.fetch_add(1);
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_TRUE(seen.empty()) << "nothing runs outside a frame";
    engine_.frame();
    ASSERT_EQ(seen.size(), 400u);
    // Starting at -1 lets item 0 of each thread pass the first comparison.
    std::vector<int> last(4, -1);
    for (int value : seen) {
        EXPECT_GT(value % 1000, last[value / 1000]) << "each thread's work keeps its order";
        last[value / 1000] = value % 1000;
    }
}

TEST_F(DirectorTest, WorkHandedOverWhileRunningWaitsForTheNextFrame) {
    int runs = 0;
    // The function hands itself over again while it runs. If a frame went on until the queue was
    // empty, the first one would never finish; taking just the work present at its start gives one
    // run a frame, so 3 frames give 3 runs.
    std::function<void()> again = [&] {
        ++runs;
        director()->runOnMainThread(again);
    };
    director()->runOnMainThread(again);
    engine_.frames(3);
    EXPECT_EQ(runs, 3);
}

TEST_F(DirectorTest, AStoppedLoopRunsNoFramesUntilStartedAgain) {
    Node* node = Node::create();
    engine_.scene()->addChild(node);
    int fired = 0, hooks = 0;
    node->schedule([&](float) { ++fired; }, "s", 0.0f);
    director()->addFrameHook([&](double) { ++hooks; });
    director()->stopAnimation();
    engine_.advance(1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(hooks, 0);
    director()->startAnimation();
    // The second that passed while the loop was stopped is not made up for: two frames give two
    // calls.
    engine_.frames(2);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(hooks, 2);
}

TEST_F(DirectorTest, FrameHooksRunInOrderAndCanBeRemovedEvenFromInsideThemselves) {
    std::vector<std::string> journal;
    int second = 0;
    director()->addFrameHook([&](double) { journal.push_back("first"); });
    // The id is known only once addFrameHook returns, so the hook captures the variable by
    // reference and reads it when it runs.
    second = director()->addFrameHook([&](double) {
        journal.push_back("second");
        director()->removeFrameHook(second);
    });
    director()->addFrameHook([&](double) { journal.push_back("third"); });
    engine_.frames(2);
    // Removing the second hook during its own call neither skips the third in that frame nor lets
    // the second run in the next.
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second", "third", "first", "third"}));
}

TEST_F(DirectorTest, EndTakesTheSceneDownOnTheNextFrameAndNoFrameRunsAfter) {
    Node* node = Node::create();
    engine_.scene()->addChild(node);
    int fired = 0;
    // An interval of 0 would make this due on each frame, so a count of 0 shows that even the
    // frame that carries out the end runs no schedules.
    director()->scheduleGlobal("g", 0.0, [&](float) { ++fired; });
    director()->end();
    engine_.frame();
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    engine_.advance(1.0);
    EXPECT_EQ(fired, 0);
}

TEST_F(DirectorTest, TheRealTimeDriverRunsFramesUntilTheDirectorEnds) {
    int frames = 0;
    double seconds = 0.0;
    director()->addFrameHook([&](double dt) {
        seconds += dt;
        // run() blocks, so ending the director from inside the third frame is what lets this test
        // return.
        if (++frames == 3) {
            director()->end();
        }
    });
    engine::RealTimeDriver().run();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(director()->hasEnded());
    // Real time depends on the machine, so the sum is only checked for not being negative.
    EXPECT_GE(seconds, 0.0);
}

TEST_F(DirectorTest, TheRealTimeDriverCanBeToldToStopAfterAFrame) {
    engine::RealTimeDriver driver;
    int frames = 0;
    director()->addFrameHook([&](double) {
        // The request comes from inside a frame. run() returns after that frame and leaves the
        // director itself not ended, unlike end().
        if (++frames == 2) {
            driver.requestStop();
        }
    });
    driver.run();
    EXPECT_EQ(frames, 2);
    EXPECT_FALSE(director()->hasEnded());
}

// A frame size and what it should give: the visible size and its origin, both in design units.
struct FitCase {
    float frameWidth, frameHeight;
    float visibleWidth, visibleHeight;
    float originX, originY;
};

// GoogleTest finds this through the argument's namespace and prints a case as 1024x768 instead of
// as raw bytes.
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.frameWidth << "x" << c.frameHeight; }

class DisplayFitTest : public ::testing::TestWithParam<FitCase> {
protected:
    testing_support::EngineHarness engine_;
};

// The design area covers the whole frame; the visible part is centred.
TEST_P(DisplayFitTest, NoBorderFitCoversTheFrameAndCentresTheVisibleArea) {
    const FitCase& c = GetParam();
    Director* director = Director::getInstance();
    director->setFrameSize({c.frameWidth, c.frameHeight});
    director->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::NoBorder);
    EXPECT_EQ(director->getWinSize(), engine::Size(1280, 720));
    EXPECT_NEAR(director->getVisibleSize().width, c.visibleWidth, 0.01);
    EXPECT_NEAR(director->getVisibleSize().height, c.visibleHeight, 0.01);
    EXPECT_NEAR(director->getVisibleOrigin().x, c.originX, 0.01);
    EXPECT_NEAR(director->getVisibleOrigin().y, c.originY, 0.01);
}

// The scale is the larger of the two ratios. For 2340x1080 these are 1.828 and 1.5, so the visible
// height is 1080 / 1.828 = 590.77 and its origin (720 - 590.77) / 2 = 64.62. For 1024x768 they are
// 0.8 and 1.067, so the visible width is 960 and its origin (1280 - 960) / 2 = 160.
INSTANTIATE_TEST_SUITE_P(Frames, DisplayFitTest,
                         ::testing::Values(FitCase{1280, 720, 1280, 720, 0, 0},
                                           FitCase{1920, 1080, 1280, 720, 0, 0},
                                           FitCase{2340, 1080, 1280, 590.77f, 0, 64.62f},
                                           FitCase{1024, 768, 960, 720, 160, 0}));

TEST_F(DirectorTest, DefaultsAndTheirReset) {
    EXPECT_EQ(director()->getFrameSize(), engine::Size(1280, 720));
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    director()->setFrameSize({640, 480});
    director()->setContentScaleFactor(0.5f);
    director()->setAnimationInterval(1.0 / 30);
    // The values were changed first, so the checks below can only pass if the reset puts the
    // defaults back.
    testing_support::resetEngineState();
    EXPECT_EQ(director()->getFrameSize(), engine::Size(1280, 720));
    EXPECT_EQ(director()->getContentScaleFactor(), 1.0f);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
}

TEST_F(DirectorTest, TheManualClockMovesWithTheFrames) {
    const engine::WallTime before = engine::clock().localTime();
    EXPECT_EQ(before.year, 2024);
    EXPECT_EQ(before.hour, 12);
    EXPECT_EQ(before.minute, 0);
    // 90 seconds take the clock from 12:00:00 to 12:01:30. The offset set afterwards moves the
    // same moment to 20 o'clock, 8 hours on.
    engine_.advance(90.0);
    const engine::WallTime after = engine::clock().localTime();
    EXPECT_EQ(after.minute, 1);
    EXPECT_EQ(after.second, 30);
    engine_.clock().setUtcOffset(std::chrono::hours(8));
    EXPECT_EQ(engine::clock().localTime().hour, 20);
}

}  // namespace
