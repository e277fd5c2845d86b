// The local hand laid out in columns and layers from the rules engine's display groups.
#include <cmath>
#include <functional>

#include "seat/SeatTestWorld.h"

namespace seattest {
namespace {

// Pins down where the local hand's cards end up: column x, layer y and drawing order for a given
// set of cards. Most tests fill the hand through setHand, have the seat lay it out, then look
// cards up by position or compare the text from handLayout. SetUp copies the seat's card width,
// layer height and base y once, so expected places are written as multiples of them. The cases run
// in loops on one seat, so each layout also has to replace what the case before it left.
class HandLayout : public SeatFixture {
protected:
    void SetUp() override {
        SeatFixture::SetUp();
        sitDown(0, SeatUser(1, 0));
        w = local().m_CardSize.width;
        layer = local().m_fLayerHeight;
        base = local().m_fBasePosY;
    }

    // The place is in the hand node's own space with no m_fOrgPosX added. The result is null when
    // no card is found there, so callers assert before reading it.
    Card* cardAt(engine::Vec2 place) { return local().getCardByPos(place); }

    // base is the y of layer 0, and each layer above it adds layer; w is the distance between two
    // columns that are not pressed together.
    float w = 0, layer = 0, base = 0;
};

// Expected column k stands at (firstColumnX + k * columnStep) * w.
struct LayoutCase {
    const char* name;
    std::vector<uint8_t> hand;
    // Column 0 of the band stands at half a width, so n centred columns start at 0.5 + (10 - n) /
    // 2: four columns start at 3.5, a single one at 5.
    float firstColumnX;                         // in card widths
    // One width up to ten columns. Eleven columns share the nine widths between the first and the
    // last place, so the step is 9 / 10 = 0.9 and the last one stands at 0.5 + 10 * 0.9 = 9.5.
    float columnStep;                           // in card widths
    // An inner list may hold at most four cards, because the test uses the layer as an index into
    // a table of four drawing orders.
    std::vector<std::vector<uint8_t>> columns;  // bottom card first
};

// Columns are centred on the ten-column band; more than ten are pressed together inside it.
// Cards that fit no group come value by value, small before big.
const std::vector<LayoutCase> kLayouts = {
    {"four singles make one column in the middle",
     {small(1), small(4), small(8), big(5)},
     5.0f,
     1.0f,
     {{small(1), small(4), big(5), small(8)}}},
    {"five singles make two columns",
     {small(1), small(4), small(8), big(5), big(9)},
     4.5f,
     1.0f,
     {{small(1), small(4), big(5), small(8)}, {big(9)}}},
    {"three pairs and four singles",
     {small(2), small(2), small(5), small(5), big(3), big(3), small(8), small(9), big(6), big(10)},
     3.5f,
     1.0f,
     {{small(2), small(2)},
      {small(5), small(5)},
      {big(3), big(3)},
      {big(6), small(8), small(9), big(10)}}},
    {"three of a kind is one column of three",
     {small(7), small(7), small(7), big(1)},
     4.5f,
     1.0f,
     {{small(7), small(7), small(7)}, {big(1)}}},
    {"a run and a double pair",
     {small(3), small(4), small(5), big(6), big(6), small(6), small(6)},
     4.5f,
     1.0f,
     {{big(6), big(6), small(6), small(6)}, {small(3), small(4), small(5)}}},
    // A restored count no hand can hold (41 of one card) asks for eleven columns: they are
    // pressed together so that none leaves the band.
    {"eleven columns stay inside the band",
     std::vector<uint8_t>(41, small(1)),
     0.5f,
     0.9f,
     {std::vector<uint8_t>(4, small(1)), std::vector<uint8_t>(4, small(1)),
      std::vector<uint8_t>(4, small(1)), std::vector<uint8_t>(4, small(1)),
      std::vector<uint8_t>(4, small(1)), std::vector<uint8_t>(4, small(1)),
      std::vector<uint8_t>(4, small(1)), std::vector<uint8_t>(4, small(1)),
      std::vector<uint8_t>(4, small(1)), std::vector<uint8_t>(4, small(1)),
      {small(1)}}},
};

TEST_F(HandLayout, ColumnsLayersAndDrawingOrder) {
    // Indexed by layer. Lower cards are drawn in front of the ones above them, and all four values
    // stay below 103, the order of a dragged card.
    const int kZOrder[4] = {102, 101, 100, 99};
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        setHand(layout.hand);
        local().resetHandCards();
        ASSERT_EQ(local().m_HandCards.size(), layout.hand.size());
        std::size_t placed = 0;
        for (std::size_t k = 0; k < layout.columns.size(); ++k) {
            const float x = (layout.firstColumnX + layout.columnStep * static_cast<float>(k)) * w;
            for (std::size_t j = 0; j < layout.columns[k].size(); ++j) {
                Card* card = cardAt({x, base + static_cast<float>(j) * layer});
                ASSERT_NE(card, nullptr) << "column " << k << " layer " << j;
                EXPECT_EQ(card->m_cbCardData, layout.columns[k][j])
                    << "column " << k << " layer " << j;
                EXPECT_EQ(card->getLocalZOrder(), kZOrder[j]);
                EXPECT_TRUE(card->isSheetFrame());
                ++placed;
            }
        }
        // The lookups alone would not notice a card lying in a place the case does not list; with
        // equal counts the listed slots account for the whole hand.
        EXPECT_EQ(placed, local().m_HandCards.size());
        for (const auto& card : local().m_HandCards) {
            // The eleven-column case lands exactly on both edges of the band, so the bounds need a
            // little room for float rounding.
            EXPECT_GE(card->getPosition().x, local().m_fOrgPosX - 0.01f);
            EXPECT_LE(card->getPosition().x, local().m_fOrgPosX + 9 * w + 0.01f);
        }
    }
}

TEST_F(HandLayout, ThreeOrFourOfAKindCannotBeDragged) {
    setHand({small(7), small(7), small(7), big(1), big(2)});
    local().resetHandCards();
    // Only the three equal cards are listed; the two single cards remain free to drag.
    EXPECT_EQ(local().m_SameCards.size(), 3u);
    for (const auto& same : local().m_SameCards) {
        EXPECT_EQ(same->m_cbCardData, small(7));
    }
    // The hand makes two columns, so the three of a kind stands at 0.5 + (10 - 2) / 2 = 4.5
    // widths, and base hits its bottom card.
    harness.touchDown(world({4.5f * w, base}));
    EXPECT_EQ(local().m_pTouchCard, nullptr) << "a card of a three of a kind is not picked";
    harness.touchUp(world({4.5f * w, base}));
}

TEST_F(HandLayout, DrawingOrderFollowsTheLayerWithinTheSlotTolerance) {
    setHand({small(1)});
    local().resetHandCards();
    Card* card = local().m_HandCards[0].get();
    // Ten units off layer 1 still counts as layer 1.
    card->setPositionY(base + layer + 10.0f);
    local().setCardZorder(card);
    EXPECT_EQ(card->getLocalZOrder(), 101);
    // Half a unit more is outside the tolerance of layer 2, so the card keeps 101 from the call
    // before instead of getting 100.
    card->setPositionY(base + 2 * layer + 10.5f);
    local().setCardZorder(card);
    EXPECT_EQ(card->getLocalZOrder(), 101) << "between layers the order stays";
    // A null card has to be accepted; the call only needs to return.
    local().setCardZorder(nullptr);
}

TEST_F(HandLayout, PositionQueriesAndSideBounds) {
    // An empty hand falls back to the band's edges.
    EXPECT_FLOAT_EQ(local().getLeftPointX(), local().m_fOrgPosX);
    EXPECT_FLOAT_EQ(local().getRightPointX(), local().m_fOrgPosX + 9 * w);

    setHand({small(1), small(4), small(8), big(5), big(9)});  // columns at 4.5 w and 5.5 w
    local().resetHandCards();
    Card* bottom = cardAt({4.5f * w, base});
    Card* third = cardAt({4.5f * w, base + 2 * layer});
    Card* lone = cardAt({5.5f * w, base});
    ASSERT_TRUE(bottom && third && lone);
    // Five singles fill one column of four and leave the fifth card alone in the next.
    EXPECT_EQ(local().getColCount(bottom), 4);
    EXPECT_EQ(local().getColCount(lone), 1);
    // The first free slot above a card: above the fourth layer for a full column.
    EXPECT_FLOAT_EQ(local().getCardTopPos(bottom, lone).y, base + 4 * layer);
    EXPECT_FLOAT_EQ(local().getCardTopPos(lone, bottom).y, base + layer);
    // Without a card there is no column to measure, and the result is the default point.
    EXPECT_EQ(local().getCardTopPos(nullptr, lone), engine::Vec2());
    EXPECT_FLOAT_EQ(local().getLeftPointX(), 4.5f * w);
    EXPECT_FLOAT_EQ(local().getRightPointX(), 5.5f * w);
    EXPECT_FALSE(local().isOutOfLeft());
    EXPECT_FALSE(local().isOutOfRight());

    // The dragged card does not count for the bounds, unless it is the only card.
    local().m_pTouchCard = lone;
    // With the card at 5.5 widths left out, the column at 4.5 is both the left and the right end.
    EXPECT_FLOAT_EQ(local().getRightPointX(), 4.5f * w);
    setHand({small(1)});
    local().resetHandCards();
    local().m_pTouchCard = local().m_HandCards[0].get();
    // Leaving out the only card would give the empty hand's fallback, the band's left edge at half
    // a width, instead of the card's own 5 widths.
    EXPECT_FLOAT_EQ(local().getLeftPointX(), 5.0f * w);
    // The pointer was set by hand and not by a touch, so no touch end will clear it.
    local().m_pTouchCard = nullptr;
}

TEST_F(HandLayout, TheWinningHandSkipsTheShownWeavesAndCentresTheRest) {
    std::vector<tagWeaveItem> groups(9);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        groups[i].cbCardCount = 3;
        std::fill_n(groups[i].cbCardData, 3, small(static_cast<int>(i) + 1));
    }
    // The bad byte is the second of its group, so the bottom card checked below for the last
    // column is still a small 9.
    groups[8].cbCardData[1] = 0x3F;  // a byte from the server that is no card
    // The first four groups count as already shown, which leaves groups 4 to 8 for the hand.
    local().m_cbWeaveCount = 4;
    local().showHuHandCards(groups);
    // Five groups of three make 15 cards, less the one byte that is skipped: 14.
    EXPECT_EQ(local().m_HandCards.size(), 5u * 3 - 1);
    for (int column = 0; column < 5; ++column) {
        // Five columns start at 0.5 + (10 - 5) / 2 = 3 widths. The first holds group 4, whose
        // cards are small 5.
        Card* card = cardAt({(3.0f + static_cast<float>(column)) * w, base});
        ASSERT_NE(card, nullptr) << column;
        EXPECT_EQ(card->m_cbCardData, small(5 + column));
    }
    // As many weaves as groups leaves nothing to draw, and the 14 cards of the call before must go
    // too.
    local().m_cbWeaveCount = 9;
    local().showHuHandCards(groups);
    EXPECT_TRUE(local().m_HandCards.empty());
}

TEST_F(HandLayout, ClearingTakesEveryChildOfTheHandNode) {
    setHand({small(1), small(2)});
    local().resetHandCards();
    // A plain sprite is in neither m_HandCards nor m_FoulCards, so clearing by those lists alone
    // would leave it on the node.
    local().m_pHandNode->addChild(engine::Sprite::create());
    local().addFoulCard(small(3));
    local().clearHandCards();
    EXPECT_EQ(local().m_pHandNode->getChildrenCount(), 0u);
    EXPECT_TRUE(local().m_HandCards.empty());
    EXPECT_TRUE(local().m_FoulCards.empty());
}

struct OlderLayoutCase {
    const char* name;
    std::vector<uint8_t> hand;
    // Runs on a hand that resetHandCards has already laid out.
    std::function<void(ZKMJPlayer&)> layOut;
    // Columns here count from m_fOrgPosX, half a width less than the numbers in kLayouts, and each
    // lists its cards from the bottom up.
    const char* after;
};

// The layouts the seat offers beside the one by display groups: three and four of a kind
// first, then a column per value (big under small), centred on the band; and the winning hand
// by the rules engine's winning split, which draws only the cards of its groups.
TEST_F(HandLayout, OlderLayoutsStackKindsAndValuesOnTheBand) {
    const auto sameOnly = [](ZKMJPlayer& seat) { seat.sortSameCards(seat.m_cbCardIndex, false); };
    const auto byValue = [](ZKMJPlayer& seat) { seat.sortCards(false); };
    const auto byValueAnimated = [](ZKMJPlayer& seat) { seat.sortCards(true); };
    const auto winningSplit = [](ZKMJPlayer& seat) { seat.showHuHandCards(); };
    // Value 1 needs two columns and the values 2 to 9 one each, ten in all, so they start at
    // column 0. Counted as one column for value 1, the start would be (10 - 9) / 2 = 0.5 and the
    // last column would stand at 9.5, outside the band.
    std::vector<uint8_t> bothSizesAndSingles = {small(1), small(1), small(1), big(1), big(1), big(1)};
    for (int value = 2; value <= 9; ++value) {
        bothSizesAndSingles.push_back(small(value));
    }
    const std::vector<OlderLayoutCase> cases = {
        {"the kinds go to the first columns, the other cards stay",
         {small(1), small(1), small(1), big(4), big(4), big(4), big(4), small(2), big(2)},
         sameOnly,
         "0:s1 s1 s1 | 1:b4 b4 b4 b4 | 5.5:b2 s2"},
        {"by value: a kind, then big under small, centred",
         {small(1), small(1), small(1), small(2), big(2), big(5), small(7), small(7)},
         byValue,
         "3:s1 s1 s1 | 4:b2 s2 | 5:b5 | 6:s7 s7"},
        {"by value, animated: the same places once the cards have landed",
         {small(1), small(1), small(1), small(2), big(2), big(5), small(7), small(7)},
         byValueAnimated,
         "3:s1 s1 s1 | 4:b2 s2 | 5:b5 | 6:s7 s7"},
        {"a value three times small and once big: the big card in a column of its own",
         {small(3), small(3), small(3), big(3)},
         byValue,
         "4:s3 s3 s3 | 5:b3"},
        {"a value three times in both sizes counts its two columns: ten columns fill the band",
         bothSizesAndSingles,
         byValue,
         "0:s1 s1 s1 | 1:b1 b1 b1 | 2:s2 | 3:s3 | 4:s4 | 5:s5 | 6:s6 | 7:s7 | 8:s8 | 9:s9"},
        {"the winning split: its groups centred with the singles' column left empty",
         {small(1), small(1), small(1), big(2), big(3), big(4), small(5), big(9)},
         winningSplit,
         "3.5:s1 s1 s1 | 4.5:b2 b3 b4"},
        {"the winning split packs four singles in a group of no cards: none of them is drawn",
         {big(10), big(10), big(10), small(1), small(5), small(9), big(3), big(7)},
         winningSplit,
         "3:b10 b10 b10"},
    };
    const int kZOrder[4] = {102, 101, 100, 99};
    for (const OlderLayoutCase& layout : cases) {
        SCOPED_TRACE(layout.name);
        setHand(layout.hand);
        // The layout by groups comes first because some cases build on it: in the first case three
        // columns stand at 3.5, 4.5 and 5.5, and the third is expected to keep its place.
        local().resetHandCards();
        layout.layOut(local());
        // Gives the animated case time to land; positions read earlier could be those of cards
        // still moving.
        harness.advance(0.3);
        EXPECT_EQ(handLayout(local()), layout.after);
        for (const auto& card : local().m_HandCards) {
            EXPECT_EQ(card->getParent(), local().m_pHandNode);
            EXPECT_TRUE(card->isSheetFrame());
            EXPECT_GE(card->getPosition().x, local().m_fOrgPosX - 0.01f) << "inside the band";
            EXPECT_LE(card->getPosition().x, local().m_fOrgPosX + 9 * w + 0.01f) << "inside the band";
            // Rounds to the nearest layer; the two assertions that follow keep the index inside
            // kZOrder.
            const int row = static_cast<int>(std::lround((card->getPosition().y - base) / layer));
            ASSERT_GE(row, 0);
            ASSERT_LT(row, 4);
            EXPECT_EQ(card->getLocalZOrder(), kZOrder[row]) << cardName(card->m_cbCardData);
        }
    }
}

}  // namespace
}  // namespace seattest
