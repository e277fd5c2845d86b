/*
 * Checks the nodes that show something: labels, a clipping node with its stencil and the radial
 * progress timer, together with the text measuring behind the labels. Text sizes depend on the
 * font, so they are held against bounds or against another measurement instead of exact numbers.
 * Actions move only as the harness advances time, and only on nodes that are running in the scene.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/engine/Actions.h"
#include "platform/engine/ClippingNode.h"
#include "platform/engine/Label.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/TextMetrics.h"
#include "support/EngineHarness.h"

namespace {

using namespace engine;

class DisplayNodesTest : public ::testing::Test {
protected:
    // The size given here becomes the sprite's content size, which the progress timer takes over
    // in turn.
    Sprite* picture(const std::string& name, Size size) {
        return Sprite::createWithSpriteFrame(SpriteFrame::create(name, size));
    }
    testing_support::EngineHarness engine_;
};

TEST_F(DisplayNodesTest, ALabelMeasuresItsTextInItsFontSize) {
    Label* label = Label::create("Room 123456", kDefaultFontName, 24);
    ASSERT_NE(label, nullptr);
    const Size small = label->getContentSize();
    EXPECT_GT(small.width, 60.0f);
    // The text has 11 characters, so 24 * 11 = 264 is the width if each were a full em wide; a
    // proportional font stays below that.
    EXPECT_LT(small.width, 24.0f * 11);
    EXPECT_GE(small.height, 24.0f);
    EXPECT_LT(small.height, 24.0f * 2);

    label->setFontSize(48);
    // Glyph widths need not scale exactly with the font size, hence the 15% of slack around double
    // the width.
    EXPECT_NEAR(label->getContentSize().width, small.width * 2, small.width * 0.15);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));

    // Chinese texts are laid out in the packaged font: each character about one em wide.
    Label* chinese = Label::create("连接超时", kDefaultFontName, 30);
    EXPECT_NEAR(chinese->getContentSize().width, 4 * 30, 12);
}

TEST_F(DisplayNodesTest, ALabelWithDimensionsWrapsToTheirWidthAndTakesTheirSize) {
    Label* label = Label::create("one two three four five six seven eight nine ten", kDefaultFontName, 20);
    // Measured before a width is set, so this is the height of one line and serves as the unit for
    // the wrapped text.
    const float oneLine = label->getTextSize().height;
    label->setDimensions(120, 200);
    // The content size is the box that was asked for, while getTextSize tells how much the text
    // itself takes up.
    EXPECT_EQ(label->getContentSize(), Size(120, 200));
    EXPECT_LE(label->getTextSize().width, 120.0f);
    EXPECT_GE(label->getTextSize().height, oneLine * 3);
    label->setTextColor({255, 0, 0, 128});
    // The alpha of the text colour goes to the node's opacity and the rest to its colour.
    EXPECT_EQ(label->getColor(), (Color3B{255, 0, 0}));
    EXPECT_EQ(label->getOpacity(), 128);

    testing_support::LogCapture log;
    EXPECT_EQ(Label::create("x", kDefaultFontName, 0), nullptr);
}

// Sizes come from asset files. A font size pango cannot hold (infinite, or past its int units)
// lays out nothing, and such a width wraps nowhere; measuring and drawing both survive.
TEST_F(DisplayNodesTest, ATextSizeOrWidthTooLargeForTheLayoutIsNoSizeOrNoWrap) {
    const std::string text = "one two three four five six seven eight nine ten";
    const Size oneLine = measureText(text, kDefaultFontName, 20);
    ASSERT_GT(oneLine.width, 100.0f);
    const float infinite = std::numeric_limits<float>::infinity();
    // Pango counts 1024 units to one of ours, so even 3e6 becomes about 3.07e9 and is past the
    // 2147483647 an int can hold.
    for (const float width : {infinite, 1e30f, 3e6f}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(measureText(text, kDefaultFontName, 20, width), oneLine);
    }
    for (const float size : {infinite, std::numeric_limits<float>::quiet_NaN(), 1e30f, 3e6f}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(measureText(text, kDefaultFontName, size), Size(0, 0));
    }
    EXPECT_TRUE(isUsableFontSize(2.0f));

    Label* label = Label::create(text, kDefaultFontName, 20);
    // The same limit is met through a label, where the width comes in by setDimensions.
    label->setDimensions(1e30f, 0);
    label->setPosition({640, 360});
    engine_.scene()->addChild(label);
    EXPECT_EQ(label->getTextSize(), oneLine);
    // Drawing has no result to compare here; the check is that it returns.
    renderScene(engine_.scene(), Size(160, 90));
}

TEST_F(DisplayNodesTest, AClippingNodeRunsItsStencilWithItAndKeepsItOutOfItsChildren) {
    Sprite* mask = picture("headMask.png", {80, 80});
    mask->setName("mask");
    // The clip spends its first frames outside the scene, where the pool's reference ends with the
    // first frame. This pointer keeps it alive then and again after removeFromParent.
    RefPtr<ClippingNode> clip = ClippingNode::create(mask);
    clip->setAlphaThreshold(0.5f);
    clip->setInverted(true);
    clip->addChild(picture("unknow_head.png", {96, 96}));
    mask->runAction(RotateBy::create(1.0, 90));
    // Only the added sprite counts as a child. The stencil has no parent, so code that walks the
    // children does not meet it.
    EXPECT_EQ(clip->getChildrenCount(), 1u);
    EXPECT_EQ(mask->getParent(), nullptr);

    engine_.advance(0.5);
    EXPECT_EQ(mask->getRotation(), 0.0f) << "the stencil waits while the clip is off the scene";
    engine_.scene()->addChild(clip.get());
    EXPECT_TRUE(mask->isRunning());
    engine_.advance(1.0);
    // The half second spent off the scene did not count, so one full second of the action gives
    // the whole 90 degrees.
    EXPECT_FLOAT_EQ(mask->getRotation(), 90.0f);
    clip->removeFromParent();
    EXPECT_FALSE(mask->isRunning());
    // Leaving the scene stops the stencil but does not detach it from the clip.
    EXPECT_EQ(clip->getStencil(), mask);
    EXPECT_NE(testing_support::dumpTree(clip.get()).find("threshold=0.5 inverted stencil=Sprite\"mask\""),
              std::string::npos);
}

TEST_F(DisplayNodesTest, ARadialProgressTimerClampsItsPercentageAndTintsItsSprite) {
    ProgressTimer* ring = ProgressTimer::create(picture("timer_ring.png", {100, 100}));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getContentSize(), Size(100, 100));
    EXPECT_EQ(ring->getType(), ProgressTimer::Type::Radial);
    ring->setPercentage(150);
    EXPECT_EQ(ring->getPercentage(), 100.0f);
    ring->setPercentage(-5);
    EXPECT_EQ(ring->getPercentage(), 0.0f);
    ring->setPercentage(37.5f);
    ring->setColor({255, 0, 0});
    ring->setRotation(180);
    // The timer hands its colour on to the sprite it draws.
    EXPECT_EQ(ring->getSprite()->getColor(), (Color3B{255, 0, 0}));
    EXPECT_NE(testing_support::dumpTree(ring).find("radial=37.5% sprite=\"timer_ring.png\""), std::string::npos);

    testing_support::LogCapture log;
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

}  // namespace
