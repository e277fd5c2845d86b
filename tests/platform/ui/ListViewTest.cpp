/*
 * Checks how a ListView stacks, scrolls and clips rows cloned from a template, and how a
 * ScrollView keeps its content in an inner container. SetUp loads the scene, holds on to the
 * template row and empties the list; addRow then clones the template, writes an id into the clone
 * and appends it. The ids helper reads those texts back in item order, so a test can compare the
 * whole list at once. Positions inside the container count upwards from its bottom, so the first
 * row has the largest y.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextMetrics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"

namespace {

using ui_test::must;
using ui_test::UiFixture;

// "Rows.csb": a 600 x 300 list at (100, 100) with a 10-point margin and one 600 x 100 row
// template, as a record screen has it.
class ListViewTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        root = ui::SceneReader::createNode("Test_res/Rows.csb");
        ASSERT_NE(root, nullptr);
        engine->scene()->addChild(root);
        list = ui::findWidget<ui::ListView>(root, "ListView");
        ASSERT_NE(list, nullptr);
        // The screen takes the template out of the list and keeps it.
        templateRow = ui::findChild<ui::Widget>(list, "recordItem");
        ASSERT_NE(templateRow, nullptr);
        // templateRow must already hold its reference here. Without it, emptying the list could
        // destroy the row that every later clone is made from.
        list->removeAllItems();
    }

    // The id is set through a search inside the new row, because every clone carries a text of the
    // same name. The list keeps the row; the returned pointer is only for further checks.
    ui::Widget* addRow(const std::string& id) {
        ui::Widget& row = must(templateRow->clone(), "row");
        must(ui::findWidget<ui::Text>(&row, "textGameId"), "textGameId").setString(id);
        list->pushBackCustomItem(&row);
        return &row;
    }

    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (ui::Widget* item : list->getItems()) {
            out.push_back(must(ui::findWidget<ui::Text>(item, "textGameId")).getString());
        }
        return out;
    }

    engine::Node* root = nullptr;
    ui::ListView* list = nullptr;
    // A counted reference, since the template has no parent to keep it alive once the list is
    // emptied.
    engine::RefPtr<ui::Widget> templateRow;
};

TEST_F(ListViewTest, RowsFromTheTemplateStandInAColumnFromTheTop) {
    EXPECT_EQ(list->getItems().size(), 0u);
    EXPECT_EQ(templateRow->getParent(), nullptr);
    for (const char* id : {"101", "102", "103"}) {
        addRow(id);
    }
    list->refreshView();
    EXPECT_EQ(ids(), (std::vector<std::string>{"101", "102", "103"}));
    // Three rows of 100 and two margins of 10 make 320, and the width is that of the list.
    EXPECT_EQ(list->getInnerContainerSize(), (engine::Size{600, 320}));
    // The container's top at the view's top: the last 20 points hang below it.
    EXPECT_EQ(list->getInnerContainerPosition(), (engine::Vec2{0, -20}));
    // The first row's bottom is at 320 - 100 = 220, and each next row is one height and one
    // margin, 110, lower.
    const float expectedY[] = {220, 110, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(must(list->getItem(i)).getPosition(), (engine::Vec2{0, expectedY[i]})) << i;
    }
    // The row's top is at 220 + 100 = 320 in the container, 300 in the list after the -20 offset,
    // and 400 in the world because the list stands at y 100.
    const engine::Vec2 topLeft = must(list->getItem(0)).convertToWorldSpace({0, 100});
    EXPECT_EQ(topLeft, (engine::Vec2{100, 400}));  // the first row's top at the list's top
}

TEST_F(ListViewTest, ClonesAreIndependentCopiesWithTheTemplatesWidgets) {
    ui::Widget& row = must(addRow("201"));
    // Setting the clone's text to "201" must leave the template's own text empty, or later rows
    // would start with an old id.
    EXPECT_EQ(must(ui::findWidget<ui::Text>(templateRow.get(), "textGameId")).getString(), "");
    EXPECT_EQ(row.getName(), "recordItem");
    EXPECT_EQ(row.getContentSize(), templateRow->getContentSize());
    auto* atlas = ui::findWidget<ui::TextAtlas>(&row, "num");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getItemSize(), (engine::Size{26, 37}));
    auto* mark = ui::findWidget<engine::Sprite>(&row, "mark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getPictureName(), "test_card.png");
    EXPECT_EQ(mark->getPosition(), (engine::Vec2{300, 50}));
    auto* button = ui::findWidget<ui::Button>(&row, "btnCheck");
    ASSERT_NE(button, nullptr);
    // The clone needs a button of its own; with a shared one, a listener added for one row would
    // serve the others too.
    EXPECT_NE(button, ui::findWidget<ui::Button>(templateRow.get(), "btnCheck"));
    EXPECT_EQ(button->getNormalImage(), "test_btn.png");
}

TEST_F(ListViewTest, InsertRemoveAndRemoveAll) {
    addRow("a");
    addRow("c");
    ui::Widget& b = must(templateRow->clone());
    must(ui::findWidget<ui::Text>(&b, "textGameId")).setString("b");
    list->insertCustomItem(&b, 1);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list->getIndex(&b), 1);
    // With three rows in place, the middle one stands at 110, so an insertion moves the neighbours
    // as well.
    EXPECT_EQ(b.getPositionY(), 110);
    ui::Widget& z = must(templateRow->clone());
    must(ui::findWidget<ui::Text>(&z, "textGameId")).setString("z");
    list->insertCustomItem(&z, 99);  // past the end: appended
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b", "c", "z"}));
    list->removeItem(0);
    // An index without an item is ignored and the other rows stay.
    list->removeItem(42);  // nothing there
    EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c", "z"}));
    // "b" moves up into the first place, which is y 220 again now that three rows are left.
    EXPECT_EQ(must(list->getItem(0)).getPositionY(), 220);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getItem(0), nullptr);
    // Emptying it as a plain parent does the same (a screen clears "all its children").
    addRow("x");
    list->removeAllChildren();
    EXPECT_TRUE(list->getItems().empty());
}

TEST_F(ListViewTest, RowButtonsAreTouchedOnlyInsideTheVisibleList) {
    addRow("1");
    addRow("2");
    ui::Widget* third = addRow("3");
    ui::Button& button = must(ui::findWidget<ui::Button>(third, "btnCheck"));
    button.setPosition(500, 10);  // world y 65..115 while the list shows y 100..400
    int clicks = 0;
    button.addClickEventListener([&](engine::Node*) { ++clicks; });
    // This point is on the button but below the list's lower edge at y 100, so the clipped part
    // takes no touch. The next tap, at y 110, is on the button and inside the list.
    engine->tap({600, 90});
    EXPECT_EQ(clicks, 0);
    engine->tap({600, 110});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListViewTest, DraggingScrollsWithinTheContent) {
    for (const char* id : {"1", "2", "3", "4"}) {
        addRow(id);
    }
    // 430 points of rows in a 300-point view: the container may move from -130 up to 0.
    EXPECT_EQ(list->getInnerContainerPosition(), (engine::Vec2{0, -130}));
    // The container moves with the finger: 50 points up takes it from -130 to -80.
    engine->drag({{300, 200}, {300, 250}});
    EXPECT_EQ(list->getInnerContainerPosition(), (engine::Vec2{0, -80}));
    // Another 200 points would bring it to 120, but it stops at 0, where the last row is fully in
    // view.
    engine->drag({{300, 200}, {300, 400}});
    EXPECT_EQ(list->getInnerContainerPosition(), (engine::Vec2{0, 0}));
    // A move of -280 ends at the lower limit of -130, and the 20 points sideways have no effect.
    engine->drag({{300, 390}, {320, 110}});
    EXPECT_EQ(list->getInnerContainerPosition(),
              (engine::Vec2{0, -130}));  // vertical only, clamped
}

TEST_F(ListViewTest, ScrollViewHoldsItsContentInTheInnerContainer) {
    auto* scroll = ui::findWidget<ui::ScrollView>(root, "scrollView");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getInnerContainerSize(), (engine::Size{400, 800}));
    // The top of the 800-point container is level with the top of a 200-point view: 200 - 800 =
    // -600.
    EXPECT_EQ(scroll->getInnerContainerPosition(), (engine::Vec2{0, -600}));
    auto* text = ui::findWidget<ui::Text>(scroll, "textContent");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getParent(), scroll->getInnerContainer());
    // The count covers the content, not the inner container itself, so callers can treat the
    // scroll view as a plain parent.
    EXPECT_EQ(scroll->getChildrenCount(), 1u);
    EXPECT_EQ(ui::findChild<ui::Text>(scroll, "textContent"), text);
    // A text that wraps at the view's width and grows downwards.
    text->ignoreContentAdaptWithSize(true);
    // The width is fixed at 400, and a height of 0 lets the text grow by as many lines as it
    // needs.
    text->setTextAreaSize({400, 0});
    const std::string longText(200, 'x');
    text->setString(longText);
    const engine::Size wrapped = engine::measureText(longText, "", text->getFontSize(), 400);
    EXPECT_GT(wrapped.height,
              engine::measureText("x", "", text->getFontSize()).height * 2);  // several lines
    EXPECT_EQ(text->getContentSize(), (engine::Size{400, wrapped.height}));
    // Content shorter than the view still hangs from its top: 200 - 100 = 100.
    scroll->setInnerContainerSize({400, 100});
    EXPECT_EQ(scroll->getInnerContainerPosition(),
              (engine::Vec2{0, 100}));  // shorter: kept at the top
    // Clearing the children empties the inner container but keeps it, so content can be added
    // again.
    scroll->removeAllChildren();
    EXPECT_EQ(scroll->getChildrenCount(), 0u);
    EXPECT_NE(scroll->getInnerContainer(), nullptr);
}

}  // namespace
