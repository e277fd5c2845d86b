#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/SpriteFrame.h"
#include "support/EngineHarness.h"

namespace ui_test {

// The object behind a pointer a test expects to be there; a missing one fails the test (the
// test framework reports the exception) instead of crashing it.
template <class T>
T& must(T* pointer, const std::string& what = "object") {
    if (pointer == nullptr) {
        throw std::runtime_error("missing " + what);
    }
    return *pointer;
}

// The engine on a virtual clock, the asset root and the ui test files in the search path, and
// the test frames registered.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<testing_support::EngineHarness>();
        auto* files = engine::ResourceFiles::getInstance();
        files->addSearchPath("ClientZK_VEM");
        files->addSearchPath(std::string(ZK_SOURCE_DIR) + "/tests/platform/ui/data");
        addFrame("test_btn.png", 120, 50);
        addFrame("test_btn_down.png", 120, 50);
        addFrame("test_btn_off.png", 120, 50);
        addFrame("test_panel.png", 400, 300);
        addFrame("test_card.png", 46, 66);
        addFrame("test_box.png", 40, 40);
        addFrame("test_cross.png", 30, 30);
        addFrame("test_bar.png", 400, 20);
        addFrame("test_ball.png", 30, 30);
    }
    void TearDown() override {
        engine.reset();
        engine::ResourceFiles::getInstance()->reset();
    }

    static void addFrame(const std::string& name, float width, float height) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create(name, {width, height}));
    }

    // Runs the display at a frame size with the app's design resolution.
    static void useFrameSize(float width, float height) {
        auto* director = engine::Director::getInstance();
        director->setFrameSize({width, height});
        director->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::NoBorder);
    }

    std::unique_ptr<testing_support::EngineHarness> engine;
};

}  // namespace ui_test
