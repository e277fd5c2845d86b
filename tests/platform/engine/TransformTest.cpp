/*
 * Checks that points and boxes map correctly between a node's own space, its parent's and the
 * world. A table of cases runs one parent and child through combinations of anchor, scale and
 * rotation, converting each point both ways. Separate tests cover the bounding box, hit testing,
 * anchor-relative conversion and nodes that ignore their anchor for placement. Expected values are
 * worked out by hand, with y growing upwards.
 */
#include <gtest/gtest.h>

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/EngineHarness.h"

namespace {

using engine::Node;
using engine::Vec2;

// Compares with a small tolerance, since rotations go through floating-point arithmetic and rarely
// land on exact values. The labels tell which coordinate was off.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

// The anchor is a fraction of the size: {0.5, 0.5} on a 40x20 box puts the point (20, 10) of its
// content at the given position.
Node* box(float width, float height, Vec2 anchor, Vec2 position) {
    Node* node = Node::create();
    node->setContentSize({width, height});
    node->setAnchorPoint(anchor);
    node->setPosition(position);
    return node;
}

struct ConversionCase {
    const char* what;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Vec2 local;     // a point of the child's content
    Vec2 expected;  // that point in the world
};

// GoogleTest finds this function by its name and the namespace of the argument, so it must stay
// beside the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.what; }

class TransformTest : public ::testing::TestWithParam<ConversionCase> {
protected:
    testing_support::EngineHarness engine_;
};

// The parent (100x100 at (200,100), anchor at its corner, scale 2) holds a 40x20 child at
// (10,10) of the parent's space; each case changes the child's anchor, scale and rotation.
TEST_P(TransformTest, ChildPointsMapThroughTheWholeChainAndBack) {
    const ConversionCase& c = GetParam();
    Node* parent = box(100, 100, {0, 0}, {200, 100});
    parent->setScale(2.0f);
    Node* child = box(40, 20, c.anchor, {10, 10});
    child->setScale(c.scaleX, c.scaleY);
    child->setRotation(c.rotation);
    parent->addChild(child);
    engine_.scene()->addChild(parent);

    expectNear(child->convertToWorldSpace(c.local), c.expected);
    // The way back needs a transform that can be inverted, so no case may use a scale of zero.
    expectNear(child->convertToNodeSpace(c.expected), c.local);
}

// To work out a case, subtract the anchor point, scale, rotate, add (10, 10), double, then add
// (200, 100). "turn and scale" goes from (30, 10) to (10, 0), (20, 0), (0, 20), (10, 30) and ends
// at (220, 160). Turning before scaling would give (220, 140), so this case pins the order.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransformTest,
    ::testing::Values(
        ConversionCase{"plain", {0, 0}, 1, 1, 0, {0, 0}, {220, 120}},
        ConversionCase{"plain far corner", {0, 0}, 1, 1, 0, {40, 20}, {300, 160}},
        ConversionCase{"anchor centre", {0.5f, 0.5f}, 1, 1, 0, {20, 10}, {220, 120}},
        ConversionCase{"anchor centre corner", {0.5f, 0.5f}, 1, 1, 0, {0, 0}, {180, 100}},
        ConversionCase{"scaled child", {0, 0}, 3, 0.5f, 0, {10, 10}, {280, 130}},
        ConversionCase{"mirrored child", {0.5f, 0.5f}, -1, 1, 0, {40, 10}, {180, 120}},
        ConversionCase{"upside down", {0.5f, 0.5f}, 1, -1, 0, {20, 20}, {220, 100}},
        // Rotation is clockwise: the child's +x axis points down the screen at 90 degrees.
        ConversionCase{"quarter turn", {0, 0}, 1, 1, 90, {10, 0}, {220, 100}},
        ConversionCase{"quarter turn y", {0, 0}, 1, 1, 90, {0, 10}, {240, 120}},
        ConversionCase{"half turn about centre", {0.5f, 0.5f}, 1, 1, 180, {40, 20}, {180, 100}},
        ConversionCase{"turn and scale", {0.5f, 0.5f}, 2, 1, -90, {30, 10}, {220, 160}}),
    [](const ::testing::TestParamInfo<ConversionCase>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique. "half turn" style names therefore get underscores, and two cases may not share
        // the same text.
        std::string name = param.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

class BoxTest : public ::testing::Test {
protected:
    testing_support::EngineHarness engine_;
};

TEST_F(BoxTest, BoundingBoxIsTheTransformedContentInTheParent) {
    Node* node = box(40, 20, {0.5f, 0.5f}, {100, 50});
    EXPECT_EQ(node->getBoundingBox(), engine::Rect(80, 40, 40, 20));
    // A quarter turn about the centre (100, 50) swaps the sides: 20 wide and 40 high, starting at
    // (90, 30).
    node->setRotation(90);
    const engine::Rect turned = node->getBoundingBox();
    EXPECT_NEAR(turned.minX(), 90, 1e-3);
    EXPECT_NEAR(turned.minY(), 30, 1e-3);
    EXPECT_NEAR(turned.size.width, 20, 1e-3);
    EXPECT_NEAR(turned.size.height, 40, 1e-3);
    node->setRotation(0);
    // A negative scale mirrors the content, but the box keeps a positive size: 40 * 2 = 80 wide,
    // from 60 to 140.
    node->setScale(-2.0f, 1.0f);
    EXPECT_EQ(node->getBoundingBox(), engine::Rect(60, 40, 80, 20));
}

TEST_F(BoxTest, HitTestUsesTheWorldTransformAndAnchorRelativeConversions) {
    Node* parent = box(0, 0, {0, 0}, {100, 100});
    // The parent has no size and is turned upside down about (100, 100). The child is centred
    // there and covers 75 to 125 on both axes, which puts (124, 76) just inside and (130, 100)
    // outside.
    parent->setRotation(180);
    Node* child = box(50, 50, {0.5f, 0.5f}, {0, 0});
    parent->addChild(child);
    engine_.scene()->addChild(parent);
    EXPECT_TRUE(child->hitTest({100, 100}));
    EXPECT_TRUE(child->hitTest({124, 76}));
    EXPECT_FALSE(child->hitTest({130, 100}));
    expectNear(child->convertToWorldSpaceAR({0, 0}), {100, 100});
    // The point lies 10 to the left of the child's anchor in the world, which is 10 to the right
    // in its turned space.
    expectNear(child->convertToNodeSpaceAR({90, 100}), {10, 0});
}

TEST_F(BoxTest, LayersIgnoreTheirAnchorForPlacementButTurnAboutIt) {
    engine::Scene* scene = engine_.scene();
    Node* layer = Node::create();
    layer->setIgnoreAnchorPointForPosition(true);
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setContentSize({200, 100});
    layer->setPosition(10, 20);
    scene->addChild(layer);
    // The corner itself sits at the position. If the anchor counted for placement, it would be at
    // (-90, -30) already before scaling.
    expectNear(layer->convertToWorldSpace({0, 0}), {10, 20});
    layer->setScale(2.0f);
    // Scaled about its centre (110, 70).
    expectNear(layer->convertToWorldSpace({0, 0}), {-90, -30});
}

}  // namespace
