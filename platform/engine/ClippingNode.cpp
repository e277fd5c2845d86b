/*
 * Holds a stencil node outside the child list and passes the scene lifecycle on to it by hand. The
 * lifecycle overrides forward each call, after the base call on entering and before it on leaving,
 * while setStencil supplies the calls a stencil would miss when swapped on a running node.
 */
#include "platform/engine/ClippingNode.h"

#include <algorithm>
#include <cstdio>

namespace engine {

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) {
        return false;
    }
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() = default;

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_.get()) {
        return;
    }
    // The old stencil leaves while stencil_ still holds it, since the assignment below may drop
    // its last reference.
    if (stencil_ && isRunning()) {
        stencil_->onExitTransitionDidStart();
        stencil_->onExit();
    }
    stencil_ = stencil;
    // A stencil set on a node that is not running gets no calls here; onEnter forwards them later.
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setAlphaThreshold(float threshold) { alphaThreshold_ = std::clamp(threshold, 0.0f, 1.0f); }

// The stencil lives and runs with the clipping node, so actions on it (a turning mask) play.
void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) {
        stencil_->onEnter();
    }
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) {
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) {
        stencil_->onExitTransitionDidStart();
    }
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_) {
        stencil_->onExit();
    }
    Node::onExit();
}

void ClippingNode::describe(std::string& out) const {
    Node::describe(out);
    char text[64];
    std::snprintf(text, sizeof text, " threshold=%g", double(alphaThreshold_));
    out += text;
    if (inverted_) {
        out += " inverted";
    }
    if (stencil_) {
        out += std::string(" stencil=") + stencil_->typeName();
        if (!stencil_->getName().empty()) {
            out += "\"" + stencil_->getName() + "\"";
        }
    }
}

}  // namespace engine
