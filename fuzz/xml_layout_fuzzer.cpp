// XML widget layouts and skins as a damaged install can hold them. The input is a skins file
// and a layout file; the layout is built into a node, its buttons are bound and pressed, texts
// set, entry and exit steps played and the whole drawn. The tree must stay consistent, and a
// press must reach only the callback its button names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/WidgetData.h"
#include "platform/ui/XmlLayout.h"
#include "support/EngineHarness.h"

namespace {

// tinyxml2 refuses documents nested deeper than a few hundred elements.
constexpr int kMaxTreeDepth = 600;

testing_support::EngineHarness* harness = nullptr;

// Every widget below `root`, parents first.
void collect(engine::Node* root, std::vector<engine::Node*>& out) {
    out.push_back(root);
    for (engine::Node* child : root->getChildren()) {
        collect(child, out);
    }
}

void pressButtons(engine::Node* root) {
    int presses = 0;
    const int bound = ui::XmlLayout::bindButton(
        root, "Button_PopAccess", [&presses](engine::Node*, const ui::WidgetData*) { ++presses; });
    FUZZ_CHECK(bound >= 0, "a negative count of bound buttons");
    std::vector<engine::Node*> nodes;
    collect(root, nodes);
    int tapped = 0;
    for (engine::Node* node : nodes) {
        auto* button = dynamic_cast<ui::Button*>(node);
        if (button == nullptr || !button->isRunning() || !button->isVisibleInTree()) {
            continue;
        }
        const engine::Vec2 centre = button->convertToWorldSpace(engine::Vec2(
            button->getContentSize().width / 2, button->getContentSize().height / 2));
        harness->tap(centre);
        ++tapped;
    }
    FUZZ_CHECK(presses <= tapped, "more presses than taps");
}

void playActions(engine::Node* root) {
    std::vector<engine::Node*> nodes;
    collect(root, nodes);
    for (engine::Node* node : nodes) {
        ui::XmlLayout::runEntryAction(node);
    }
    harness->advance(0.5);
    for (engine::Node* node : nodes) {
        ui::XmlLayout::runExitAction(node);
    }
    harness->advance(0.5);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    harness = new testing_support::EngineHarness();
    engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
    engine::ResourceFiles::getInstance()->addSearchPath(fuzzing::scratchFolder(), true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader input(data, size);
    const uint8_t flags = input.u8();
    const std::vector<uint8_t> skins = input.sized();
    const std::vector<uint8_t> layout = input.rest();
    const std::string folder = fuzzing::scratchFolder();
    FUZZ_CHECK(fuzzing::writeFile(folder + "/FuzzSkins.xml", skins.data(), skins.size()) &&
                   fuzzing::writeFile(folder + "/FuzzLayout.xml", layout.data(), layout.size()),
               "cannot write the scratch files");

    ui::WidgetSkins::shared().clear();
    ui::WidgetSkins::shared().loadFile("FuzzSkins.xml");

    // A node with a size, or none so that the layout places itself on the screen.
    engine::RefPtr<engine::Node> into(engine::Node::create());
    if ((flags & 1) != 0) {
        into->setContentSize(engine::Size(640, 360));
    }
    harness->scene()->addChild(into.get());
    if (ui::XmlLayout::build(into.get(), "FuzzLayout.xml")) {
        fuzzing::checkTree(into.get(), kMaxTreeDepth);
        for (const char* name : {"AccessTxt", "TopMsg", "btnOk", "a"}) {
            ui::XmlLayout::setText(into.get(), name, "文字 #");
            ui::XmlLayout::setVisible(into.get(), name, (flags & 2) != 0);
        }
        pressButtons(into.get());
        playActions(into.get());
        fuzzing::checkTree(harness->scene(), kMaxTreeDepth + 1);
        engine::renderScene(harness->scene(), engine::Size(160, 90));
    } else {
        FUZZ_CHECK(into->getChildrenCount() == 0, "a failed build that added widgets");
    }
    into->removeFromParentAndCleanup(true);
    harness->frame();
    return 0;
}
