/*
 * Steps the engine in frames of 1/60 s through a harness and checks on which frame scheduled
 * callbacks fire, and what happens to them when their node is off the scene, cleaned up or removed
 * from its own update. A typical test puts a node on the harness's scene, schedules callbacks that
 * bump local counters or append names, steps some frames and compares. The callbacks hold
 * references to the test's locals, so those locals must outlive the frames that run them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/EngineHarness.h"

namespace {

using engine::Node;

// Adds its float steps into a double, so that the sum over many frames loses little precision.
class Ticking : public Node {
public:
    static Ticking* create() { return engine::createObject<Ticking>(); }
    void update(float dt) override {
        ++updates;
        seconds += dt;
    }
    int updates = 0;
    double seconds = 0.0;
};

// A countdown that takes itself off the screen from its own update, and its update goes on
// after the removal.
class SelfRemoving : public Node {
public:
    static SelfRemoving* create(bool* destroyed, bool* goneInside) {
        return engine::createObject<SelfRemoving>(destroyed, goneInside);
    }
    using Node::init;
    // Both pointers must stay valid for the node's whole life, since update and the destructor
    // write through them.
    bool init(bool* destroyed, bool* goneInside) {
        destroyed_ = destroyed;
        goneInside_ = goneInside;
        return Node::init();
    }
    ~SelfRemoving() override { *destroyed_ = true; }
    void update(float) override {
        // The members are read after this call, which works because the node is kept alive until
        // its update returns.
        removeFromParent();
        *goneInside_ = *destroyed_;
    }

private:
    bool* destroyed_ = nullptr;
    bool* goneInside_ = nullptr;
};

class SchedulerTest : public ::testing::Test {
protected:
    Node* onStage() {
        Node* node = Node::create();
        engine_.scene()->addChild(node);
        return node;
    }
    testing_support::EngineHarness engine_;
};

TEST_F(SchedulerTest, IntervalTimerFiresOnTheFrameThatCompletesEachInterval) {
    Node* node = onStage();
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "tick", 1.0f);
    // One second less one frame is 59 frames, so the timer is still one frame short.
    engine_.advance(1.0 - 1.0 / 60);
    EXPECT_EQ(fired, 0);
    engine_.frame();
    EXPECT_EQ(fired, 1) << "sixty frames of 1/60 s make one second";
    engine_.advance(9.0);
    EXPECT_EQ(fired, 10);
}

TEST_F(SchedulerTest, AFloatIntervalStaysOnItsFramesOverALongRun) {
    Node* node = onStage();
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "ripple", 0.2f);
    // 0.2 s is 12 frames, so 11999 frames complete 999 intervals and frame 12000 completes the
    // thousandth. The float 0.2f is slightly more than 0.2, an error that must not add up until a
    // firing slips to the next frame.
    engine_.frames(200 * 60 - 1);
    EXPECT_EQ(fired, 999);
    engine_.frame();
    EXPECT_EQ(fired, 1000);
}

TEST_F(SchedulerTest, OnceRepeatAndDelayCountTheirFirings) {
    Node* node = onStage();
    std::vector<std::string> fired;
    node->scheduleOnce([&](float) { fired.push_back("once"); }, 0.5f, "once");
    // Interval 0.25, repeat count 2, delay 1.0: two repeats mean three firings, the first when the
    // delay ends, so at 1.0, 1.25 and 1.5 s.
    node->schedule([&](float) { fired.push_back("thrice"); }, "thrice", 0.25f, 2, 1.0f);
    engine_.advance(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"once"}));
    EXPECT_FALSE(node->isScheduled("once"));
    engine_.advance(0.5);
    EXPECT_EQ(fired.size(), 2u);
    engine_.advance(5.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"once", "thrice", "thrice", "thrice"}));
    EXPECT_FALSE(node->isScheduled("thrice"));
}

TEST_F(SchedulerTest, SchedulingAPendingKeyChangesNothing) {
    Node* node = onStage();
    int first = 0, second = 0;
    node->scheduleOnce([&](float) { ++first; }, 0.5f, "checkGameServer");
    engine_.advance(0.25);
    // Asked for again at 0.25 s. Had this restarted the timer, it would fire at 0.75 s and first
    // would still be 0 at the check.
    node->scheduleOnce([&](float) { ++second; }, 0.5f, "checkGameServer");
    engine_.advance(0.25);
    EXPECT_EQ(first, 1) << "the first schedule keeps its own time";
    EXPECT_EQ(second, 0);
    node->scheduleOnce([&](float) { ++second; }, 0.5f, "checkGameServer");
    engine_.advance(0.5);
    EXPECT_EQ(second, 1) << "once it has fired the key is free again";
}

TEST_F(SchedulerTest, UnscheduleByKeyStopsOnlyThatKeyAndATimerMayUnscheduleItself) {
    Node* node = onStage();
    int kept = 0, dropped = 0, selfStopping = 0;
    node->schedule([&](float) { ++kept; }, "kept", 0.1f);
    node->schedule([&](float) { ++dropped; }, "dropped", 0.1f);
    node->schedule(
        [&, node](float) {
            ++selfStopping;
            node->unschedule("selfStopping");
        },
        "selfStopping", 0.1f);
    node->unschedule("dropped");
    engine_.advance(1.0);
    EXPECT_EQ(kept, 10);
    EXPECT_EQ(dropped, 0);
    // One second holds ten intervals of 0.1 s, so a count of 1 shows that the timer stopped after
    // its first firing.
    EXPECT_EQ(selfStopping, 1);
}

TEST_F(SchedulerTest, SchedulesPauseOffSceneAndResumeWhereTheyStoppedOnEntering) {
    // The reference held here keeps the node alive while it has no parent.
    engine::RefPtr<Ticking> node = Ticking::create();
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "second", 1.0f);
    node->scheduleUpdate();
    engine_.advance(2.0);
    EXPECT_EQ(fired, 0) << "not in the running scene yet";
    EXPECT_EQ(node->updates, 0);

    engine_.scene()->addChild(node.get());
    engine_.advance(0.5);
    EXPECT_EQ(node->updates, 30);
    // Without cleanup the schedules stay, and the timer keeps its 0.5 s through the three seconds
    // away.
    node->removeFromParentAndCleanup(false);
    engine_.advance(3.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(node->updates, 30);

    engine_.scene()->addChild(node.get());
    engine_.advance(0.5);
    EXPECT_EQ(fired, 1) << "half a second before leaving and half after coming back";
    EXPECT_NEAR(node->seconds, 1.0, 1e-4);
}

TEST_F(SchedulerTest, CleanupDropsTheSchedules) {
    Node* node = onStage();
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "tick", 0.0f);
    // The extra reference keeps the node alive between the removal and the second addChild; it is
    // given back once the scene holds the node again.
    node->retain();
    node->removeFromParent();
    engine_.scene()->addChild(node);
    node->release();
    engine_.advance(1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(SchedulerTest, ANodeThatRemovesItselfFromItsUpdateLivesUntilTheUpdateReturns) {
    bool destroyed = false;
    // Starts as true, so that an update that never ran would fail the check too.
    bool goneInside = true;
    SelfRemoving* node = SelfRemoving::create(&destroyed, &goneInside);
    engine_.scene()->addChild(node);
    engine_.frame();  // the release pool lets go: the scene holds the only reference
    node->scheduleUpdate();
    engine_.frame();
    EXPECT_FALSE(goneInside) << "freed while its own update still ran";
    EXPECT_TRUE(destroyed) << "freed once its update returned";
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimersInTheOrderMade) {
    Node* a = onStage();
    Node* b = onStage();
    std::vector<std::string> order;
    auto& scheduler = *engine::Director::getInstance()->getScheduler();
    // Priority 5 is added before -1, so that adding order alone would give the wrong result. The
    // timers below are likewise made for b before a.
    scheduler.scheduleUpdate([&](float) { order.push_back("b update 5"); }, b, 5);
    scheduler.scheduleUpdate([&](float) { order.push_back("a update -1"); }, a, -1);
    b->schedule([&](float) { order.push_back("b timer"); }, "t", 0.0f);
    a->schedule([&](float) { order.push_back("a timer"); }, "t", 0.0f);
    engine::Director::getInstance()->scheduleGlobal("global", 0.0, [&](float) { order.push_back("global"); });
    engine_.frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a update -1", "b update 5", "b timer", "a timer", "global"}));
}

TEST_F(SchedulerTest, TimerMadeDuringAFrameStartsCountingInTheNextFrame) {
    Node* node = onStage();
    int fired = 0;
    node->scheduleOnce(
        [&, node](float) { node->schedule([&](float) { ++fired; }, "inner", 0.0f, 0, 0.1f); }, 0.1f,
        "outer");
    engine_.advance(0.1);
    EXPECT_TRUE(node->isScheduled("inner"));
    // The outer timer fired on frame 6. Five more frames leave the inner delay of six one frame
    // short; had the frame that made it counted, it would have fired here.
    engine_.advance(0.1 - 1.0 / 60);
    EXPECT_EQ(fired, 0);
    engine_.frame();
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, GlobalTimersRunWhateverSceneIsOnAndOwnerTimersHonourPause) {
    int global = 0, owned = 0;
    // The address of this local is the timer's owner: an owner need not be a node, and then no
    // scene pauses or resumes it.
    const int owner = 0;
    auto* director = engine::Director::getInstance();
    director->scheduleGlobal("GameManagerBase", 1.0, [&](float) { ++global; });
    director->getScheduler()->schedule([&](float) { ++owned; }, &owner, "countdown", 0.0, engine::Scheduler::kRepeatForever, 0.0, true);
    director->replaceScene(engine::Scene::create());
    engine_.advance(3.0);
    EXPECT_EQ(global, 3);
    EXPECT_EQ(owned, 0) << "made paused, nothing resumes it";
    director->getScheduler()->resumeTarget(&owner);
    // An interval of 0 fires once a frame, so two frames give two firings.
    engine_.frames(2);
    EXPECT_EQ(owned, 2);
    director->unscheduleGlobal("GameManagerBase");
    engine_.advance(2.0);
    EXPECT_EQ(global, 3);
    EXPECT_FALSE(director->isGlobalScheduled("GameManagerBase"));
}

}  // namespace
