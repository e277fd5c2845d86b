/*
 * Sizes and places nodes from their LayoutInfo rules against the parent's content size. doLayout
 * walks the tree through layoutChildren, which calls applyLayout on a node with active rules
 * before going down into it. applyLayout settles the size first, because the position formulas
 * need the final box.
 */
#include "platform/ui/LayoutInfo.h"

#include <cmath>

#include "platform/engine/Node.h"

namespace ui {
namespace {

engine::Size layoutSize(const LayoutInfo& info, engine::Size current, engine::Size parent) {
    engine::Size size = current;
    if (info.stretchWidth) {
        // Stretching wins over a percent size. A parent 400 wide with margins 20 and 30 gives 350.
        size.width = parent.width - info.leftMargin - info.rightMargin;
    } else if (info.usePercentWidth) {
        size.width = parent.width * info.percentWidth;
    }
    if (info.stretchHeight) {
        size.height = parent.height - info.topMargin - info.bottomMargin;
    } else if (info.usePercentHeight) {
        size.height = parent.height * info.percentHeight;
    }
    // Margins that add up to more than the parent would give a negative size; it becomes 0.
    size.width = size.width < 0.0f ? 0.0f : size.width;
    size.height = size.height < 0.0f ? 0.0f : size.height;
    return size;
}

float layoutX(const LayoutInfo& info, float current, float boxWidth, float anchorX,
              float parentWidth) {
    using Edge = LayoutInfo::HorizontalEdge;
    switch (info.horizontalEdge) {
        case Edge::Left:
            // Margin 10, anchor 0.5 and a box 100 wide put the anchor at x = 60.
            return info.leftMargin + anchorX * boxWidth;
        case Edge::Right:
            // In a parent 400 wide, the same box with right margin 10 has its anchor at 340.
            return parentWidth - info.rightMargin - (1.0f - anchorX) * boxWidth;
        case Edge::Center:
            // Centering does not look at the margins.
            return parentWidth / 2 + (anchorX - 0.5f) * boxWidth;
        case Edge::None:
            break;
    }
    // With neither an edge nor a percent rule the node keeps its present x.
    return info.usePercentX ? parentWidth * info.percentX : current;
}

float layoutY(const LayoutInfo& info, float current, float boxHeight, float anchorY,
              float parentHeight) {
    using Edge = LayoutInfo::VerticalEdge;
    switch (info.verticalEdge) {
        case Edge::Bottom:
            return info.bottomMargin + anchorY * boxHeight;
        case Edge::Top:
            return parentHeight - info.topMargin - (1.0f - anchorY) * boxHeight;
        case Edge::Center:
            return parentHeight / 2 + (anchorY - 0.5f) * boxHeight;
        case Edge::None:
            break;
    }
    return info.usePercentY ? parentHeight * info.percentY : current;
}

void layoutChildren(engine::Node* parent) {
    const engine::Size parentSize = parent->getContentSize();
    for (engine::Node* child : parent->getChildren()) {
        if (auto* target = dynamic_cast<LayoutTarget*>(child);
            target != nullptr && target->layoutInfo().isActive()) {
            applyLayout(child, target->layoutInfo(), parentSize);
        }
        // Children without rules are still entered, since their descendants may carry some.
        layoutChildren(child);
    }
}

}  // namespace

void applyLayout(engine::Node* node, const LayoutInfo& info, engine::Size parentSize) {
    const engine::Size size = layoutSize(info, node->getContentSize(), parentSize);
    // setContentSize runs only for a real change of size.
    if (!(size == node->getContentSize())) {
        node->setContentSize(size);
    }
    // Nodes placed by their corner (layers) have no anchor offset to account for.
    engine::Vec2 anchor =
        node->isIgnoreAnchorPointForPosition() ? engine::Vec2{} : node->getAnchorPoint();
    // A mirrored node (negative scale) reaches from its anchor the other way.
    if (node->getScaleX() < 0.0f) {
        // At anchor 0.25 and width 100 the box starts 75 left of the position instead of 25.
        anchor.x = 1.0f - anchor.x;
    }
    if (node->getScaleY() < 0.0f) {
        anchor.y = 1.0f - anchor.y;
    }
    const float boxWidth = size.width * std::fabs(node->getScaleX());
    const float boxHeight = size.height * std::fabs(node->getScaleY());
    const engine::Vec2 at = node->getPosition();
    node->setPosition(layoutX(info, at.x, boxWidth, anchor.x, parentSize.width),
                      layoutY(info, at.y, boxHeight, anchor.y, parentSize.height));
}

void doLayout(engine::Node* root) {
    if (root != nullptr) {
        layoutChildren(root);
    }
}

}  // namespace ui
