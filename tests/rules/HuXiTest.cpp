/*
 * Checks how the rules engine values weaves and decides wins, calling the one CGameLogic instance
 * with hands written as text. Tables of cases are turned into card codes or per-card counts, and
 * the results are compared with the expected hu xi, predicates or groups. Grouping is checked
 * first through AnalyseCard, then GetHuCardInfo, which also weighs threes, an added card and the
 * hu xi threshold; expectWeaves compares the groups for both. AnalyseCard uses up the counts it is
 * given while GetHuCardInfo must leave them alone, so each case builds its counts afresh.
 */
#include <gtest/gtest.h>

#include <cstring>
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

// The item starts zeroed, so slots beyond the given cards stay 0 and cbCardCount ends as the
// number stored: "4 4" fills two slots.
tagWeaveItem weave(uint32_t kind, const char* cards, uint32_t secondKind = 0) {
    tagWeaveItem item{};
    item.dwWeaveKind = kind;
    item.dwSecondKind = secondKind;
    const std::vector<uint8_t> list = codes(cards);
    // The card array holds four codes; a longer text is cut off instead of being written past its
    // end.
    for (size_t k = 0; k < list.size() && k < 4; ++k) {
        item.cbCardData[item.cbCardCount++] = list[k];
    }
    return item;
}

// Big groups score above small ones of the same kind: 12 against 9 for a ti, 3 against 1 for a
// peng. Among the chi rows just 1 2 3 and 2 7 10 score.
TEST(HuXiTest, WeaveHuXiByKindAndColour) {
    struct Case {
        uint32_t kind;
        const char* cards;
        uint32_t huXi;
    };
    const Case cases[] = {
        {kActionTi, "B1 B1 B1 B1", 12}, {kActionTi, "1 1 1 1", 9},
        {kActionPao, "B6 B6 B6 B6", 9}, {kActionPao, "6 6 6 6", 6},
        {kActionWei, "B3 B3 B3", 6},    {kActionWei, "3 3 3", 3},
        {kActionKan, "B3 B3 B3", 6},    {kActionKan, "3 3 3", 3},
        {kActionPeng, "B8 B8 B8", 3},   {kActionPeng, "8 8 8", 1},
        {kActionChi, "1 2 3", 3},       {kActionChi, "B1 B2 B3", 6},
        {kActionChi, "2 7 10", 3},      {kActionChi, "B2 B7 B10", 6},
        {kActionChi, "3 4 5", 0},       {kActionChi, "3 2 1", 0},  // only in that order
        {kActionChi, "B5 5 5", 0},      {0, "4 4", 0},
        {kActionHu, "1 2 3", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logic().GetWeaveHuXi(weave(c.kind, c.cards)), c.huXi)
            << std::hex << c.kind << " " << c.cards;
    }
}

// The cards are the same in each row, so the two kinds alone move the result. With ti as second
// kind the first kind still matters (10 for ti, 8 for wei); a second kind of 0 gives 0 even for a
// ti.
TEST(HuXiTest, ConvertedHuXiBySecondKind) {
    struct Case {
        uint32_t kind;
        uint32_t secondKind;
        uint32_t huXi;
    };
    const Case cases[] = {{kActionTi, kActionTi, 10},
                          {kActionWei, kActionTi, 8},
                          {kActionPeng, kActionPao, 4},
                          {0, kActionWei, 2},
                          {0, kActionKan, 2},
                          {0, kActionPeng, 1},
                          {0, 0x4000, 24},
                          {kActionTi, 0, 0},
                          {0, kActionChi, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(logic().GetWeaveHuXiConvert(weave(c.kind, "B1 B1 B1", c.secondKind)), c.huXi)
            << std::hex << c.kind << " " << c.secondKind;
    }
}

TEST(HuXiTest, HandHuXiCountsThreesAndFours) {
    // Small and big threes give 3 and 6, small and big fours 9 and 12, 30 in all; the pair of 5
    // and the single B6 add nothing.
    EXPECT_EQ(logic().GetCardHuXi(counts("1x3 B2x3 3x4 B4x4 5x2 B6").data()), 3u + 6 + 9 + 12);
    EXPECT_EQ(logic().GetCardHuXi(counts("5x2 B6").data()), 0u);
}

TEST(HuXiTest, SpecialHandPredicates) {
    struct Case {
        const char* hand;
        bool qiDui;
        bool shuangLong;
        bool sanLongWuKan;
    };
    // The rows sit on either side of each limit: seven pairs pass but six pairs and a three do
    // not; two fours make a shuang long; three fours or five threes make a san long wu kan, four
    // threes and a pair do not.
    const Case cases[] = {
        {"1x2 2x2 3x2 4x2 5x2 6x2 B1x4", true, false, false},  // a four is two pairs
        {"1x2 2x2 3x2 4x2 5x2 6x2 B1x3", false, false, false},
        {"1x2 2x2 3x2 4x2 5x2 6x2 7x2", true, false, false},
        {"1x4 2x4 5", false, true, false},
        {"1x4 2x4 3x4", false, true, true},
        {"1x3 2x3 3x3 4x3 5x3", false, false, true},
        {"1x3 2x3 3x3 4x3 B5x2", false, false, false},
    };
    for (const Case& c : cases) {
        const Counts hand = counts(c.hand);
        EXPECT_EQ(logic().IsXiaoQiDuiCard(hand.data()), c.qiDui) << c.hand;
        EXPECT_EQ(logic().IsShuangLongCard(hand.data()), c.shuangLong) << c.hand;
        EXPECT_EQ(logic().isSanLongWuKan(hand.data()), c.sanLongWuKan) << c.hand;
    }
}

TEST(HuXiTest, PengAndWeiCountsAndWuFu) {
    // GetWeiCount counts the kan together with the wei, hence 2. Passing 4 as the length hides the
    // last peng, which lowers the peng count to 1.
    const tagWeaveItem weaves[] = {weave(kActionPeng, "1 1 1"), weave(kActionWei, "2 2 2"),
                                   weave(kActionKan, "3 3 3"), weave(kActionChi, "4 5 6"),
                                   weave(kActionPeng, "7 7 7")};
    EXPECT_EQ(logic().GetPengCount(weaves, 5), 2);
    EXPECT_EQ(logic().GetWeiCount(weaves, 5), 2);
    EXPECT_EQ(logic().GetPengCount(weaves, 4), 1);
    EXPECT_EQ(logic().GetWeiCount(weaves, 0), 0);
    struct Case {
        uint8_t n;
        uint32_t nextKind;
        bool wuFu;
    };
    // The five weaves hold two pengs, a wei and a kan, so a peng or wei as the next weave makes
    // five. A kan as the next weave does not count, though one already laid does. With n = 4 the
    // total reaches just four.
    const Case cases[] = {{5, kActionPeng, true},
                          {5, kActionWei, true},
                          {5, kActionKan, false},
                          {5, kActionChi, false},
                          {4, kActionPeng, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(logic().IsWuFuCard(weaves, weave(c.nextKind, "9 9 9"), c.n), c.wuFu)
            << int(c.n) << " " << c.nextKind;
    }
}

struct Group {
    uint32_t kind;
    const char* cards;
};

// The fatal checks leave this helper but not the calling test. The count is compared first so that
// the loop never indexes past the groups the engine reported.
void expectWeaves(const tagWeaveItem* made, uint8_t count, const std::vector<Group>& want) {
    ASSERT_EQ(count, want.size());
    for (size_t g = 0; g < want.size(); ++g) {
        SCOPED_TRACE(want[g].cards);
        EXPECT_EQ(field(made[g].dwWeaveKind), want[g].kind);
        const std::vector<uint8_t> cards = codes(want[g].cards);
        ASSERT_EQ(made[g].cbCardCount, cards.size());
        // Three codes are read from each weave, so an expected group must name exactly three
        // cards, as the tables below do.
        EXPECT_EQ(std::vector<uint8_t>(made[g].cbCardData, made[g].cbCardData + 3), cards);
    }
}

TEST(HuXiTest, AnalysisTakesGreedyGroupsAndConsumesTheCounts) {
    struct Case {
        const char* hand;
        bool ok;
        bool appended;
        const char* eye;
        std::vector<Group> groups;
        const char* left;
    };
    // A true result does not mean that each card found a group: "1 2 3 5 9" succeeds with 5 and 9
    // left. An empty hand also succeeds but appends no item, so the result and the item count are
    // checked apart.
    const Case cases[] = {
        {"", true, false, "", {}, ""},
        {"1 2 3 4", false, false, "", {}, "1 2 3 4"},  // 3k + 1 cards
        {"1 2 3", true, true, "", {{8, "1 2 3"}}, ""},
        {"7x2", true, true, "7", {}, ""},
        {"7 8", false, false, "", {}, "7 8"},
        {"5 B5x2", true, true, "", {{8, "5 B5 B5"}}, ""},
        {"2 7 10 B2 B7 B10", true, true, "", {{8, "2 7 10"}, {8, "B2 B7 B10"}}, ""},
        // Two copies go into the mixed group; the third is not lost and makes the run.
        {"5x3 B5 6 7", true, true, "", {{8, "5 5 B5"}, {8, "5 6 7"}}, ""},
        // Left-over cards still give an item; the counts show them.
        {"1 2 3 5 9", true, true, "", {{8, "1 2 3"}}, "5 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        Counts hand = counts(c.hand);
        std::vector<tagAnalyseItem> items;
        EXPECT_EQ(logic().AnalyseCard(hand.data(), items), c.ok);
        ASSERT_EQ(items.size(), c.appended ? 1u : 0u);
        if (c.appended) {
            // An empty text means no eye and is compared as 0; code() cannot take it, because
            // std::stoi throws on an empty string.
            EXPECT_EQ(items[0].cbCardEye, *c.eye ? code(c.eye) : 0);
            EXPECT_EQ(field(items[0].dwHuXiCount), 0u);
            expectWeaves(items[0].WeaveItemArray, items[0].cbWeaveCount, c.groups);
        }
        // What remains in the counts is part of the result: grouped cards and the eye are taken
        // out, and a refused hand keeps its cards.
        EXPECT_EQ(hand, counts(c.left));
    }
}

TEST(HuXiTest, AnalysisNeverCountsMoreGroupsThanItKeeps) {
    Counts hand;
    // Three of each of the 20 cards make 60 cards, far more groups than an item can store. The
    // count has to stop at the array's size, or a loop over cbWeaveCount would run past it.
    hand.fill(3);
    std::vector<tagAnalyseItem> items;
    ASSERT_TRUE(logic().AnalyseCard(hand.data(), items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].cbWeaveCount, kMaxAnalyseWeaveCount);
}

uint32_t rightOf(const CChiHuRight& right) {
    // The start value makes a call that reports success without writing the word show up as a
    // mismatch.
    uint32_t word = 0xDEAD;
    EXPECT_TRUE(right.GetRightData(&word, 1));
    return word;
}

// The card is the one added to the hand, empty for none. The expected eye, huXi and weaves are
// checked for losing hands too.
struct HuCase {
    const char* name;
    const char* hand;
    const char* card;
    // Hu xi brought along from outside the hand; it counts towards the threshold but is not
    // included in the expected huXi.
    uint8_t base;
    bool noThreshold;
    bool wins;
    const char* eye;
    uint32_t huXi;
    std::vector<Group> weaves;
};

TEST(HuXiTest, WinningCheck) {
    // The sum must exceed 14: B1x3 gives 6, so base 9 wins with 15 and base 8 fails with 14, yet
    // still reports its weaves. A 1 2 3 run found in the hand adds 0 here, unlike a chi passed to
    // GetWeaveHuXi. In the last row the groups give 0 + 14, so the peng of B5 is tried; it leaves
    // 5 B6 B7, which form no group, and the hand loses with 3 hu xi reported.
    const HuCase cases[] = {
        {"a hand that analyses, base 15", "1 2 3", "", 15, false, true, "", 0, {{8, "1 2 3"}}},
        {"hu xi must be above 14", "1 2 3", "", 14, false, false, "", 0, {{8, "1 2 3"}}},
        {"no threshold", "1 2 3", "", 0, true, true, "", 0, {{8, "1 2 3"}}},
        {"the card completes a run", "1 2", "3", 15, false, true, "", 0, {{8, "1 2 3"}}},
        {"a three becomes a wei",
         "B1x3 1 2 3",
         "",
         9,
         false,
         true,
         "",
         6,
         {{4, "B1 B1 B1"}, {8, "1 2 3"}}},
        {"a wei short of the threshold",
         "B1x3 1 2 3",
         "",
         8,
         false,
         false,
         "",
         6,
         {{4, "B1 B1 B1"}, {8, "1 2 3"}}},
        {"cards no group holds never win", "1 2 3 5 9", "", 20, false, false, "", 0, {}},
        {"a pair left over is the eye", "1 2 3 9x2", "", 20, false, true, "9", 0, {{8, "1 2 3"}}},
        // The card makes the hand's pair a three: first inside groups, which fails here, then
        // as a peng taken from counts that the first try must not have used up.
        {"peng after a failed first try",
         "5x2 B5x2 1 2 3",
         "5",
         14,
         false,
         true,
         "B5",
         1,
         {{0x20, "5 5 5"}, {8, "1 2 3"}}},
        {"the card inside groups wins at once",
         "B5x2 5 B6 B7",
         "B5",
         15,
         false,
         true,
         "",
         0,
         {{8, "B5 B5 5"}, {8, "B5 B6 B7"}}},
        {"below the threshold the peng is tried",
         "B5x2 5 B6 B7",
         "B5",
         14,
         false,
         false,
         "",
         3,
         {{0x20, "B5 B5 B5"}}},
    };
    for (const HuCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts hand = counts(c.hand);
        Counts given = hand;
        tagHuCardInfo info;
        // Filling the record with 0xAB exposes each checked field that the call fails to set, such
        // as cbReserved or the eye of a hand without one.
        std::memset(&info, 0xAB, sizeof info);
        CChiHuRight right;
        right = 0x1u;  // left from an earlier check
        const bool wins = logic().GetHuCardInfo(given.data(), *c.card ? code(c.card) : 0, c.base,
                                                info, right, c.noThreshold);
        EXPECT_EQ(wins, c.wins);
        EXPECT_EQ(given, hand);
        EXPECT_EQ(info.cbCardEye, *c.eye ? code(c.eye) : 0);
        EXPECT_EQ(field(info.dwHuXiCount), c.huXi);
        EXPECT_EQ(info.cbReserved, 0);
        expectWeaves(info.WeaveItemArray, info.cbWeaveCount, c.weaves);
        // A win under the threshold rule replaces the old right with exactly kChiHuRightHu. A
        // loss, or a win with the threshold waived, leaves the earlier 0x1 in place.
        const bool granted = c.wins && !c.noThreshold;
        EXPECT_EQ(rightOf(right), granted ? kChiHuRightHu : 0x1u);
    }
}

TEST(HuXiTest, WinningCheckRefusesAnInvalidCardAndKeepsAtMostEightWeaves) {
    tagHuCardInfo info{};
    CChiHuRight right;
    // 0x0B has the value 11, beyond the ten of a suit. Waiving the threshold does not let an
    // invalid card through either, as the 0xFF call shows.
    EXPECT_FALSE(logic().GetHuCardInfo(counts("1 2").data(), 0x0B, 15, info, right, false));
    EXPECT_FALSE(logic().GetHuCardInfo(counts("1 2").data(), 0xFF, 15, info, right, true));
    EXPECT_TRUE(right.IsEmpty());

    Counts threes;
    threes.fill(3);
    ASSERT_TRUE(logic().GetHuCardInfo(threes.data(), 0, 0, info, right, false));
    EXPECT_EQ(info.cbWeaveCount, kMaxAnalyseWeaveCount);
    // Hu xi covers all twenty threes, 30 from the small and 60 from the big ones, although the
    // stored weaves stop at the array's limit.
    EXPECT_EQ(field(info.dwHuXiCount), 10u * 3 + 10u * 6);
}

}  // namespace
