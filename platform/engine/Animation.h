#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/SpriteFrame.h"

namespace engine {

// Frames shown one after another, each for `delayPerUnit` seconds, `loops` times over.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1) {
        return createObject<Animation>(frames, delayPerUnit, loops);
    }
    static Animation* create() { return createObject<Animation>(std::vector<SpriteFrame*>{}, 0.0f, 1u); }
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    // A miss of the frame cache logs and adds nothing.
    bool addSpriteFrameWithName(const std::string& frameName);
    // A whole image file as the next frame, sized by its picture; a missing or unreadable file
    // logs and adds nothing.
    bool addSpriteFrameWithFile(const std::string& imageFile);
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // Whether the sprite shows its earlier picture again when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    // One loop.
    double getDuration() const { return static_cast<double>(delayPerUnit_) * frames_.size(); }

private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0.0f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Animations by name, made once and used by many sprites.
class AnimationCache {
public:
    static AnimationCache* getInstance();

    void addAnimation(Animation* animation, const std::string& name);
    // None, with a log line, for an unknown name.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name) { animations_.erase(name); }
    void removeAll();

private:
    AnimationCache() = default;
    std::map<std::string, RefPtr<Animation>> animations_;
};

// Plays an animation on a sprite: frame i shows from i x delay until the next one.
class Animate : public FiniteTimeAction {
public:
    // None (with a log line) for no animation or one without frames or time.
    static Animate* create(Animation* animation) { return createObject<Animate>(animation); }
    bool init(Animation* animation);
    void start(Node* target) override;
    void stop() override;
    Animation* getAnimation() const { return animation_.get(); }

protected:
    void update(float progress) override;

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    long shown_ = -1;
};

}  // namespace engine
