// Split of a hand into display groups. Each stage scans the indexes in ascending order (small 1 to
// 10, then big 1 to 10) and takes every match before the next stage starts; the cards that fit no
// group stay in the counts and are shown as singles.

#include <initializer_list>

#include "rules/CGameLogic.h"
#include "rules/CardIndexMath.h"

using card_math::codeOf;

namespace {

constexpr uint8_t kValueCount = 10;

// The group is written in place: one built beside the list and copied in is read back whole
// right after its bytes were stored one by one, which stalls the copy.
void appendGroup(std::vector<tagWeaveItem>& groups, uint32_t kind, uint8_t centreIndex,
                 std::initializer_list<uint8_t> indexes) {
    tagWeaveItem& item = groups.emplace_back();
    item.dwWeaveKind = kind;
    item.cbCenterCard = codeOf(centreIndex);
    for (uint8_t index : indexes) {
        item.cbCardData[item.cbCardCount++] = codeOf(index);
    }
}

// Stages 1 and 2: fours and threes of a kind.
void takeSameKind(uint8_t counts[], std::vector<tagWeaveItem>& groups, uint8_t times,
                  uint32_t kind) {
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        if (counts[i] != times) {
            continue;
        }
        if (times == 4) {
            appendGroup(groups, kind, i, {i, i, i, i});
        } else {
            appendGroup(groups, kind, i, {i, i, i});
        }
        counts[i] = 0;
    }
}

// Stage 3: a value held twice in each colour shows as one column of four.
void takeDoublePairs(uint8_t counts[], std::vector<tagWeaveItem>& groups) {
    for (uint8_t small = 0; small < kValueCount; ++small) {
        const auto big = static_cast<uint8_t>(small + kValueCount);
        if (counts[small] == 2 && counts[big] == 2) {
            appendGroup(groups, 0, big, {big, big, small, small});
            counts[small] = 0;
            counts[big] = 0;
        }
    }
}

// Stage 4: mixed threes of one value, decided from the small card.
void takeMixedThrees(uint8_t counts[], std::vector<tagWeaveItem>& groups) {
    for (uint8_t small = 0; small < kValueCount; ++small) {
        const auto big = static_cast<uint8_t>(small + kValueCount);
        if (counts[small] == 2 && counts[big] >= 1) {
            appendGroup(groups, kActionChi, small, {big, small, small});
            counts[small] = 0;
            --counts[big];
        } else if (counts[small] == 1 && counts[big] == 2) {
            appendGroup(groups, kActionChi, small, {big, big, small});
            counts[small] = 0;
            counts[big] = 0;
        }
    }
}

// Stage 5: pairs.
void takePairs(uint8_t counts[], std::vector<tagWeaveItem>& groups) {
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        if (counts[i] == 2) {
            appendGroup(groups, 0, i, {i, i});
            counts[i] = 0;
        }
    }
}

// Stage 6: from each index at most one 2-7-10 and then at most one run starting there.
void takeTwoSevenTenAndRuns(uint8_t counts[], std::vector<tagWeaveItem>& groups) {
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        const uint8_t value = card_math::valueOf(i);
        if (value == 2 && counts[i] > 0) {
            const uint8_t seven = card_math::sameColour(i, 7);
            const uint8_t ten = card_math::sameColour(i, 10);
            if (counts[seven] > 0 && counts[ten] > 0) {
                appendGroup(groups, kActionChi, i, {i, seven, ten});
                --counts[i];
                --counts[seven];
                --counts[ten];
            }
        }
        if (value <= 8 && counts[i] > 0 && counts[i + 1] > 0 && counts[i + 2] > 0) {
            appendGroup(groups, kActionChi, i,
                        {i, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 2)});
            --counts[i];
            --counts[i + 1];
            --counts[i + 2];
        }
    }
}

// Stage 7: a small and a big single of one value.
void takeMixedPairs(uint8_t counts[], std::vector<tagWeaveItem>& groups) {
    for (uint8_t small = 0; small < kValueCount; ++small) {
        const auto big = static_cast<uint8_t>(small + kValueCount);
        if (counts[small] == 1 && counts[big] == 1) {
            appendGroup(groups, 0, small, {big, small});
            counts[small] = 0;
            counts[big] = 0;
        }
    }
}

// The winning hand's leftovers, four to a column; a last column of fewer than four is not made,
// and the counts keep the cards.
void packLeftovers(const uint8_t counts[], std::vector<tagWeaveItem>& groups) {
    tagWeaveItem item{};
    uint8_t filled = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        for (uint8_t n = 0; n < counts[i]; ++n) {
            item.cbCardData[filled++] = codeOf(i);
            if (filled == 4) {
                item.cbCenterCard = item.cbCardData[3];
                groups.push_back(item);
                item = tagWeaveItem{};
                filled = 0;
            }
        }
    }
}

}  // namespace

bool CGameLogic::getHandWeaveCards(uint8_t cbCardIndex[kCardIndexCount],
                                   std::vector<tagWeaveItem>& WeaveItems) const {
    takeSameKind(cbCardIndex, WeaveItems, 4, kActionTi);
    takeSameKind(cbCardIndex, WeaveItems, 3, kActionWei);
    takeDoublePairs(cbCardIndex, WeaveItems);
    takeMixedThrees(cbCardIndex, WeaveItems);
    takePairs(cbCardIndex, WeaveItems);
    takeTwoSevenTenAndRuns(cbCardIndex, WeaveItems);
    takeMixedPairs(cbCardIndex, WeaveItems);
    return true;
}

bool CGameLogic::getHuHandWeaveCards(uint8_t cbCardIndex[kCardIndexCount],
                                     std::vector<tagWeaveItem>& WeaveItems) const {
    takeSameKind(cbCardIndex, WeaveItems, 4, kActionTi);
    takeSameKind(cbCardIndex, WeaveItems, 3, kActionWei);
    takeMixedThrees(cbCardIndex, WeaveItems);
    takeTwoSevenTenAndRuns(cbCardIndex, WeaveItems);
    takePairs(cbCardIndex, WeaveItems);
    takeMixedPairs(cbCardIndex, WeaveItems);
    packLeftovers(cbCardIndex, WeaveItems);
    return true;
}
