#pragma once

#include <string>
#include <vector>

#include "platform/ui/Layout.h"

namespace ui {

// A clipping view over an inner container that holds its content. The inner container's
// top edge starts at the view's top edge (its left edge at the view's left edge); a drag
// inside the view moves it within its bounds along the scroll direction.
//
// The child operations below are those of the inner container: what is added to a scroll
// view goes into its inner container, and its children are the inner container's. Called
// through an engine::Node pointer they reach the view's own children (the inner container).
class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };

    static ScrollView* create();
    bool init() override;
    const char* typeName() const override { return "ScrollView"; }
    void describe(std::string& out) const override;

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    void setInnerContainerSize(engine::Size size);
    engine::Size getInnerContainerSize() const;
    Layout* getInnerContainer() const { return m_inner; }
    // Where the inner container sits in the view (its bottom-left corner).
    engine::Vec2 getInnerContainerPosition() const;
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();

    void addChild(engine::Node* child);
    void addChild(engine::Node* child, int localZOrder);
    void addChild(engine::Node* child, int localZOrder, int tag);
    void addChild(engine::Node* child, int localZOrder, const std::string& name);
    void removeChild(engine::Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    const std::vector<engine::Node*>& getChildren() const;
    std::size_t getChildrenCount() const;
    engine::Node* getChildByTag(int tag) const;
    engine::Node* getChildByName(const std::string& name) const;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    void copyClonedChildren(const Widget& source) override;
    void onSizeChanged() override;
    void onTouchMoved(engine::Touch* touch) override;
    // Puts the inner container at a position, kept inside the scroll bounds.
    void moveInnerContainer(engine::Vec2 position);

private:
    Layout* m_inner = nullptr;
    Direction m_direction = Direction::Vertical;
};

}  // namespace ui
