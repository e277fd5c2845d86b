/*
 * Taps through the agent panel and checks the pages it builds from its sample content. One of two
 * button bars is set up first, for the platform or for an agent; a tap on the bar then fills the
 * info area, and each new page replaces the one before. Row pointers are therefore valid only
 * until the next page change and are fetched again after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/RefPtr.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "shell/AgentLayer.h"
#include "shell/ShellFixture.h"

namespace {

using shelltest::textOf;

// Gives a marker text when the row has no status button, which keeps that case apart from a button
// with an empty title.
std::string statusTitle(const engine::Node* row) {
    auto* status = ui::findWidget<ui::Button>(row, "btnStatus");
    return status != nullptr ? status->getTitleText() : "<missing>";
}

class AgentLayerTest : public shelltest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The panel is held by the scene once it is added. The fixture's pointer is a plain one
        // and does not keep it alive after it leaves the tree.
        panel = AgentLayer::create();
        ASSERT_NE(panel, nullptr);
        engine.scene()->addChild(panel);
    }

    // The rows of the info area's scroll view, in the order they were added.
    std::vector<engine::Node*> rows() const {
        // Looked up on every call, because a page change replaces the scroll view. A page without
        // one also gives an empty list, so a test that expects no rows must check for the scroll
        // view itself.
        auto* scroll = ui::findWidget<ui::ScrollView>(panel->getInfoNode(), "scrollView");
        return scroll != nullptr ? scroll->getChildren() : std::vector<engine::Node*>{};
    }

    AgentLayer* panel = nullptr;
};

TEST_F(AgentLayerTest, RecordRowsAreNumberedWithTwoDigitsAndStackedFromTheTop) {
    panel->initPlatformBtn();
    EXPECT_EQ(textOf(panel, "title"), "平台管理");
    ASSERT_TRUE(tapWidget(panel->getBtnNode(), "btnRecord"));

    const std::vector<engine::Node*> shown = rows();
    ASSERT_EQ(shown.size(), 20u);
    // Labels count from 1 and rows from 0. The rows are 50 apart and the last ends at 50, so row i
    // lies at 1000 - 50 * i: row 8 at 600, row 19 at 50.
    const struct {
        int row;
        const char* label;
        float y;
    } cases[] = {{0, "01:", 1000}, {8, "09:", 600}, {9, "10:", 550}, {19, "20:", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(textOf(shown[c.row], "textIndex"), c.label);
        EXPECT_FLOAT_EQ(shown[c.row]->getPositionY(), c.y);
        EXPECT_EQ(textOf(shown[c.row], "textPlayer"), "platform" + std::to_string(c.row));
        EXPECT_EQ(textOf(shown[c.row], "textFangka"), "房卡" + std::to_string(c.row) + "张");
    }
    EXPECT_EQ(textOf(shown[0], "textTime"), "05-01 12:00:00") << "the time comes from the engine's clock";
}

TEST_F(AgentLayerTest, AgentListsShowTheStatusTitleOfEachRow) {
    panel->initPlatformBtn();
    ASSERT_TRUE(tapWidget(panel->getBtnNode(), "btnAgentManage"));
    std::vector<engine::Node*> shown = rows();
    ASSERT_EQ(shown.size(), 20u);
    EXPECT_EQ(textOf(shown[3], "textID"), "20003");
    EXPECT_EQ(textOf(shown[3], "textNum"), "3");
    EXPECT_EQ(statusTitle(shown[2]), "开通");
    EXPECT_EQ(statusTitle(shown[3]), "停用");

    ASSERT_TRUE(tapWidget(panel->getBtnNode(), "btnPlayerManage"));
    // The pointers from the first list belong to the page that was just replaced.
    shown = rows();
    ASSERT_EQ(shown.size(), 20u) << "the page is replaced, not added to";
    EXPECT_EQ(statusTitle(shown[0]), "正常");
    EXPECT_EQ(statusTitle(shown[1]), "禁止");

    // Status 9 has no title. The button is still there, or the helper would return its marker
    // instead of an empty text.
    panel->setAgentManage({{"x", "1", 9}});
    EXPECT_EQ(statusTitle(rows()[0]), "") << "unknown status";
    // An empty list must still build the page with its scroll view, just without rows.
    panel->setMyAgentInfo({});
    EXPECT_NE(ui::findWidget<ui::ScrollView>(panel->getInfoNode(), "scrollView"), nullptr);
    EXPECT_TRUE(rows().empty());
}

TEST_F(AgentLayerTest, TheAgentLevelDecidesWhetherTheAgentButtonsShow) {
    // Level 2 alone hides the two buttons; a level with no meaning of its own, such as 7, shows
    // them like 0 and 1.
    const struct {
        int level;
        bool shown;
    } cases[] = {{0, true}, {1, true}, {2, false}, {7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The same panel is set up again for each level, so the bar from the round before must be
        // removed and not covered by a second one.
        panel->initAgentBtn(c.level);
        EXPECT_EQ(textOf(panel, "title"), "代理管理");
        ASSERT_EQ(panel->getBtnNode()->getChildrenCount(), 1u) << "one bar, however often shown";
        for (const char* name : {"btnMyAgent", "btnOpenAgent"}) {
            EXPECT_EQ(ui::seekByName(panel->getBtnNode(), name)->isVisible(), c.shown) << name;
        }
    }
}

TEST_F(AgentLayerTest, ConfirmLogsWhatWasTypedButNeverThePassword) {
    panel->initAgentBtn(1);
    ASSERT_TRUE(tapWidget(panel->getBtnNode(), "btnPresent"));
    engine::Node* page = panel->getInfoNode();
    EXPECT_EQ(textOf(page, "leftNum"), "166");
    ui::findWidget<ui::TextField>(page, "inputNum")->insertText("5");
    ui::findWidget<ui::TextField>(page, "inputID")->insertText("200017");
    ui::findWidget<ui::TextField>(page, "inputPwd")->insertText("SecretPw99");

    // Opened after the typing and just before the tap, so the lines it holds come from the
    // confirmation.
    shelltest::DebugLog log;
    ASSERT_TRUE(tapWidget(page, "btnComfirm"));
    EXPECT_TRUE(log.contains("input:num = 5"));
    EXPECT_TRUE(log.contains("input:strID = 200017"));
    // Searches each captured line, since the password could turn up in a line other than the two
    // expected ones.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("SecretPw99"), std::string::npos) << line;
    }
}

TEST_F(AgentLayerTest, PagesShowTheirSampleContent) {
    panel->initPlatformBtn();
    ASSERT_TRUE(tapWidget(panel->getBtnNode(), "btnPlatFormManage"));
    EXPECT_EQ(textOf(panel->getInfoNode(), "textAddr"), "address") << "the literal, not a configured value";
    EXPECT_EQ(textOf(panel->getInfoNode(), "textCount"), "12");
    ASSERT_TRUE(tapWidget(panel->getBtnNode(), "btnData"));
    EXPECT_EQ(textOf(panel->getInfoNode(), "textLvl2Count"), "12001");
    EXPECT_EQ(textOf(panel->getInfoNode(), "textAddr"), "<missing>") << "the earlier page is gone";

    panel->initAgentBtn(1);
    EXPECT_EQ(panel->getInfoNode()->getChildrenCount(), 0u) << "a new bar empties the info area";
    ASSERT_TRUE(tapWidget(panel->getBtnNode(), "btnMyData"));
    EXPECT_EQ(textOf(panel->getInfoNode(), "textName"), "test1");
    EXPECT_EQ(textOf(panel->getInfoNode(), "textIp"), "127.0.11.1");
    capture("agent-panel");

    // Without this reference the panel could be destroyed by its own close button, and the parent
    // check would read freed memory.
    engine::RefPtr<engine::Node> held(panel);  // the close releases the scene's reference

    ASSERT_TRUE(tapWidget(panel, "btnClose"));
    EXPECT_EQ(panel->getParent(), nullptr);
}

}  // namespace
