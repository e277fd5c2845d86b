/*
 * Stacks the items of a scroll view in a column or a row. A change of items, margin or gravity
 * ends in refreshView, which measures the items, sizes the inner container to their total length,
 * places them one after another and scrolls back to the start. The order of the children is the
 * order on screen, so inserting in the middle means taking out and re-adding the items behind.
 */
#include "platform/ui/ListView.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/RefPtr.h"

namespace ui {
namespace {

// An item as the layout sees it: its size after scaling, and its anchor as a fraction measured
// from the left and bottom of that box.
struct Box {
    float width;
    float height;
    float anchorX;
    float anchorY;
};

// The scaled box of an item and where its anchor sits in it.
Box boxOf(const engine::Node* item) {
    const engine::Size size = item->getContentSize();
    engine::Vec2 anchor =
        item->isIgnoreAnchorPointForPosition() ? engine::Vec2{} : item->getAnchorPoint();
    if (item->getScaleX() < 0.0f) {
        // A mirrored item reaches from its anchor the other way, so the fraction flips: 0.25
        // becomes 0.75.
        anchor.x = 1.0f - anchor.x;
    }
    if (item->getScaleY() < 0.0f) {
        anchor.y = 1.0f - anchor.y;
    }
    return {size.width * std::fabs(item->getScaleX()), size.height * std::fabs(item->getScaleY()),
            anchor.x, anchor.y};
}

}  // namespace

ListView* ListView::create() {
    return engine::createObject<ListView>();
}

bool ListView::init() {
    if (!ScrollView::init()) {
        return false;
    }
    setDirection(Direction::Vertical);
    return true;
}

void ListView::pushBackCustomItem(Widget* item) {
    if (item == nullptr) {
        ZK_LOGW("ListView \"%s\": no item to add", getName().c_str());
        return;
    }
    ScrollView::addChild(item);
    refreshView();
}

void ListView::insertCustomItem(Widget* item, std::size_t index) {
    if (item == nullptr) {
        ZK_LOGW("ListView \"%s\": no item to insert", getName().c_str());
        return;
    }
    // The inner container keeps its children in order of arrival, so the items from the place
    // of insertion on are taken out and put back after the new one.
    std::vector<engine::RefPtr<engine::Node>> later;
    const std::vector<engine::Node*> items(getChildren());
    for (std::size_t i = index; i < items.size(); ++i) {
        // The RefPtr keeps the item alive while it has no parent.
        later.emplace_back(items[i]);
    }
    for (const auto& node : later) {
        ScrollView::removeChild(node.get(), false);
    }
    ScrollView::addChild(item);
    for (const auto& node : later) {
        ScrollView::addChild(node.get(), node->getLocalZOrder());
    }
    refreshView();
}

void ListView::removeItem(std::size_t index) {
    // An index past the end gives null, and the call then does nothing.
    if (engine::Node* item = getItem(index)) {
        ScrollView::removeChild(item, true);
        refreshView();
    }
}

void ListView::removeLastItem() {
    // The check keeps the index from wrapping below zero on an empty list.
    if (getChildrenCount() > 0) {
        removeItem(getChildrenCount() - 1);
    }
}

void ListView::removeAllItems() {
    ScrollView::removeAllChildren();
    refreshView();
}

std::vector<Widget*> ListView::getItems() const {
    std::vector<Widget*> items;
    for (engine::Node* child : getChildren()) {
        // Children that are not widgets are left out, so positions in this list count widgets
        // only.
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            items.push_back(widget);
        }
    }
    return items;
}

Widget* ListView::getItem(std::size_t index) const {
    const std::vector<Widget*> items = getItems();
    return index < items.size() ? items[index] : nullptr;
}

long ListView::getIndex(const Widget* item) const {
    const std::vector<Widget*> items = getItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == item) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void ListView::setItemsMargin(float margin) {
    m_itemsMargin = margin;
    refreshView();
}

void ListView::setGravity(Gravity gravity) {
    m_gravity = gravity;
    refreshView();
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    // Until the inner container exists there is nothing to lay out.
    if (getInnerContainer() != nullptr) {
        refreshView();
    }
}

void ListView::refreshView() {
    const std::vector<engine::Node*> items(getChildren());
    if (getDirection() == Direction::Horizontal) {
        layoutRow(items);
    } else {
        layoutColumn(items);
    }
    // A new layout drops the old scroll position: the view returns to the first item.
    jumpToTop();
    jumpToLeft();
}

void ListView::layoutColumn(const std::vector<engine::Node*>& items) {
    float total = 0.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The margin goes between items only: heights 30 and 20 with margin 5 total 55.
        total += boxOf(items[i]).height + (i > 0 ? m_itemsMargin : 0.0f);
    }
    const float width = getContentSize().width;
    setInnerContainerSize({width, total});
    // Runs down from the top edge: with those numbers the first item hangs from 55, the second
    // from 20.
    float top = total;
    for (engine::Node* item : items) {
        const Box box = boxOf(item);
        // Any gravity but Right and CenterHorizontal means the left edge.
        float left = 0.0f;
        if (m_gravity == Gravity::Right) {
            left = width - box.width;
        }
        if (m_gravity == Gravity::CenterHorizontal) {
            left = (width - box.width) / 2;
        }
        item->setPosition(left + box.anchorX * box.width, top - (1.0f - box.anchorY) * box.height);
        top -= box.height + m_itemsMargin;
    }
}

void ListView::layoutRow(const std::vector<engine::Node*>& items) {
    float total = 0.0f;
    for (std::size_t i = 0; i < items.size(); ++i) {
        total += boxOf(items[i]).width + (i > 0 ? m_itemsMargin : 0.0f);
    }
    const float height = getContentSize().height;
    setInnerContainerSize({total, height});
    float left = 0.0f;
    for (engine::Node* item : items) {
        const Box box = boxOf(item);
        // Any gravity but Bottom and CenterVertical, the default CenterHorizontal included, puts
        // the items at the top.
        float bottom = height - box.height;
        if (m_gravity == Gravity::Bottom) {
            bottom = 0.0f;
        }
        if (m_gravity == Gravity::CenterVertical) {
            bottom = (height - box.height) / 2;
        }
        item->setPosition(left + box.anchorX * box.width, bottom + box.anchorY * box.height);
        left += box.width + m_itemsMargin;
    }
}

Widget* ListView::createCloneInstance() const {
    return ListView::create();
}

void ListView::copySpecialProperties(const Widget& source) {
    ScrollView::copySpecialProperties(source);
    const auto& from = static_cast<const ListView&>(source);
    m_itemsMargin = from.m_itemsMargin;
    m_gravity = from.m_gravity;
}

void ListView::copyClonedChildren(const Widget& source) {
    ScrollView::copyClonedChildren(source);
    // The copied children are laid out once, after the last of them is in.
    refreshView();
}

}  // namespace ui
