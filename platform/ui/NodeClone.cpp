/*
 * Copies subtrees of widgets and scene-file nodes. cloneNode picks the clone method by the node's
 * dynamic type, and the two clone methods here copy their own state and then call cloneNode for
 * each child, so the copying goes down recursively.
 */
#include "platform/ui/SceneNodes.h"
#include "platform/ui/Widget.h"

namespace ui {
namespace {

void cloneChildrenInto(const engine::Node& source, engine::Node& target) {
    for (const engine::Node* child : source.getChildren()) {
        // A child of another kind yields null and is left out together with its subtree.
        if (engine::Node* copy = cloneNode(child)) {
            target.addChild(copy, child->getLocalZOrder());
        }
    }
}

}  // namespace

SceneNode* SceneNode::clone() const {
    SceneNode* copy = SceneNode::create();
    if (copy == nullptr) {
        return nullptr;
    }
    copyNodeProperties(*this, *copy);
    // The layout rules live in the LayoutTarget base, not in the engine node, so they are copied
    // separately.
    copy->layoutInfo() = layoutInfo();
    cloneChildrenInto(*this, *copy);
    return copy;
}

SceneSprite* SceneSprite::clone() const {
    SceneSprite* copy = SceneSprite::create();
    if (copy == nullptr) {
        return nullptr;
    }
    // A sprite without a frame gives a copy without one.
    if (getSpriteFrame() != nullptr) {
        copy->setSpriteFrame(getSpriteFrame());
    }
    copyNodeProperties(*this, *copy);
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    copy->layoutInfo() = layoutInfo();
    cloneChildrenInto(*this, *copy);
    return copy;
}

engine::Node* cloneNode(const engine::Node* source) {
    if (const auto* widget = dynamic_cast<const Widget*>(source)) {
        return widget->clone();
    }
    if (const auto* sprite = dynamic_cast<const SceneSprite*>(source)) {
        return sprite->clone();
    }
    if (const auto* node = dynamic_cast<const SceneNode*>(source)) {
        return node->clone();
    }
    return nullptr;
}

}  // namespace ui
