/*
 * Scripted touches are sent to one button in a test scene, and the results are read back from the
 * button and from what its listeners recorded. The fixture adds the button as a child of the
 * scene, counts clicks in one listener and logs raw touch events in order in another. Touches are
 * delivered synchronously, so an expectation can directly follow the call that sends one. Counters
 * and the event log add up over a test, so a test with several gestures either resets them or
 * expects running totals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/RefPtr.h"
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

    // A plain pointer that owns nothing: the scene keeps the button alive. A test that takes the
    // button out of its parent and still needs it must hold a reference first.
    ui::Button* button = nullptr;
    int clicks = 0;
    std::vector<TouchEventType> events;
};

TEST_F(ButtonTest, ClickFiresOnReleaseInside) {
    engine->touchDown({600, 360});
    EXPECT_EQ(clicks, 0);  // nothing yet on the press
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getCurrentImage(), "test_btn_down.png");
    // Still inside, since 690 < 700 and 340 > 335, but far from the press point: a click needs no
    // matching position. No move is sent, so the log holds just Began and Ended.
    engine->touchUp({690, 340});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Ended}));
}

TEST_F(ButtonTest, ReleaseOutsideIsNoClick) {
    // The first point is the press, each later one a move, and the release comes at the last. With
    // x = 800 past the right edge at 700, that release is reported as Canceled instead of Ended.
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
    // Each tap misses on one axis only: 500 is left of 580 at the right height, and 400 is above
    // 385 at the right x.
    engine->tap({500, 360});
    engine->tap({640, 400});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonTest, CancelledTouchIsNoClick) {
    engine->touchDown({640, 360});
    // The cancel lands on the button's centre, so it is the cancel itself, not the position, that
    // prevents the click.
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
    // Order -1 puts the layout beneath the button, which was added earlier with the default order.
    engine->scene()->addChild(below, -1);

    engine->tap({640, 360});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowClicks, 0);  // the button on top swallowed it
    button->setEnabled(false);
    engine->tap({640, 360});
    // Still the one click from the first tap; the second went to the layout.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(ButtonTest, PressedZoomScalesTheDrawnButtonWhileHeld) {
    struct Case {
        bool zoom;
        float zoomScale;
        // Expected drawn factor during a press: 1 + zoomScale with zoom on, so -0.2 gives 0.8, and
        // 1 with zoom off whatever the scale.
        float heldFactor;
    };
    for (const Case& c : {Case{false, 0.1f, 1.0f}, Case{true, ui::Button::kDefaultZoomScale, 1.1f},
                          Case{true, -0.2f, 0.8f}, Case{true, -0.4f, 0.6f}}) {
        button->setPressedZoomEnabled(c.zoom);
        button->setZoomScale(c.zoomScale);
        engine->touchDown({640, 360});
        EXPECT_FLOAT_EQ(button->getDrawnZoom(), c.heldFactor);
        ui::WidgetLook look;
        button->describeLook(look);
        ASSERT_FALSE(look.parts.empty());
        // The unscaled width is 120, so a factor of 1.1 gives 132 and 0.6 gives 72. The middle
        // stays at 60, half of 120, because both sides grow or shrink equally.
        EXPECT_FLOAT_EQ(look.parts[0].rect.size.width, 120 * c.heldFactor);
        EXPECT_FLOAT_EQ(look.parts[0].rect.midX(), 60);  // about the centre
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);       // the node keeps its own scale
        engine->touchUp({640, 360});
        EXPECT_FLOAT_EQ(button->getDrawnZoom(), 1.0f);
    }
}

TEST_F(ButtonTest, ClickMayRemoveTheButton) {
    button->addClickEventListener([](engine::Node* sender) { sender->removeFromParent(); });
    engine->tap({640, 360});
    EXPECT_EQ(engine->scene()->getChildrenCount(), 0u);
    // Cleared before the frame runs, as the pointer would dangle afterwards.
    button = nullptr;
    engine->frame();          // the pool lets the button go
    engine->tap({640, 360});  // and no listener of it is left behind
}

TEST_F(ButtonTest, HiddenOrOffSceneButtonIsNotTouched) {
    button->setVisible(false);
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 0);
    button->setVisible(true);
    // Removal drops the scene's reference, so this one keeps the button alive while it is
    // detached. It is released only after addChild has given the scene a new one.
    button->retain();
    button->removeFromParent();
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 0);
    engine->scene()->addChild(button);
    button->release();
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 1);
}

// A panel of a mask over the whole screen and the fixture's button: one finger holds the
// button while something closes the panel, as another finger's press can.
TEST_F(ButtonTest, AWidgetHiddenOrTakenAwayWhilePressedForgetsThePress) {
    engine::RefPtr<engine::Node> held(button);
    ui::Layout* mask = ui::Layout::create();
    mask->setContentSize({1280, 720});
    mask->setTouchEnabled(true);
    int maskClicks = 0;
    mask->addClickEventListener([&](engine::Node*) { ++maskClicks; });
    engine::Node* panel = engine::Node::create();
    // The mask lies under the button, so (640, 360) reaches the button and (100, 100) the mask.
    panel->addChild(mask, -1);
    button->removeFromParent();
    panel->addChild(button);
    engine->scene()->addChild(panel);
    engine::RefPtr<engine::Node> heldPanel(panel);

    struct Way {
        const char* what;
        bool wholePanel;  // the mask goes with it
        std::function<void()> close;
        std::function<void()> open;
    };
    // Keeps the original scene alive while another replaces it, so that it can be put back.
    engine::RefPtr<engine::Scene> scene(engine->scene());
    // Each open undoes its close, so every way starts from the same tree.
    const std::vector<Way> ways = {
        {"the panel hidden", true, [&] { panel->setVisible(false); }, [&] { panel->setVisible(true); }},
        {"the button hidden", false, [&] { button->setVisible(false); }, [&] { button->setVisible(true); }},
        {"the panel removed", true, [&] { panel->removeFromParent(); }, [&] { scene->addChild(panel); }},
        {"the button removed", false, [&] { button->removeFromParent(); }, [&] { panel->addChild(button); }},
        {"the scene replaced", true,
         [&] { engine::Director::getInstance()->replaceScene(engine::Scene::create()); engine->frame(); },
         [&] { engine::Director::getInstance()->replaceScene(scene.get()); engine->frame(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        events.clear();
        std::vector<std::pair<ui::Widget*, engine::Vec2>> presses = {{button, {640, 360}}};
        // The mask is pressed only where it disappears too; hiding the button alone gives the mask
        // no reason to forget its press.
        if (way.wholePanel) {
            presses.emplace_back(mask, engine::Vec2{100, 100});
        }
        for (const auto& [pressed, on] : presses) {
            engine->touchDown(on);
            ASSERT_TRUE(pressed->isHighlighted());
            way.close();
            EXPECT_FALSE(pressed->isHighlighted()) << "forgotten at once";
            way.open();
            EXPECT_FALSE(pressed->isHighlighted()) << "shown again, drawn unpressed";
            // Two units aside is still within the widget, so a highlight that followed position
            // alone would come back here.
            engine->touchMove({on.x + 2, on.y});
            EXPECT_FALSE(pressed->isHighlighted()) << "the rest of that touch is not its";
            engine->touchUp(on);
        }
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(maskClicks, 0);
        // The button is pressed once per way and the mask does not write to this log, so a single
        // Began means no Moved, Ended or Canceled followed.
        EXPECT_EQ(events, std::vector<TouchEventType>{TouchEventType::Began}) << "no callback is told";

        engine->tap({640, 360});
        engine->tap({100, 100});
        EXPECT_EQ(clicks, 1) << "a fresh touch presses it again";
        EXPECT_EQ(maskClicks, 1);
        clicks = 0;
        maskClicks = 0;
    }
}

TEST_F(ButtonTest, AButtonWhosePressClosesItsPanelIsNotLeftPressed) {
    engine::Node* panel = engine::Node::create();
    engine->scene()->addChild(panel);
    engine::RefPtr<engine::Node> held(button);
    button->removeFromParent();
    panel->addChild(button);
    // The panel is hidden from inside the press callback, before touchDown returns, so the
    // highlight must not be left on once the callback is done.
    button->addTouchEventListener([&](engine::Node*, TouchEventType type) {
        if (type == TouchEventType::Began) {
            panel->setVisible(false);
        }
    });
    engine->touchDown({640, 360});
    EXPECT_FALSE(button->isHighlighted());
    panel->setVisible(true);
    EXPECT_FALSE(button->isHighlighted());
    engine->touchUp({640, 360});
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, APressForgottenOnOneFingerLeavesTheOtherFingersPress) {
    ui::Button* other = ui::Button::create("test_btn.png", "test_btn_down.png", "", ui::ImageSource::Frame);
    // Well below the fixture's button, so each finger lands on just one of the two.
    other->setPosition(640, 200);
    int otherClicks = 0;
    other->addClickEventListener([&](engine::Node*) { ++otherClicks; });
    engine::Node* panel = engine::Node::create();
    engine->scene()->addChild(panel);
    panel->addChild(other);

    engine->touchDown({640, 360}, 0);
    engine->touchDown({640, 200}, 1);
    panel->setVisible(false);
    panel->setVisible(true);
    EXPECT_TRUE(button->isHighlighted()) << "outside the hidden panel";
    EXPECT_FALSE(other->isHighlighted());
    engine->touchUp({640, 200}, 1);
    engine->touchUp({640, 360}, 0);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SizeFollowsTheNormalImageUntilGivenOne) {
    ui::Button* plain = ui::Button::create();
    EXPECT_EQ(plain->getContentSize(), (engine::Size{0, 0}));
    plain->loadTextureNormal("test_panel.png", ui::ImageSource::Frame);
    EXPECT_EQ(plain->getContentSize(), (engine::Size{400, 300}));
    // An explicit size stops the button from following its image: loading the 120 x 50 picture
    // next leaves it at 50 x 50.
    plain->setContentSize({50, 50});
    plain->loadTextureNormal("test_btn.png", ui::ImageSource::Frame);
    EXPECT_EQ(plain->getContentSize(), (engine::Size{50, 50}));
    // Takes effect at once, without loading the image again.
    plain->ignoreContentAdaptWithSize(true);  // "size follows its image"
    EXPECT_EQ(plain->getContentSize(), (engine::Size{120, 50}));
    testing_support::LogCapture log;
    // A failed load keeps the previous image and logs the missing name, which the capture must
    // already be listening for.
    plain->loadTextureNormal("nowhere.png", ui::ImageSource::Frame);
    EXPECT_EQ(plain->getNormalImage(), "test_btn.png");
    EXPECT_TRUE(log.contains("nowhere.png"));
}

TEST_F(ButtonTest, TouchEnabledAgainAfterTheDispatcherWasClearedListensAgain) {
    engine::Director::getInstance()->getTouchDispatcher()->clear();
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 0);
    // Touch was already enabled, so this call has to register the listener again even though the
    // setting does not change.
    button->setTouchEnabled(true);
    engine->tap({640, 360});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
