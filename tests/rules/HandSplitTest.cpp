/*
 * Checks the two ways a hand is split into groups for display. Both calls append groups to a list
 * and take the grouped cards out of the counts passed in, so the counts end up as the singles. The
 * winning-hand split also packs leftovers into columns, but those cards stay in the counts as
 * well. Table cases go through expectGroups for exact groups and order, and a last test deals
 * random hands to show that the plain split neither loses nor doubles a card.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "HandText.h"
#include "rules/CGameLogic.h"

using hand_text::code;
using hand_text::codes;
using hand_text::counts;
using hand_text::Counts;
using hand_text::logic;

namespace {

// Kind 1 is four alike, 4 is three alike, 8 is a mixed three, a 2-7-10 or a run, and 0 is a pair,
// a two-and-two column or packed leftovers. The centre of a mixed three is its small card, that of
// a packed column its last card.
struct Group {
    uint32_t kind;
    const char* cards;
    const char* centre;
    bool packed = false;  // a column of leftovers, which carries no card count
};

struct SplitCase {
    const char* name;
    const char* hand;
    std::vector<Group> groups;
    const char* singles;
};

void expectGroups(const std::vector<tagWeaveItem>& made, const std::vector<Group>& want) {
    ASSERT_EQ(made.size(), want.size());
    for (size_t g = 0; g < want.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g) + ": " + want[g].cards);
        const tagWeaveItem& item = made[g];
        const std::vector<uint8_t> cards = codes(want[g].cards);
        EXPECT_EQ(field(item.dwWeaveKind), want[g].kind);
        // A packed column reports zero cards although its four card slots are filled.
        EXPECT_EQ(item.cbCardCount, want[g].packed ? 0 : cards.size());
        EXPECT_EQ(field(item.cbCenterCard), code(want[g].centre));
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(item.cbCardData[k], k < cards.size() ? cards[k] : 0) << "card " << k;
        }
        EXPECT_EQ(field(item.dwSecondKind), 0u);
        // Joined with OR, the fields give zero only if each one is zero, so one comparison covers
        // them all.
        EXPECT_EQ(field(item.wExtra1) | field(item.wExtra2) | item.cbExtra3 | item.cbWeaveHuXi |
                      item.cbHasHuCard | item.cbHuCard,
                  0);
    }
}

// These 28 cards serve both splits, which part ways at 3x2 B3x2: the display split makes one
// column of four, the winning split makes B3 3 3 and leaves a single B3.
const char* const kWorkedHand = "1x4 B2x3 3x2 B3x2 4x2 B4 5 B5x2 6x2 2 7 10 B7 B8 B9 8 9 B10";

TEST(HandSplitTest, DisplayGroupsComeStageByStage) {
    // Groups must come in exactly this order. In the last case the four B3 are listed ahead of the
    // three 3s, although the small card has the lower index.
    const SplitCase cases[] = {
        {"every kind of group",
         kWorkedHand,
         {{1, "1 1 1 1", "1"},
          {4, "B2 B2 B2", "B2"},
          {0, "B3 B3 3 3", "B3"},
          {8, "B4 4 4", "4"},
          {8, "B5 B5 5", "5"},
          {0, "6 6", "6"},
          {8, "2 7 10", "2"},
          {8, "B7 B8 B9", "B7"}},
         "8 9 B10"},
        {"empty hand", "", {}, ""},
        {"two small and one big make a three, not a pair and a single",
         "4x2 B4",
         {{8, "B4 4 4", "4"}},
         ""},
        {"one small and two big", "7 B7x2", {{8, "B7 B7 7", "7"}}, ""},
        {"a small and a big single pair up last", "5 B5 9", {{0, "B5 5", "5"}}, "9"},
        {"a 2-7-10 takes the 2 before any run", "2 3 4 7 10", {{8, "2 7 10", "2"}}, "3 4"},
        {"a value held twice in each colour is one column",
         "2x2 B3 B4 7 10 B2x2",
         {{0, "B2 B2 2 2", "B2"}},
         "B3 B4 7 10"},
        {"runs stay inside their colour", "9 10 B1 B2 B3 B4", {{8, "B1 B2 B3", "B1"}}, "9 10 B4"},
        {"threes and fours first",
         "3x3 B3x4 4 5",
         {{1, "B3 B3 B3 B3", "B3"}, {4, "3 3 3", "3"}},
         "4 5"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Counts hand = counts(c.hand);
        std::vector<tagWeaveItem> groups;
        EXPECT_TRUE(logic().getHandWeaveCards(hand.data(), groups));
        expectGroups(groups, c.groups);
        EXPECT_EQ(hand, counts(c.singles)) << "the counts keep only the singles";
    }
}

TEST(HandSplitTest, GroupsAreAppendedToWhatTheListHolds) {
    // Two records are already in the list, so the new pair must land at index 2 and the marked
    // first record must keep its kind.
    std::vector<tagWeaveItem> groups(2);
    groups[0].dwWeaveKind = 0x20;
    Counts hand = counts("6x2");
    logic().getHandWeaveCards(hand.data(), groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(field(groups[0].dwWeaveKind), 0x20u);
    EXPECT_EQ(groups[2].cbCardData[0], 0x06);
}

TEST(HandSplitTest, WinningHandSplitPacksLeftoversFourToAColumn) {
    // Pairs wait until after the runs here, and the leftovers are packed in index order. Six
    // singles 1 4 7 9 B2 B6 fill one column with the first four; B2 and B6 are too few for
    // another.
    const SplitCase cases[] = {
        {"the worked hand",
         kWorkedHand,
         {{1, "1 1 1 1", "1"},
          {4, "B2 B2 B2", "B2"},
          {8, "B3 3 3", "3"},
          {8, "B4 4 4", "4"},
          {8, "B5 B5 5", "5"},
          {8, "2 7 10", "2"},
          {8, "B7 B8 B9", "B7"},
          {0, "6 6", "6"},
          {0, "8 9 B3 B10", "B10", true}},
         "8 9 B3 B10"},
        {"a short last column is not made",
         "1 4 7 9 B2 B6",
         {{0, "1 4 7 9", "9", true}},
         "1 4 7 9 B2 B6"},
        // Runs come before pairs here, and each index starts at most one run.
        {"runs before pairs", "3x2 4x2 5x2", {{8, "3 4 5", "3"}}, "3 4 5"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Counts hand = counts(c.hand);
        std::vector<tagWeaveItem> groups;
        logic().getHuHandWeaveCards(hand.data(), groups);
        expectGroups(groups, c.groups);
        // Packed cards are still in the counts, so adding a column's cards to them would tally
        // those cards twice.
        EXPECT_EQ(hand, counts(c.singles));
    }
}

// Cards with no copies are skipped, since a zero entry would make two otherwise equal maps differ.
std::map<uint8_t, int> tallyOf(const Counts& hand) {
    std::map<uint8_t, int> seen;
    for (int i = 0; i < kCardIndexCount; ++i) {
        if (hand[i] != 0) {
            seen[logic().SwitchToCardData(static_cast<uint8_t>(i))] += hand[i];
        }
    }
    return seen;
}

// On any legal hand the groups and the singles hold exactly the hand's cards, and no two
// singles could still have made a group of the last stage.
TEST(HandSplitTest, GroupsAndSinglesAlwaysHoldTheWholeHand) {
    std::mt19937 random(407);
    std::vector<uint8_t> deck(CGameLogic::m_cbCardDataArray,
                              CGameLogic::m_cbCardDataArray + kDeckCardCount);
    for (int round = 0; round < 2000; ++round) {
        std::shuffle(deck.begin(), deck.end(), random);
        // Sizes run from 1 to 28 and start again: round 27 deals 28 cards, round 28 deals one.
        const int size = 1 + round % 28;
        Counts hand{};
        logic().SwitchToCardIndex(deck.data(), static_cast<uint8_t>(size), hand.data());
        // The split uses up the counts it is given, so the full hand is kept apart for the
        // comparison.
        Counts left = hand;
        std::vector<tagWeaveItem> groups;
        logic().getHandWeaveCards(left.data(), groups);
        // The tally starts from the singles and gains each grouped card; it can equal the full
        // hand only if no card was dropped or used twice.
        std::map<uint8_t, int> seen = tallyOf(left);
        for (const tagWeaveItem& g : groups) {
            ASSERT_GE(g.cbCardCount, 2);
            ASSERT_LE(g.cbCardCount, 4);
            for (int k = 0; k < g.cbCardCount; ++k) {
                ++seen[g.cbCardData[k]];
            }
        }
        ASSERT_EQ(seen, tallyOf(hand)) << "round " << round;
        // Indexes v and v + 10 are the small and big card of one value, so a single of each would
        // still have made a pair.
        for (int v = 0; v < 10; ++v) {
            ASSERT_LE(left[v], 1);
            ASSERT_FALSE(left[v] == 1 && left[v + 10] == 1) << "round " << round;
        }
    }
}

}  // namespace
