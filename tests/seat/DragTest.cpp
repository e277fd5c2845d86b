// Dragging hand cards: picking, dropping by the drop rules, playing above the play line and
// closing the gaps that cards leave.
#include <cmath>
#include <tuple>

#include "seat/SeatTestWorld.h"

namespace seattest {
namespace {

class Drag : public SeatFixture {
protected:
    void SetUp() override {
        SeatFixture::SetUp();
        sitDown(0, SeatUser(1, 0));
        table->prepareGameStart();
        w = local().m_CardSize.width;
        layer = local().m_fLayerHeight;
        base = local().m_fBasePosY;
    }

    // A hand point of column `column` (0 to 9, halves allowed) and layer `row`.
    engine::Vec2 slot(float column, float row) const {
        return {local_()->m_fOrgPosX + column * w, base + row * layer};
    }
    const ZKMJPlayer* local_() const { return table->seats[0].get(); }

    void layOut(const std::vector<uint8_t>& hand) {
        setHand(hand);
        local().resetHandCards();
    }

    // A hand placed card by card: (code, column, layer).
    void place(const std::vector<std::tuple<uint8_t, float, int>>& cards) {
        std::vector<uint8_t> codes;
        for (const auto& card : cards) {
            codes.push_back(std::get<0>(card));
        }
        layOut(codes);
        std::vector<Card*> free;
        for (const auto& held : local().m_HandCards) {
            free.push_back(held.get());
        }
        for (const auto& [code, column, row] : cards) {
            auto found = std::find_if(free.begin(), free.end(),
                                      [code = code](Card* c) { return c->m_cbCardData == code; });
            ASSERT_NE(found, free.end());
            (*found)->setPosition(slot(column, static_cast<float>(row)));
            local().setCardZorder(*found);
            free.erase(found);
        }
    }

    std::string layoutText() const { return handLayout(*local_()); }

    void dragFromTo(engine::Vec2 from, engine::Vec2 to) {
        harness.touchDown(world(from));
        harness.touchMove(world(to));
        harness.touchUp(world(to));
    }

    // Enough frames for every move and the touch lock.
    void settle() { harness.advance(0.5); }

    float w = 0, layer = 0, base = 0;
};

// Columns of four (a double pair), three (a mixed three), two (a pair) and one: 3 to 6 after
// the layout centred them (in card widths from column 0).
const std::vector<uint8_t> kFourColumns = {big(6),   big(6), small(6), small(6), small(2),
                                           small(2), big(2), small(9), small(9), big(10)};

struct DropCase {
    const char* name;
    engine::Vec2 from;  // column, layer
    engine::Vec2 to;    // where the finger lets go: column, layer
    const char* after;
};

TEST_F(Drag, DropRulesOverTheHand) {
    const std::vector<DropCase> cases = {
        {"onto a column of two: restacked big first, the emptied column closed from both sides",
         {6, 0},
         {5, 1.5f},
         "3.5:b6 b6 s6 s6 | 4.5:b2 s2 s2 | 5.5:b10 s9 s9"},
        {"onto a column of three: on top, no restack",
         {5, 1},
         {4, 2.5f},
         "3:b6 b6 s6 s6 | 4:b2 s2 s2 s9 | 5:s9 | 6:b10"},
        {"onto a column of one: restacked",
         {5, 1},
         {6, 0.6f},
         "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 | 6:b10 s9"},
        {"onto a column of four: back to its slot",
         {5, 1},
         {3, 1},
         "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 s9 | 6:b10"},
        {"onto its own column: back",
         {5, 1},
         {5.2f, 3},
         "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 s9 | 6:b10"},
        {"right of the last column, short of a new one: back",
         {4, 2},
         {6.6f, 1},
         "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 s9 | 6:b10"},
        {"a new column on the left",
         {5, 1},
         {1.2f, 0.5f},
         "2:s9 | 3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 | 6:b10"},
        {"a new column on the right: the lone card keeps its place",
         {6, 0},
         {8.5f, 0},
         "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 s9 | 6:b10"},
        {"the middle of three to the right: the top card drops",
         {4, 1},
         {8, 2},
         "3:b6 b6 s6 s6 | 4:b2 s2 | 5:s9 s9 | 6:b10 | 7:s2"},
        {"below the hand node: back",
         {5, 1},
         {5, -0.8f},
         "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 s9 | 6:b10"},
    };
    for (const DropCase& drop : cases) {
        SCOPED_TRACE(drop.name);
        layOut(kFourColumns);
        ASSERT_EQ(layoutText(), "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 s9 | 6:b10");
        dragFromTo(slot(drop.from.x, drop.from.y), slot(drop.to.x, drop.to.y));
        settle();
        EXPECT_EQ(layoutText(), drop.after);
        EXPECT_EQ(local().m_bHandLocked, 0);
        EXPECT_EQ(local().m_pTouchCard, nullptr);
        EXPECT_TRUE(table->sent.empty());
        for (const auto& card : local().m_HandCards) {
            EXPECT_LT(card->getLocalZOrder(), 103) << "a card at rest loses the dragged order";
        }
    }
}

TEST_F(Drag, NewColumnsMayNotLeaveTheBand) {
    // Pairs of 1 to 9 and a single big 10: columns 0 to 8 and the lone card in column 9.
    std::vector<uint8_t> hand;
    for (int value = 1; value <= 9; ++value) {
        hand.insert(hand.end(), {small(value), small(value)});
    }
    hand.push_back(big(10));
    const std::string full =
        "0:s1 s1 | 1:s2 s2 | 2:s3 s3 | 3:s4 s4 | 4:s5 s5 | 5:s6 s6 | 6:s7 s7 | 7:s8 s8 | 8:s9 s9 | "
        "9:b10";
    const std::vector<DropCase> cases = {
        {"left of a hand that reaches column 0", {4, 1}, {-1.5f, 0}, full.c_str()},
        {"right of a hand that reaches column 9", {4, 1}, {10.5f, 0}, full.c_str()},
        {"the lone card of column 9 further right", {9, 0}, {11, 0}, full.c_str()},
    };
    for (const DropCase& drop : cases) {
        SCOPED_TRACE(drop.name);
        layOut(hand);
        ASSERT_EQ(layoutText(), full);
        dragFromTo(slot(drop.from.x, drop.from.y), slot(drop.to.x, drop.to.y));
        settle();
        EXPECT_EQ(layoutText(), drop.after);
    }
}

TEST_F(Drag, PickingTakesTheLowerCardWhereBoxesOverlapAndNeverAThreeOfAKind) {
    layOut({small(4), small(4), big(7), big(7), big(7)});
    ASSERT_EQ(layoutText(), "4:b7 b7 b7 | 5:s4 s4");
    // The upper sixth of a card's box is also the lower part of the box above it.
    const engine::Vec2 overlap(slot(5, 0).x, base + local().m_CardSize.height * 3 / 8 - 2);
    harness.touchDown(world(overlap));
    ASSERT_NE(local().m_pTouchCard, nullptr);
    EXPECT_EQ(local().m_pTouchCard->getPosition(), slot(5, 0));
    EXPECT_EQ(local().m_pTouchCard->getLocalZOrder(), 103);
    harness.touchUp(world(overlap));
    settle();

    harness.touchDown(world(slot(4, 1)));
    EXPECT_EQ(local().m_pTouchCard, nullptr) << "three of a kind stay together";
    EXPECT_EQ(local().m_bTouching, 0);
    harness.touchUp(world(slot(4, 1)));
}

TEST_F(Drag, ANewDragWaitsForTheTouchLock) {
    layOut(kFourColumns);
    dragFromTo(slot(6, 0), slot(6, 0));
    harness.touchDown(world(slot(5, 1)));
    EXPECT_EQ(local().m_pTouchCard, nullptr) << "0.2 s after the last touch ended";
    harness.touchUp(world(slot(5, 1)));
    harness.advance(0.2);
    harness.touchDown(world(slot(5, 1)));
    EXPECT_NE(local().m_pTouchCard, nullptr);
    harness.touchUp(world(slot(5, 1)));
}

// The play line: the world y of "outCardLine", plus the hand's base height.
TEST_F(Drag, ACardDroppedAboveThePlayLineIsPlayedOnceWhenTheTableSendsIt) {
    layOut(kFourColumns);
    const float lineY = table->playLineWorld().y + base;
    const engine::Vec2 above = local().m_pHandNode->convertToNodeSpace({640, lineY});

    // Not the local player's turn to discard: the drop rules apply, nothing leaves.
    local().m_bCanOutCard = 0;
    dragFromTo(slot(6, 0), above);
    settle();
    EXPECT_TRUE(table->sent.empty());
    EXPECT_EQ(local().m_HandCards.size(), 10u);

    // The table would not send now (the turn is not the local chair's): the card goes back.
    local().m_bCanOutCard = 1;
    table->outCardTurn = false;
    dragFromTo(slot(6, 0), above);
    settle();
    EXPECT_TRUE(table->sent.empty());
    EXPECT_EQ(layoutText(), "3:b6 b6 s6 s6 | 4:b2 s2 s2 | 5:s9 s9 | 6:b10");

    // Exactly on the line plays the card; the hand closes up; the counts wait for the server.
    table->outCardTurn = true;
    dragFromTo(slot(6, 0), above);
    ASSERT_EQ(table->sent.size(), 1u);
    EXPECT_EQ(table->sent[0].sub, 1);
    EXPECT_EQ(table->sent[0].body, std::vector<uint8_t>{big(10)});
    EXPECT_EQ(local().m_cbOutCard, big(10));
    EXPECT_EQ(local().m_bCanOutCard, 0);
    EXPECT_EQ(local().getCardByType(big(10)), nullptr);
    EXPECT_EQ(local().m_cbCardIndex[indexOf(big(10))], 1)
        << "the server's discard message removes it";
    settle();
    EXPECT_EQ(layoutText(), "3.5:b6 b6 s6 s6 | 4.5:b2 s2 s2 | 5.5:s9 s9");

    // A second drop before the server answers cannot play another card.
    dragFromTo(slot(5.5f, 1), above);
    settle();
    EXPECT_EQ(table->sent.size(), 1u);
    EXPECT_EQ(local().m_HandCards.size(), 9u);
}

struct GapCase {
    const char* name;
    std::vector<std::tuple<uint8_t, float, int>> hand;
    engine::Vec2 played;
    const char* after;
};

// A played lone card empties its column; the rest close up towards the side with more room.
TEST_F(Drag, AnEmptiedColumnClosesFromTheSideWithMoreRoom) {
    const std::vector<GapCase> cases = {
        {"columns 0 to 3, the last played: the others move right",
         {{small(1), 0, 0}, {small(2), 1, 0}, {small(3), 2, 0}, {small(4), 3, 0}},
         {3, 0},
         "1:s1 | 2:s2 | 3:s3"},
        {"columns 6 to 9, the first played: the others move left",
         {{small(1), 6, 0}, {small(2), 7, 0}, {small(3), 8, 0}, {small(4), 9, 0}},
         {6, 0},
         "6:s2 | 7:s3 | 8:s4"},
        {"columns 2 to 7, column 4 played: both sides by half a width",
         {{small(1), 2, 0},
          {small(2), 3, 0},
          {small(3), 4, 0},
          {small(4), 5, 0},
          {small(5), 6, 0},
          {small(6), 7, 0}},
         {4, 0},
         "2.5:s1 | 3.5:s2 | 4.5:s4 | 5.5:s5 | 6.5:s6"},
        {"the bottom of a column of three: both cards above drop",
         {{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 4, 2}},
         {4, 0},
         "4:s2 s3"},
        {"the middle of three: the top card drops",
         {{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 4, 2}},
         {4, 1},
         "4:s1 s3"},
    };
    const float lineY = table->playLineWorld().y + base;
    for (const GapCase& gap : cases) {
        SCOPED_TRACE(gap.name);
        place(gap.hand);
        local().m_bCanOutCard = 1;
        dragFromTo(slot(gap.played.x, gap.played.y),
                   local().m_pHandNode->convertToNodeSpace({640, lineY + 20}));
        EXPECT_EQ(local().m_bHandLocked, 1) << "busy while the cards move";
        harness.advance(0.2);
        EXPECT_EQ(local().m_bHandLocked, 0);
        settle();
        EXPECT_EQ(layoutText(), gap.after);
    }
}

TEST_F(Drag, CardsTheServerTakesLeaveTheHandAndTheHandStaysBusyUntilTheyLanded) {
    place({{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 4, 2}, {small(5), 5, 0}});
    // The middle card of three: one card drops; touches wait for it.
    local().updateHandCard({indexOf(small(2))});
    EXPECT_EQ(local().m_bHandLocked, 1);
    harness.touchDown(world(slot(5, 0)));
    EXPECT_EQ(local().m_pTouchCard, nullptr);
    harness.touchUp(world(slot(5, 0)));
    harness.advance(0.2);
    EXPECT_EQ(local().m_bHandLocked, 0);
    EXPECT_EQ(layoutText(), "4:s1 s3 | 5:s5");

    // Two cards of one column at once: the one above drops by both layers.
    place({{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 4, 2}, {small(5), 5, 0}});
    const uint8_t two[] = {indexOf(small(1)), indexOf(small(2))};
    local().updateHandCard(two, 2);
    settle();
    EXPECT_EQ(layoutText(), "4:s3 | 5:s5");
    local().updateHandCard({indexOf(big(9)), 0xFF});
    EXPECT_EQ(local().m_HandCards.size(), 2u) << "cards the hand does not show are passed over";

    // A card taken while it still slides into a gap (a chi right after a discard): the hand
    // is free again once the moves have had their time.
    place({{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 4, 2}, {small(5), 5, 0}});
    local().updateHandCard({indexOf(small(1))});
    harness.advance(0.05);
    local().updateHandCard({indexOf(small(2))});
    harness.advance(0.2);
    EXPECT_EQ(local().m_bHandLocked, 0);
    harness.touchDown(world(slot(5, 0)));
    EXPECT_NE(local().m_pTouchCard, nullptr) << "the next drag starts";
    harness.touchUp(world(slot(5, 0)));
    settle();
    EXPECT_EQ(layoutText(), "4:s3 | 5:s5") << "the column closed over both gaps";
}

TEST_F(Drag, ASecondChangeWithinAMoveClosesItsGapOverCardsAtRest) {
    // The server takes a card from the middle of a column, and while the card above it still
    // drops, the two cards under both: the column closes over every gap.
    const std::vector<std::tuple<uint8_t, float, int>> column = {
        {small(1), 4, 0}, {small(1), 4, 1}, {small(2), 4, 2}, {small(2), 4, 3}, {small(5), 6, 0}};
    place(column);
    local().updateHandCard({indexOf(small(2))});
    harness.advance(0.05);
    local().updateHandCard({indexOf(small(1)), indexOf(small(1))});
    settle();
    const std::string meanwhile = layoutText();
    place(column);
    local().updateHandCard({indexOf(small(2))});
    settle();
    local().updateHandCard({indexOf(small(1)), indexOf(small(1))});
    settle();
    EXPECT_EQ(meanwhile, layoutText()) << "as when the second change comes after the first has landed";
    EXPECT_EQ(meanwhile.find('_'), std::string::npos) << "no card over an empty layer: " << meanwhile;
}

TEST_F(Drag, AResetWhileCardsMoveLeavesTheNextHandUsable) {
    place({{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 4, 2}});
    local().updateHandCard({indexOf(small(1))});
    ASSERT_EQ(local().m_bHandLocked, 1);
    local().defaultState(0);  // the moves are stopped with the cards
    layOut(kFourColumns);
    local().updateHandCard({indexOf(small(2))});
    harness.advance(0.2);
    EXPECT_EQ(local().m_bHandLocked, 0);
    harness.touchDown(world(slot(6, 0)));
    EXPECT_NE(local().m_pTouchCard, nullptr);
    harness.touchUp(world(slot(6, 0)));
}

TEST_F(Drag, TheServerTakingCardsCancelsARunningDrag) {
    place(
        {{small(1), 3, 0}, {small(2), 4, 0}, {small(3), 4, 1}, {small(4), 4, 2}, {small(5), 6, 0}});
    harness.touchDown(world(slot(6, 0)));
    harness.touchMove(world(slot(7, 2)));
    ASSERT_NE(local().m_pTouchCard, nullptr);
    local().updateHandCard({indexOf(small(2)), indexOf(small(3))});
    harness.touchMove(world(slot(8, 2)));
    EXPECT_EQ(local().m_pTouchCard, nullptr) << "the next finger move ends the drag";
    harness.touchUp(world(slot(8, 2)));
    settle();
    EXPECT_EQ(layoutText(), "3:s1 | 4:s4 | 6:s5") << "the card is back in its slot";
    harness.touchDown(world(slot(6, 0)));
    EXPECT_NE(local().m_pTouchCard, nullptr) << "a new drag starts once the moves have ended";
    harness.touchUp(world(slot(6, 0)));
    settle();

    // The dragged card itself taken: the drag ends at once and its slot closes.
    place({{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 5, 0}});
    harness.touchDown(world(slot(4, 0)));
    harness.touchMove(world(slot(7, 3)));
    local().updateHandCard({indexOf(small(1))});
    EXPECT_EQ(local().m_pTouchCard, nullptr);
    EXPECT_EQ(local().m_bTouching, 0);
    harness.touchUp(world(slot(7, 3)));
    settle();
    EXPECT_EQ(layoutText(), "4:s2 | 5:s3");
    EXPECT_TRUE(table->sent.empty());
}

struct InsertCase {
    const char* name;
    std::vector<std::tuple<uint8_t, float, int>> hand;
    uint8_t card;
    engine::Vec2 start;  // column, layer
    engine::Vec2 point;  // where the finger left the card: column, layer
    engine::Vec2 other;
    const char* after;
};

// The insert between columns that the seat offers beside the drop rules: the cards above the
// card's slot drop, the others make room (both sides by half a width, or one side by a width
// when the hand reaches the other edge) and the card goes into the room.
TEST_F(Drag, AnInsertMakesRoomBesideThePointAndDropsTheCardsAbove) {
    const std::vector<std::tuple<uint8_t, float, int>> spread = {
        {small(1), 2, 0}, {small(2), 4, 0}, {small(3), 4, 1}, {small(4), 4, 2}, {small(5), 6, 0}};
    const std::vector<std::tuple<uint8_t, float, int>> edgeToEdge = {
        {small(1), 0, 0}, {small(2), 4, 0}, {small(3), 4, 1}, {small(4), 9, 0}};
    const std::vector<InsertCase> cases = {
        {"a lone card to the right: the columns it passes move left, it takes the other point",
         {{small(1), 3, 0}, {small(2), 4, 0}, {small(3), 5, 0}, {small(4), 6, 0}},
         small(1), {3, 0}, {5.5f, 0}, {5, 0},
         "3:s2 | 4:s3 | 5:s1 | 6:s4"},
        {"a lone card to the left: the columns it passes move right, it goes right of the point",
         {{small(1), 3, 0}, {small(2), 4, 0}, {small(3), 5, 0}, {small(4), 6, 0}},
         small(4), {6, 0}, {3.5f, 0}, {0, 0},
         "3:s1 | 4:s4 | 5:s2 | 6:s3"},
        {"from layer 1, no edge reached: the card above drops, both sides give half a width",
         spread, small(3), {4, 1}, {5, 0}, {0, 0},
         "1.5:s1 | 3.5:s2 s4 | 5:s3 | 6.5:s5"},
        {"from layer 0 under two cards, no edge reached: both drop, both sides give way",
         spread, small(2), {4, 0}, {5, 0}, {0, 0},
         "1.5:s1 | 3.5:s3 s4 | 5:s2 | 6.5:s5"},
        {"from layer 1 under two cards, the hand at column 0: both drop, the right side moves "
         "right by a width",
         {{small(1), 0, 0}, {small(2), 2, 0}, {small(3), 2, 1}, {small(4), 2, 2}, {small(7), 2, 3},
          {small(5), 5, 0}},
         small(3), {2, 1}, {3, 0}, {0, 0},
         "0:s1 | 2:s2 s4 s7 | 3.5:s3 | 6:s5"},
        {"from layer 2, the hand at column 9: the left side moves left, the card takes the other point",
         {{small(1), 4, 0}, {small(2), 4, 1}, {small(3), 4, 2}, {small(4), 4, 3}, {small(6), 9, 0}},
         small(3), {4, 2}, {6, 0}, {7, 0},
         "3:s1 s2 s4 | 7:s3 | 9:s6"},
        {"from layer 1, the hand reaching both edges: back to its slot",
         edgeToEdge, small(3), {4, 1}, {6, 0}, {7, 0},
         "0:s1 | 4:s2 s3 | 9:s4"},
        {"from layer 0 under a card, the hand reaching both edges: back to its slot",
         edgeToEdge, small(2), {4, 0}, {6, 0}, {7, 0},
         "0:s1 | 4:s2 s3 | 9:s4"},
    };
    for (const InsertCase& insert : cases) {
        SCOPED_TRACE(insert.name);
        place(insert.hand);
        Card* card = local().getCardByType(insert.card);
        ASSERT_NE(card, nullptr);
        card->setPosition(slot(insert.point.x, insert.point.y));
        local().moveInsert(card, slot(insert.start.x, insert.start.y),
                           slot(insert.point.x, insert.point.y),
                           slot(insert.other.x, insert.other.y));
        settle();
        EXPECT_EQ(layoutText(), insert.after);
        // Whatever moved, each column is still drawn with its lower cards in front.
        for (const auto& lower : local().m_HandCards) {
            for (const auto& upper : local().m_HandCards) {
                const engine::Vec2 a = lower->getPosition();
                const engine::Vec2 b = upper->getPosition();
                if (std::fabs(a.x - b.x) < 1.0f && a.y < b.y) {
                    EXPECT_GT(lower->getLocalZOrder(), upper->getLocalZOrder())
                        << cardName(lower->m_cbCardData) << " under " << cardName(upper->m_cbCardData);
                }
            }
        }
        EXPECT_TRUE(table->sent.empty());
    }
}

}  // namespace
}  // namespace seattest
