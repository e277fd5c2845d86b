/*
 * Keeps the state of a partly shown sprite; the drawing code reads it through the getters. The
 * sprite is held by reference and is not added as a child. Colour and opacity set on the timer are
 * therefore passed on to it by hand.
 */
#include "platform/engine/ProgressTimer.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Log.h"

namespace engine {

bool ProgressTimer::init(Sprite* sprite) {
    if (!Node::init()) {
        return false;
    }
    if (sprite == nullptr) {
        ZK_LOGW("ProgressTimer: no sprite");
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == nullptr) {
        return;
    }
    sprite_ = sprite;
    // The size is copied once, so resizing the sprite later needs another setSprite call to be
    // picked up here.
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setColor(Color3B color) {
    Node::setColor(color);
    if (sprite_) {
        sprite_->setColor(color);
    }
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) {
        sprite_->setOpacity(opacity);
    }
}

void ProgressTimer::describe(std::string& out) const {
    Node::describe(out);
    char text[64];
    // The doubled percent sign prints one, so 37.5 gives " radial=37.5%".
    std::snprintf(text, sizeof text, " radial=%g%%", double(percentage_));
    out += text;
    if (reverse_) {
        out += " reversed";
    }
    if (sprite_ && !sprite_->getPictureName().empty()) {
        out += " sprite=\"" + sprite_->getPictureName() + "\"";
    }
}

}  // namespace engine
