/*
 * Clears same-named children and builds masked head pictures, with node names in the tree as the
 * only record of earlier work.
 */
#include "seat/SeatNodes.h"

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Sprite.h"

namespace seatnodes {

void removeAllNamed(engine::Node* parent, const char* name) {
    if (parent == nullptr) {
        return;
    }
    // Names may repeat, so the lookup runs again after each removal until it finds none.
    while (engine::Node* child = parent->getChildByName(name)) {
        child->stopAllActions();
        parent->removeChild(child);
    }
}

engine::Sprite* roundHeadImage(engine::Node* holder, const std::string& mask, engine::Size headSize,
                               bool sizeFromMask) {
    // On reuse the mask and both size arguments are ignored; the first successful call fixes them.
    if (engine::Node* clipping = holder->getChildByName("clipping")) {
        return ui::findChild<engine::Sprite>(clipping, "head");
    }
    // Made before anything is attached, so a failure leaves the holder unchanged and a later call
    // can try again.
    engine::Sprite* stencil = engine::Sprite::create(mask);
    if (stencil == nullptr) {
        return nullptr;
    }
    engine::ClippingNode* clipping = engine::ClippingNode::create(stencil);
    clipping->setName("clipping");
    clipping->setInverted(false);
    clipping->setAlphaThreshold(0.5f);
    engine::Sprite* head = engine::Sprite::create();
    head->setName("head");
    head->setContentSize(sizeFromMask ? stencil->getContentSize() : headSize);
    clipping->addChild(head);
    const engine::Size holderSize = holder->getContentSize();
    // A holder of 100 by 80 gives (50, 40).
    clipping->setPosition(engine::Vec2(holderSize.width / 2, holderSize.height / 2));
    holder->addChild(clipping, 1);
    const engine::Size clipSize = clipping->getContentSize();
    head->setPosition(engine::Vec2(clipSize.width / 2, clipSize.height / 2));
    return head;
}

}  // namespace seatnodes
