/*
 * Drives one ui::Button with simulated touches and checks its clicks, its touch events and the
 * image it draws. SetUp puts the button on the scene and hangs two listeners on it: one counts
 * clicks, the other appends the type of each touch event. The tests then steer touches through
 * engine and read both records, which run on for the whole test, so later gestures are checked
 * against running totals unless events is cleared. Other tests cover drawing while pressed,
 * ownership when the button leaves the scene, and how its size follows its image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

namespace {

using ui::TouchEventType;
using ui_test::UiFixture;

// A 120 x 50 button centred at (640, 360): it covers x 580..700, y 335..385.
class ButtonTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        button = ui::Button::create("test_btn.png", "test_btn_down.png", "test_btn_off.png",
                                    ui::ImageSource::Frame);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // button.
        ASSERT_NE(button, nullptr);
        button->setPosition(640, 360);
        button->addClickEventListener([this](engine::Node* sender) {
            ++clicks;
            EXPECT_EQ(sender, button);
        });
        button->addTouchEventListener(
            [this](engine::Node*, TouchEventType type) { events.push_back(type); });
        engine->scene()->addChild(button);
    }

    ui::Button* button = nullptr;
    int clicks = 0;
    std::vector<TouchEventType> events;
};

TEST_F(ButtonTest, ClickFiresOnReleaseInside) {
    engine->touchDown({600, 360});
    EXPECT_EQ(clicks, 0);  // nothing yet on the press
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getCurrentImage(), "test_btn_down.png");
    // The release is 90 points away from the press but still within x 580..700 and y 335..385.
    // What counts is where the touch ends, not how far it went.
    engine->touchUp({690, 340});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Ended}));
}

TEST_F(ButtonTest, ReleaseOutsideIsNoClick) {
    // The first point presses, each later point moves, and the release happens at the last one.
    // Three points thus give Began, two Moved and one closing event, here Canceled because x 800
    // is past the right edge at 700.
    engine->drag({{640, 360}, {660, 370}, {800, 360}});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events,
              (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Moved,
                                           TouchEventType::Moved, TouchEventType::Canceled}));
    // Leaving and coming back before the release still clicks.
    events.clear();
    engine->drag({{640, 360}, {800, 360}, {650, 350}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.back(), TouchEventType::Ended);
}

TEST_F(ButtonTest, TouchBeganOutsideIsNotClaimed) {
    // One miss on each axis: x 500 is left of 580, and y 400 is above 385 while x is inside.
    engine->tap({500, 360});
    engine->tap({640, 400});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonTest, CancelledTouchIsNoClick) {
    engine->touchDown({640, 360});
    // The cancel comes at the button's centre, so being inside is not enough for a click; the
    // touch has to end normally.
    engine->touchCancel({640, 360});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events.back(), TouchEventType::Canceled);
}

TEST_F(ButtonTest, DisabledButtonIgnoresTouchesAndShowsItsDisabledImage) {
    button->setEnabled(false);
    EXPECT_EQ(button->getCurrentImage(), "test_btn_off.png");
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(events.empty());
    // Disabled while held down: the release clicks nothing.
    button->setEnabled(true);
    engine->touchDown({640, 360});
    button->setEnabled(false);
    engine->touchUp({640, 360});
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, DisabledButtonLetsTheTouchThroughToWhatLiesBelow) {
    ui::Layout* below = ui::Layout::create();
    below->setContentSize({1280, 720});
    below->setTouchEnabled(true);
    int belowClicks = 0;
    below->addClickEventListener([&](engine::Node*) { ++belowClicks; });
    // The layout is added after the button, so only its z-order of -1 puts it underneath.
    engine->scene()->addChild(below, -1);

    engine->tap({640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowClicks, 0);  // the button on top swallowed it
    button->setEnabled(false);
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(ButtonTest, PressedZoomScalesTheDrawnButtonWhileHeld) {
    struct Case {
        bool zoom;
        float zoomScale;
        float heldFactor;
    };
    // While held, the factor is 1 + zoomScale: 0.1 gives 1.1 and -0.2 gives 0.8. The first case
    // has a zoom scale of 0.1 with the zoom switched off and must stay at 1.0.
    for (const Case& c : {Case{false, 0.1f, 1.0f}, Case{true, ui::Button::kDefaultZoomScale, 1.1f},
                          Case{true, -0.2f, 0.8f}, Case{true, -0.4f, 0.6f}}) {
        button->setPressedZoomEnabled(c.zoom);
        button->setZoomScale(c.zoomScale);
        engine->touchDown({640, 360});
        EXPECT_FLOAT_EQ(button->getDrawnZoom(), c.heldFactor);
        ui::WidgetLook look;
        button->describeLook(look);
        ASSERT_FALSE(look.parts.empty());
        // The rectangle is in the button's own coordinates. At factor 1.1 it is 132 wide and runs
        // from -6 to 126, so its middle stays at 60.
        EXPECT_FLOAT_EQ(look.parts[0].rect.size.width, 120 * c.heldFactor);
        EXPECT_FLOAT_EQ(look.parts[0].rect.midX(), 60);  // about the centre
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);       // the node keeps its own scale
        engine->touchUp({640, 360});
        EXPECT_FLOAT_EQ(button->getDrawnZoom(), 1.0f);
    }
}

TEST_F(ButtonTest, ClickMayRemoveTheButton) {
    // The listener detaches the button while its click is still being delivered, so the button
    // must outlive its removal from the scene.
    button->addClickEventListener([](engine::Node* sender) { sender->removeFromParent(); });
    engine->tap({640, 360});
    EXPECT_EQ(engine->scene()->getChildrenCount(), 0u);
    button = nullptr;
    engine->frame();          // the pool lets the button go
    engine->tap({640, 360});  // and no listener of it is left behind
}

TEST_F(ButtonTest, HiddenOrOffSceneButtonIsNotTouched) {
    button->setVisible(false);
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 0);
    button->setVisible(true);
    // The extra reference keeps the button alive while it has no parent. It is given back only
    // after addChild, when the scene holds the button again; releasing earlier could destroy it.
    button->retain();
    button->removeFromParent();
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 0);
    engine->scene()->addChild(button);
    button->release();
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SizeFollowsTheNormalImageUntilGivenOne) {
    ui::Button* plain = ui::Button::create();
    EXPECT_EQ(plain->getContentSize(), (engine::Size{0, 0}));
    plain->loadTextureNormal("test_panel.png", ui::ImageSource::Frame);
    EXPECT_EQ(plain->getContentSize(), (engine::Size{400, 300}));
    // A size set by hand stops the size from following the image: the 120 x 50 picture loaded next
    // leaves it at 50 x 50.
    plain->setContentSize({50, 50});
    plain->loadTextureNormal("test_btn.png", ui::ImageSource::Frame);
    EXPECT_EQ(plain->getContentSize(), (engine::Size{50, 50}));
    // This takes effect at once from the image already loaded, with no need to load it again.
    plain->ignoreContentAdaptWithSize(true);  // "size follows its image"
    EXPECT_EQ(plain->getContentSize(), (engine::Size{120, 50}));
    testing_support::LogCapture log;
    // A frame that cannot be found is logged and the previous normal image stays.
    plain->loadTextureNormal("nowhere.png", ui::ImageSource::Frame);
    EXPECT_EQ(plain->getNormalImage(), "test_btn.png");
    EXPECT_TRUE(log.contains("nowhere.png"));
}

TEST_F(ButtonTest, TouchEnabledAgainAfterTheDispatcherWasClearedListensAgain) {
    engine::Director::getInstance()->getTouchDispatcher()->clear();
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 0);
    // Touch was never switched off on the button, so setting the flag to the value it already has
    // must still register the listener again.
    button->setTouchEnabled(true);
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
