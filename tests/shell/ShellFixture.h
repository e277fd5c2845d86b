#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "platform/ui/XmlLayout.h"
#include "services/NoticeMsg.h"
#include "services/PopScence.h"
#include "services/RoomTestSupport.h"
#include "services/ServicesTestSupport.h"
#include "services/UserInfo.h"
#include "support/EngineHarness.h"

// What the shell's screen tests share: the engine on the virtual clock with the app's asset
// root, widget skins and script tables, a settings store of the test's own and the notice
// banner in the running scene; taps on widgets by name; captures to look at.
namespace shelltest {

// The world point in the middle of a node.
inline engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// The first direct child of `parent` that is a T; none when there is none or no parent.
template <class T>
T* childOfType(const engine::Node* parent) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : parent->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) {
            return found;
        }
    }
    return nullptr;
}

// The string of a text or digit-atlas widget below `root`; "<missing>" when there is none.
inline std::string textOf(const engine::Node* root, const std::string& name) {
    if (auto* text = ui::findWidget<ui::Text>(root, name)) {
        return text->getString();
    }
    if (auto* digits = ui::findWidget<ui::TextAtlas>(root, name)) {
        return digits->getString();
    }
    return "<missing>";
}

// Taps the middle of the widget `name` below `root` (depth first); false (and a failure) when
// it is missing.
inline bool tapWidget(testing_support::EngineHarness& harness, const engine::Node* root, const std::string& name) {
    engine::Node* node = ui::seekByName(root, name);
    if (node == nullptr) {
        ADD_FAILURE() << "no widget " << name;
        return false;
    }
    harness.tap(centreOf(node));
    return true;
}

// Draws the running scene into captures/shell/<name>.png beside the test program.
inline void capture(const testing_support::EngineHarness& harness, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path("captures") / "shell";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(harness.capturePng((folder / (name + ".png")).string()));
}

using roomtest::releaseServiceSingletons;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ASSERT_TRUE(ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml"));
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValue.xml"));
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml"));
        engine.scene()->addChild(NoticeMsg::getInstance(), 1000);
    }

    void TearDown() override {
        engine.scene()->removeAllChildren();
        engine.frame();
        releaseServiceSingletons();
    }

    bool tapWidget(const engine::Node* root, const std::string& name) {
        return shelltest::tapWidget(engine, root, name);
    }

    // The text of the top banner while it is shown, else "".
    std::string topMessage() const {
        engine::Node* back = ui::XmlLayout::find(NoticeMsg::getInstance(), "TopNoticeMsgBack");
        auto* text = ui::XmlLayout::find<ui::Text>(NoticeMsg::getInstance(), "TopMsg");
        if (back == nullptr || text == nullptr || !back->isVisible()) {
            return "";
        }
        return text->getString();
    }

    // Draws the running scene into captures/shell/<name>.png beside the test program.
    void capture(const std::string& name) { shelltest::capture(engine, name); }

    svctest::TempSettings settings;
    testing_support::EngineHarness engine;
};

}  // namespace shelltest

namespace shelltest {

// Collects the log lines of every level, debug included, while it lives.
class DebugLog {
public:
    DebugLog() : previous_(engine::logLevel()) { engine::setLogLevel(engine::LogLevel::Debug); }
    ~DebugLog() { engine::setLogLevel(previous_); }
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
    bool contains(const std::string& part) const { return lines_.contains(part); }
    const std::vector<std::string>& lines() const { return lines_.lines(); }

private:
    engine::LogLevel previous_;
    testing_support::LogCapture lines_;
};

}  // namespace shelltest
