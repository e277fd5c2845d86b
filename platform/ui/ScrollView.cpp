/*
 * Builds a view around one inner container, routes the child calls to that container and scrolls
 * by moving it. Drags and jumps end in moveInnerContainer, which clamps against the current view
 * and inner sizes, so those must be in place before a move. A size change of either one goes back
 * to the top. A clone gets a container of its own and copies the source container's size, position
 * and contents.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/engine/TouchDispatcher.h"

namespace ui {

ScrollView* ScrollView::create() {
    return engine::createObject<ScrollView>();
}

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    m_inner = Layout::create();
    if (m_inner == nullptr) {
        return false;
    }
    // The base addChild is named explicitly because this class's own addChild would put m_inner
    // inside itself.
    Layout::addChild(m_inner);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::describe(std::string& out) const {
    Layout::describe(out);
    const engine::Size inner = getInnerContainerSize();
    out += " inner=(" + std::to_string(static_cast<int>(inner.width)) + "," +
           std::to_string(static_cast<int>(inner.height)) + ")";
}

void ScrollView::setInnerContainerSize(engine::Size size) {
    // Negative sizes become 0. The jump that follows is needed because the old position may lie
    // outside the new bounds; it also drops the vertical scroll position.
    m_inner->setContentSize({std::max(0.0f, size.width), std::max(0.0f, size.height)});
    jumpToTop();
}

engine::Size ScrollView::getInnerContainerSize() const {
    return m_inner->getContentSize();
}

engine::Vec2 ScrollView::getInnerContainerPosition() const {
    return m_inner->getPosition();
}

// Positions count from the bottom left, so lining up the top edges takes the height difference as
// y: a view 300 high over an inner container 1000 high gives -700. The x is kept.
void ScrollView::jumpToTop() {
    const engine::Size view = getContentSize();
    const engine::Size inner = getInnerContainerSize();
    moveInnerContainer({m_inner->getPositionX(), view.height - inner.height});
}

void ScrollView::jumpToBottom() {
    // For an inner container shorter than the view, the clamp turns this 0 back into the top
    // position.
    moveInnerContainer({m_inner->getPositionX(), 0.0f});
}

void ScrollView::jumpToLeft() {
    moveInnerContainer({0.0f, m_inner->getPositionY()});
}

void ScrollView::moveInnerContainer(engine::Vec2 position) {
    const engine::Size view = getContentSize();
    const engine::Size inner = getInnerContainerSize();
    // A container smaller than the view stays at the top left; a larger one may move until its
    // far edge meets the view's edge.
    const float lowestY = view.height - inner.height;
    // With view 300 and inner 1000, y runs from -700 (top) to 0 (bottom). With inner 200 both
    // limits are 100, which pins it to the top. The max also keeps the lower limit from passing
    // the upper one, which std::clamp requires.
    const float highestY = std::max(0.0f, lowestY);
    const float leftmostX = std::min(0.0f, view.width - inner.width);
    m_inner->setPosition(std::clamp(position.x, leftmostX, 0.0f),
                         std::clamp(position.y, lowestY, highestY));
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // m_inner is null until init creates it, so a size change during Layout::init has nothing to
    // move.
    if (m_inner != nullptr) {
        jumpToTop();
    }
}

void ScrollView::onTouchMoved(engine::Touch* touch) {
    Layout::onTouchMoved(touch);
    // Both points are converted before subtracting, so the drag is measured in the view's own
    // units even when the view is scaled.
    const engine::Vec2 now = convertToNodeSpace(touch->getLocation());
    const engine::Vec2 before = convertToNodeSpace(touch->getPreviousLocation());
    engine::Vec2 delta = now - before;
    if (m_direction == Direction::None) {
        return;
    }
    if (m_direction == Direction::Vertical) {
        delta.x = 0.0f;
    }
    if (m_direction == Direction::Horizontal) {
        delta.y = 0.0f;
    }
    moveInnerContainer(m_inner->getPosition() + delta);
}

void ScrollView::addChild(engine::Node* child) {
    m_inner->addChild(child);
}
void ScrollView::addChild(engine::Node* child, int localZOrder) {
    m_inner->addChild(child, localZOrder);
}
void ScrollView::addChild(engine::Node* child, int localZOrder, int tag) {
    m_inner->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(engine::Node* child, int localZOrder, const std::string& name) {
    m_inner->addChild(child, localZOrder, name);
}
void ScrollView::removeChild(engine::Node* child, bool cleanup) {
    m_inner->removeChild(child, cleanup);
}
void ScrollView::removeChildByTag(int tag, bool cleanup) {
    m_inner->removeChildByTag(tag, cleanup);
}
void ScrollView::removeChildByName(const std::string& name, bool cleanup) {
    m_inner->removeChildByName(name, cleanup);
}
void ScrollView::removeAllChildren() {
    m_inner->removeAllChildren();
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    m_inner->removeAllChildrenWithCleanup(cleanup);
}
const std::vector<engine::Node*>& ScrollView::getChildren() const {
    return m_inner->getChildren();
}
std::size_t ScrollView::getChildrenCount() const {
    return m_inner->getChildrenCount();
}
engine::Node* ScrollView::getChildByTag(int tag) const {
    return m_inner->getChildByTag(tag);
}
engine::Node* ScrollView::getChildByName(const std::string& name) const {
    return m_inner->getChildByName(name);
}

Widget* ScrollView::createCloneInstance() const {
    return ScrollView::create();
}

void ScrollView::copySpecialProperties(const Widget& source) {
    Layout::copySpecialProperties(source);
    const auto& from = static_cast<const ScrollView&>(source);
    m_direction = from.m_direction;
    // Set directly, since setInnerContainerSize would jump to the top and lose the source's scroll
    // position.
    m_inner->setContentSize(from.getInnerContainerSize());
    m_inner->setPosition(from.getInnerContainerPosition());
}

void ScrollView::copyClonedChildren(const Widget& source) {
    const auto& from = static_cast<const ScrollView&>(source);
    for (const engine::Node* child : from.m_inner->getChildren()) {
        if (engine::Node* copy = cloneNode(child)) {
            m_inner->addChild(copy, child->getLocalZOrder());
        }
    }
    // Nodes a caller added beside the inner container.
    for (const engine::Node* child : from.engine::Node::getChildren()) {
        // The clone's init makes its own inner container, so the source's is skipped here to avoid
        // a second one.
        if (child == from.m_inner) {
            continue;
        }
        if (engine::Node* copy = cloneNode(child)) {
            engine::Node::addChild(copy, child->getLocalZOrder());
        }
    }
}

}  // namespace ui
