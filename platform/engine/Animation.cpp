/*
 * Holds timed lists of sprite frames, a process-wide table of them by name, and the action that
 * plays one on a sprite. Animate takes its duration from the animation once, in init, but reads
 * the frames and the delay again on each update, so an animation should be filled and timed before
 * an Animate is made from it. While playing, start remembers the sprite's picture, update picks
 * the frame from the elapsed time, and stop can put the old picture back.
 */
#include "platform/engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Clock.h"
#include "platform/engine/ImageFiles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"

namespace engine {

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    // Null entries are skipped, so the animation can end up with fewer frames, and a shorter
    // duration, than the list passed in.
    for (SpriteFrame* frame : frames) {
        addSpriteFrame(frame);
    }
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        ZK_LOGW("Animation: no frame to add");
        return;
    }
    frames_.emplace_back(frame);
}

bool Animation::addSpriteFrameWithName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        return false;
    }
    addSpriteFrame(frame);
    return true;
}

bool Animation::addSpriteFrameWithFile(const std::string& imageFile) {
    const auto size = ImageFiles::instance().sizeOf(imageFile);
    if (!size) {
        return false;
    }
    addSpriteFrame(SpriteFrame::create(imageFile, *size));
    return true;
}

AnimationCache* AnimationCache::getInstance() {
    // Created on first use and never deleted, so the frames it holds are not released by static
    // destruction at exit.
    static AnimationCache* cache = new AnimationCache();
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (animation == nullptr) {
        ZK_LOGW("AnimationCache: no animation for \"%s\"", name.c_str());
        return;
    }
    // A name already in use gets the new animation, and the cache drops its hold on the old one.
    animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto found = animations_.find(name);
    if (found == animations_.end()) {
        ZK_LOGW("AnimationCache: no animation \"%s\"", name.c_str());
        return nullptr;
    }
    // The cache keeps its reference; a caller that needs the animation beyond its removal must
    // hold its own.
    return found->second.get();
}

void AnimationCache::removeAll() {
    // The map is emptied before the animations are released at the end of the scope, so code run
    // by their destruction would find an empty cache.
    auto animations = std::move(animations_);
    animations_.clear();
}

bool Animate::init(Animation* animation) {
    // The negated comparison also turns away a NaN delay.
    if (animation == nullptr || animation->getFrames().empty() || !(animation->getDelayPerUnit() > 0.0f)) {
        ZK_LOGW("Animate: no animation, or one without frames or time");
        return false;
    }
    animation_ = animation;
    setDuration(animation->getDuration() * animation->getLoops());
    return true;
}

void Animate::start(Node* target) {
    FiniteTimeAction::start(target);
    // No index equals -1, so the first update sets a picture even when the action is started
    // again.
    shown_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite != nullptr ? sprite->getSpriteFrame() : nullptr;
    if (sprite == nullptr) {
        ZK_LOGW("Animate: the node \"%s\" is not a sprite", target->getName().c_str());
    }
}

void Animate::update(float progress) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite == nullptr) {
        return;
    }
    const auto& frames = animation_->getFrames();
    // The end needs its own case: with 4 frames and 2 loops the step would be 8, and 8 % 4 would
    // wrap to the first frame instead of staying on the last.
    if (progress >= 1.0f) {
        if (animation_->getRestoreOriginalFrame() && original_) {
            sprite->setSpriteFrame(original_.get());
        } else {
            sprite->setSpriteFrame(frames.back().get());
        }
        return;
    }
    // Counted from the elapsed time, so a frame boundary that a frame of the loop reaches
    // exactly shows the next picture.
    const double units = getElapsed() / animation_->getDelayPerUnit();
    // With 4 frames of 0.25 s, an elapsed 1.25 s gives 5 units, so step 5 and index 1, the second
    // picture of the second loop.
    const long step = static_cast<long>(std::floor(units + kTimeEpsilon));
    const long index = step % static_cast<long>(frames.size());
    if (index != shown_) {
        shown_ = index;
        sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)].get());
    }
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    // Only a run cut short is restored here; update chooses the picture for a normal end.
    if (sprite != nullptr && !isStopped() && !isDone() && animation_->getRestoreOriginalFrame() && original_) {
        sprite->setSpriteFrame(original_.get());
    }
    FiniteTimeAction::stop();
}

}  // namespace engine
