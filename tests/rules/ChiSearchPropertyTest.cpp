// The chi search against a brute force written from the rules of the game alone: every group of
// three cards that holds the offered card, every way to lay the further copies down, on many
// random hands dealt from the 80-card deck.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "HandText.h"
#include "rules/CGameLogic.h"

namespace {

using hand_text::allZero;
using Counts = std::array<uint8_t, kCardIndexCount>;
using Triple = std::array<int, 3>;

int colourOf(int index) {
    return index / 10;
}
int valueOf(int index) {
    return index % 10 + 1;
}
uint8_t codeOf(int index) {
    return static_cast<uint8_t>(colourOf(index) * 0x10 + valueOf(index));
}

// The chi kind three cards make, seen from the card c among them; 0 when they make none.
uint32_t groupKind(Triple t, int c) {
    std::sort(t.begin(), t.end());
    if (t[0] == t[2]) {
        return 0;  // three of a kind is no chi group
    }
    if (valueOf(t[0]) == valueOf(t[1]) && valueOf(t[1]) == valueOf(t[2])) {
        const int bigs = (t[0] >= 10) + (t[1] >= 10) + (t[2] >= 10);
        return bigs == 1 ? 1u : 2u;
    }
    if (colourOf(t[0]) != colourOf(t[2])) {
        return 0;
    }
    const int v0 = valueOf(t[0]), v1 = valueOf(t[1]), v2 = valueOf(t[2]);
    if (v0 == 2 && v1 == 7 && v2 == 10) {
        return 4;
    }
    if (v1 == v0 + 1 && v2 == v1 + 1) {
        return 16u << (valueOf(c) - v0);
    }
    return 0;
}

// Every group of three holding c, once each.
const std::vector<Triple>& groupsHolding(int c) {
    static std::array<std::vector<Triple>, kCardIndexCount> all = [] {
        std::array<std::vector<Triple>, kCardIndexCount> table;
        for (int card = 0; card < kCardIndexCount; ++card) {
            for (int x = 0; x < kCardIndexCount; ++x) {
                for (int y = x; y < kCardIndexCount; ++y) {
                    if (groupKind({card, x, y}, card) != 0) {
                        table[card].push_back({card, x, y});
                    }
                }
            }
        }
        return table;
    }();
    return all[c];
}

bool take(Counts& counts, const int* cards, int n) {
    for (int k = 0; k < n; ++k) {
        if (counts[cards[k]] == 0) {
            return false;
        }
        --counts[cards[k]];
    }
    return true;
}

bool canLayEveryCopy(const Counts& counts, int c) {
    if (counts[c] == 0) {
        return true;
    }
    for (const Triple& t : groupsHolding(c)) {
        Counts rest = counts;
        if (take(rest, t.data(), 3) && canLayEveryCopy(rest, c)) {
            return true;
        }
    }
    return false;
}

// The fixed order in which options and luo entries are listed.
int rankOf(uint32_t kind, int c) {
    const bool big = c >= 10;
    switch (kind) {
        case 1:
            return big ? 1 : 0;
        case 2:
            return big ? 0 : 1;
        case 4:
            return 2;
        case 16:
            return 3;
        case 32:
            return 4;
        default:
            return 5;
    }
}

struct Expected {
    uint32_t kind;
    Triple group;
    Counts rest;                // the hand after the chi group's own cards
    std::vector<uint32_t> luo;  // luo kinds in listing order
};

std::vector<Expected> bruteForce(const Counts& hand, int c) {
    if (hand[c] > 2) {
        return {};
    }
    Counts open = hand;
    for (uint8_t& n : open) {
        n = n > 2 ? 0 : n;  // a three or four of a kind is locked
    }
    std::vector<Expected> options;
    for (const Triple& t : groupsHolding(c)) {
        Expected e{groupKind(t, c), t, open, {}};
        if (!take(e.rest, t.data() + 1, 2)) {  // t[0] is the offered card
            continue;
        }
        if (e.rest[c] > 0) {
            for (const Triple& luo : groupsHolding(c)) {
                Counts after = e.rest;
                if (take(after, luo.data(), 3) && canLayEveryCopy(after, c)) {
                    e.luo.push_back(groupKind(luo, c));
                }
            }
            if (e.luo.empty()) {
                continue;  // no complete luo: the chi is not allowed
            }
            std::sort(e.luo.begin(), e.luo.end(),
                      [c](uint32_t a, uint32_t b) { return rankOf(a, c) < rankOf(b, c); });
        }
        options.push_back(e);
    }
    std::sort(options.begin(), options.end(), [c](const Expected& a, const Expected& b) {
        return rankOf(a.kind, c) < rankOf(b.kind, c);
    });
    return options;
}

std::multiset<uint8_t> codesOf(const uint8_t* cards) {
    return {cards, cards + 3};
}

std::multiset<uint8_t> codesOf(const Triple& t) {
    return {codeOf(t[0]), codeOf(t[1]), codeOf(t[2])};
}

int indexOfCode(uint8_t code) {
    return (code >> 4) * 10 + (code & 0x0F) - 1;
}

// A luo entry must hold real groups of the card, taken from the hand, that lay every copy.
void expectCompleteLuo(const tagLuoItem& item, const Counts& rest, int c) {
    ASSERT_GE(item.cbGroupCount, 1);
    ASSERT_LE(item.cbGroupCount, kMaxLuoGroupCount);
    Counts left = rest;
    for (int g = 0; g < item.cbGroupCount; ++g) {
        Triple t{};
        for (int k = 0; k < 3; ++k) {
            t[k] = indexOfCode(item.cbLuoCard[g][k]);
            ASSERT_TRUE(t[k] >= 0 && t[k] < kCardIndexCount);
        }
        ASSERT_TRUE(std::find(t.begin(), t.end(), c) != t.end()) << "group " << g;
        const uint32_t kind = groupKind(t, c);
        ASSERT_NE(kind, 0u) << "group " << g;
        if (g == 0) {
            EXPECT_EQ(field(item.dwLuoKind), kind);
        }
        ASSERT_TRUE(take(left, t.data(), 3)) << "group " << g << " uses cards the hand lacks";
    }
    EXPECT_EQ(left[c], 0) << "a copy of the card is left in the hand";
    for (int g = item.cbGroupCount; g < kMaxLuoGroupCount; ++g) {
        EXPECT_TRUE(allZero(item.cbLuoCard[g], 3));
    }
    EXPECT_TRUE(allZero(item.cbReserved, sizeof item.cbReserved));
}

struct Seen {
    int options = 0;
    int withLuo = 0;
    int chained = 0;
};

void checkSearch(const Counts& hand, int c, Seen& seen) {
    std::array<tagChiCardInfo, kMaxChiCount> table{};
    const uint8_t card = codeOf(c);
    Counts searched = hand;
    const uint8_t found =
        CGameLogic::getInstance()->GetActionChiCard(searched.data(), card, table.data());
    ASSERT_EQ(searched, hand);
    const std::vector<Expected> expected = bruteForce(hand, c);
    ASSERT_EQ(found, expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        const tagChiCardInfo& info = table[n];
        const Expected& e = expected[n];
        SCOPED_TRACE(::testing::Message() << "option " << n << " kind " << e.kind);
        EXPECT_EQ(field(info.dwChiKind), e.kind);
        EXPECT_EQ(info.cbChiCard, card);
        EXPECT_EQ(codesOf(info.cbCardData), codesOf(e.group));
        ASSERT_EQ(info.cbLuoCount, e.luo.size());
        for (size_t l = 0; l < e.luo.size(); ++l) {
            SCOPED_TRACE(::testing::Message() << "luo " << l);
            EXPECT_EQ(field(info.LuoItemArray[l].dwLuoKind), e.luo[l]);
            expectCompleteLuo(info.LuoItemArray[l], e.rest, c);
            seen.chained += info.LuoItemArray[l].cbGroupCount > 1;
        }
        for (size_t l = e.luo.size(); l < kMaxLuoCount; ++l) {
            EXPECT_TRUE(allZero(&info.LuoItemArray[l], sizeof(tagLuoItem)));
        }
        seen.withLuo += !e.luo.empty();
    }
    for (size_t n = expected.size(); n < kMaxChiCount; ++n) {
        EXPECT_TRUE(allZero(&table[n], sizeof(tagChiCardInfo))) << "record " << n;
    }
    seen.options += found;
}

// Hands dealt from a shuffled deck; half of them from a few neighbouring values only, so that
// pairs, partners and runs crowd together and the luo chains get exercised.
Counts dealHand(std::mt19937& random, int round) {
    std::vector<uint8_t> deck;
    const bool crowded = round % 2 == 1;
    const int low = crowded ? static_cast<int>(random() % 6) : 0;
    const int width = crowded ? 3 + static_cast<int>(random() % 3) : 10;
    for (int colour = 0; colour < 2; ++colour) {
        for (int v = low; v < low + width; ++v) {
            for (int n = 0; n < 4; ++n) {
                deck.push_back(static_cast<uint8_t>(colour * 10 + v));
            }
        }
    }
    std::shuffle(deck.begin(), deck.end(), random);
    const int sizes[] = {20, 21, 14, 17, 8};
    const int size = std::min<int>(sizes[round % 5], static_cast<int>(deck.size()));
    Counts hand{};
    for (int k = 0; k < size; ++k) {
        ++hand[deck[k]];
    }
    return hand;
}

TEST(ChiSearchPropertyTest, OptionsMatchABruteForceOnRandomHands) {
    std::mt19937 random(20250407);
    Seen seen;
    for (int round = 0; round < 4000; ++round) {
        const Counts hand = dealHand(random, round);
        for (int c = 0; c < kCardIndexCount; ++c) {
            if (hand[c] == 4) {
                continue;  // no fifth copy can be offered
            }
            SCOPED_TRACE(::testing::Message() << "round " << round << " card " << c);
            checkSearch(hand, c, seen);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
    // The hands must have reached the interesting cases, or the comparison proves little.
    EXPECT_GT(seen.options, 10000);
    EXPECT_GT(seen.withLuo, 1000);
    EXPECT_GT(seen.chained, 100);
}

}  // namespace
