/*
 * Checks the chi search against hands written out as text, with the exact groups and order
 * expected. A shared case table goes through expectSearch, which runs GetActionChiCard and hands
 * each record to expectOption; one test supplies zeroed records, another records full of old
 * bytes. The remaining tests call the parts directly: both overloads of TakeOutChiCard and
 * IsChiCard. Some calls want the offered card counted in the hand and others want it left out, so
 * the counts must be built to suit the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "HandText.h"
#include "rules/CGameLogic.h"

using hand_text::allZero;
using hand_text::code;
using hand_text::codes;
using hand_text::counts;
using hand_text::Counts;
using hand_text::logic;

namespace {

using ChiTable = std::array<tagChiCardInfo, kMaxChiCount>;

struct Luo {
    uint32_t kind;
    std::vector<std::string> groups;  // group 0, then the chained groups
};

// The cards are compared in stored order, not as a set. A mixed group starts with the offered
// card, while a run goes upwards wherever the offered card falls in it.
struct Option {
    uint32_t kind;
    std::string cards;
    std::vector<Luo> luo;
};

// The hand does not include the offered card, which the search adds as one copy more.
struct SearchCase {
    const char* name;
    const char* hand;
    const char* card;
    std::vector<Option> options;
};

std::vector<uint8_t> cardsOf(const uint8_t* data, size_t n) {
    return {data, data + n};
}

void expectOption(const tagChiCardInfo& info, const Option& want, uint8_t card) {
    EXPECT_EQ(field(info.dwChiKind), want.kind);
    EXPECT_EQ(info.cbChiCard, card);
    EXPECT_EQ(cardsOf(info.cbCardData, 3), codes(want.cards));
    // The loop below indexes the luo entries by the wanted count, so a mismatch must stop here. A
    // fatal assertion leaves only this helper; the caller goes on to its next option.
    ASSERT_EQ(info.cbLuoCount, want.luo.size());
    for (size_t l = 0; l < want.luo.size(); ++l) {
        const tagLuoItem& item = info.LuoItemArray[l];
        SCOPED_TRACE("luo " + std::to_string(l));
        EXPECT_EQ(field(item.dwLuoKind), want.luo[l].kind);
        ASSERT_EQ(item.cbGroupCount, want.luo[l].groups.size());
        // All group slots are read, not just the used ones: a slot past cbGroupCount must hold
        // three zero bytes.
        for (size_t g = 0; g < kMaxLuoGroupCount; ++g) {
            const std::vector<uint8_t> expected = g < want.luo[l].groups.size()
                                                      ? codes(want.luo[l].groups[g])
                                                      : std::vector<uint8_t>(3, 0);
            EXPECT_EQ(cardsOf(item.cbLuoCard[g], 3), expected) << "group " << g;
        }
        EXPECT_TRUE(allZero(item.cbReserved, sizeof item.cbReserved));
    }
    // Entries past cbLuoCount must be zero even if the caller's table was full of old bytes, so
    // the search has to clear a record before it fills it.
    for (size_t l = want.luo.size(); l < kMaxLuoCount; ++l) {
        EXPECT_TRUE(allZero(&info.LuoItemArray[l], sizeof(tagLuoItem))) << "luo " << l;
    }
}

// The caller owns the table, prepares its bytes and judges the records past the last option,
// because what those should hold depends on how the table was filled.
void expectSearch(const SearchCase& c, ChiTable& table) {
    SCOPED_TRACE(c.name);
    const Counts hand = counts(c.hand);
    Counts searched = hand;
    const uint8_t card = code(c.card);
    const uint8_t found = logic().GetActionChiCard(searched.data(), card, table.data());
    EXPECT_EQ(searched, hand) << "the hand counts are not changed";
    ASSERT_EQ(found, c.options.size());
    for (size_t n = 0; n < c.options.size(); ++n) {
        SCOPED_TRACE("option " + std::to_string(n));
        expectOption(table[n], c.options[n], card);
    }
}

// Kinds 1 and 2 are the mixed forms with one and two big cards, 4 is 2-7-10, and 16, 32 and 64 are
// runs with the offered card lowest, in the middle or highest. In the first case 3 B3 B3 uses the
// offered 3 and both big ones; the 3 still in hand must be laid too, and 3 4 5 does it. In the
// chained case 2 3 4 is not offered: it leaves 1 3x2 4 5x2, where 3 4 5 lays one 3 and the other
// fits nothing.
const std::vector<SearchCase>& searchCases() {
    static const std::vector<SearchCase> cases = {
        {"mixed forms and a run, each with its luo",
         "3 4 5 6 B3x2",
         "3",
         {{1, "3 3 B3", {}}, {2, "3 B3 B3", {{16, {"3 4 5"}}}}, {16, "3 4 5", {{2, {"3 B3 B3"}}}}}},
        {"2-7-10 and a run lay each other down",
         "1 2 3 7 10",
         "2",
         {{4, "2 7 10", {{32, {"1 2 3"}}}}, {32, "1 2 3", {{4, {"2 7 10"}}}}}},
        {"chained luo groups; a failed run leaves no gap",
         "1 2 3x2 4x2 5x2",
         "3",
         {{16, "3 4 5", {{16, {"3 4 5", "1 2 3"}}, {64, {"1 2 3", "3 4 5"}}}},
          {64, "1 2 3", {{16, {"3 4 5", "3 4 5"}}}}}},
        {"two copies no group can take", "B4 B5x2 B6", "B5", {}},
        {"a card held three times is locked", "3x3 4 5 B3", "3", {}},
        {"a partner held three times is absent", "B3x3 4 5", "3", {{16, "3 4 5", {}}}},
        {"big cards follow the same rules",
         "B2 2 B7 B10 B3 B4",
         "B2",
         {{2, "B2 B2 2", {}},
          {4, "B2 B7 B10", {{16, {"B2 B3 B4"}}}},
          {16, "B2 B3 B4", {{4, {"B2 B7 B10"}}}}}},
        {"a partner pair gives the other mixed form",
         "B5x2 6 7",
         "5",
         {{2, "5 B5 B5", {}}, {16, "5 6 7", {}}}},
        {"a 9 runs only inside its colour",
         "7 8 10 B10 B1",
         "9",
         {{32, "8 9 10", {}}, {64, "7 8 9", {}}}},
        {"a 10 runs only downwards",
         "8 9 B8 B9 2 7",
         "10",
         {{4, "2 7 10", {}}, {64, "8 9 10", {}}}},
        {"nothing to eat with", "1 4 B6", "3", {}},
    };
    return cases;
}

TEST(ChiSearchTest, OptionsAndLuoFollowTheFixedOrder) {
    for (const SearchCase& c : searchCases()) {
        ChiTable table{};
        expectSearch(c, table);
        // The table began as zeros, so this also shows that a candidate turned down for want of a
        // luo leaves no trace behind the last option.
        for (size_t n = c.options.size(); n < kMaxChiCount; ++n) {
            EXPECT_TRUE(allZero(&table[n], sizeof(tagChiCardInfo))) << c.name << " record " << n;
        }
    }
}

TEST(ChiSearchTest, RecordsLeftByAnEarlierSearchDoNotLeakIntoOptions) {
    for (const SearchCase& c : searchCases()) {
        ChiTable table;
        std::memset(table.data(), 0xAB, sizeof table);
        expectSearch(c, table);
    }
}

TEST(ChiSearchTest, NoCardOrAnInvalidCardOffersNothingAndWritesNothing) {
    const Counts hand = counts("1 2 3 B1 B2 B3 7 10");
    // A code has the colour in the high four bits and a value from 1 to 10 in the low four. 0x0B
    // and 0x1B have value 11, 0x10 has value 0.
    for (uint8_t card :
         {uint8_t{0x00}, uint8_t{0x0B}, uint8_t{0x10}, uint8_t{0x1B}, uint8_t{0xFF}}) {
        ChiTable table;
        std::memset(table.data(), 0xAB, sizeof table);
        EXPECT_EQ(logic().GetActionChiCard(hand.data(), card, table.data()), 0) << int(card);
        for (const tagChiCardInfo& info : table) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
            EXPECT_TRUE(
                std::all_of(bytes, bytes + sizeof info, [](uint8_t b) { return b == 0xAB; }));
        }
    }
}

// Here the counts must already contain the card itself. On success the three cards leave the
// counts; on failure the result is 0 and the counts stay as they were.
TEST(ChiSearchTest, FirstFitTakesTheFirstGroupThatHoldsTheCard) {
    struct Case {
        const char* counts;
        const char* card;
        uint32_t kind;
        const char* group;
        const char* after;
    };
    // The order of preference decides: 3x2 B3 4 5 could also give 3 4 5, but the mixed form is
    // tried first and 4 5 stay behind. Likewise 2 3 4 5 gives the run that starts at 3 before the
    // one with 3 in the middle.
    const Case cases[] = {
        {"3x2 B3 4 5", "3", 1, "3 3 B3", "4 5"},
        {"3 B3x2 4 5", "3", 2, "3 B3 B3", "4 5"},
        {"B3 3x2", "B3", 1, "B3 3 3", ""},
        {"2 7 10 3 4", "2", 4, "2 7 10", "3 4"},
        {"2 3 4 5", "3", 16, "3 4 5", "2"},
        {"2 3 4", "3", 32, "2 3 4", ""},
        {"B8 B9 B10", "B10", 64, "B8 B9 B10", ""},
        {"9 10 B1 B2", "10", 0, "", "9 10 B1 B2"},  // no run across colours
        {"3 B3x3 4", "3", 0, "", "3 B3x3 4"},       // a locked three is not present
        {"4 5", "3", 0, "", "4 5"},                 // the card must be held
    };
    for (const Case& c : cases) {
        Counts hand = counts(c.counts);
        uint8_t group[3] = {};
        EXPECT_EQ(logic().TakeOutChiCard(hand.data(), code(c.card), group), c.kind) << c.counts;
        // The group bytes are compared only when a group was taken; no rule is set for them on
        // failure.
        if (c.kind != 0) {
            EXPECT_EQ(cardsOf(group, 3), codes(c.group)) << c.counts;
        }
        EXPECT_EQ(hand, counts(c.after)) << c.counts;
    }
    Counts hand = counts("3 4 5");
    uint8_t group[3] = {};
    EXPECT_EQ(logic().TakeOutChiCard(hand.data(), 0x0B, group), 0u);
    EXPECT_EQ(logic().TakeOutChiCard(hand.data(), 0x00, group), 0u);
    EXPECT_EQ(hand, counts("3 4 5"));
}

TEST(ChiSearchTest, LuoSearchForOneGroupSucceedsOnlyWithEveryCopyLaid) {
    struct Case {
        const char* rest;  // the hand after the chi group's own cards
        bool ok;
        uint8_t luoCount;
    };
    // The luo count is the number of different first groups that lead to a full laying. For 3 B3x2
    // 4 5 both 3 B3 B3 and 3 4 5 lay the only 3, which makes two.
    const Case cases[] = {
        {"4 5 6", true, 0},  // no copy left: nothing to lay
        {"3 4 5", true, 1},  // 3-4-5
        {"3 4", false, 0},   // the 3 fits no group
        {"3 B3x2 4 5", true, 2},
    };
    for (const Case& c : cases) {
        tagChiCardInfo info{};
        EXPECT_EQ(logic().TakeOutChiCard(counts(c.rest).data(), code("3"), info), c.ok) << c.rest;
        EXPECT_EQ(info.cbLuoCount, c.luoCount) << c.rest;
    }
    tagChiCardInfo info{};
    EXPECT_FALSE(logic().TakeOutChiCard(counts("3 4 5").data(), 0x0B, info));
    EXPECT_TRUE(allZero(&info, sizeof info));

    // The first group of a luo needs the partner at least twice, not exactly twice: one 10 and
    // three big 10s lay the 10 as 10, big 10, big 10.
    tagChiCardInfo three{};
    // Three big 10s serve as partners here, whereas the first-fit overload treats the three in 3
    // B3x3 4 as not present.
    ASSERT_TRUE(logic().TakeOutChiCard(counts("10 B10x3").data(), 0x0A, three));
    ASSERT_EQ(three.cbLuoCount, 1);
    const tagLuoItem& luo = three.LuoItemArray[0];
    EXPECT_EQ(luo.cbGroupCount, 1);
    EXPECT_EQ(field(luo.dwLuoKind), kChiOneSmallTwoBig);
    EXPECT_EQ(std::vector<uint8_t>(luo.cbLuoCard[0], luo.cbLuoCard[0] + 3),
              (std::vector<uint8_t>{0x0A, 0x1A, 0x1A}));
}

TEST(ChiSearchTest, IsChiCardAsksWhetherFirstFitGroupsTakeEveryCopy) {
    struct Case {
        const char* hand;
        const char* card;
        bool canEat;
    };
    // The offered card joins the hand before groups are taken. With 3 4 5 and another 3, the run
    // uses one copy and the second is stranded, so the answer is no; a B3 in the hand lets both
    // small copies go at once.
    const Case cases[] = {
        {"4 5", "3", true},          {"3 4 5", "3", false},  // the second 3 fits no group
        {"3 4 5 B3", "3", true},                             // 3, 3, big 3 at once
        {"3x2 B3 4 5", "3", true},  // three copies in play: 3 3 B3, then 3 4 5
        {"B4 B5x2 B6", "B5", false}, {"3x3 4 5", "3", false},  // a locked three
        {"B3x3 4", "3", false},      {"2 7", "10", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logic().IsChiCard(counts(c.hand).data(), code(c.card)), c.canEat)
            << c.hand << " + " << c.card;
    }
    EXPECT_FALSE(logic().IsChiCard(counts("4 5").data(), 0x00));
    EXPECT_FALSE(logic().IsChiCard(counts("4 5").data(), 0xFF));
}

}  // namespace
