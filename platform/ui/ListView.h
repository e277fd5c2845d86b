#pragma once

#include <vector>

#include "platform/ui/ScrollView.h"

namespace ui {

// A scroll view whose items stand in a column from the top (or a row from the left), with a
// margin between them. Each change of the items lays them out again; refreshView does it on
// demand (after items were resized).
class ListView : public ScrollView {
public:
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };

    static ListView* create();
    bool init() override;
    const char* typeName() const override { return "ListView"; }

    void pushBackCustomItem(Widget* item);
    // An index past the end appends.
    void insertCustomItem(Widget* item, std::size_t index);
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    std::vector<Widget*> getItems() const;
    // None past the end.
    Widget* getItem(std::size_t index) const;
    // -1 when the widget is not an item.
    long getIndex(const Widget* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_itemsMargin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return m_gravity; }

    void refreshView();

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    void copyClonedChildren(const Widget& source) override;
    void onSizeChanged() override;

private:
    void layoutColumn(const std::vector<engine::Node*>& items);
    void layoutRow(const std::vector<engine::Node*>& items);

    float m_itemsMargin = 0.0f;
    Gravity m_gravity = Gravity::CenterHorizontal;
};

}  // namespace ui
