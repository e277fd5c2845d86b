#pragma once

#include "platform/engine/Node.h"

namespace engine {

class Touch;
class TouchEvent;
class TouchListener;

// A full-screen node: the size of the design area, placed by its bottom-left corner. A layer
// can take single touches itself: setTouchEnabled(true) registers a listener at the layer's
// drawing place that calls the four virtual touch operations below.
class Layer : public Node {
public:
    Layer();
    ~Layer() override;

    static Layer* create() { return createObject<Layer>(); }
    bool init() override;
    const char* typeName() const override { return "Layer"; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    // Whether a touch the layer claims reaches nothing below it (default true).
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }

    virtual bool onTouchBegan(Touch* touch, TouchEvent* event);
    virtual void onTouchMoved(Touch* touch, TouchEvent* event);
    virtual void onTouchEnded(Touch* touch, TouchEvent* event);
    virtual void onTouchCancelled(Touch* touch, TouchEvent* event);

private:
    TouchListener* touchListener_ = nullptr;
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
