/*
 * Connects a layer to the touch dispatcher through at most one listener at a time, whose callbacks
 * forward to the layer's virtual handlers. A non-null listener pointer is itself the enabled
 * state, and the layer holds one reference on the listener until disableTouches gives it back.
 * setTouchEnabled picks the kind of listener from the mode, so the old listener has to go before
 * the mode changes. The default handlers do nothing and claim no touch; a subclass overrides those
 * of the mode it uses. The colour-filled layer at the end keeps its fill in the node's colour and
 * opacity.
 */
#include "platform/engine/Layer.h"

#include "platform/engine/Director.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {

Layer::Layer() = default;

// The listeners' callbacks capture a bare pointer to the layer, so they must leave the dispatcher
// before the layer is gone.
Layer::~Layer() { setTouchEnabled(false); }

bool Layer::init() {
    if (!Node::init()) {
        return false;
    }
    // With the anchor ignored for placing, the position names the bottom-left corner, while
    // scaling and rotation still work about the centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (!enabled) {
        disableTouches();
    } else if (touchMode_ == TouchMode::OneByOne) {
        enableOneByOne();
    } else {
        enableAllAtOnce();
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) {
        return;
    }
    // Read before disableTouches, which clears the pointers that isTouchEnabled looks at.
    const bool enabled = isTouchEnabled();
    disableTouches();
    touchMode_ = mode;
    if (enabled) {
        setTouchEnabled(true);
    }
}

void Layer::disableTouches() {
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    if (touchListener_ != nullptr) {
        dispatcher->removeListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    if (multiTouchListener_ != nullptr) {
        dispatcher->removeMultiTouchListener(multiTouchListener_);
        multiTouchListener_->release();
        multiTouchListener_ = nullptr;
    }
}

void Layer::enableOneByOne() {
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    // Enabling an enabled layer keeps its listener and callbacks, so no second one is registered.
    if (touchListener_ != nullptr) {
        // A dispatcher reset drops every listener; the layer then registers again.
        if (!touchListener_->isRegistered()) {
            dispatcher->addListener(touchListener_, this);
        }
        return;
    }
    touchListener_ = TouchListener::create();
    // The layer's own reference, released in disableTouches.
    touchListener_->retain();
    touchListener_->setSwallowTouches(swallowsTouches_);
    // Each handler holds the layer while it runs: a layer that closes itself on a touch may
    // be dropping the last reference its parent held.
    touchListener_->onTouchBegan = [this](Touch* touch, TouchEvent* event) {
        retain();
        // The answer goes into a local because release may destroy the layer; none of its members
        // may be read after that.
        const bool claimed = onTouchBegan(touch, event);
        release();
        return claimed;
    };
    touchListener_->onTouchMoved = [this](Touch* touch, TouchEvent* event) {
        retain();
        onTouchMoved(touch, event);
        release();
    };
    touchListener_->onTouchEnded = [this](Touch* touch, TouchEvent* event) {
        retain();
        onTouchEnded(touch, event);
        release();
    };
    touchListener_->onTouchCancelled = [this](Touch* touch, TouchEvent* event) {
        retain();
        onTouchCancelled(touch, event);
        release();
    };
    dispatcher->addListener(touchListener_, this);
}

void Layer::enableAllAtOnce() {
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    if (multiTouchListener_ != nullptr) {
        if (!multiTouchListener_->isRegistered()) {
            dispatcher->addMultiTouchListener(multiTouchListener_, this);
        }
        return;
    }
    multiTouchListener_ = MultiTouchListener::create();
    multiTouchListener_->retain();
    // Makes a callback from a pointer to one of the handlers. The call through the pointer is
    // virtual, so a subclass's override runs, with the layer held around it as in the one-by-one
    // mode.
    auto holding = [this](void (Layer::*handler)(const std::vector<Touch*>&, TouchEvent*)) {
        return [this, handler](const std::vector<Touch*>& touches, TouchEvent* event) {
            retain();
            (this->*handler)(touches, event);
            release();
        };
    };
    multiTouchListener_->onTouchesBegan = holding(&Layer::onTouchesBegan);
    multiTouchListener_->onTouchesMoved = holding(&Layer::onTouchesMoved);
    multiTouchListener_->onTouchesEnded = holding(&Layer::onTouchesEnded);
    multiTouchListener_->onTouchesCancelled = holding(&Layer::onTouchesCancelled);
    dispatcher->addMultiTouchListener(multiTouchListener_, this);
}

void Layer::setSwallowsTouches(bool swallow) {
    swallowsTouches_ = swallow;
    // A live one-by-one listener changes at once; otherwise the stored flag waits for
    // enableOneByOne. The all-at-once listener does not use it.
    if (touchListener_ != nullptr) {
        touchListener_->setSwallowTouches(swallow);
    }
}

bool Layer::onTouchBegan(Touch* touch, TouchEvent* event) {
    (void)touch;
    (void)event;
    return false;
}

void Layer::onTouchMoved(Touch* touch, TouchEvent* event) {
    (void)touch;
    (void)event;
}

void Layer::onTouchEnded(Touch* touch, TouchEvent* event) {
    (void)touch;
    (void)event;
}

void Layer::onTouchCancelled(Touch* touch, TouchEvent* event) {
    (void)touch;
    (void)event;
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, TouchEvent* event) {
    (void)touches;
    (void)event;
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, TouchEvent* event) {
    (void)touches;
    (void)event;
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, TouchEvent* event) {
    (void)touches;
    (void)event;
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, TouchEvent* event) {
    (void)touches;
    (void)event;
}

bool LayerColor::init(Color4B color) {
    const Size size = Director::getInstance()->getWinSize();
    return init(color, size.width, size.height);
}

bool LayerColor::init(Color4B color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    // Must follow Layer::init, which sets the window size and would overwrite this one.
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

}  // namespace engine
