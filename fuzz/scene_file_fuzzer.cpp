// Editor scene files and sprite sheets as a damaged install can hold them: the input is the
// JSON file the loader reads. The tree it builds must be consistent and bounded, survive the
// layout pass, its timeline, a few frames in the running scene, a clone and a drawing pass;
// a sheet must register only frames of a sane size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/engine/Director.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Timeline.h"
#include "platform/ui/Widget.h"
#include "support/EngineHarness.h"

namespace {

// The reader cuts nesting off at 64 levels; the root and the scene sit above it.
constexpr int kMaxTreeDepth = 70;

testing_support::EngineHarness* harness = nullptr;

void loadScene() {
    engine::RefPtr<engine::Node> root(ui::SceneReader::createNode("fuzz_scene.csb"));
    if (!root) {
        return;
    }
    fuzzing::checkTree(root.get(), kMaxTreeDepth);
    FUZZ_CHECK(root->getParent() == nullptr, "a loaded tree that already has a parent");
    root->setContentSize(engine::Director::getInstance()->getVisibleSize());
    ui::doLayout(root.get());
    harness->scene()->addChild(root.get());
    if (ui::Timeline* timeline = ui::SceneReader::createTimeline("fuzz_scene.csb")) {
        timeline->gotoFrameAndPlay(0, true);
        root->runAction(timeline);
    }
    harness->frames(3);
    fuzzing::checkTree(harness->scene(), kMaxTreeDepth + 1);
    if (auto* widget = dynamic_cast<ui::Widget*>(root.get())) {
        engine::RefPtr<ui::Widget> copy(widget->clone());
        if (copy) {
            fuzzing::checkTree(copy.get(), kMaxTreeDepth);
        }
    }
    engine::renderScene(harness->scene(), engine::Size(160, 90));
    root->removeFromParentAndCleanup(true);
    FUZZ_CHECK(harness->scene()->getChildrenCount() == 0, "the scene kept a removed tree");
}

void loadSheet() {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->removeAll();
    cache->addSpriteFramesWithFile("fuzz_sheet.plist");
    for (const char* name : {"s_card1.png", "btn_out.png", "a", ""}) {
        if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name)) {
            const engine::Size size = frame->getOriginalSize();
            FUZZ_CHECK(std::isfinite(size.width) && std::isfinite(size.height) &&
                           size.width >= 0 && size.height >= 0,
                       "a frame of a size that is not a size");
        }
    }
    cache->removeAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    harness = new testing_support::EngineHarness();
    engine::ResourceFiles::getInstance()->addSearchPath(fuzzing::scratchFolder(), true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the kind of file; the rest is the file.
    const bool sheet = (data[0] & 1) != 0;
    const std::string path =
        fuzzing::scratchFolder() + (sheet ? "/fuzz_sheet.json" : "/fuzz_scene.json");
    FUZZ_CHECK(fuzzing::writeFile(path, data + 1, size - 1), "cannot write the scratch file");
    if (sheet) {
        loadSheet();
    } else {
        loadScene();
    }
    harness->frame();
    return 0;
}
