#pragma once

#include "platform/engine/Node.h"

namespace engine {

// Shows its children only where the stencil is (or, inverted, only where it is not). The
// stencil is laid out in the clipping node's space but is not one of its children; with a
// picture stencil, only pixels more opaque than the alpha threshold count.
class ClippingNode : public Node {
public:
    static ClippingNode* create() { return createObject<ClippingNode>(nullptr); }
    static ClippingNode* create(Node* stencil) { return createObject<ClippingNode>(stencil); }
    using Node::init;
    bool init(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    // 0..1; 1 (the default) lets every drawn pixel of the stencil count.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    const char* typeName() const override { return "ClippingNode"; }
    void describe(std::string& out) const override;

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

}  // namespace engine
