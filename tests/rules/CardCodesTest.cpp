/*
 * Pins down the card representation of CGameLogic and the basic operations on it. A card is a
 * one-byte code, 0x01 to 0x0A for the small cards and 0x11 to 0x1A for the big ones; a hand is an
 * array of 20 counts, one for each index. The cases go from validity and conversion through
 * counting, listing and removing to the deck, the shuffle, image names and count predicates. Hands
 * are written as short text, where "3x2 B4" means two small threes and one big four, and turned
 * into counts by the helpers of HandText.h.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "HandText.h"
#include "rules/CGameLogic.h"

using hand_text::codes;
using hand_text::counts;
using hand_text::Counts;
using hand_text::logic;

namespace {

TEST(CardCodesTest, OneSharedInstanceMadeOnFirstUse) {
    CGameLogic* first = CGameLogic::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CGameLogic::pInstance(), first);
    EXPECT_EQ(CGameLogic::getInstance(), first);
}

TEST(CardCodesTest, ValidCodesAreExactlyTheTwentyCards) {
    struct Case {
        uint8_t code;
        bool valid;
    };
    // The cases sit on the edges of the two ranges: 0x00 and 0x0B around the small cards, 0x10 and
    // 0x1B around the big ones.
    const Case cases[] = {{0x00, false}, {0x0B, false}, {0x10, false}, {0x1B, false},
                          {0x21, false}, {0x0F, false}, {0xFF, false}, {0x01, true},
                          {0x0A, true},  {0x11, true},  {0x1A, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(logic().IsValidCard(c.code), c.valid) << std::hex << int(c.code);
    }
    // Goes through all 256 byte values, so a stray valid code outside the listed cases would show.
    // The counter is an int because a uint8_t never reaches 256.
    int valid = 0;
    for (int code = 0; code < 256; ++code) {
        valid += logic().IsValidCard(static_cast<uint8_t>(code));
    }
    EXPECT_EQ(valid, 20);
}

TEST(CardCodesTest, CodesAndIndexesConvertBothWays) {
    // The index is ten times the high digit plus the low digit less one: 0x1A gives 10 + 10 - 1 =
    // 19.
    EXPECT_EQ(logic().SwitchToCardIndex(0x1A), 19);
    EXPECT_EQ(logic().SwitchToCardIndex(0x01), 0);
    EXPECT_EQ(logic().SwitchToCardData(10), 0x11);
    EXPECT_EQ(logic().SwitchToCardData(9), 0x0A);
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        EXPECT_EQ(logic().SwitchToCardIndex(logic().SwitchToCardData(i)), i);
    }
    // The single conversion leaves validity to its caller: 0 wraps to a meaningless index.
    EXPECT_EQ(logic().SwitchToCardIndex(0x00), 0xFF);
}

TEST(CardCodesTest, CountingAListSkipsInvalidCodesAndReturnsTheLength) {
    Counts hand;
    hand.fill(9);  // the counts are cleared first
    const uint8_t list[] = {0x00, 0x05, 0x15, 0x0B, 0xFF};
    // The result is the length that was passed in, not the number of cards counted: of these three
    // codes 0x00 is skipped and two are counted, yet 3 comes back.
    EXPECT_EQ(logic().SwitchToCardIndex(list, 3, hand.data()), 3);
    EXPECT_EQ(hand, counts("5 B5"));
    EXPECT_EQ(logic().SwitchToCardIndex(list, 5, hand.data()), 5);
    EXPECT_EQ(hand, counts("5 B5"));
}

TEST(CardCodesTest, ListingCountsPutsEachValueSmallThenBig) {
    const Counts hand = counts("2 B2x2 7");
    struct Case {
        uint8_t max;
        std::vector<uint8_t> expected;
    };
    // The order goes by value first, so the big twos come before the small 7 although their index
    // is higher. The limit counts single cards and may split a pair: with 2, one of the two big
    // twos is left out.
    const Case cases[] = {
        {21, {0x02, 0x12, 0x12, 0x07}}, {4, {0x02, 0x12, 0x12, 0x07}}, {2, {0x02, 0x12}}, {0, {}}};
    for (const Case& c : cases) {
        // Starts zeroed so that the last check can see a write past the returned length.
        std::array<uint8_t, 21> out{};
        const uint8_t written = logic().SwitchToCardData(hand.data(), out.data(), c.max);
        ASSERT_EQ(written, c.expected.size()) << int(c.max);
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), out.begin()));
        EXPECT_TRUE(std::all_of(out.begin() + written, out.end(), [](uint8_t v) { return !v; }));
    }
}

TEST(CardCodesTest, RemovingOneCardRefusesMissingAndInvalidCodes) {
    struct Case {
        uint8_t code;
        bool removed;
    };
    // 0x0B, 0x1B, 0x21 and 0xFF would index outside the 20 counts if taken as they come.
    const Case cases[] = {{0x03, true},  {0x13, false}, {0x00, false}, {0x0B, false},
                          {0x1B, false}, {0x21, false}, {0xFF, false}};
    for (const Case& c : cases) {
        Counts hand = counts("3x2 B4");
        const Counts before = hand;
        EXPECT_EQ(logic().RemoveCard(hand.data(), c.code), c.removed) << std::hex << int(c.code);
        Counts expected = before;
        // Only a code that was removed is turned into an index; the invalid ones would point
        // outside the counts.
        if (c.removed) {
            --expected[hand_text::indexOf(c.code)];
        }
        EXPECT_EQ(hand, expected);
    }
}

TEST(CardCodesTest, RemovingSeveralCardsIsAllOrNothing) {
    struct Case {
        const char* remove;
        std::vector<uint8_t> extra;  // raw codes appended to the list
        bool removed;
        const char* after;
    };
    // "3 3 3" names a card that is in the hand, but once too often, so testing each card for mere
    // presence would not be enough.
    const Case cases[] = {
        {"3 B4 5", {}, true, "3"},
        {"3 3", {}, true, "B4 5"},
        {"3 B4 6", {}, false, "3x2 B4 5"},  // the third is missing
        {"3 3 3", {}, false, "3x2 B4 5"},
        {"3", {0x0B}, false, "3x2 B4 5"},  // an invalid code is a missing card
        {"", {}, true, "3x2 B4 5"},
    };
    for (const Case& c : cases) {
        Counts hand = counts("3x2 B4 5");
        std::vector<uint8_t> list = codes(c.remove);
        list.insert(list.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(logic().RemoveCard(hand.data(), list.data(), static_cast<uint8_t>(list.size())),
                  c.removed)
            << c.remove;
        EXPECT_EQ(hand, counts(c.after)) << c.remove;
    }
}

TEST(CardCodesTest, RemovingFromACardListKeepsTheOrderOfTheRest) {
    struct Case {
        std::vector<uint8_t> remove;
        bool removed;
        std::vector<uint8_t> after;
    };
    // Taking out 0x01 and 0x1A leaves three cards, 0x12, 0x01 and 0x05, which move to the front.
    // Only the first 0x01 goes, and places 3 and 4 still hold the old 0x05 and 0x1A, so the caller
    // has to shorten its own count.
    const std::vector<uint8_t> list = {0x01, 0x12, 0x01, 0x05, 0x1A};
    const Case cases[] = {
        // The last places keep what they held: only the front is rewritten.
        {{0x01, 0x1A}, true, {0x12, 0x01, 0x05, 0x05, 0x1A}},
        {{0x01, 0x01}, true, {0x12, 0x05, 0x1A, 0x05, 0x1A}},
        {{0x01, 0x03}, false, list},
        {{0x01, 0x01, 0x01}, false, list},
        // A removed card leaves a blank; the code 0 must not count as found there.
        {{0x01, 0x00}, false, list},
        {{0x0B}, false, list},
        {{}, true, list},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> cards = list;
        EXPECT_EQ(logic().RemoveCard(cards.data(), static_cast<uint8_t>(cards.size()),
                                     c.remove.data(), static_cast<uint8_t>(c.remove.size())),
                  c.removed);
        EXPECT_EQ(cards, c.after);
    }
    // A list of 22 cards is refused and left as it was, although the card asked for is its first.
    std::vector<uint8_t> tooLong(22, 0x01);
    const uint8_t one = 0x01;
    EXPECT_FALSE(logic().RemoveCard(tooLong.data(), 22, &one, 1));
    EXPECT_EQ(tooLong, std::vector<uint8_t>(22, 0x01));
}

TEST(CardCodesTest, CardCountSumsTheHand) {
    // 4 + 3 + 1 + 2 = 10.
    EXPECT_EQ(logic().GetCardCount(counts("1x4 B2x3 5 B10x2").data()), 10);
    EXPECT_EQ(logic().GetCardCount(counts("").data()), 0);
}

TEST(CardCodesTest, DeckHoldsEveryCardFourTimesInTableOrder) {
    for (int n = 0; n < 4; ++n) {
        for (int v = 0; v < 10; ++v) {
            // The first 40 entries are the small cards, 1 to 10 four times over; the big ones
            // follow from entry 40 in the same pattern.
            EXPECT_EQ(CGameLogic::m_cbCardDataArray[n * 10 + v], v + 1);
            EXPECT_EQ(CGameLogic::m_cbCardDataArray[40 + n * 10 + v], 0x11 + v);
        }
    }
}

// Counts how often each code occurs, so that two piles can be compared without regard to order.
std::map<uint8_t, int> tally(const uint8_t* cards, int n) {
    std::map<uint8_t, int> seen;
    for (int i = 0; i < n; ++i) {
        ++seen[cards[i]];
    }
    return seen;
}

TEST(CardCodesTest, ShuffleDrawsFromTheFirstEntriesOfTheDeck) {
    // A fixed seed makes the draw repeatable, so the check below that the order has changed cannot
    // fail by rare chance.
    srand48(407);
    std::array<uint8_t, 82> out{};
    logic().RandCardData(out.data(), 80);
    EXPECT_EQ(tally(out.data(), 80), tally(CGameLogic::m_cbCardDataArray, 80));
    EXPECT_FALSE(std::equal(out.begin(), out.begin() + 80, CGameLogic::m_cbCardDataArray));

    // 0xEE is no card code, so a place that still holds it was not written.
    out.fill(0xEE);
    // A request for 20 shuffles the first 20 deck entries; it does not pick 20 out of all 80. That
    // is why the result must hold each small card exactly twice.
    logic().RandCardData(out.data(), 20);  // the small cards 1 to 10 twice over
    std::map<uint8_t, int> twice;
    for (uint8_t v = 1; v <= 10; ++v) {
        twice[v] = 2;
    }
    EXPECT_EQ(tally(out.data(), 20), twice);
    EXPECT_EQ(out[20], 0xEE);

    // More than the deck: the whole deck, and nothing is drawn past it.
    out.fill(0xEE);
    logic().RandCardData(out.data(), 82);
    EXPECT_EQ(tally(out.data(), 80), tally(CGameLogic::m_cbCardDataArray, 80));
    EXPECT_EQ(out[80], 0xEE);
    EXPECT_EQ(out[81], 0xEE);
}

TEST(CardCodesTest, CardImageNamesNumberBothColoursOneToTen) {
    struct Case {
        uint8_t index;
        int size;
        const char* name;
    };
    // Indexes below 10 give the prefix s_ and the rest b_; the number is the index within its ten
    // plus one, so 19 becomes 10. An index of 20 or more, or a size outside the three named ones,
    // gives an empty name.
    const Case cases[] = {
        {10, CARD_SIZE_NORMAL, "b_card1.png"},
        {0, CARD_SIZE_NORMAL, "s_card1.png"},
        {9, CARD_SIZE_SMALL, "s_s_card10.png"},
        {19, CARD_SIZE_SMALL, "b_s_card10.png"},
        {4, CARD_SIZE_LARGE, "s_fp_card5.png"},
        {14, CARD_SIZE_LARGE, "b_fp_card5.png"},
        {4, 3, ""},
        {4, -1, ""},
        {20, CARD_SIZE_NORMAL, ""},
        {0xFF, CARD_SIZE_SMALL, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logic().getCardNameByIndex(c.index, static_cast<CARD_SIZE>(c.size)), c.name)
            << int(c.index) << " " << c.size;
    }
}

TEST(CardCodesTest, CountPredicatesTestExactCountsAndRefuseBadCodes) {
    const Counts hand = counts("1x3 2x2 B3x4 B4");
    struct Case {
        uint8_t code;
        bool tiPao;
        bool weiPeng;
    };
    // Three of a card satisfy the first predicate and two the second. The big three, held four
    // times, and the big four, held once, satisfy neither, so both tests are for equality and not
    // for a minimum.
    const Case cases[] = {{0x01, true, false},  {0x02, false, true},  {0x13, false, false},
                          {0x14, false, false}, {0x00, false, false}, {0x0B, false, false},
                          {0xFF, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(logic().IsTiPaoCard(hand.data(), c.code), c.tiPao) << std::hex << int(c.code);
        EXPECT_EQ(logic().IsWeiPengCard(hand.data(), c.code), c.weiPeng) << int(c.code);
    }
}

TEST(CardCodesTest, ListsOfFoursAndThreesGiveIndexesAscending) {
    const Counts hand = counts("1x4 2x3 B1x3 B10x4 5");
    std::array<uint8_t, kCardIndexCount> list{};
    // The fours are the small 1 at index 0 and the big 10 at index 19. The threes, the small 2 and
    // the big 1, come out below as 1 and 10.
    ASSERT_EQ(logic().GetAcitonSaoChuanCard(hand.data(), list.data()), 2);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 19);
    ASSERT_EQ(logic().GetActionWeiCard(hand.data(), list.data()), 2);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 10);
    // The next call must give the same two indexes as the one before, so without clearing,
    // leftovers would pass for a result.
    list.fill(0);
    ASSERT_EQ(logic().GetActionKanCard(hand.data(), list.data()), 2);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[1], 10);
}

}  // namespace
