#pragma once

#include "platform/engine/Geometry.h"

namespace engine {
class Node;
}

namespace ui {

// How a node of an editor scene file follows its parent's size when the layout pass runs.
// Margins are distances in points between the parent's edges and the node's box (its content
// rectangle, scaled, placed by the anchor). An edge margin wins over a percent position.
struct LayoutInfo {
    enum class HorizontalEdge { None, Left, Right, Center };
    enum class VerticalEdge { None, Bottom, Top, Center };

    HorizontalEdge horizontalEdge = HorizontalEdge::None;
    VerticalEdge verticalEdge = VerticalEdge::None;
    float leftMargin = 0.0f;
    float rightMargin = 0.0f;
    float topMargin = 0.0f;
    float bottomMargin = 0.0f;

    bool usePercentX = false;
    bool usePercentY = false;
    float percentX = 0.0f;
    float percentY = 0.0f;

    // Size: a fraction of the parent's, or the parent's less both margins.
    bool usePercentWidth = false;
    bool usePercentHeight = false;
    float percentWidth = 0.0f;
    float percentHeight = 0.0f;
    bool stretchWidth = false;
    bool stretchHeight = false;

    bool isActive() const {
        return horizontalEdge != HorizontalEdge::None || verticalEdge != VerticalEdge::None ||
               usePercentX || usePercentY || usePercentWidth || usePercentHeight || stretchWidth ||
               stretchHeight;
    }
};

// Carried by every node that the scene-file loader or the XML layouts make (widgets, plain
// nodes and sprites of a scene file), so the layout pass can find the rules of each.
class LayoutTarget {
public:
    LayoutInfo& layoutInfo() { return m_layoutInfo; }
    const LayoutInfo& layoutInfo() const { return m_layoutInfo; }

protected:
    LayoutTarget() = default;
    ~LayoutTarget() = default;
    LayoutTarget(const LayoutTarget&) = default;
    LayoutTarget& operator=(const LayoutTarget&) = default;

private:
    LayoutInfo m_layoutInfo;
};

// The layout pass: places and sizes every descendant of `root` that carries layout rules,
// parents before children, each against its parent's content size as it stands then. The
// root itself is left where it is; callers first give it the size to fit (the visible size).
void doLayout(engine::Node* root);

// Applies one node's rules against a parent of the given size.
void applyLayout(engine::Node* node, const LayoutInfo& info, engine::Size parentSize);

}  // namespace ui
