/*
 * Checks how SceneReader turns a scene file into a node tree and how ui::doLayout then places the
 * nodes for different screen sizes. Tests of the tree look nodes up by name and type and compare
 * their properties with the file. Layout tests go through loadFitted, which loads the file, gives
 * the root the visible size and runs the layout pass; the frame size must be chosen before that.
 * Failures are checked through a LogCapture that is created before the load, as the messages are
 * written while loading.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "UiFixture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"

namespace {

using ui_test::must;
using ui_test::UiFixture;

// Adds nothing to the fixture; it gives these tests their suite name and serves as the base of the
// parameterised layout tests.
class SceneReaderTest : public UiFixture {};

// The node a screen makes of the file: loaded, sized to the visible area, laid out.
engine::Node* loadFitted(const std::string& file) {
    // The root gets its size before doLayout, because the rules are worked out against the
    // parent's size. A failed load is passed on as null for the caller to assert on.
    engine::Node* root = ui::SceneReader::createNode(file);
    if (root != nullptr) {
        root->setContentSize(engine::Director::getInstance()->getVisibleSize());
        ui::doLayout(root);
    }
    return root;
}

TEST_F(SceneReaderTest, CsbNamesReadTheJsonFileOfTheSameStem) {
    EXPECT_EQ(ui::SceneReader::jsonFileName("Lobby_res/Lobby.csb"), "Lobby_res/Lobby.json");
    EXPECT_EQ(ui::SceneReader::jsonFileName("Test_res/Fit.json"), "Test_res/Fit.json");
    // A name that is only the extension has no stem to build a JSON name from, so it comes back
    // unchanged.
    EXPECT_EQ(ui::SceneReader::jsonFileName(".csb"), ".csb");
    engine::Node* root = ui::SceneReader::createNode("Test_res/Fit.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "FitRoot");
}

TEST_F(SceneReaderTest, TreeCarriesTheFileKindsNamesAndProperties) {
    testing_support::LogCapture log;
    engine::Node* root = ui::SceneReader::createNode("Test_res/Fit.csb");
    ASSERT_NE(root, nullptr);
    engine->scene()->addChild(root);

    auto* bar = ui::findChild<ui::Layout>(root, "topBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getBackGroundColor(), (engine::Color3B{40, 30, 20}));
    auto* close = ui::findChild<ui::Button>(bar, "btnClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getContentSize(), (engine::Size{120, 50}));  // the size of its image
    EXPECT_TRUE(close->isPressedZoomEnabled());
    auto* corner = ui::findChild<engine::Sprite>(root, "corner");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getPictureName(), "test_card.png");
    engine::Node* fixed = root->getChildByName("fixed");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getTag(), 7);
    // A scale is one number or a pair; neither is logged as wrong.
    EXPECT_FLOAT_EQ(fixed->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(fixed->getScaleY(), 0.8f);
    // The pair form can give x its own sign, and -1 here mirrors the node.
    EXPECT_FLOAT_EQ(root->getChildByName("side")->getScaleX(), -1.0f);
    EXPECT_FALSE(log.contains("\"scale\" should be"));
    // Children keep the file's order; the node of an unknown kind is left out.
    EXPECT_EQ(root->getChildrenCount(), 5u);
    EXPECT_EQ(root->getChildByName("unknownKind"), nullptr);
    EXPECT_TRUE(log.contains("unknown node type"));
}

TEST_F(SceneReaderTest, FindingByNameSearchesDepthFirstOrAmongDirectChildren) {
    engine::Node* root = ui::SceneReader::createNode("Test_res/Fit.csb");
    ASSERT_NE(root, nullptr);
    // Two nodes are named "title": the one under "topBar" comes first depth first.
    auto* title = ui::findWidget<ui::Text>(root, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "标题");
    EXPECT_EQ(must(ui::findChild<ui::Text>(root->getChildByName("fixed"), "title")).getString(),
              "inner");
    // findChild looks one level down, whereas findWidget goes through the whole tree.
    EXPECT_EQ(ui::findChild<ui::Text>(root, "title"), nullptr);     // not a direct child
    // Name and type must both match, so texts called "title" are not returned as buttons.
    EXPECT_EQ(ui::findWidget<ui::Button>(root, "title"), nullptr);  // not a button
    EXPECT_EQ(ui::findWidget<ui::Text>(root, "nothing"), nullptr);
    // A null root gives null, so a lookup can be chained onto a load that failed.
    EXPECT_EQ(ui::findWidget<ui::Text>(nullptr, "title"), nullptr);
}

// One screen size together with the visible size that the director is expected to derive from it.
struct FitCase {
    float frameWidth;
    float frameHeight;
    engine::Size visible;
};

// gtest finds this function through the namespace of FitCase, so it has to stay beside the type.
// Without it, a failing case would be printed as raw bytes.
void PrintTo(const FitCase& c, std::ostream* out) {
    *out << "frame " << c.frameWidth << " x " << c.frameHeight;
}

class SceneLayoutPass : public SceneReaderTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SceneLayoutPass, PlacesEveryRuleAgainstTheVisibleSize) {
    const FitCase c = GetParam();
    // This must come before loadFitted, which reads the visible size while it loads.
    useFrameSize(c.frameWidth, c.frameHeight);
    // Fatal on purpose: each expected position below is computed from this size, so a wrong one
    // would only produce a string of misleading failures.
    ASSERT_EQ(engine::Director::getInstance()->getVisibleSize(), c.visible);
    engine::Node* root = loadFitted("Test_res/Fit.csb");
    ASSERT_NE(root, nullptr);
    const float w = c.visible.width;
    const float h = c.visible.height;

    // For the 960 x 720 frame the bar is 960 wide at y 640, and its title stands at x 480. The
    // close button's centre is at 960 - 20 - 60 = 880, where 60 is half of its 120-point width.
    engine::Node& bar = must(root->getChildByName("topBar"));
    EXPECT_EQ(bar.getContentSize(), (engine::Size{w, 80}));   // stretched to the width
    EXPECT_EQ(bar.getPosition(), (engine::Vec2{0, h - 80}));  // its top at the top edge
    // 20 from the right, centred
    EXPECT_EQ(must(bar.getChildByName("btnClose")).getPosition(), (engine::Vec2{w - 20 - 60, 40}));
    EXPECT_EQ(must(bar.getChildByName("title")).getPosition(), (engine::Vec2{w / 2, 40}));
    EXPECT_EQ(must(root->getChildByName("center")).getPosition(), (engine::Vec2{w / 2, h / 2}));
    // Held by the left and bottom edges, so the place is the same for every frame size.
    EXPECT_EQ(must(root->getChildByName("corner")).getPosition(), (engine::Vec2{10, 10}));
    // No rules: as the file gives it.
    EXPECT_EQ(must(root->getChildByName("fixed")).getPosition(), (engine::Vec2{100, 100}));
    // Mirrored (scale x -1, anchor at its right edge): its box still ends at the right edge.
    engine::Node& side = must(root->getChildByName("side"));
    EXPECT_EQ(side.getContentSize(), (engine::Size{200, h / 2}));
    // The anchor is at the node's right edge, but the mirroring makes the box extend to the right
    // of it. The anchor therefore stands at w - 200 and the box covers w - 200 to w.
    EXPECT_EQ(side.getPosition(), (engine::Vec2{w - 200, h / 2}));
    EXPECT_FLOAT_EQ(side.getBoundingBox().maxX(), w);
}

// The design fills the frame at the larger of the two scales, and what sticks out is cut. For 2560
// x 1080 the scales are 2 and 1.5; at 2 the visible size is 1280 x 540.
INSTANTIATE_TEST_SUITE_P(FrameSizes, SceneLayoutPass,
                         ::testing::Values(FitCase{1280, 720, {1280, 720}},  // the design size
                                           FitCase{960, 720, {960, 720}},  // 4:3, cut at the sides
                                           FitCase{2560, 1080, {1280, 540}}
                                           // wide, cut top and bottom
                                           ),
                         [](const ::testing::TestParamInfo<FitCase>& param) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the sizes are cast to whole numbers to avoid a decimal point.
                             // The second case becomes "Frame960x720".
                             return "Frame" +
                                    std::to_string(static_cast<int>(param.param.frameWidth)) + "x" +
                                    std::to_string(static_cast<int>(param.param.frameHeight));
                         });

TEST_F(SceneReaderTest, LayoutPassRunTwiceGivesTheSamePlaces) {
    // A frame other than the design size makes the first pass really move nodes.
    useFrameSize(960, 720);
    engine::Node* root = loadFitted("Test_res/Fit.csb");
    ASSERT_NE(root, nullptr);
    const std::string once = testing_support::dumpTree(root);
    ui::doLayout(root);
    // The dumps are compared as text. A rule that added to the current position, instead of
    // computing it from the parent's size, would shift nodes on the second pass.
    EXPECT_EQ(testing_support::dumpTree(root), once);
}

TEST_F(SceneReaderTest, MissingOrBrokenFilesGiveNoneWithALogLine) {
    struct Case {
        const char* file;
        const char* logged;
    };
    for (const Case& c : {Case{"Test_res/Missing.csb", "no scene file"},
                          Case{"Test_res/Broken.csb", "not a JSON"}}) {
        // A new capture for each case, so the second file cannot pass on the message logged for
        // the first.
        testing_support::LogCapture log;
        EXPECT_EQ(ui::SceneReader::createNode(c.file), nullptr) << c.file;
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
    }
}

TEST_F(SceneReaderTest, MissingFramesLeaveTheirNodesInPlace) {
    testing_support::LogCapture log;
    engine::Node* root = ui::SceneReader::createNode("Test_res/MissingFrames.csb");
    ASSERT_NE(root, nullptr);
    auto* image = ui::findWidget<ui::ImageView>(root, "noImage");
    ASSERT_NE(image, nullptr);
    // The widget itself is still created, so code that looks it up by name finds it even though it
    // has nothing to draw.
    EXPECT_FALSE(image->hasImage());
    auto* sprite = ui::findWidget<engine::Sprite>(root, "noSprite");
    ASSERT_NE(sprite, nullptr);
    // With no picture to take a size from, the sprite keeps the 30 x 40 written in the file.
    EXPECT_EQ(sprite->getContentSize(), (engine::Size{30, 40}));  // the size the file gives
    EXPECT_TRUE(log.contains("nowhere.png"));
}

}  // namespace
