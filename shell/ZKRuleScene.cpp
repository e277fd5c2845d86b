/*
 * Builds a node from the rules layout and logs one string of the strings file as a check that it
 * can be read. The constructor runs init, so the children exist at once, and EnterScence and
 * hideAll then only switch visibility.
 */
#include "shell/ZKRuleScene.h"

#include <tinyxml2.h>

#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneReader.h"
#include "shell/ShellSupport.h"

namespace {

constexpr float kBackZoom = -0.2f;

void logFirstString(const std::string& path) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (path.empty() || document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        ZK_LOGD("ZKRuleScene: %s not read", ZKRuleScene::kStringsFile);
        return;
    }
    // The text is taken from the first child of the root element. A missing element, or one
    // without text, logs an empty line.
    const tinyxml2::XMLElement* first = document.FirstChildElement();
    const tinyxml2::XMLElement* entry = first != nullptr ? first->FirstChildElement() : nullptr;
    const char* text = entry != nullptr ? entry->GetText() : nullptr;
    ZK_LOGD("%s", text != nullptr ? text : "");
}

}  // namespace

// Inside a constructor the virtual call reaches this class's init, not an override further down.
ZKRuleScene::ZKRuleScene() { init(); }

ZKRuleScene::~ZKRuleScene() = default;

bool ZKRuleScene::init() {
    if (!engine::Node::init()) {
        return false;
    }
    if (engine::Node* layout = ui::SceneReader::createNode(kLayoutFile)) {
        addChild(layout);
        if (ui::Button* back = shell::bindClick(layout, "btnBackHome", true, [](engine::Node*) {})) {
            back->setZoomScale(kBackZoom);
        }
    }
    logFirstString(engine::ResourceFiles::getInstance()->fullPath(kStringsFile));
    return true;
}

void ZKRuleScene::EnterScence() { setVisible(true); }

void ZKRuleScene::hideAll() { setVisible(false); }
