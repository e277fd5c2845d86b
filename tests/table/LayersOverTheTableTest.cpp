// The layers shown over the table hold the touches that fall on them: a tap on the game result,
// on the per-game record over it or on the match summary presses nothing of the table beneath,
// and a box over the hand picks up no card.

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "seat/WinLayer.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

using testing_support::namesOf;
using testing_support::widgetsBelow;

// One layer over the table, a point on it and the table's button beneath that point.
struct Case {
    // Also the key that open() compares with; a name it does not know fails the test.
    const char* layer;
    engine::Vec2 point;
    const char* beneath;
};

// Lets the test framework print a failing case in words instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.layer << " at (" << c.point.x << ", " << c.point.y << ") over " << c.beneath;
}

class LayersOverTheTableTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers();
        roomInfo({0, 0x001, 3, 123456, 1003, 8, {}});
        dealPlainHand();
    }

    engine::Node* result() const { return table().getChildByName(ZKMJGameScence::kWinLayerName); }

    // Opens the layer as the game brings it; none when it did not open.
    engine::Node* open(const std::string& layer) {
        // The summary is asked for while the hand is still being played, with no game end before
        // it. With a result on the screen it would wait for that result instead.
        if (layer == "match summary") {
            // A match dismissed before its last game shows its summary at once.
            server.sendToClient(10, 407, peers::FakeRoomServer::privateEnd({}, {}));
            run(3);
            return table().getChildByTag(ZKMJGameScence::kMatchSummaryTag);
        }
        // A drawn game is enough to bring up the result: 0xFFFF names neither a winner nor a
        // discarder.
        CMD_S_GameEnd end{};
        end.wHuUser = 0xFFFF;
        end.wDianPaoUser = 0xFFFF;
        game(game_cmd::SUB_S_GAME_END, gameEnd(end));
        runFor(9.5);
        if (layer == "game result") {
            return result();
        }
        if (layer == "game record") {
            // The record is reached through the result's own button, so a result that did not open
            // gives null here and the caller's assertion reports it.
            engine::Node* record = result() ? ui::seekByName(result(), "btnRecord") : nullptr;
            if (record == nullptr) {
                return nullptr;
            }
            click(record);
            // The layer opened by the click is taken to be the result's newest child.
            return result()->getChildren().back();
        }
        // Marks the test as failed and still lets the function return a pointer; an ASSERT macro
        // would not compile in a function that returns a value.
        ADD_FAILURE() << "no layer " << layer;
        return nullptr;
    }
};

// Adds the parameter to the same fixture, so the parameterised taps and the plain test below share
// SetUp and open().
class ATapOnALayer : public LayersOverTheTableTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ATapOnALayer, ReachesNoTableButtonBeneath) {
    const Case& c = GetParam();
    engine::Node* layer = open(c.layer);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(utility::isNodeVisible(layer));
    // Proves that the tap would press something if the layer let it through. Without exactly one
    // visible, touchable button under the point, the checks below would pass for a tap on empty
    // table.
    const auto beneath = widgetsBelow(root(), [&](ui::Widget& widget) {
        return widget.getName() == c.beneath && widget.isTouchEnabled() && utility::isNodeVisible(&widget) &&
               widget.isPointInside(c.point);
    });
    ASSERT_EQ(beneath.size(), 1u) << "the point misses the table's " << c.beneath;
    // The point must also miss the layer's own buttons, since one of those could rightly close the
    // layer or send a message.
    const auto controls = widgetsBelow(layer, [&](ui::Widget& widget) {
        return dynamic_cast<ui::Button*>(&widget) != nullptr && utility::isNodeVisible(&widget) &&
               widget.isPointInside(c.point);
    });
    ASSERT_TRUE(controls.empty()) << "the point is on the layer's " << namesOf(controls);
    // Counted after the layer has opened, so that the comparison covers the tap alone.
    const std::size_t readies = server.countOf(100, 2);
    const std::size_t dismissals = server.countOf(10, 406);

    harness->touchDown(c.point);
    // A button is highlighted only while the finger is on it, so the highlight has to be checked
    // between the touch down and the touch up.
    run(1);
    EXPECT_FALSE(beneath.front()->isHighlighted());
    // Looks through the whole tree, not just at the expected button, and names in the failure text
    // whichever widget took the touch.
    EXPECT_EQ(namesOf(widgetsBelow(root(), [](ui::Widget& widget) { return widget.isHighlighted(); })), "")
        << "table buttons pressed";
    // The release completes the tap, so messages, recordings and popups are checked after it.
    harness->touchUp(c.point);
    run(2);
    EXPECT_TRUE(utility::isNodeVisible(layer)) << "the layer stays";
    EXPECT_EQ(server.countOf(100, 2), readies) << "no ready went out";
    EXPECT_EQ(server.countOf(10, 406), dismissals) << "no dismissal was asked";
    EXPECT_EQ(javaBridge.lastCall("StartVoiceRecord"), nullptr) << "no recording started";
    for (int view = 0; view < 3; ++view) {
        // A seat without a node has no popup to look for and passes.
        engine::Node* popup = seat(view).m_pSeatNode ? ui::seekByName(seat(view).m_pSeatNode, "playerInfoBg") : nullptr;
        EXPECT_FALSE(popup != nullptr && utility::isNodeVisible(popup)) << "no player popup at seat " << view;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LayersOverTheTable, ATapOnALayer,
    ::testing::Values(Case{"game result", {75, 400}, "head_btn"}, Case{"game result", {75, 620}, "head_btn"},
                      Case{"game result", {1205, 620}, "head_btn"}, Case{"game result", {1160, 694}, "btnDismiss"},
                      Case{"game result", {1245, 694}, "setting"}, Case{"game result", {1232, 405}, "btnYuYin"},
                      Case{"game result", {640, 180}, "ready_btn"},  // under the rows; the result's own ok readies
                      Case{"game record", {640, 200}, "ready_btn"}, Case{"match summary", {75, 400}, "head_btn"},
                      Case{"match summary", {1205, 620}, "head_btn"}, Case{"match summary", {1160, 694}, "btnDismiss"},
                      Case{"match summary", {1245, 694}, "setting"}, Case{"match summary", {1232, 430}, "btnYuYin"}),
    [](const ::testing::TestParamInfo<Case>& test) {
        // The index keeps the names apart: the first two cases would both be called
        // game_result_over_head_btn, and test names must be unique.
        std::string name = std::to_string(test.index) + "_";
        for (const char* part : {test.param.layer, " over ", test.param.beneath}) {
            for (const char* ch = part; *ch != '\0'; ++ch) {
                // Test names may hold only letters, digits and underscores, so spaces are
                // replaced. The cast is needed because isalnum is undefined for negative char
                // values.
                name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
            }
        }
        return name;
    });

// The refusal box stands over the middle of the hand: a tap on it picks up no card.
TEST_F(LayersOverTheTableTest, TheRefusalBoxOverTheHandPicksUpNoCard) {
    table().showRejectBox();
    engine::Node* box = table().getChildByName("comFirmBg");
    ASSERT_NE(box, nullptr);
    engine::Node* ok = ui::seekByName(box, "btnAgree");
    ASSERT_NE(ok, nullptr);
    const Card* beneath = nullptr;
    engine::Vec2 point;
    for (const auto& card : seat(0).m_HandCards) {
        // A card's position is relative to its parent, while hitTest and the touches below are
        // given world coordinates. The point outlives the loop and is the spot that is tapped.
        point = card->getParent()->convertToWorldSpace(card->getPosition());
        // The spot must lie on the box but off its button, which would answer the box.
        if (box->hitTest(point) && !ok->hitTest(point)) {
            beneath = card.get();
            break;
        }
    }
    ASSERT_NE(beneath, nullptr) << "the box no longer covers a hand card";
    harness->touchDown(point);
    run(1);
    // Read with the finger still down, while a card that was picked up would be held.
    EXPECT_EQ(seat(0).m_bTouching, 0) << "no card was picked up";
    harness->touchUp(point);
    run(2);
    EXPECT_EQ(seat(0).m_HandCards.size(), kHand.size());
    EXPECT_EQ(box->getParent(), &table()) << "the box stays until its button";
}

}  // namespace
