/*
 * Tests the overlay that blocks input while something is loading. Each test shows it over a scene,
 * runs frames so that it takes its place, and then sends taps or looks up its node by name. A
 * counting layer below the overlay tells whether touches got through. The overlay is one shared
 * instance that belongs to no particular scene, so it has to move along when the scene is replaced
 * and wait when there is none.
 */
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/LoadingOverlay.h"
#include "support/EngineHarness.h"

namespace {

using testing_support::EngineHarness;

// A button-like layer of the screen below the overlay that counts the touches it gets.
class CountingLayer : public engine::Layer {
public:
    static CountingLayer* create() { return engine::createObject<CountingLayer>(); }
    // Returning true claims the touch, which is what makes the matching onTouchEnded arrive.
    bool onTouchBegan(engine::Touch*, engine::TouchEvent*) override {
        ++began;
        return true;
    }
    void onTouchEnded(engine::Touch*, engine::TouchEvent*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

class LoadingOverlayTest : public ::testing::Test {
protected:
    // Adds the layer that stands for the game screen. It has to be touch-enabled, or a count of
    // zero would prove nothing about the overlay.
    CountingLayer* addScreen(engine::Scene* scene) {
        CountingLayer* screen = CountingLayer::create();
        screen->setTouchEnabled(true);
        scene->addChild(screen);
        return screen;
    }

    EngineHarness engine;
    LoadingOverlay* overlay = LoadingOverlay::getInstance();
};

TEST_F(LoadingOverlayTest, SwallowsEveryTouchUntilRemoved) {
    CountingLayer* screen = addScreen(engine.scene());
    int fixedFirst = 0;
    engine::TouchListener* early = engine::TouchListener::create();
    // Counts the touch and then declines it by returning false, so once the overlay is gone the
    // same tap goes on to the screen and both counters reach 1.
    early->onTouchBegan = [&](engine::Touch*, engine::TouchEvent*) { return ++fixedFirst, false; };
    // Registered with a fixed priority of -5 to compete with the overlay for the first look at a
    // touch. The overlay must win even against this listener.
    engine::Director::getInstance()->getTouchDispatcher()->addListenerWithFixedPriority(early, -5);

    overlay->show();
    engine.frame();
    engine.tap({640, 360});
    engine.tap({10, 10});
    engine.drag({{100, 100}, {200, 200}, {300, 300}});
    EXPECT_EQ(screen->began, 0);
    EXPECT_EQ(fixedFirst, 0);

    overlay->remove();
    engine.frame();
    engine.tap({640, 360});
    EXPECT_EQ(screen->began, 1);
    EXPECT_EQ(screen->ended, 1);
    EXPECT_EQ(fixedFirst, 1);
}

TEST_F(LoadingOverlayTest, ShowingTwiceIsOneOverlayAndOneRemoveEndsIt) {
    addScreen(engine.scene());
    // Showing is a state, not a count: after two calls a single remove() must end it.
    overlay->show();
    overlay->show();
    engine.advance(0.5);
    int overlays = 0;
    for (engine::Node* child : engine.scene()->getChildren()) {
        overlays += child->getName() == LoadingOverlay::kNodeName ? 1 : 0;
    }
    EXPECT_EQ(overlays, 1);
    EXPECT_TRUE(overlay->isShown());

    overlay->remove();
    overlay->remove();  // the system removes it on many paths; extra removes do nothing
    engine.frame();
    EXPECT_FALSE(overlay->isShown());
    EXPECT_EQ(engine.scene()->getChildByName(LoadingOverlay::kNodeName), nullptr);
}

TEST_F(LoadingOverlayTest, SpinsOnTopOfTheRunningSceneAndFollowsAReplacement) {
    addScreen(engine.scene());
    overlay->show();
    engine::Node* node = engine.find(LoadingOverlay::kNodeName);
    ASSERT_NE(node, nullptr);
    // Drawn last: above every child the scene has or gets.
    engine::Layer* later = engine::Layer::create();
    // Added after the overlay and with a high order of 5000, yet the overlay's node must still be
    // the last child.
    engine.scene()->addChild(later, 5000);
    EXPECT_EQ(engine.scene()->getChildren().back(), node);

    engine::Node* spinner = node->getChildByName(LoadingOverlay::kSpinnerName);
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->getPosition().x, 640.0f);
    EXPECT_FLOAT_EQ(spinner->getPosition().y, 360.0f);
    engine.advance(0.25);
    // A quarter of a second for 90 degrees means one full turn per second.
    EXPECT_NEAR(spinner->getRotation(), 90.0f, 0.01f);

    engine::Scene* next = engine::Scene::create();
    CountingLayer* nextScreen = addScreen(next);
    engine::Director::getInstance()->replaceScene(next);
    engine.frame();
    ASSERT_EQ(engine.scene(), next);
    engine::Node* moved = engine.find(LoadingOverlay::kNodeName);
    ASSERT_NE(moved, nullptr);
    engine.tap({640, 360});
    EXPECT_EQ(nextScreen->began, 0);
    engine.advance(0.25);
    // The spinner starts from zero in the new scene; had it carried on, it would be near 180. The
    // wide tolerance leaves room for frames run before the advance: at a turn per second, 1/60
    // second is 6 degrees.
    EXPECT_NEAR(moved->getChildByName(LoadingOverlay::kSpinnerName)->getRotation(), 90.0f, 6.1f);

    overlay->remove();
    engine.tap({640, 360});
    EXPECT_EQ(nextScreen->began, 1);
}

TEST_F(LoadingOverlayTest, ShownBeforeAnySceneAppearsWithTheFirstOne) {
    // Takes away the harness's scene, so show() has nothing to attach to. The request must be
    // remembered: no node exists after the first frame, and it appears once a scene runs.
    engine::Director::getInstance()->reset();
    overlay->reset();
    overlay->show();
    engine.frame();
    EXPECT_EQ(overlay->getNode(), nullptr);
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    engine.frame();
    EXPECT_NE(engine.find(LoadingOverlay::kNodeName), nullptr);
}

}  // namespace
