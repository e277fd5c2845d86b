/*
 * Gives a node one picture, found by frame name, passed as a frame or read from an image file.
 * Names go through the shared frame cache and image files get a new frame of their own, so both
 * end in setSpriteFrame(SpriteFrame*), which stores the frame and takes over its size.
 */
#include "platform/engine/Sprite.h"

#include "platform/engine/ImageFiles.h"
#include "platform/engine/Log.h"

namespace engine {

Sprite::Sprite() = default;

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame != nullptr ? createObject<Sprite>(frame) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        ZK_LOGW("Sprite::createWithSpriteFrame without a frame");
        return nullptr;
    }
    return createObject<Sprite>(frame);
}

bool Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

// Node set-up runs first; a picture that cannot be set then fails the whole init.
bool Sprite::init(const std::string& imageFile) { return init() && setTexture(imageFile); }

bool Sprite::init(SpriteFrame* frame) { return init() && setSpriteFrame(frame); }

bool Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        ZK_LOGW("Sprite::setSpriteFrame without a frame");
        return false;
    }
    frame_ = frame;
    setContentSize(frame->getOriginalSize());
    return true;
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    // An unknown name arrives as null, so it logs twice and the current picture stays.
    return setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

bool Sprite::setTexture(const std::string& imageFile) {
    const auto size = ImageFiles::instance().sizeOf(imageFile);
    if (!size) {
        return false;
    }
    // Made without a sheet name, so isSheetFrame() is false and describe() writes image= instead
    // of frame=.
    return setSpriteFrame(SpriteFrame::create(imageFile, *size));
}

const std::string& Sprite::getPictureName() const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return frame_ ? frame_->getName() : none;
}

void Sprite::describe(std::string& out) const {
    Node::describe(out);
    if (frame_) {
        out += (isSheetFrame() ? " frame=\"" : " image=\"") + frame_->getName() + "\"";
    }
    if (flippedX_) {
        out += " flipX";
    }
    if (flippedY_) {
        out += " flipY";
    }
}

}  // namespace engine
