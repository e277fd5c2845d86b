/*
 * Tests the record, system-message and customer-service layers, each put straight on a scene and
 * served by a fake plaza in the same loop. The server's answer is scripted before the layer opens,
 * because opening it sends the query. The shared loading overlay then marks the wait: a test runs
 * the loop until it has gone, which happens on success, on refusal and on a lost connection, and
 * only then reads the widgets. The customer form is the opposite case, where the server must
 * receive nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/RefPtr.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "peers/FakePlazaServer.h"
#include "services/PlazaScript.h"
#include "services/StreamBodies.h"
#include "shell/CustomerLayer.h"
#include "shell/RecordLayer.h"
#include "shell/ShellFixture.h"
#include "shell/SysMsgLayer.h"
#include "support/NetLoop.h"

namespace {

using shelltest::textOf;
namespace plaza = framework::plaza;

constexpr uint32_t kOwnId = 10001;

// The lobby's layers against the loopback plaza.
class LobbyLayersTest : public shelltest::ScreenTest {
protected:
    // The server has to be started before its port can be written into the plaza script, and it
    // must be added to the loop to be served while frames run.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(server.start());
        loop.add(server);
        svctest::loadPlazaScript(server.port());
        GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID = kOwnId;
    }
    // The server stops first, while the engine of the base fixture still exists.
    void TearDown() override {
        server.stop();
        ScreenTest::TearDown();
    }
    bool overlayShown() const { return LoadingOverlay::getInstance()->isShown(); }

    peers::FakePlazaServer server;
    // Declared after the server and so destroyed before it; the loop never holds a server that is
    // already gone.
    zktest::NetLoop loop{engine};
};

// Record layer --------------------------------------------------------------------------------

// The record-history reply: one entry per room and player, three entries a room.
std::vector<uint8_t> recordReply(const std::vector<int32_t>& rooms, const std::vector<std::string>& times,
                                 const std::vector<int64_t>& scores, const std::vector<std::string>& names) {
    // The names travel as GB2312 although the tests write them in UTF-8. Comparing the rows with
    // UTF-8 text therefore checks the layer's conversion back.
    std::vector<std::string> wireNames;
    for (const std::string& name : names) {
        wireNames.push_back(utility::utf8ToGb2312(name));
    }
    // The reply is laid out by column, not by row: all rooms, then all times, scores and names.
    // Values with the same index belong together, so the vectors must be equally long.
    return svctest::StreamBody().i32s(rooms).texts(times).i64s(scores).texts(wireNames).take();
}

class RecordLayerTest : public LobbyLayersTest {
protected:
    // The handler keeps its own copy of the body and can answer any number of queries. A further
    // call replaces the earlier answer.
    void answerRecords(std::vector<uint8_t> body) {
        server.on(plaza::kMainUserService, 306, [body](peers::PeerSession& session, const peers::ReceivedFrame&) {
            session.send(plaza::kMainUserService, 306, body);
        });
    }
    // Gives one text per row in list order, and an empty vector for a list without rows. The layer
    // must be open.
    std::vector<std::string> column(const std::string& name) const {
        std::vector<std::string> texts;
        auto* list = ui::findWidget<ui::ListView>(layer, "ListView");
        for (ui::Widget* row : list->getItems()) {
            texts.push_back(textOf(row, name));
        }
        return texts;
    }
    void open() {
        // The scene holds the layer once it is added; the member is a plain pointer and goes stale
        // when the layer is removed, until the next open().
        layer = RecordLayer::create();
        ASSERT_NE(layer, nullptr);
        engine.scene()->addChild(layer);
    }
    RecordLayer* layer = nullptr;
};

TEST_F(RecordLayerTest, RoomsOfTheReplyBecomeNumberedRowsWithNamesInUtf8) {
    // Entry i belongs to room i / 3 and player i % 3, and only the first entry of a room carries
    // its id and time. Index 4 is thus player 1 of the second row: 孙七 with a score of 30.
    answerRecords(recordReply({123456, 0, 0, 234567, 0, 0},
                              {"2024-04-30 20:15", "", "", "2024-05-01 09:40", "", ""},
                              {12, -5, -7, 0, 30, -30},
                              {"张三", "李四", "王五", "赵六", "孙七", "周八"}));
    open();
    EXPECT_TRUE(overlayShown()) << "the overlay covers the screen while the query waits";
    ASSERT_TRUE(loop.runUntil([&] { return !overlayShown(); }));
    EXPECT_EQ(server.countOf(plaza::kMainUserService, 306), 1u);

    EXPECT_EQ(column("num"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(column("textGameId"), (std::vector<std::string>{"123456", "234567"}));
    EXPECT_EQ(column("textTime"), (std::vector<std::string>{"2024-04-30 20:15", "2024-05-01 09:40"}));
    EXPECT_EQ(column("player_1"), (std::vector<std::string>{"李四", "孙七"}));
    // Zero and negative scores must be shown as they are, not left blank.
    EXPECT_EQ(column("player_0_score"), (std::vector<std::string>{"12", "0"}));
    EXPECT_EQ(column("player_1_score"), (std::vector<std::string>{"-5", "30"}));
    EXPECT_EQ(column("player_2_score"), (std::vector<std::string>{"-7", "-30"}));
    capture("record-layer");

    // A second reply rebuilds the list from scratch.
    answerRecords(recordReply({345678, 0, 0}, {"2024-05-01 11:00", "", ""}, {1, 2, 3}, {"甲", "乙", "丙"}));
    layer->removeFromParent();
    loop.run(2);
    open();
    ASSERT_TRUE(loop.runUntil([&] { return !overlayShown(); }));
    EXPECT_EQ(column("textGameId"), (std::vector<std::string>{"345678"}));

    engine::RefPtr<engine::Node> held(layer);  // the close releases the scene's reference

    ASSERT_TRUE(tapWidget(layer, "btnBack"));
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(RecordLayerTest, AFailedQueryOnlyRemovesTheOverlay) {
    server.on(plaza::kMainUserService, 306, [](peers::PeerSession& session, const peers::ReceivedFrame&) {
        // The refusal comes as a general operate result under another sub-command than the
        // query's, and it must end the wait as well.
        session.send(plaza::kMainUserService, 901, svctest::operateResult(1, "查询失败"));
    });
    open();
    ASSERT_TRUE(loop.runUntil([&] { return !overlayShown(); }));
    EXPECT_TRUE(column("num").empty());
    EXPECT_EQ(topMessage(), "") << "no message is shown";

    // A connection that fails ends the wait the same way.
    layer->removeFromParent();
    // With the server stopped the new query finds no one to connect to, so no answer of any kind
    // can take the overlay away.
    server.stop();
    open();
    ASSERT_TRUE(loop.runUntil([&] { return !overlayShown(); }));
}

// System-message layer ------------------------------------------------------------------------

// The text's first line lies within the scroll view on screen (the view clips what is outside).
bool textInsideView(const engine::Node* layer) {
    auto* scroll = ui::findWidget<ui::ScrollView>(layer, "ScrollView");
    auto* text = ui::findWidget<ui::Text>(layer, "textContent");
    // A missing widget counts as not visible, so the caller's check fails instead of reading
    // through null.
    if (scroll == nullptr || text == nullptr) {
        return false;
    }
    const engine::Size view = scroll->getContentSize();
    const engine::Vec2 viewBottom = scroll->convertToWorldSpace({0, 0});
    const engine::Vec2 viewTop = scroll->convertToWorldSpace({view.width, view.height});
    const engine::Size size = text->getContentSize();
    const engine::Vec2 textTop = text->convertToWorldSpace({0, size.height});
    // Estimates the first line as one and a half times the font size, but no more than the text's
    // height: font size 20 gives 30, or 24 if the whole text is only 24 high.
    const float firstLine = std::min(size.height, text->getFontSize() * 1.5f);
    // The y axis points up: the text may not start above the view's top, and its first line may
    // not end below the view's bottom. Half a unit allows for rounding.
    return textTop.x >= viewBottom.x && textTop.y <= viewTop.y + 0.5f &&
           textTop.y - firstLine >= viewBottom.y - 0.5f;
}

TEST_F(LobbyLayersTest, TheSystemNoticeReplacesThePlaceholderAndWrapsInTheView) {
    // Long enough to exceed the view's height, and without a space, so the wrapping cannot rely on
    // word breaks.
    const std::string notice(1500, 'x');
    server.setSystemNotice(0, "系统维护通知：" + notice);
    SysMsgLayer* layer = SysMsgLayer::create();
    ASSERT_NE(layer, nullptr);
    engine.scene()->addChild(layer);
    layer->setMsg(SysMsgLayer::kPlaceholder);
    // Checked before the loop runs, while the answer cannot have arrived yet.
    EXPECT_EQ(textOf(layer, "textContent"), "UserAgreement Usseraa");
    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(loop.runUntil([&] { return !overlayShown(); }));
    EXPECT_EQ(textOf(layer, "textContent"), "系统维护通知：" + notice);

    auto* scroll = ui::findWidget<ui::ScrollView>(layer, "ScrollView");
    auto* text = ui::findWidget<ui::Text>(layer, "textContent");
    const engine::Size view = scroll->getContentSize();
    const engine::Size size = text->getContentSize();
    EXPECT_FLOAT_EQ(size.width, view.width) << "the text wraps at the view's width";
    ASSERT_GT(size.height, view.height) << "a long notice is taller than the view";
    EXPECT_FLOAT_EQ(scroll->getInnerContainerSize().height, size.height) << "so it scrolls";
    // The text hangs from its y position. In a view 400 high, a text of 900 is placed at 900 and
    // fills the scroll area, while a short one is placed at 400 so that it does not sink to the
    // bottom.
    EXPECT_FLOAT_EQ(text->getPositionY(), size.height);

    EXPECT_TRUE(textInsideView(layer)) << "a long one starts at the view's top";
    layer->setMsg("短消息");
    EXPECT_FLOAT_EQ(text->getPositionY(), view.height) << "a short one sits at the view's top";
    EXPECT_TRUE(textInsideView(layer));

    engine::RefPtr<engine::Node> held(layer);  // the close releases the scene's reference

    ASSERT_TRUE(tapWidget(layer, "btnBack"));
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(LobbyLayersTest, AFailedSystemNoticeSaysSoInPlaceOfThePlaceholder) {
    server.setSystemNotice(1, "");
    SysMsgLayer* layer = SysMsgLayer::create();
    engine.scene()->addChild(layer);
    layer->setMsg(SysMsgLayer::kPlaceholder);
    ASSERT_TRUE(loop.runUntil([&] { return !overlayShown(); }));
    EXPECT_EQ(textOf(layer, "textContent"), ui::scriptText("SysMsgLoadFailed"));
    // The comparison above would also hold if both texts were empty, so the words are checked to
    // exist.
    EXPECT_NE(textOf(layer, "textContent"), "");
    EXPECT_NE(textOf(layer, "textContent"), SysMsgLayer::kPlaceholder);
    EXPECT_TRUE(textInsideView(layer)) << "the words are where the player can read them";
    capture("system-notice-failed");
}

// Customer service ----------------------------------------------------------------------------

TEST_F(LobbyLayersTest, TheQuestionFormSendsNothingAndSaysSo) {
    CustomerLayer* layer = CustomerLayer::create();
    ASSERT_NE(layer, nullptr);
    engine.scene()->addChild(layer);
    engine::Node* form = ui::seekByName(layer, "questionBg");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isVisible());

    ASSERT_TRUE(tapWidget(layer, "btnQuestion"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(ui::seekByName(layer, "qSwallow")->isVisible());
    auto* field = ui::findWidget<ui::TextField>(form, "content");
    field->insertText("怎么创建房间？");
    ASSERT_TRUE(tapWidget(form, "btnClose"));
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(tapWidget(layer, "btnQuestion"));
    // Closing only hides the form, so a half-written question survives until it is opened again.
    EXPECT_EQ(field->getString(), "怎么创建房间？") << "the text field is kept";
    capture("customer-question");

    // Created before the tap so that it catches the line written during the confirmation.
    shelltest::DebugLog log;
    ASSERT_TRUE(tapWidget(form, "btnComfirm"));
    EXPECT_TRUE(log.contains("Question:怎么创建房间？"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(topMessage(), ui::scriptText("CustomerNotSent")) << "the player is told nothing went out";
    EXPECT_NE(topMessage(), "");
    // Gives a request time to reach the server; without these runs the empty list below would
    // prove nothing.
    loop.run(10);
    EXPECT_TRUE(server.received().empty()) << "no request of any kind leaves the client";

    engine::RefPtr<engine::Node> held(layer);  // the close releases the scene's reference

    ASSERT_TRUE(tapWidget(layer, "btnClose"));
    EXPECT_EQ(layer->getParent(), nullptr);
}

}  // namespace
