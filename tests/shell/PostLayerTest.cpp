/*
 * Checks the two tabs of a layer that fill one shared list view with four sample rows. The fixture
 * looks the list up once, and the test reads it column by column after each tap, so a tab that
 * appended rows instead of replacing them would show up as extra entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/RefPtr.h"
#include "platform/ui/ListView.h"
#include "shell/PostLayer.h"
#include "shell/ShellFixture.h"

namespace {

using shelltest::textOf;

class PostLayerTest : public shelltest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        layer = PostLayer::create();
        ASSERT_NE(layer, nullptr);
        engine.scene()->addChild(layer);
        list = ui::findWidget<ui::ListView>(layer, "listView");
        ASSERT_NE(list, nullptr);
    }

    // Gives one entry per row in list order. A row without the widget yields "<missing>", so the
    // indexes still match the row numbers.
    std::vector<std::string> column(const std::string& name) const {
        std::vector<std::string> texts;
        for (ui::Widget* row : list->getItems()) {
            texts.push_back(textOf(row, name));
        }
        return texts;
    }

    PostLayer* layer = nullptr;
    ui::ListView* list = nullptr;
};

TEST_F(PostLayerTest, EachTabReplacesTheListWithItsFourSampleRows) {
    EXPECT_TRUE(list->getItems().empty());
    ASSERT_TRUE(tapWidget(layer, "btnRecv"));
    EXPECT_EQ(column("sender"), (std::vector<std::string>{"sys0", "sys1", "sys2", "sys3"}));
    EXPECT_EQ(column("sendTime")[0], "12-270") << "the row number is appended to the literal";
    EXPECT_EQ(column("endTime")[3], "12-313");
    capture("mail-received");

    ASSERT_TRUE(tapWidget(layer, "btnRecord"));
    // The literal "07:21" is followed by the row numbers 0 to 3.
    EXPECT_EQ(column("time"), (std::vector<std::string>{"07:210", "07:211", "07:212", "07:213"}));
    EXPECT_EQ(column("type")[1], "sys1");
    ASSERT_TRUE(tapWidget(layer, "btnRecord"));
    EXPECT_EQ(list->getItems().size(), 4u) << "a second click shows the same rows once";

    // A null array with count 0 is a valid call that empties the list.
    layer->showRecvInfo(nullptr, 0);
    EXPECT_TRUE(list->getItems().empty());

    engine::RefPtr<engine::Node> held(layer);  // the close releases the scene's reference

    ASSERT_TRUE(tapWidget(layer, "btnClose"));
    EXPECT_EQ(layer->getParent(), nullptr);
}

}  // namespace
