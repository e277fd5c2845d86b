/*
 * Checks one-shot timers that call a member function or a lambda for a target once enough frame
 * time has passed. The manager is a singleton; the fixture drives it by calling update with frame
 * lengths, while the last test lets the engine's main loop do so. Targets derive from TimeNode,
 * which withdraws their pending callbacks when they are destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/framework/TimerManager.h"
#include "support/EngineHarness.h"

namespace {

// A target like the system's: a class that derives from TimeNode and arms its own members.
struct Target : TimeNode {
    // The log is only pointed to and must outlive the target; several targets may write to the
    // same one, which gives one common order.
    explicit Target(std::vector<std::string>* into, std::string called = "t")
        : log(into), name(std::move(called)) {}
    void ping() { log->push_back(name + ".ping"); }
    void pong() { log->push_back(name + ".pong"); }
    std::vector<std::string>* log;
    std::string name;
};

class TimerManagerTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local targets are gone. A timer left in the singleton
    // would fire in a later test.
    void TearDown() override { EXPECT_EQ(timers.pendingCount(), 0u); }

    // Frames of 1/60 s, as the main loop runs them.
    void advance(float seconds) {
        // Rounds to the nearest whole frame, since a product slightly below 594 for 9.9 seconds
        // would otherwise lose a frame.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            timers.update(1.0f / 60.0f);
        }
    }

    TimerManager& timers = TimerManager::getInstance();
    std::vector<std::string> log;
};

TEST_F(TimerManagerTest, OneShotRunsOnceWhenItsTimeHasCome) {
    Target target(&log);
    // Ids start above zero, so 0 can stand for no timer; cancelling 0 simply returns false.
    const int id = timers.addTimer(&target, &Target::ping, 10.0f);
    EXPECT_GT(id, 0);
    advance(9.9f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(timers.isPending(id));
    advance(0.1f);  // frame 600 reaches 10 s
    EXPECT_EQ(log, (std::vector<std::string>{"t.ping"}));
    EXPECT_FALSE(timers.isPending(id));
    advance(20.0f);
    EXPECT_EQ(log.size(), 1u);
}

// Timers can be cancelled by id, by target and function together, or by target alone. Only the
// last reaches lambdas of unknown id, since they have no member function to name.
TEST_F(TimerManagerTest, CancelByIdFunctionAndTarget) {
    Target a(&log, "a");
    Target b(&log, "b");
    const int byId = timers.addTimer(&a, &Target::ping, 1.0f);
    timers.addTimer(&a, &Target::pong, 1.0f);
    timers.addTimer(&a, &Target::pong, 2.0f);
    timers.addTimer(&b, &Target::pong, 1.0f);
    timers.addTimer(
        &b, [&] { log.push_back("b.lambda"); }, 1.0f);

    EXPECT_TRUE(timers.cancelTimer(byId));
    EXPECT_FALSE(timers.cancelTimer(byId));
    EXPECT_FALSE(timers.cancelTimer(0));
    EXPECT_EQ(timers.cancelTimers(&a, &Target::pong), 2);  // only a's, both of them
    EXPECT_EQ(timers.cancelTimers(&a, &Target::ping), 0);
    EXPECT_EQ(timers.pendingCount(&a), 0u);
    EXPECT_EQ(timers.pendingCount(&b), 2u);
    advance(3.0f);
    // Both were due at the same moment and ran in the order in which they were armed.
    EXPECT_EQ(log, (std::vector<std::string>{"b.pong", "b.lambda"}));

    timers.addTimer(&b, &Target::ping, 1.0f);
    timers.addTimer(
        &b, [&] { log.push_back("b.lambda"); }, 1.0f);
    EXPECT_EQ(timers.cancelTimers(&b), 2);
    advance(2.0f);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TimerManagerTest, ATargetThatGoesTakesItsCallbacksWithIt) {
    Target stays(&log, "stays");
    auto goes = std::make_unique<Target>(&log, "goes");
    timers.addTimer(goes.get(), &Target::ping, 0.5f);
    timers.addTimer(
        goes.get(), [&] { log.push_back("goes.lambda"); }, 0.5f);
    timers.addTimer(&stays, &Target::ping, 0.5f);
    goes.reset();
    advance(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"stays.ping"}));

    // A copy is a target of its own: it neither shares nor cancels the original's callbacks.
    timers.addTimer(&stays, &Target::pong, 0.5f);
    {
        // The copy's destructor runs at the end of this block and must withdraw only the copy's
        // own timers, so the pong armed for the original still runs.
        Target copy = stays;
        EXPECT_EQ(timers.pendingCount(&copy), 0u);
    }
    advance(1.0f);
    EXPECT_EQ(log.back(), "stays.pong");
}

TEST_F(TimerManagerTest, CallbacksRunEarliestFirstAndMayChangeTheTimers) {
    Target target(&log);
    // Declared ahead because the "first" callback captures it by reference; the real id is
    // assigned further down, before any frame runs.
    int victim = 0;
    timers.addTimer(
        &target, [&] { log.push_back("second"); }, 0.2f);
    timers.addTimer(
        &target,
        [&] {
            log.push_back("first");
            timers.cancelTimer(victim);
            // Armed from inside a callback: never in the same frame, even with no delay.
            timers.addTimer(
                &target, [&] { log.push_back("re-armed"); }, 0.0f);
        },
        0.1f);
    victim = timers.addTimer(
        &target, [&] { log.push_back("cancelled"); }, 0.2f);
    timers.addTimer(
        &target, [&] { log.push_back("third"); }, 0.2f);

    // "first" runs first although it was armed second, because it was due at 0.1. It cancels a
    // timer due in this very frame, which must then be skipped, and "second" and "third" tie at
    // 0.2 and keep their arming order.
    timers.update(0.5f);  // one long frame: all four are due
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    timers.update(0.0f);
    EXPECT_EQ(log.back(), "re-armed");
}

// The callback destroys the object it was armed for, so the manager must keep the callable alive
// until it returns. The ping due in the same frame must be dropped, or it would run on a deleted
// target.
TEST_F(TimerManagerTest, CallbackMayDestroyItsOwnTarget) {
    auto target = std::make_unique<Target>(&log);
    timers.addTimer(
        target.get(), [&] { target.reset(); }, 0.1f);
    timers.addTimer(target.get(), &Target::ping, 0.1f);
    advance(0.2f);
    EXPECT_EQ(target, nullptr);
    EXPECT_TRUE(log.empty());
}

// The program runs the manager from the director's frames; nobody calls update by hand.
TEST(TimerManagerLoopTest, RunsFromTheMainLoop) {
    testing_support::EngineHarness engine;
    std::vector<std::string> log;
    Target target(&log);
    TimerManager::getInstance().addTimer(&target, &Target::ping, 0.5f);
    engine.advance(0.49);
    EXPECT_TRUE(log.empty());
    engine.advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"t.ping"}));

    // Stopped frames (the app in the background) run no timers.
    TimerManager::getInstance().addTimer(&target, &Target::pong, 0.1f);
    // Time that passes while frames are stopped fires nothing, although the delay of 0.1 is long
    // over; the callback comes only after frames start again.
    engine::Director::getInstance()->stopAnimation();
    engine.advance(1.0);
    EXPECT_EQ(log.size(), 1u);
    engine::Director::getInstance()->startAnimation();
    engine.advance(0.1);
    EXPECT_EQ(log.back(), "t.pong");
}

}  // namespace
