/*
 * Runs timed node actions frame by frame and checks what a user would see after an exact number of
 * 1/60 s frames. One part is a table: a maker builds an action, the parameterized test runs it on
 * a fresh node in the scene, and at listed frames the node's state is compared with an expected
 * line of text. The other part is a set of single tests for what a table row can't express, such
 * as stopping, leaving the scene, closures that act on their own action, and refused input.
 * Callbacks leave their marks in a string owned by the fixture, so it has to live longer than the
 * engine that holds the actions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Actions.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/EngineHarness.h"

namespace {

using namespace engine;

// What a user would see of the node, and the callbacks that have run, in one line.
std::string stateOf(const Node& node, const std::string& calls) {
    // Longer text would be cut at 255 characters by snprintf instead of running past the buffer,
    // and would then show up as a mismatch.
    char text[256];
    // Four significant digits hide float noise: 100 * 29 / 30 prints as 96.67. The wording and
    // spacing here are part of the expected strings in the table, so changing them means changing
    // the rows too.
    std::snprintf(text, sizeof text, "pos=(%.4g,%.4g) scale=(%.4g,%.4g) opacity=%d %s rot=%.4g calls=%s actions=%zu",
                  double(node.getPositionX()), double(node.getPositionY()), double(node.getScaleX()),
                  double(node.getScaleY()), node.getOpacity(), node.isVisible() ? "shown" : "hidden",
                  double(node.getRotation()), calls.c_str(), node.getNumberOfRunningActions());
    // Builds a std::string from the local buffer, so nothing refers to the array after the return.
    return text;
}

using Maker = std::function<Action*(std::string& calls)>;

// One expected snapshot. Within a case the frames have to ascend, because the test steps by the
// difference from the checkpoint before. The state is a bare pointer, so it has to point at text
// that outlives the table, as string literals do.
struct Checkpoint {
    int frame;  // frames of 1/60 s since the action was run
    const char* state;
};

// A row holds a maker, not an action, because the table is built when the tests are registered,
// before a fixture and its engine exist. The maker runs inside the test and gets that test's own
// call string.
struct TimingCase {
    const char* name;
    Maker make;
    std::vector<Checkpoint> checkpoints;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimingCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

// An instant step that appends its mark when it runs, so the string shows both how often and in
// which order steps ran. The closure keeps a reference to the string and a copy of the pointer, so
// both the string and the mark's text have to outlive the action.
FiniteTimeAction* call(std::string& calls, const char* mark) {
    return CallFunction::create([&calls, mark] { calls += mark; });
}

// The rows pair an action with the frames where a wrong rule would show, mostly one before its end
// and the end itself. At the end the running-action count drops to 0, which proves that the action
// was also removed.
std::vector<TimingCase> timingCases() {
    // Opacity is rounded to the nearest whole number: the fade from 255 to 55 lasts 42 frames, and
    // at frame 41 it is 255 - 200 * 41 / 42 = 59.76, shown as 60. Two blinks in 1 s take 0.5 s
    // apiece and hide the node first: hidden at 0.1 s, shown at 0.3 s, hidden again at 0.6 s. Two
    // jumps in 1 s peak at frame 15 and land at frame 30.
    return {
        {"moveTo", [](std::string&) { return MoveTo::create(0.5, {100, 0}); },
         {{15, "pos=(50,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {29, "pos=(96.67,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {30, "pos=(100,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"}}},
        {"moveBy", [](std::string&) { return MoveBy::create(1.0, {30, -60}); },
         {{59, "pos=(29.5,-59) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {60, "pos=(30,-60) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"}}},
        {"scaleTo", [](std::string&) { return ScaleTo::create(0.2, 2.0f); },
         {{6, "pos=(0,0) scale=(1.5,1.5) opacity=255 shown rot=0 calls= actions=1"},
          {12, "pos=(0,0) scale=(2,2) opacity=255 shown rot=0 calls= actions=0"}}},
        {"scaleBy mirrored", [](std::string&) { return ScaleBy::create(0.5, -1.0f, 3.0f); },
         {{30, "pos=(0,0) scale=(-1,3) opacity=255 shown rot=0 calls= actions=0"}}},
        {"fadeOut", [](std::string&) { return FadeOut::create(1.0); },
         {{30, "pos=(0,0) scale=(1,1) opacity=128 shown rot=0 calls= actions=1"},
          {60, "pos=(0,0) scale=(1,1) opacity=0 shown rot=0 calls= actions=0"}}},
        {"fadeTo", [](std::string&) { return FadeTo::create(0.7, 55); },
         {{41, "pos=(0,0) scale=(1,1) opacity=60 shown rot=0 calls= actions=1"},
          {42, "pos=(0,0) scale=(1,1) opacity=55 shown rot=0 calls= actions=0"}}},
        {"fadeIn after fadeOut", [](std::string&) { return Sequence::create({FadeOut::create(0.1), FadeIn::create(0.3)}); },
         {{6, "pos=(0,0) scale=(1,1) opacity=0 shown rot=0 calls= actions=1"},
          {24, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"}}},
        {"blink twice", [](std::string&) { return Blink::create(1.0, 2); },
         {{6, "pos=(0,0) scale=(1,1) opacity=255 hidden rot=0 calls= actions=1"},
          {18, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {36, "pos=(0,0) scale=(1,1) opacity=255 hidden rot=0 calls= actions=1"},
          {60, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"}}},
        {"rotateTo the short way", [](std::string&) { return RotateTo::create(0.5, -20.0f); },
         {{15, "pos=(0,0) scale=(1,1) opacity=255 shown rot=-10 calls= actions=1"},
          {30, "pos=(0,0) scale=(1,1) opacity=255 shown rot=-20 calls= actions=0"}}},
        {"rotateBy two turns", [](std::string&) { return RotateBy::create(1.0, 720.0f); },
         {{30, "pos=(0,0) scale=(1,1) opacity=255 shown rot=360 calls= actions=1"},
          {60, "pos=(0,0) scale=(1,1) opacity=255 shown rot=720 calls= actions=0"}}},
        {"jump in place", [](std::string&) { return JumpBy::create(1.0, {0, 0}, 10.0f, 2); },
         {{15, "pos=(0,10) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {30, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {60, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"}}},
        {"delay then hide", [](std::string&) { return Sequence::create({Delay::create(0.1), Hide::create()}); },
         {{5, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {6, "pos=(0,0) scale=(1,1) opacity=255 hidden rot=0 calls= actions=0"}}},
        {"instant steps run on the first frame",
         [](std::string& calls) {
             // The three instant steps take no time, so the one-second delay starts with the
             // action and ends on frame 60, not 61. Show and the second mark then run in that same
             // frame.
             return Sequence::create({Hide::create(), Place::create({5, 5}), call(calls, "a"), Delay::create(1.0),
                                      Show::create(), call(calls, "b")});
         },
         {{1, "pos=(5,5) scale=(1,1) opacity=255 hidden rot=0 calls=a actions=1"},
          {59, "pos=(5,5) scale=(1,1) opacity=255 hidden rot=0 calls=a actions=1"},
          {60, "pos=(5,5) scale=(1,1) opacity=255 shown rot=0 calls=ab actions=0"}}},
        // 0.025 s is a frame and a half: the second move gets the first one's overshoot.
        {"sequence carries the overshoot",
         [](std::string&) { return Sequence::create({MoveTo::create(0.025, {10, 0}), MoveTo::create(0.025, {10, 30})}); },
         {{1, "pos=(6.667,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {2, "pos=(10,10) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {3, "pos=(10,30) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"}}},
        {"boundaries inside one frame run in order",
         [](std::string& calls) {
             // The first three delays end at 0.004, 0.008 and 0.012 s, inside the first frame of
             // 0.0167 s, so three marks appear at once and in order. The last delay ends at 0.512
             // s, between frame 30 (0.5 s) and frame 31 (0.5167 s).
             return Sequence::create({Delay::create(0.004), call(calls, "a"), Delay::create(0.004), call(calls, "b"),
                                      Delay::create(0.004), call(calls, "c"), Delay::create(0.5), call(calls, "d")});
         },
         {{1, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=abc actions=1"},
          {30, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=abc actions=1"},
          {31, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=abcd actions=0"}}},
        {"sixty one-frame delays make a second",
         [](std::string& calls) {
             // The steps are as long as a frame, so a small rounding error in one of them,
             // repeated sixty times, could push the end to the frame before or after.
             std::vector<FiniteTimeAction*> steps;
             for (int i = 0; i < 60; ++i) {
                 steps.push_back(Delay::create(1.0 / 60));
             }
             // The mark comes after the last delay, so its appearance tells the exact frame on
             // which the sum of the delays was reached.
             steps.push_back(call(calls, "x"));
             return Sequence::create(steps);
         },
         {{59, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {60, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=x actions=0"}}},
        {"spawn ends with its longest step",
         [](std::string&) { return Spawn::create({MoveTo::create(0.5, {100, 0}), FadeOut::create(1.0)}); },
         {{30, "pos=(100,0) scale=(1,1) opacity=128 shown rot=0 calls= actions=1"},
          {60, "pos=(100,0) scale=(1,1) opacity=0 shown rot=0 calls= actions=0"}}},
        {"spawn in a sequence hands on its overshoot",
         [](std::string& calls) {
             // The sequence has to go on from the end of the longer child. If it went on from the
             // 0.01 s one, the mark would already be there after frame 1.
             return Sequence::create({Spawn::create({Delay::create(0.01), Delay::create(0.02)}), call(calls, "a"),
                                      MoveBy::create(1.0 / 60, {60, 0})});
         },
         {{1, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          // The longer delay ends 0.0133 s into frame 2: 0.8 of the move.
          {2, "pos=(48,0) scale=(1,1) opacity=255 shown rot=0 calls=a actions=1"},
          {3, "pos=(60,0) scale=(1,1) opacity=255 shown rot=0 calls=a actions=0"}}},
        {"repeat three times",
         [](std::string&) { return Repeat::create(MoveBy::create(0.25, {10, 0}), 3); },
         {{30, "pos=(20,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {45, "pos=(30,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"},
          {90, "pos=(30,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=0"}}},
        {"repeat of an instant step runs every time at once",
         [](std::string& calls) { return Repeat::create(call(calls, "r"), 4); },
         {{1, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=rrrr actions=0"}}},
        {"repeat forever",
         [](std::string& calls) {
             // The loop lasts 0.5 s, or 30 frames, so 120 frames give four marks. It has no end of
             // its own, hence the action still counted at the last checkpoint.
             return RepeatForever::create(Sequence::create({Delay::create(0.5), call(calls, "t")}));
         },
         {{29, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls= actions=1"},
          {30, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=t actions=1"},
          {120, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=tttt actions=1"}}},
        {"repeat forever of an instant step runs once a frame",
         [](std::string& calls) { return RepeatForever::create(call(calls, "f")); },
         {{3, "pos=(0,0) scale=(1,1) opacity=255 shown rot=0 calls=fff actions=1"}}},
    };
}

class ActionTimingTest : public ::testing::TestWithParam<TimingCase> {
protected:
    // Declared before the engine and so destroyed after it: closures in actions that are still
    // running refer to this string.
    std::string calls_;
    testing_support::EngineHarness engine_;
};

// Walks one row through its checkpoints on a single node, so a later state builds on the earlier
// ones.
TEST_P(ActionTimingTest, StateAtEachCheckpoint) {
    const TimingCase& c = GetParam();
    Node* node = Node::create();
    // The node has to be in the scene first, since actions of a node outside it do not advance.
    engine_.scene()->addChild(node);
    node->runAction(c.make(calls_));
    int frame = 0;
    for (const Checkpoint& checkpoint : c.checkpoints) {
        // Checkpoints count from the start while the engine steps forward from where it is: frames
        // 15, 29 and 30 become steps of 15, 14 and 1.
        engine_.frames(checkpoint.frame - frame);
        frame = checkpoint.frame;
        // The left side is a std::string, so the text is compared and not the pointer.
        EXPECT_EQ(stateOf(*node, calls_), checkpoint.state) << "after " << frame << " frames";
    }
}

// Takes the suffix of a test's name from its row, so one row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, ActionTimingTest, ::testing::ValuesIn(timingCases()),
                         [](const ::testing::TestParamInfo<TimingCase>& param) {
                             // GoogleTest accepts letters, digits and underscores here and wants
                             // the names unique: "blink twice" becomes "blink_twice". Two row
                             // names that differ just in punctuation would collide.
                             std::string name;
                             for (const char* ch = param.param.name; *ch != '\0'; ++ch) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values other than EOF, which a plain char can hold.
                                 name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
                             }
                             return name;
                         });

class ActionTest : public ::testing::Test {
protected:
    // Gives a node whose actions advance. The scene holds it as a child, which keeps the raw
    // pointer usable over the frames that follow.
    Node* onStage() {
        Node* node = Node::create();
        engine_.scene()->addChild(node);
        return node;
    }
    // Same order as in the other fixture: the string has to outlive the actions in the engine.
    std::string calls_;
    testing_support::EngineHarness engine_;
};

// Counts the owners of a shared value to see when the closures go. The local pointer is one owner
// and the two actions hold one more apiece, so 3 falls to 2 and then to 1 as the actions are
// stopped.
TEST_F(ActionTest, StoppingActionsFreesTheirClosuresAtOnce) {
    Node* node = onStage();
    auto captured = std::make_shared<int>(0);
    node->runAction(Sequence::create({Delay::create(5.0), CallFunction::create([captured] { ++*captured; })}));
    // The tag goes on the outer loop, as that is the action the node knows. Stopping it has to
    // free the sequence and the closure nested inside.
    Action* tagged = RepeatForever::create(Sequence::create({Delay::create(1.0), CallFunction::create([captured] {})}));
    tagged->setTag(630);
    node->runAction(tagged);
    // After a frame the release pool no longer holds the new actions; only the node does.
    engine_.frame();
    EXPECT_EQ(captured.use_count(), 3);
    node->stopActionByTag(630);
    EXPECT_EQ(captured.use_count(), 2);
    EXPECT_EQ(node->getActionByTag(630), nullptr);
    node->stopAllActions();
    EXPECT_EQ(captured.use_count(), 1);
    // Runs past the 5 s delay of the first sequence: had it survived the stop, the value would be
    // 1.
    engine_.advance(6.0);
    EXPECT_EQ(*captured, 0);
}

TEST_F(ActionTest, AForeverLoopOfFloatDelaysStaysOnItsFrames) {
    Node* node = onStage();
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create({Delay::create(0.2f), CallFunction::create([&] { ++calls; })})));
    engine_.frames(200 * 60 - 1);
    EXPECT_EQ(calls, 999);
    engine_.frame();
    EXPECT_EQ(calls, 1000);
}

TEST_F(ActionTest, StopByTagLeavesTheOtherActions) {
    Node* node = onStage();
    // runAction hands back the action it was given, which allows it to be tagged after it has
    // started.
    Action* move = node->runAction(MoveBy::create(1.0, {60, 0}));
    Action* fade = node->runAction(FadeOut::create(1.0));
    move->setTag(1);
    fade->setTag(2);
    engine_.advance(0.5);
    node->stopActionByTag(1);
    engine_.advance(0.5);
    // The stopped move stays at its halfway point, 30 of 60, while the fade gets its full second
    // and reaches 0.
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, ActionsWaitOffSceneAndResumeOnEntering) {
    // The RefPtr keeps the node alive while it has no parent, both before it enters the scene and
    // after it is taken out.
    RefPtr<Node> node = Node::create();
    node->runAction(MoveTo::create(1.0, {60, 0}));
    engine_.advance(2.0);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    engine_.scene()->addChild(node.get());
    engine_.advance(0.5);
    // Passing false keeps the actions with the node; a removal with cleanup would end them. The
    // two seconds that follow don't count, so the second half of the move is still to come.
    node->removeFromParentAndCleanup(false);
    engine_.advance(2.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
    engine_.scene()->addChild(node.get());
    engine_.advance(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RemoveSelfEndsTheSequenceAndFreesTheNode) {
    // The parent outlives the removal, but the child belongs to the parent alone, so its pointer
    // is not used again after the step that removes it.
    RefPtr<Node> parent = onStage();
    Node* node = Node::create();
    parent->addChild(node);
    node->runAction(Sequence::create({Delay::create(0.2), RemoveSelf::create(), call(calls_, "late")}));
    engine_.advance(0.2);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(calls_, "") << "removal with cleanup stops the rest of the sequence";
}

// The closure clears the node's actions, its own included, and starts a new one. The step behind
// it in the old sequence must not run.
TEST_F(ActionTest, ACallbackMayStopTheActionThatRunsIt) {
    Node* node = onStage();
    // The node is captured by value and read again after stopAllActions(), so the running closure
    // has to stay alive until it returns.
    node->runAction(Sequence::create({Delay::create(0.1), CallFunction::create([&, node] {
                                          calls_ += "stop";
                                          node->stopAllActions();
                                          node->runAction(MoveBy::create(0.1, {10, 0}));
                                      }),
                                      call(calls_, "never")}));
    engine_.advance(0.1);
    EXPECT_EQ(calls_, "stop");
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Five frames: the new move has done 5/6 of its way, about 8.33. Had it also been stepped in
    // the frame that created it, it would be at 10 already.
    engine_.advance(0.1 - 1.0 / 60);
    EXPECT_LT(node->getPositionX(), 10.0f) << "an action run during a frame starts with the next one";
    engine_.frame();
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
}

TEST_F(ActionTest, ACallbackThatLandsItsOwnSequenceRunsOnce) {
    // A step that brings every move of its node to its end (the hand landing its cards) runs
    // from inside one of those moves.
    Node* node = onStage();
    int calls = 0;
    // Declared ahead and captured by reference, because the closure is built before runAction
    // returns the action. It is set by the time a frame runs the closure.
    Action* move = nullptr;
    move = node->runAction(Sequence::create({MoveBy::create(0.1, {10, 0}), CallFunction::create([&] {
                                                 ++calls;
                                                 // Enters the sequence again from inside one of its
                                                 // own steps. The step that is running must not start
                                                 // a second time, and the one behind it must run once
                                                 // in total, whichever of the two advances reaches
                                                 // it.
                                                 move->advance(1.0e6);
                                             }),
                                             call(calls_, "after")}));
    engine_.advance(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calls_, "after");
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
}

TEST_F(ActionTest, BadInputMakesNoAction) {
    // Has to exist before the calls below, so that it catches what they log.
    testing_support::LogCapture log;
    EXPECT_EQ(Delay::create(-1.0), nullptr);
    EXPECT_EQ(Blink::create(1.0, 0), nullptr);
    // A missing step makes the whole sequence null instead of leaving a sequence with a gap.
    EXPECT_EQ(Sequence::create({Delay::create(1.0), nullptr}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_TRUE(log.contains("Sequence: a step is missing"));
}

TEST_F(ActionTest, StoppedBlinkLeavesTheNodeAsVisibleAsItWas) {
    Node* node = onStage();
    node->runAction(Blink::create(1.0, 2));
    // A tenth of a second falls in the first hidden phase, so the stop comes at a moment when the
    // node would otherwise remain invisible.
    engine_.advance(0.1);
    EXPECT_FALSE(node->isVisible());
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

}  // namespace
