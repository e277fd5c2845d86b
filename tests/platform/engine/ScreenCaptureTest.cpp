/*
 * Renders small scenes to PNG files, reads them back and checks single pixels and counts of pixels
 * by colour. The fixture gives each test its own folder as the writable path; its shoot method
 * captures the harness's scene there and returns a Picture, whose points use the same y-up design
 * coordinates as the nodes. Helper functions build solid layers, placed by their lower left
 * corner, and placeholder sprites, placed by their centre, so expected edges can be worked out by
 * hand. The last tests use the asynchronous capture, which reports through a callback when a later
 * frame has run.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/TextMetrics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"
#include "support/EngineHarness.h"

namespace engine {
// Readable colours in failure messages.
void PrintTo(const Color3B& c, std::ostream* out) {
    *out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
}  // namespace engine

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr double kPiForTest = 3.14159265358979323846;
// The empty background is black and also passes isInk, so ink can be counted just where something
// lighter has been painted. The green and blue here pass none of the three colour tests below.
constexpr Color3B kBlack{0, 0, 0};
constexpr Color3B kRed{200, 30, 30};
constexpr Color3B kGreen{0, 200, 0};
constexpr Color3B kBlue{30, 30, 200};

// A PNG file read back, looked at in design points (y-up from the bottom left).
class Picture {
public:
    // On a missing or broken file cairo returns a surface in an error state, not null, so loaded()
    // has to be asked before the pixels are trusted to exist.
    explicit Picture(const std::string& path)
        : image_(cairo_image_surface_create_from_png(path.c_str())) {}
    bool loaded() const { return cairo_surface_status(image_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(image_.get()); }
    int height() const { return cairo_image_surface_get_height(image_.get()); }

    // Takes the pixel that holds the point, dropping fractions. There is no range check, so the
    // point must lie inside the picture.
    Color3B at(Vec2 point) const {
        const int column = static_cast<int>(point.x);
        // Image rows run from the top down, so y is flipped: at height 720, y 0 reads row 719 and
        // y 719 reads row 0.
        const int row = height() - 1 - static_cast<int>(point.y);
        const unsigned char* data = cairo_image_surface_get_data(image_.get());
        // Cairo keeps a pixel as one native-endian 32-bit word with red in bits 16 to 23, so
        // shifting the word works on either byte order. Rows are a stride apart, which may be more
        // than width times 4.
        const auto pixel = *reinterpret_cast<const uint32_t*>(
            data + row * cairo_image_surface_get_stride(image_.get()) + column * 4);
        return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                static_cast<uint8_t>(pixel)};
    }

    // How many pixels of the area pass `test`.
    int count(const Rect& area, const std::function<bool(Color3B)>& test) const {
        // Edges are cut to whole numbers and the upper ones are left out: an area from 100 with
        // width 60 covers columns 100 to 159.
        int found = 0;
        for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
            for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
                found += test(at({static_cast<float>(x), static_cast<float>(y)})) ? 1 : 0;
            }
        }
        return found;
    }

private:
    CairoSurface image_;
};

// The limits leave room for the softened edges of text, whose pixels blend with what lies behind.
// A red dimmed to half strength no longer passes.
bool isRed(Color3B c) {
    return c.r > 150 && c.g < 90 && c.b < 90;
}
bool isInk(Color3B c) {
    return c.r < 70 && c.g < 70 && c.b < 70;
}
bool isWhite(Color3B c) {
    return c.r > 200 && c.g > 200 && c.b > 200;
}

// The place is given as lower left corner and size, in the parent's space. An alpha of 255 is
// opaque.
LayerColor* layer(Color3B colour, Rect place, uint8_t alpha = 255) {
    LayerColor* made = LayerColor::create({colour.r, colour.g, colour.b, alpha}, place.size.width,
                                          place.size.height);
    made->setPosition(place.origin);
    return made;
}

// The frame goes straight to the sprite and not into the frame cache, so a caption set on a cached
// frame of the same name does not show up here. The place is the sprite's centre.
Sprite* picture(const std::string& name, Size size, Vec2 place) {
    Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create(name, size, "ui1.plist"));
    sprite->setPosition(place);
    return sprite;
}

class ScreenCaptureTest : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time in separate folders.
    // Whatever an earlier run left under the same name is removed first, so a test cannot read an
    // old picture.
    ScreenCaptureTest()
        : folder_(fs::temp_directory_path() /
                  ("zk_capture_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Captures asked for with a relative file name land in this folder.
        ResourceFiles::getInstance()->setWritablePath(folder_.string());
    }
    ~ScreenCaptureTest() override { fs::remove_all(folder_); }

    // Each call overwrites the same file. Picture reads it into memory when built, so an earlier
    // picture stays valid after the next shot. The check is an EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    Picture shoot() {
        const std::string path = (folder_ / "shot.png").string();
        EXPECT_TRUE(engine_.capturePng(path));
        return Picture(path);
    }

    // Declared ahead of the folder, so the engine exists before the constructor body sets the
    // writable path.
    testing_support::EngineHarness engine_;
    fs::path folder_;
};

TEST_F(ScreenCaptureTest, LayersAndSpritesAreDrawnInTheirPlacesAtTheDesignSize) {
    engine_.scene()->addChild(layer(kRed, {100, 100, 200, 100}));
    engine_.scene()->addChild(picture("btn_out.png", {160, 64}, {640, 360}));
    engine_.scene()->addChild(layer(kBlue, {900, 500, 100, 100}, 128));

    const Picture shot = shoot();
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.width(), 1280);
    EXPECT_EQ(shot.height(), 720);
    EXPECT_EQ(shot.at({150, 150}), kRed);
    EXPECT_EQ(shot.at({295, 195}), kRed);
    // Two points beyond each edge of the red layer, which covers 100 to 300 across and 100 to 200
    // up.
    for (Vec2 outside : {Vec2{98, 150}, Vec2{302, 150}, Vec2{150, 202}, Vec2{150, 98}}) {
        EXPECT_EQ(shot.at(outside), kBlack) << outside.x << "," << outside.y;
    }
    // The sprite: a placeholder of its frame's size about its centre, (560..720, 328..392).
    const Color3B face = placeholderColour("btn_out.png");
    EXPECT_EQ(shot.at({565, 333}), face);
    EXPECT_EQ(shot.at({715, 387}), face);
    EXPECT_EQ(shot.at({556, 333}), kBlack);
    EXPECT_EQ(shot.at({715, 395}), kBlack);
    // A strip 22 high along the top edge of the sprite, starting at its left side.
    EXPECT_GT(shot.count({560, 370, 100, 22}, isInk), 20)
        << "the frame's name is written in its corner";
    // Half opacity over black.
    const Color3B half = shot.at({950, 550});
    // Alpha 128 of 255 leaves about half: 200 * 128 / 255 is 100 and 30 * 128 / 255 is 15. The
    // tolerance allows for rounding in the blend.
    EXPECT_NEAR(half.b, 100, 2);
    EXPECT_NEAR(half.r, 15, 2);
}

// One scene to build and the points to probe in it. The build function must draw in kGreen over
// the empty background, because inside points are compared with green and outside points with
// black.
struct TransformCase {
    const char* what;
    std::function<void(Node* scene)> build;
    std::vector<Vec2> inside;
    std::vector<Vec2> outside;
};

TEST_F(ScreenCaptureTest, TransformsThroughTheParentChainPlaceWhatIsDrawn) {
    const std::vector<TransformCase> cases = {
        {"a layer turned 45 degrees about its centre",
         [](Node* scene) {
             // The square spans 500 to 700 and 200 to 400. Turned, its corners reach 141 from the
             // centre (600, 300) along the axes, so (600, 430) is now inside, while the old corner
             // areas such as (505, 205) are empty.
             LayerColor* turned = layer(kGreen, {500, 200, 200, 200});
             turned->setRotation(45);
             scene->addChild(turned);
         },
         {{600, 300}, {600, 430}, {470, 300}},
         {{505, 205}, {695, 395}, {505, 395}}},
        {"a parent's scale and position carry to the child",
         [](Node* scene) {
             // The child's box, 10 to 60 by 10 to 30, is doubled and then moved by (300, 500), so
             // it covers 320 to 420 by 520 to 560.
             Node* parent = Node::create();
             parent->setPosition(300, 500);
             parent->setScale(2);
             parent->addChild(layer(kGreen, {10, 10, 50, 20}));
             scene->addChild(parent);
         },
         {{322, 522}, {418, 558}},
         {{318, 540}, {422, 540}, {400, 562}, {312, 512}}},
        {"a negative scale mirrors about the anchor",
         [](Node* scene) {
             // The child's 0 to 100 runs to the left from 800, so it covers 700 to 800 by 600 to
             // 650, and (850, 625), where it would be unmirrored, stays black.
             Node* parent = Node::create();
             parent->setPosition(800, 600);
             parent->setScaleX(-1);
             parent->addChild(layer(kGreen, {0, 0, 100, 50}));
             scene->addChild(parent);
         },
         {{705, 625}, {795, 645}},
         {{850, 625}, {695, 625}}},
        {"a parent turned 90 degrees clockwise",
         [](Node* scene) {
             // A clockwise quarter turn sends local (x, y) to (y, -x): the child, 120 wide and 20
             // high, covers 200 to 220 across and 280 to 400 up. The point (300, 410) would be
             // covered if nothing had turned.
             Node* parent = Node::create();
             parent->setPosition(200, 400);
             parent->setRotation(90);
             parent->addChild(layer(kGreen, {0, 0, 120, 20}));
             scene->addChild(parent);
         },
         {{210, 300}, {215, 285}},
         {{300, 410}, {210, 410}, {190, 300}}},
        {"a node's anchor places its box",
         [](Node* scene) {
             // The anchor shifts the box by its share of the content size, so the size is needed:
             // with anchor (1, 1) at (1100, 200) the box covers 1000 to 1100 by 100 to 200.
             Node* box = Node::create();
             box->setContentSize({100, 100});
             box->setAnchorPoint({1, 1});
             box->setPosition(1100, 200);
             box->addChild(layer(kGreen, {0, 0, 100, 100}));
             scene->addChild(box);
         },
         {{1005, 105}, {1095, 195}},
         {{1105, 150}, {1050, 205}}},
    };
    for (const TransformCase& c : cases) {
        // The cases share one scene, so the nodes of the case before must go first.
        engine_.scene()->removeAllChildren();
        c.build(engine_.scene());
        const Picture shot = shoot();
        for (Vec2 point : c.inside) {
            EXPECT_EQ(shot.at(point), kGreen) << c.what << " at " << point.x << "," << point.y;
        }
        for (Vec2 point : c.outside) {
            EXPECT_EQ(shot.at(point), kBlack) << c.what << " at " << point.x << "," << point.y;
        }
    }
}

TEST_F(ScreenCaptureTest, DrawingOrderVisibilityAndOpacityDecideWhatShows) {
    Scene* scene = engine_.scene();
    // A higher order is drawn over a lower one, whatever the order of adding.
    scene->addChild(layer(kRed, {100, 100, 200, 200}), 2);
    // Overlaps the red layer from 200 to 300 both ways; (250, 250) below lies in that overlap and
    // must stay red although blue was added later.
    scene->addChild(layer(kBlue, {200, 200, 200, 200}), 1);
    // Equal orders: the later one on top.
    scene->addChild(layer(kGreen, {600, 100, 200, 200}));
    // Overlaps the green layer at 700 to 800 by 200 to 300, which (750, 250) probes.
    scene->addChild(layer(kRed, {700, 200, 200, 200}));
    // A child of negative order is drawn behind its parent.
    LayerColor* parent = layer(kBlue, {100, 450, 200, 200});
    // In scene coordinates this child covers 200 to 400 by 500 to 600. The parent hides it up to x
    // 300, so (250, 550) is blue and (350, 550) is green.
    parent->addChild(layer(kGreen, {100, 50, 200, 100}), -1);
    scene->addChild(parent);
    // Hidden nodes and their subtrees, and fully transparent layers, draw nothing.
    LayerColor* hidden = layer(kRed, {1000, 100, 100, 100});
    hidden->setVisible(false);
    scene->addChild(hidden);
    Node* hiddenParent = Node::create();
    hiddenParent->setVisible(false);
    hiddenParent->addChild(layer(kRed, {1000, 300, 100, 100}));
    scene->addChild(hiddenParent);
    scene->addChild(layer(kRed, {1000, 500, 100, 100}, 0));

    const Picture shot = shoot();
    EXPECT_EQ(shot.at({250, 250}), kRed);
    EXPECT_EQ(shot.at({350, 350}), kBlue);
    EXPECT_EQ(shot.at({750, 250}), kRed);
    EXPECT_EQ(shot.at({650, 150}), kGreen);
    EXPECT_EQ(shot.at({250, 550}), kBlue);
    EXPECT_EQ(shot.at({350, 550}), kGreen);
    // The middles of the three red layers that must not show: one hidden itself, one under a
    // hidden parent, one with alpha 0.
    for (Vec2 point : {Vec2{1050, 150}, Vec2{1050, 350}, Vec2{1050, 550}}) {
        EXPECT_EQ(shot.at(point), kBlack) << point.y;
    }
}

TEST_F(ScreenCaptureTest, ClippingShowsChildrenOnlyWhereTheStencilIsOrInvertedWhereItIsNot) {
    Scene* scene = engine_.scene();
    // The red stencil gives just the shape and is not drawn itself, so (150, 150) shows the blue
    // child.
    ClippingNode* plain = ClippingNode::create(layer(kRed, {100, 100, 100, 100}));
    plain->addChild(layer(kBlue, {0, 0, 400, 400}));
    scene->addChild(plain);
    // The stencil is placed in the clipping node's space.
    ClippingNode* inverted = ClippingNode::create(layer(kRed, {100, 100, 100, 100}));
    inverted->setInverted(true);
    inverted->setPosition(500, 0);
    // Moved by the node's 500, the child covers 500 to 800 by 0 to 300 and the hole lies at 600 to
    // 700 by 100 to 200.
    inverted->addChild(layer(kGreen, {0, 0, 300, 300}));
    scene->addChild(inverted);
    // With an alpha threshold below 1 a picture stencil counts as the round mask inside its
    // box (head images); with the default threshold the whole box counts.
    ClippingNode* round = ClippingNode::create(picture("headMask.png", {100, 100}, {1000, 200}));
    round->setAlphaThreshold(0.5f);
    // The child is larger than the mask on all sides, so the edge seen is the mask's. With centre
    // (1000, 200) and radius 50, (1045, 200) is 45 away and shows, while (955, 155) is about 64
    // away and does not.
    round->addChild(layer(kGreen, {900, 100, 200, 200}));
    scene->addChild(round);
    ClippingNode* square = ClippingNode::create(picture("headMask.png", {100, 100}, {1000, 500}));
    // The same corner as in the round case, (955, 455) here, shows green because the whole box of
    // the stencil counts.
    square->addChild(layer(kGreen, {900, 400, 200, 200}));
    scene->addChild(square);

    const Picture shot = shoot();
    EXPECT_EQ(shot.at({150, 150}), kBlue);
    EXPECT_EQ(shot.at({50, 50}), kBlack);
    EXPECT_EQ(shot.at({250, 150}), kBlack);
    EXPECT_EQ(shot.at({650, 150}), kBlack) << "inverted: not where the stencil is";
    EXPECT_EQ(shot.at({550, 50}), kGreen);
    EXPECT_EQ(shot.at({750, 250}), kGreen);
    EXPECT_EQ(shot.at({1000, 200}), kGreen);
    EXPECT_EQ(shot.at({1045, 200}), kGreen);
    EXPECT_EQ(shot.at({955, 155}), kBlack) << "the corner of a round mask";
    EXPECT_EQ(shot.at({1060, 200}), kBlack);
    EXPECT_EQ(shot.at({955, 455}), kGreen);
    EXPECT_EQ(shot.at({1060, 500}), kBlack);
}

// A card's frame name and whether its value is to be drawn in red or in dark ink.
struct CardCase {
    const char* frame;
    bool red;
};

TEST_F(ScreenCaptureTest, CardFramesShowTheirValueInTheGamesColours) {
    const std::vector<CardCase> cards = {
        {"s_card2.png", true},    {"s_card3.png", false},    {"b_card7.png", true},
        {"b_card1.png", false},   {"s_s_card10.png", true},  {"b_s_card9.png", false},
        {"s_fp_card7.png", true}, {"b_fp_card10.png", true},
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // The cards are 60 wide and stand 100 apart, so their boxes never touch.
        engine_.scene()->addChild(picture(cards[i].frame, {60, 80}, {100.0f + i * 100, 400}));
    }
    engine_.scene()->addChild(picture("bigCardBack.png", {60, 80}, {100, 200}));
    Sprite* greyed = picture("s_card2.png", {60, 80}, {200, 200});
    // The colour multiplies what is drawn. Red can reach at most 128 this way, below the limit of
    // isRed, so the numeral no longer counts as red.
    greyed->setColor({128, 128, 128});
    engine_.scene()->addChild(greyed);

    const Picture shot = shoot();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // The card's box drawn in by 2 on each side, so that its edges and the black background,
        // which would pass for ink, are not counted.
        const Rect box(72.0f + i * 100, 362, 56, 76);
        const int red = shot.count(box, isRed);
        const int ink = shot.count(box, isInk);
        if (cards[i].red) {
            EXPECT_GT(red, 60) << cards[i].frame;
        } else {
            EXPECT_EQ(red, 0) << cards[i].frame;
            EXPECT_GT(ink, 60) << cards[i].frame;
        }
        EXPECT_EQ(shot.at({75.0f + i * 100, 365}), (Color3B{250, 246, 230}))
            << cards[i].frame << " has an ivory face";
    }
    EXPECT_EQ(shot.count({72, 162, 56, 76}, isRed), 0);
    EXPECT_EQ(shot.at({100, 200}), (Color3B{38, 96, 78})) << "a back is plain";
    EXPECT_EQ(shot.count({172, 162, 56, 76}, isRed), 0) << "a greyed card is dimmed, numeral too";
    // The ivory face times 128 / 255, fractions dropped: 250 gives 125, 246 gives 123 and 230
    // gives 115.
    EXPECT_EQ(shot.at({175, 165}), (Color3B{125, 123, 115}));
}

TEST_F(ScreenCaptureTest, ATallCardShowsItsNumeralInTheUpperPartThatAColumnLeavesInSight) {
    // Two cards of a hand column: the lower one covers all but the top 7/12 of the upper one.
    Sprite* upper = picture("s_card3.png", {86, 116}, {400, 400 + 116 * 7.0f / 12});
    // This card covers 342 to 458 up the screen and the upper one about 410 to 526, so nearly 68
    // points of the upper one stay in sight.
    Sprite* lower = picture("b_card3.png", {86, 116}, {400, 400});
    engine_.scene()->addChild(upper, 1);
    engine_.scene()->addChild(lower, 2);
    const Picture shot = shoot();
    // Starts one above the front card's edge and ends about 3 below the top of the covered card,
    // so neither the front card nor the background is counted.
    const Rect upperInSight(360, 458 + 1, 80, 116 * 7.0f / 12 - 4);
    EXPECT_GT(shot.count(upperInSight, isInk), 150) << "the covered card's numeral shows";
    EXPECT_GT(shot.count({360, 400, 80, 54}, isInk), 150) << "the front card's numeral, upper half";
    EXPECT_EQ(shot.count({360, 345, 80, 50}, isInk), 0) << "the lower part is plain";
}

TEST_F(ScreenCaptureTest, ACaptionIsWrittenOverItsPicture) {
    SpriteFrame* mark = SpriteFrame::create("img_ready.png", {96, 48}, "ui1.plist");
    mark->setCaption("准备");
    // The caption belongs to the frame, so it shows on a sprite that is made from the cache by the
    // frame's name.
    SpriteFrameCache::getInstance()->addSpriteFrame(mark);
    Sprite* captioned = Sprite::createWithSpriteFrameName("img_ready.png");
    captioned->setPosition(300, 300);
    engine_.scene()->addChild(captioned);
    engine_.scene()->addChild(picture("img_other.png", {96, 48}, {600, 300}));
    const Picture shot = shoot();
    // Dark strokes of the caption in the middle of the picture; the plain one keeps its middle
    // free (its name sits small in the corner).
    EXPECT_GT(shot.count({270, 285, 60, 30}, isInk), 80);
    EXPECT_EQ(shot.count({570, 280, 60, 20}, isInk), 0);
}

// Ink of the upper and of the lower half of the inked rows of an area: "T" is heavy on top
// when it stands upright.
std::pair<int, int> inkHalves(const Picture& shot, const Rect& area) {
    // Rows are visited from the bottom up, so the first inked row is the bottom and the last one
    // found is the top.
    int top = -1, bottom = -1;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
        if (shot.count({area.minX(), static_cast<float>(y), area.size.width, 1}, isInk) > 0) {
            bottom = bottom < 0 ? y : bottom;
            top = y;
        }
    }
    // Without ink there is no middle to split at, and both halves are empty.
    if (top < 0) {
        return {0, 0};
    }
    // The rows are split halfway between their outer edges: rows 10 to 19 give 15, so 10 to 14 are
    // the lower half. With an odd number of rows the middle one goes to the upper half, as count
    // cuts the fraction off: rows 10 to 20 give 15.5, and the upper half starts at 15.
    const float middle = (top + bottom + 1) / 2.0f;
    return {shot.count({area.minX(), middle, area.size.width, top + 1 - middle}, isInk),
            shot.count({area.minX(), static_cast<float>(bottom), area.size.width, middle - bottom}, isInk)};
}

TEST_F(ScreenCaptureTest, APicturesNameStaysUprightInATurnedNodeWhileItsCaptionTurnsWithIt) {
    // The turn pointer's rings turn towards the player whose turn it is.
    for (const float turn : {0.0f, 150.0f, 180.0f, -150.0f}) {
        SCOPED_TRACE(turn);
        engine_.scene()->removeAllChildren();
        // A white ground is needed here, because the black background would count as ink.
        engine_.scene()->addChild(layer({255, 255, 255}, {0, 0, 1280, 720}));
        Sprite* named = picture("TTTTTTTT", {200, 100}, {400, 360});
        named->setRotation(turn);
        engine_.scene()->addChild(named);
        SpriteFrame* frame = SpriteFrame::create("arrow.png", {200, 40}, "ui1.plist");
        frame->setCaption("TTTT");
        SpriteFrameCache::getInstance()->addSpriteFrame(frame);
        Sprite* captioned = Sprite::createWithSpriteFrameName("arrow.png");
        captioned->setPosition(900, 360);
        captioned->setRotation(turn);
        engine_.scene()->addChild(captioned);
        const Picture shot = shoot();
        // A square of 240 about the sprite's centre holds the sprite at any turn: half its
        // diagonal is about 112, less than 120.
        const auto [nameTop, nameBottom] = inkHalves(shot, {280, 240, 240, 240});
        EXPECT_GT(nameTop, nameBottom) << "the name reads upright";
        const auto [captionTop, captionBottom] = inkHalves(shot, {780, 240, 240, 240});
        // At 0 degrees the heavy bar of the T is on top; at 150, 180 and -150 it has turned to the
        // lower half.
        EXPECT_EQ(captionTop > captionBottom, std::fabs(turn) < 90.0f) << "the caption turns";
    }
}

TEST_F(ScreenCaptureTest, ARoundClipKeepsAPicturesNameWhole) {
    // A head image without a caption, cut to the round head mask: the name is written across
    // the middle, where the circle leaves the picture's whole width.
    engine_.scene()->addChild(layer({255, 255, 255}, {0, 0, 1280, 720}));
    ClippingNode* round = ClippingNode::create(picture("headMask.png", {90, 90}, {300, 300}));
    round->setAlphaThreshold(0.5f);
    round->addChild(picture("head:1003", {90, 90}, {300, 300}));
    engine_.scene()->addChild(round);
    // The same picture without a clip, for comparison: its name must stay in the corner.
    engine_.scene()->addChild(picture("head:1003", {90, 90}, {600, 300}));
    const Picture shot = shoot();
    // A band 16 high through the centre of the picture, where the circle of radius 45 is nearly at
    // its full width.
    EXPECT_GT(shot.count({258, 292, 84, 16}, isInk), 60) << "the name across the middle";
    EXPECT_EQ(shot.count({258, 330, 84, 15}, isInk), 0) << "nothing left in the corner";
    EXPECT_EQ(shot.count({558, 292, 84, 16}, isInk), 0) << "unclipped, the name stays in its corner";
    EXPECT_GT(shot.count({558, 330, 84, 15}, isInk), 60);
}

TEST_F(ScreenCaptureTest, TextsAreDrawnInTheirBoxInTheirColour) {
    Label* chinese = Label::create("连接超时", kDefaultFontName, 30);
    chinese->setPosition(640, 500);
    engine_.scene()->addChild(chinese);
    Label* warning = Label::create("房间已满", kDefaultFontName, 24);
    warning->setTextColor({220, 20, 20, 255});
    warning->setPosition(640, 200);
    engine_.scene()->addChild(warning);
    Label* hidden = Label::create("看不见", kDefaultFontName, 24);
    // With opacity 0 the text must leave no trace, which is checked further down by counting
    // pixels that differ from black.
    hidden->setOpacity(0);
    hidden->setPosition(200, 200);
    engine_.scene()->addChild(hidden);

    const Picture shot = shoot();
    const Rect box = chinese->getBoundingBox();
    EXPECT_GT(shot.count(box, isWhite), 150);
    const Rect around(box.minX() - 40, box.minY() - 40, box.size.width + 80, box.size.height + 80);
    // The wider area contains the box, so equal counts mean that no white lies in the margin of 40
    // around it.
    EXPECT_EQ(shot.count(around, isWhite), shot.count(box, isWhite))
        << "nothing drawn outside the label's box";
    EXPECT_GT(shot.count(warning->getBoundingBox(), isRed), 100);
    EXPECT_EQ(shot.count(warning->getBoundingBox(), isWhite), 0);
    EXPECT_EQ(shot.count({100, 150, 200, 100}, [](Color3B c) { return c != kBlack; }), 0);
}

// A text area wider than a pango length can hold (a damaged scene or layout file): the text
// is laid out on one line and drawn in its place, as with no wrap width at all.
TEST_F(ScreenCaptureTest, ATextAreaWiderThanAnyScreenLaysItsTextOutOnOneLine) {
    // Pango counts 1024 units to a point, so 1.5 gives 1536. A value that would not fit an int is
    // held at its limit, as 3e9 * 1024 would be, and a NaN becomes 0.
    const struct {
        float points;
        int units;
    } conversions[] = {{0.0f, 0},       {1.5f, 1536},        {-1.0f, -1024},
                       {3e9f, INT_MAX}, {-3e9f, INT_MIN},    {1e38f, INT_MAX},
                       {HUGE_VALF, INT_MAX}, {std::nanf(""), 0}};
    for (const auto& c : conversions) {
        EXPECT_EQ(toPangoUnits(c.points), c.units) << c.points;
    }
    const std::string text = "连接超时 网络不稳定";
    // Each of these widths must measure the same as no wrap width at all.
    for (const float width : {3e9f, 1e38f, HUGE_VALF}) {
        EXPECT_EQ(measureText(text, kDefaultFontName, 30, width),
                  measureText(text, kDefaultFontName, 30))
            << width;
    }
    Label* wide = Label::create(text, kDefaultFontName, 30);
    wide->setDimensions(3e9f, 40);
    // Anchored at its left edge: with a box three billion points wide, a centre anchor would put
    // the start of the text far off the screen.
    wide->setAnchorPoint({0, 0});
    wide->setPosition(100, 300);
    engine_.scene()->addChild(wide);
    const Picture shot = shoot();
    EXPECT_GT(shot.count({100, 300, 320, 40}, isWhite), 300);
    EXPECT_EQ(shot.count({0, 0, 1280, 290}, isWhite), 0) << "no second line below";
}

TEST_F(ScreenCaptureTest, AProgressTimerShowsThePartSweptClockwiseFromTwelve) {
    // The four flags say which quarters must show the picture at their sample point, in clockwise
    // order from the top right.
    struct Case {
        float percent;
        bool reverse;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    // 25% is a quarter turn of 90 degrees, 60% is 216 and 70% is 252. Reversed, the sweep runs the
    // other way from twelve, so 25% fills the top left.
    const std::vector<Case> cases = {
        {25, false, true, false, false, false}, {70, false, true, true, true, false},
        {60, false, true, true, false, false},  {25, true, false, false, false, true},
        {100, false, true, true, true, true},   {0, false, false, false, false, false},
    };
    const Color3B face = placeholderColour("ring.png");
    for (const Case& c : cases) {
        engine_.scene()->removeAllChildren();
        ProgressTimer* timer = ProgressTimer::create(picture("ring.png", {100, 100}, {}));
        timer->setPercentage(c.percent);
        timer->setReverseDirection(c.reverse);
        timer->setPosition(640, 360);
        engine_.scene()->addChild(timer);
        const Picture shot = shoot();
        const std::string what = std::to_string(c.percent) + (c.reverse ? "% reversed" : "%");
        EXPECT_EQ(shot.at({670, 385}) == face, c.topRight) << what;
        EXPECT_EQ(shot.at({670, 335}) == face, c.bottomRight) << what;
        // This point lies about 230 degrees clockwise from twelve, so a sweep of 70% has passed it
        // and one of 60% has not.
        EXPECT_EQ(shot.at({610, 335}) == face, c.bottomLeft) << what;
        EXPECT_EQ(shot.at({610, 385}) == face, c.topLeft) << what;
    }
}

TEST_F(ScreenCaptureTest, ARadialTimersCaptionStandsInTheSweptPart) {
    // The turn pointer: a third of its ring, with an arrow for a caption.
    SpriteFrame* frame = SpriteFrame::create("pointer.png", {96, 96}, "ui1.plist");
    frame->setCaption("↗");
    SpriteFrameCache::getInstance()->addSpriteFrame(frame);
    engine_.scene()->addChild(layer({255, 255, 255}, {0, 0, 1280, 720}));
    ProgressTimer* pointer = ProgressTimer::create(Sprite::createWithSpriteFrameName("pointer.png"));
    // A third is 120 degrees, which puts the middle of the swept part at 60 degrees.
    pointer->setPercentage(33.3f);
    pointer->setPosition(640, 360);
    engine_.scene()->addChild(pointer);
    const Picture shot = shoot();
    // The third swept from twelve o'clock: its middle is at two o'clock, a quarter of the box
    // out from the centre.
    const Vec2 middle(640 + 24 * std::sin(kPiForTest / 3), 360 + 24 * std::cos(kPiForTest / 3));
    // The middle works out at about (660.8, 372), and the area is a square of 24 about it.
    EXPECT_GT(shot.count({middle.x - 12, middle.y - 12, 24, 24}, isInk), 30);
    EXPECT_EQ(shot.count({641, 361, 6, 6}, isInk), 0)
        << "the arrow stands clear of the centre, where the ring's edges would cut it";
    // The lower left quarter of the box, 180 to 270 degrees from twelve, lies wholly outside the
    // sweep.
    EXPECT_EQ(shot.count({592, 312, 48, 48}, isInk), 0) << "nothing in the part not swept";
}

// A node kind of another library, drawn through a look provider.
class Badge : public Node {
public:
    static Badge* create() { return createObject<Badge>(); }
};

TEST_F(ScreenCaptureTest, NodesOfOtherKindsAreDrawnFromTheLookTheirProviderGives) {
    // A static initialiser runs once in a process, so repeating the test does not add the same
    // provider again.
    static const bool registered = [] {
        addLookProvider([](const Node& node, NodeLook& look) {
            // False means that this provider does not know the node, so other kinds keep their own
            // look.
            if (dynamic_cast<const Badge*>(&node) == nullptr) {
                return false;
            }
            const Size size = node.getContentSize();
            LookPart fill;
            fill.kind = LookPart::Kind::Fill;
            // Parts are placed in the node's own space, from its lower left corner, and are drawn
            // in the order they are added: the icon lies over the fill.
            fill.rect = {0, 0, size.width, size.height};
            fill.color = {0, 200, 0, 255};
            look.parts.push_back(fill);
            LookPart icon;
            // The kind is left at its default, which draws the named image.
            icon.rect = {10, 10, 30, 30};
            icon.image = "badge_icon.png";
            look.parts.push_back(icon);
            LookPart title;
            title.kind = LookPart::Kind::Text;
            title.rect = {0, 60, size.width, 40};
            title.text = "准备";
            title.fontSize = 24;
            title.align = LookPart::Align::Center;
            look.parts.push_back(title);
            look.clipsChildren = true;
            return true;
        });
        return true;
    }();
    ASSERT_TRUE(registered);
    Badge* badge = Badge::create();
    badge->setContentSize({100, 100});
    badge->setPosition(400, 400);
    // Covers 450 to 750 across in the scene, while the badge ends at 500. So (470, 420) shows it
    // and (520, 420) shows where it was cut.
    badge->addChild(layer(kRed, {50, 0, 300, 30}));
    engine_.scene()->addChild(badge);
    engine_.scene()->addChild(layer(kBlue, {800, 400, 50, 50}));

    const Picture shot = shoot();
    EXPECT_EQ(shot.at({420, 450}), kGreen);
    EXPECT_EQ(shot.at({415, 415}), placeholderColour("badge_icon.png"));
    EXPECT_EQ(shot.at({470, 420}), kRed) << "children are drawn over the parts";
    EXPECT_EQ(shot.at({520, 420}), kBlack) << "and cut to the node's box";
    EXPECT_GT(shot.count({420, 460, 60, 40}, isWhite), 40) << "the text part";
    EXPECT_EQ(shot.at({820, 420}), kBlue) << "other nodes are drawn as before";
}

TEST_F(ScreenCaptureTest, WidgetsAreDrawnFromTheirLooks) {
    // The widgets below look their pictures up by frame name, so the frames must be in the cache
    // before the widgets are made.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFrame(SpriteFrame::create("btn_ok.png", {160, 64}, "ui1.plist"));
    frames->addSpriteFrame(SpriteFrame::create("panel_bg.png", {200, 100}, "ui1.plist"));
    frames->addSpriteFrame(SpriteFrame::create("bar.png", {300, 20}, "ui1.plist"));
    ui::Button* button = ui::Button::create("btn_ok.png", "", "", ui::ImageSource::Frame);
    button->setTitleText("确定");
    button->setTitleFontSize(30);
    button->setPosition({300, 300});
    engine_.scene()->addChild(button);
    ui::ImageView* panel = ui::ImageView::create("panel_bg.png", ui::ImageSource::Frame);
    panel->setPosition({700, 300});
    // Hidden for the first shot and shown for the second, so that (605, 255), just inside its
    // lower left corner, is checked both ways.
    panel->setVisible(false);
    engine_.scene()->addChild(panel);
    // The bar spans 490 to 790. At 50 percent it is filled up to 640, so (495, 595) is covered and
    // (700, 600) is not.
    ui::LoadingBar* bar = ui::LoadingBar::create("bar.png", ui::ImageSource::Frame, 50);
    bar->setPosition({640, 600});
    engine_.scene()->addChild(bar);
    ui::Text* name = ui::Text::create("玩家昵称", "", 24);
    name->setTextColor({255, 0, 0, 255});
    name->setPosition({640, 150});
    engine_.scene()->addChild(name);

    Picture shot = shoot();
    EXPECT_EQ(shot.at({225, 272}), placeholderColour("btn_ok.png"));
    EXPECT_GT(shot.count({270, 285, 60, 30}, isWhite), 40) << "the button's title";
    EXPECT_EQ(shot.at({605, 255}), kBlack) << "a hidden image view";
    EXPECT_EQ(shot.at({495, 595}), placeholderColour("bar.png"));
    EXPECT_EQ(shot.at({700, 600}), kBlack) << "the bar shows half its width";
    EXPECT_GT(shot.count(name->getBoundingBox(), isRed), 60);

    panel->setVisible(true);
    // Replaces the first picture, since a picture does not follow later changes of the scene.
    shot = shoot();
    EXPECT_EQ(shot.at({605, 255}), placeholderColour("panel_bg.png"));
}

TEST_F(ScreenCaptureTest, TheCaptureReportsOnTheNextFrameWithTheFilesPath) {
    LayerColor* screen = layer(kBlue, {0, 0, 1280, 720});
    engine_.scene()->addChild(screen);
    std::vector<std::pair<bool, std::string>> reports;
    // The callback writes to a local of the test, so the frame that reports has to run before the
    // test ends.
    captureScreen([&](bool saved, const std::string& path) { reports.emplace_back(saved, path); },
                  "screenshot.png");
    EXPECT_TRUE(reports.empty()) << "never from inside the call";
    // The capture shows the screen as the next frame leaves it.
    screen->setColor(kGreen);
    engine_.frame();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].first);
    EXPECT_EQ(reports[0].second, (folder_ / "screenshot.png").string());
    const Picture shot(reports[0].second);
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.at({640, 360}), kGreen);
    // Further frames must not report the same capture again.
    engine_.frames(3);
    EXPECT_EQ(reports.size(), 1u);

    // Asked for during a frame (a timed step), it reports on the frame after; an absolute
    // file name is used as it is.
    const std::string absolute = (folder_ / "shared.png").string();
    engine_.scene()->scheduleOnce(
        [&](float) {
            captureScreen(
                [&](bool saved, const std::string& path) { reports.emplace_back(saved, path); },
                absolute);
        },
        0.0f, "share");
    // The timed step runs in this frame and asks for the capture, so there is still just the first
    // report.
    engine_.frame();
    EXPECT_EQ(reports.size(), 1u);
    // The capture asked for in the frame before is taken and reported here.
    engine_.frame();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].first);
    EXPECT_EQ(reports[1].second, absolute);
    EXPECT_TRUE(fs::exists(absolute));
}

TEST_F(ScreenCaptureTest, AFileThatCannotBeWrittenIsReportedAsAFailureWithItsPath) {
    testing_support::LogCapture log;
    // Neither of the two folders exists, so the file cannot be created. The failure still reports
    // the full path that was asked for.
    const std::string missingFolder = (folder_ / "no" / "such" / "shot.png").string();
    std::vector<std::pair<bool, std::string>> reports;
    captureScreen([&](bool saved, const std::string& path) { reports.emplace_back(saved, path); },
                  missingFolder);
    engine_.frame();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].first);
    EXPECT_EQ(reports[0].second, missingFolder);
    EXPECT_TRUE(log.contains("capture: cannot write"));

    // A folder where the file should be: nothing is left behind, not even a partial file.
    fs::create_directories(folder_ / "taken.png");
    captureScreen([&](bool saved, const std::string& path) { reports.emplace_back(saved, path); },
                  "taken.png");
    engine_.frame();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].first);
    // The folder in the way must survive the failed attempt.
    EXPECT_TRUE(fs::is_directory(folder_ / "taken.png"));
    EXPECT_FALSE(fs::exists(folder_ / "taken.png.part"));
}

}  // namespace
