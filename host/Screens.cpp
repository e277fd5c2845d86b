/*
 * Finds what is on the screen and touches it, for the pilot and the stages. Lookups go through
 * onStage() and give null for a missing or hidden node, and touches go to the director's
 * dispatcher as one finger, so a press, its moves and its release belong together.
 */
#include "host/Screens.h"

#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "platform/ui/XmlLayout.h"
#include "services/NoticeMsg.h"
#include "shell/ZKScenceManager.h"
#include "table/ZKGameManager.h"
#include "table/ZKMJGameScence.h"

namespace host::screens {
namespace {

// The one finger the host plays with.
constexpr int kFinger = 0;

engine::TouchDispatcher& touches() { return *engine::Director::getInstance()->getTouchDispatcher(); }

bool onStage(const engine::Node* node) {
    return node != nullptr && node->isRunning() && utility::isNodeVisible(node);
}

}  // namespace

bool visible(const engine::Node* node) { return onStage(node); }

// Needs a node that is not null. A node of 80 by 40 gives the local point (40, 20), which is then
// turned into the world coordinates that touches use.
engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

engine::Node* shownLobbyScene(int tag) {
    ZKScenceManager* scenes = ZKScenceManager::pInstance();
    engine::Node* root = scenes != nullptr ? scenes->getRootNode() : nullptr;
    engine::Node* scene = root != nullptr ? root->getChildByTag(tag) : nullptr;
    return onStage(scene) ? scene : nullptr;
}

ZKMJGameScence* shownTable() {
    ZKGameManager* games = ZKGameManager::pInstance();
    ZKMJGameScence* table = games != nullptr ? games->getTable() : nullptr;
    return onStage(table) ? table : nullptr;
}

bool overlayShown() {
    LoadingOverlay* overlay = LoadingOverlay::pInstance();
    return overlay != nullptr && overlay->isShown();
}

bool topMessageShown() {
    NoticeMsg* notice = NoticeMsg::pInstance();
    return notice != nullptr && onStage(ui::XmlLayout::find(notice, "TopNoticeMsgBack"));
}

// Looks for a plain text first and then for a digit atlas. A missing widget and an empty text both
// give "", so callers test for empty alone.
std::string textOf(const engine::Node* root, const std::string& name) {
    if (root == nullptr) {
        return "";
    }
    if (auto* text = ui::findWidget<ui::Text>(root, name)) {
        return text->getString();
    }
    if (auto* digits = ui::findWidget<ui::TextAtlas>(root, name)) {
        return digits->getDrawnString();
    }
    return "";
}

void touchDown(engine::Vec2 point) { touches().touchBegan(kFinger, point); }
void touchMove(engine::Vec2 point) { touches().touchMoved(kFinger, point); }
void touchUp(engine::Vec2 point) { touches().touchEnded(kFinger, point); }

// Press and release come with no frame between them.
void tap(engine::Vec2 point) {
    touchDown(point);
    touchUp(point);
}

bool tapNode(const engine::Node* node) {
    // Accepts null, so the result of a failed lookup can be passed straight in; nothing is touched
    // then.
    if (!onStage(node)) {
        return false;
    }
    tap(centreOf(node));
    return true;
}

}  // namespace host::screens
