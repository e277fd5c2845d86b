#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/engine/Scene.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Timeline.h"

namespace {

using ui_test::UiFixture;

class TimelineTest : public UiFixture {
protected:
    // The file's tree on the running scene with its timeline playing on the tree's root.
    ui::Timeline* play(bool loop) {
        root = ui::SceneReader::createNode("Test_res/Tips.csb");
        EXPECT_NE(root, nullptr);
        engine->scene()->addChild(root);
        arrow = root->getChildByName("arrow");
        ui::Timeline* timeline = ui::SceneReader::createTimeline("Test_res/Tips.csb");
        EXPECT_NE(timeline, nullptr);
        timeline->gotoFrameAndPlay(0, loop);
        root->runAction(timeline);  // its first frame is the next frame of the loop
        return timeline;
    }

    engine::Node* root = nullptr;
    engine::Node* arrow = nullptr;
};

TEST_F(TimelineTest, KeysAreInterpolatedOnTheFrameClock) {
    play(false);
    struct Step {
        double seconds;  // since the timeline started
        float y;
        bool visible;
        int opacity;
    };
    const Step steps[] = {
        {0.0, 0, true, 255},   {0.25, 15, true, 155}, {0.5, 30, false, 55},
        {0.75, 45, false, 55}, {1.0, 60, false, 55},
    };
    double now = 0.0;
    for (const Step& s : steps) {
        engine->advance(s.seconds - now);
        now = s.seconds;
        EXPECT_NEAR(arrow->getPositionY(), s.y, 1e-3) << s.seconds;
        EXPECT_EQ(arrow->isVisible(), s.visible) << s.seconds;
        EXPECT_EQ(arrow->getOpacity(), s.opacity) << s.seconds;
    }
    // Not looping: it ends at its last frame and leaves the node there.
    engine->advance(0.5);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(arrow->getPositionY(), 60, 1e-3);
}

TEST_F(TimelineTest, LoopingStartsAgainFromFrameZero) {
    ui::Timeline* timeline = play(true);
    engine->advance(1.0);  // exactly one pass: back at frame 0
    EXPECT_NEAR(arrow->getPositionY(), 0, 1e-3);
    EXPECT_TRUE(arrow->isVisible());
    engine->advance(1.25);  // a quarter into the third pass
    EXPECT_NEAR(arrow->getPositionY(), 15, 1e-3);
    EXPECT_NEAR(timeline->getCurrentFrame(), 15.0, 1e-3);
    EXPECT_EQ(root->getNumberOfRunningActions(), 1u);
    // Hiding the node does not stop the timeline; stopping it does.
    root->setVisible(false);
    engine->advance(0.25);
    EXPECT_NEAR(arrow->getPositionY(), 30, 1e-3);
    root->stopAction(timeline);
    engine->advance(0.25);
    EXPECT_NEAR(arrow->getPositionY(), 30, 1e-3);
}

TEST_F(TimelineTest, TracksOfMissingNodesAreSkipped) {
    ui::Timeline* timeline = ui::SceneReader::createTimeline("Test_res/Tips.csb");
    ASSERT_NE(timeline, nullptr);
    engine::Node* other = engine::Node::create();  // has no "arrow"
    engine->scene()->addChild(other);
    timeline->gotoFrameAndPlay(0, true);
    other->runAction(timeline);
    engine->advance(0.5);
    EXPECT_EQ(other->getPosition(), (engine::Vec2{0, 0}));
}

TEST_F(TimelineTest, FileWithoutTimelineGivesNone) {
    testing_support::LogCapture log;
    EXPECT_EQ(ui::SceneReader::createTimeline("Test_res/NoTimeline.csb"), nullptr);
    EXPECT_EQ(ui::SceneReader::createTimeline("Test_res/Missing.csb"), nullptr);
    EXPECT_TRUE(log.contains("has no timeline"));
}

}  // namespace
