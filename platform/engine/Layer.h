#pragma once

#include <vector>

#include "platform/engine/Node.h"

namespace engine {

class Touch;
class TouchEvent;
class TouchListener;
class MultiTouchListener;

// A full-screen node: the size of the design area, placed by its bottom-left corner. A layer
// can take touches itself: setTouchEnabled(true) registers a listener at the layer's drawing
// place. In the one-by-one mode (the default) it calls the four single-touch operations below;
// in the all-at-once mode the four multi-touch operations, with the touches that no
// single-touch listener swallowed (TouchDispatcher).
class Layer : public Node {
public:
    enum class TouchMode { OneByOne, AllAtOnce };

    Layer();
    ~Layer() override;

    static Layer* create() { return createObject<Layer>(); }
    bool init() override;
    const char* typeName() const override { return "Layer"; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr || multiTouchListener_ != nullptr; }
    // Changing the mode of an enabled layer registers it anew in the new mode.
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    // Whether a touch the layer claims reaches nothing below it (default true).
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }

    virtual bool onTouchBegan(Touch* touch, TouchEvent* event);
    virtual void onTouchMoved(Touch* touch, TouchEvent* event);
    virtual void onTouchEnded(Touch* touch, TouchEvent* event);
    virtual void onTouchCancelled(Touch* touch, TouchEvent* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, TouchEvent* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, TouchEvent* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, TouchEvent* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, TouchEvent* event);

private:
    void enableOneByOne();
    void enableAllAtOnce();
    void disableTouches();

    TouchListener* touchListener_ = nullptr;
    MultiTouchListener* multiTouchListener_ = nullptr;
    TouchMode touchMode_ = TouchMode::OneByOne;
    bool swallowsTouches_ = true;
};

// A layer filled with one colour; its opacity is the fill's alpha.
class LayerColor : public Layer {
public:
    static LayerColor* create() { return createObject<LayerColor>(Color4B{0, 0, 0, 0}); }
    static LayerColor* create(Color4B color) { return createObject<LayerColor>(color); }
    static LayerColor* create(Color4B color, float width, float height) {
        return createObject<LayerColor>(color, width, height);
    }
    using Layer::init;
    bool init(Color4B color);
    bool init(Color4B color, float width, float height);
    const char* typeName() const override { return "LayerColor"; }
};

}  // namespace engine
