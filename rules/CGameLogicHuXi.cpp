// Hu xi tables, hand predicates, the greedy hand analysis and the winning check.

#include "rules/CGameLogic.h"
#include "rules/CardIndexMath.h"

using card_math::codeOf;
using card_math::Counts;
using card_math::indexOf;
using card_math::kNoIndex;

namespace {

// A hand wins above this many hu xi.
constexpr uint32_t kHuXiThreshold = 14;

// The colour sits in the upper four bits of a code and the value in the lower four, so 0x1A is the
// big ten and 0x0A the small one.
bool isBigCode(uint8_t code) {
    return (code >> 4) == 1;
}

uint32_t sumOf(const uint8_t counts[]) {
    uint32_t total = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        total += counts[i];
    }
    return total;
}

tagWeaveItem sameKindWeave(uint32_t kind, uint8_t index) {
    tagWeaveItem weave{};
    weave.dwWeaveKind = kind;
    weave.cbCardCount = 3;
    weave.cbCenterCard = codeOf(index);
    for (uint8_t k = 0; k < 3; ++k) {
        weave.cbCardData[k] = codeOf(index);
    }
    return weave;
}

// The order of a, b and c matters: GetWeaveHuXi matches the values by position, so a run or 2-7-10
// must be passed lowest first to score.
tagWeaveItem chiGroup(uint8_t centre, uint8_t a, uint8_t b, uint8_t c) {
    tagWeaveItem group{};
    group.dwWeaveKind = kActionChi;
    group.cbCardCount = 3;
    group.cbCenterCard = codeOf(centre);
    group.cbCardData[0] = codeOf(a);
    group.cbCardData[1] = codeOf(b);
    group.cbCardData[2] = codeOf(c);
    return group;
}

// The item keeps at most eight groups, and its count says how many it keeps, so a reader of
// the count never walks past the array.
void keepGroup(tagAnalyseItem& item, const tagWeaveItem& group) {
    if (item.cbWeaveCount < kMaxAnalyseWeaveCount) {
        item.WeaveItemArray[item.cbWeaveCount++] = group;
    }
}

// A weave past the limit is dropped, while GetHuCardInfo adds its hu xi separately, so the total
// does not depend on room in the list.
void keepWeave(tagHuCardInfo& info, const tagWeaveItem& weave) {
    if (info.cbWeaveCount < kMaxAnalyseWeaveCount) {
        info.WeaveItemArray[info.cbWeaveCount++] = weave;
    }
}

// Greedy groups from index i: the mixed forms of its value, then a 2-7-10, then a run.
void takeGreedyGroups(uint8_t counts[], uint8_t i, tagAnalyseItem& item) {
    const uint8_t partner = card_math::partnerOf(i);
    if (counts[i] >= 2 && counts[partner] >= 1) {
        keepGroup(item, chiGroup(i, i, i, partner));
        // Two copies go into the group; a third or fourth copy stays counted, never lost.
        counts[i] = static_cast<uint8_t>(counts[i] - 2);
        --counts[partner];
    } else if (counts[i] >= 1 && counts[partner] == 2) {
        // Reached only with a single copy of i, since two or more would have matched the form
        // above. The group uses it up and nothing of i remains for the steps below.
        keepGroup(item, chiGroup(i, i, partner, partner));
        --counts[i];
        counts[partner] = 0;
    }
    const uint8_t value = card_math::valueOf(i);
    // The 2-7-10 goes before the run and is not undone: from single cards 2, 3, 4, 7 and 10 of one
    // colour it takes 2, 7 and 10, and leaves 3 and 4 ungrouped.
    if (value == 2 && counts[i] > 0) {
        const uint8_t seven = card_math::sameColour(i, 7);
        const uint8_t ten = card_math::sameColour(i, 10);
        if (counts[seven] > 0 && counts[ten] > 0) {
            keepGroup(item, chiGroup(i, i, seven, ten));
            --counts[i];
            --counts[seven];
            --counts[ten];
        }
    }
    // The value limit keeps i + 1 and i + 2 inside the colour and the array: from the small 9
    // (index 8) a run would reach the big 1, and from the big 9 (index 18) it would read index 20.
    if (value <= 8 && counts[i] > 0 && counts[i + 1] > 0 && counts[i + 2] > 0) {
        keepGroup(item, chiGroup(i, i, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i + 2)));
        --counts[i];
        --counts[i + 1];
        --counts[i + 2];
    }
}

// The analysis proper; false with no item, true with at most one item in `item`.
bool analyse(uint8_t counts[], tagAnalyseItem& item, bool& made) {
    made = false;
    const uint32_t total = sumOf(counts);
    // An empty hand succeeds without an item, and the record is not cleared on this path, so a
    // caller must look at made before reading it.
    if (total == 0) {
        return true;
    }
    // Groups of three leave a remainder of 0, and one pair besides leaves 2. A remainder of 1, as
    // with seven cards, can never be laid out.
    if (total % 3 == 1) {
        return false;
    }
    card_math::clearRecord(item);
    // Two cards can only be the eye, so they must be equal. Two different cards fail with the
    // counts unchanged.
    if (total == 2) {
        for (uint8_t i = 0; i < kCardIndexCount; ++i) {
            if (counts[i] == 2) {
                item.cbCardEye = codeOf(i);
                counts[i] = 0;
                made = true;
                return true;
            }
        }
        return false;
    }
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        takeGreedyGroups(counts, i, item);
    }
    // Cards that fit no group do not make the analysis fail. They stay in the counts, where the
    // winning check looks for them.
    made = true;
    return true;
}

// The winning check's analysis of a copy of the counts: a hand wins only when every card is in a
// group, or is the one pair that serves as the eye.
bool analyseWholeHand(const Counts& counts, tagAnalyseItem& item) {
    Counts work = counts;
    bool made = false;
    if (!analyse(work.data(), item, made)) {
        return false;
    }
    // Success without an item means the counts were empty. GetHuCardInfo reuses one item for two
    // attempts, so groups from the first would be added again if they were not cleared here.
    if (!made) {
        card_math::clearRecord(item);
        return true;
    }
    uint8_t pairIndex = kNoIndex;
    uint32_t left = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        left += work[i];
        if (work[i] == 2) {
            pairIndex = i;
        }
    }
    if (left == 0) {
        return true;
    }
    // Two cards left may be two different singles, in which case pairIndex was never set and the
    // hand fails. With eight cards in two groups and a pair of small fives, pairIndex is 4 and
    // that pair becomes the eye.
    if (left == 2 && pairIndex != kNoIndex && item.cbCardEye == 0) {
        item.cbCardEye = codeOf(pairIndex);
        return true;
    }
    return false;
}

// The eye is overwritten but the groups are appended, so a peng or wei stored earlier keeps its
// place at the front of the list.
void addAnalysis(tagHuCardInfo& info, const tagAnalyseItem& item) {
    info.cbCardEye = item.cbCardEye;
    info.dwHuXiCount += item.dwHuXiCount;
    for (uint8_t g = 0; g < item.cbWeaveCount; ++g) {
        keepWeave(info, item.WeaveItemArray[g]);
    }
}

// The comparison is strict: a total of 14 loses and 15 wins. The base counts only for this test
// and is not stored in the record.
bool reachesThreshold(const tagHuCardInfo& info, uint8_t baseHuXi) {
    return info.dwHuXiCount + baseHuXi > kHuXiThreshold;
}

void grantHu(CChiHuRight& right) {
    right.SetEmpty();
    right |= kChiHuRightHu;
}

}  // namespace

uint32_t CGameLogic::GetWeaveHuXi(const tagWeaveItem& WeaveItem) const {
    // The first card alone gives the colour. That is enough for a mixed chi too, since its cards
    // share one value and it scores nothing below.
    const bool big = isBigCode(WeaveItem.cbCardData[0]);
    switch (WeaveItem.dwWeaveKind) {
        case kActionTi:
            return big ? 12 : 9;
        case kActionPao:
            return big ? 9 : 6;
        case kActionWei:
        case kActionKan:
            return big ? 6 : 3;
        case kActionPeng:
            return big ? 3 : 1;
        case kActionChi: {
            // Masking off the colour lets one comparison serve both: 0x12, 0x17, 0x1A reads as 2,
            // 7, 10 and scores 6, the small form 3.
            const uint8_t a = WeaveItem.cbCardData[0] & 0x0F;
            const uint8_t b = WeaveItem.cbCardData[1] & 0x0F;
            const uint8_t c = WeaveItem.cbCardData[2] & 0x0F;
            const bool oneTwoThree = a == 1 && b == 2 && c == 3;
            const bool twoSevenTen = a == 2 && b == 7 && c == 10;
            if (oneTwoThree || twoSevenTen) {
                return big ? 6 : 3;
            }
            return 0;
        }
        default:
            return 0;
    }
}

uint32_t CGameLogic::GetWeaveHuXiConvert(const tagWeaveItem& WeaveItem) const {
    // The second kind picks the amount and colour plays no part. Only a ti also looks at the
    // weave's own kind, to choose between 10 and 8.
    switch (WeaveItem.dwSecondKind) {
        case kActionTi:
            return WeaveItem.dwWeaveKind == kActionTi ? 10 : 8;
        case kActionPao:
            return 4;
        case kActionWei:
        case kActionKan:
            return 2;
        case kActionPeng:
            return 1;
        case 0x4000:
            return 24;
        default:
            return 0;
    }
}

// Scores threes and fours at the rates GetWeaveHuXi gives a kan and a ti: three of a small card
// and four of a big one make 3 + 12 = 15.
uint32_t CGameLogic::GetCardHuXi(const uint8_t cbCardIndex[kCardIndexCount]) const {
    uint32_t huXi = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        const bool big = card_math::isBig(i);
        if (cbCardIndex[i] == 3) {
            huXi += big ? 6 : 3;
        } else if (cbCardIndex[i] == 4) {
            huXi += big ? 12 : 9;
        }
    }
    return huXi;
}

bool CGameLogic::IsXiaoQiDuiCard(const uint8_t cbCardIndex[kCardIndexCount]) const {
    uint32_t pairs = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        // Four of a kind counts as two pairs, while an odd count gives none at all: six pairs and
        // a three of a kind make 6, not 7.
        if (cbCardIndex[i] % 2 == 0) {
            pairs += cbCardIndex[i] / 2;
        }
    }
    return pairs >= 7;
}

bool CGameLogic::IsShuangLongCard(const uint8_t cbCardIndex[kCardIndexCount]) const {
    uint8_t fours = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        fours = static_cast<uint8_t>(fours + (cbCardIndex[i] == 4));
    }
    return fours >= 2;
}

bool CGameLogic::isSanLongWuKan(const uint8_t cbCardIndex[kCardIndexCount]) const {
    uint8_t fours = 0;
    uint8_t threes = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        fours = static_cast<uint8_t>(fours + (cbCardIndex[i] == 4));
        threes = static_cast<uint8_t>(threes + (cbCardIndex[i] == 3));
    }
    // Either condition must hold by itself, and a four is not also counted as a three: two fours
    // with four threes fail both.
    return fours >= 3 || threes >= 5;
}

uint8_t CGameLogic::GetPengCount(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const {
    uint8_t found = 0;
    for (uint8_t i = 0; i < cbWeaveCount; ++i) {
        found = static_cast<uint8_t>(found + (WeaveItem[i].dwWeaveKind == kActionPeng));
    }
    return found;
}

uint8_t CGameLogic::GetWeiCount(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const {
    uint8_t found = 0;
    for (uint8_t i = 0; i < cbWeaveCount; ++i) {
        const uint32_t kind = WeaveItem[i].dwWeaveKind;
        found = static_cast<uint8_t>(found + (kind == kActionWei || kind == kActionKan));
    }
    return found;
}

bool CGameLogic::IsWuFuCard(const tagWeaveItem WeaveItem[], const tagWeaveItem& NextWeave,
                            uint8_t cbWeaveCount) const {
    // Two peng, one wei and one kan already make the four required; the next weave must then be a
    // peng or a wei to complete the set.
    const uint32_t held =
        GetPengCount(WeaveItem, cbWeaveCount) + GetWeiCount(WeaveItem, cbWeaveCount);
    const uint32_t kind = NextWeave.dwWeaveKind;
    return held >= 4 && (kind == kActionPeng || kind == kActionWei);
}

bool CGameLogic::AnalyseCard(uint8_t cbCardIndex[kCardIndexCount],
                             std::vector<tagAnalyseItem>& AnalyseItems) const {
    // The analysis works on the caller's own counts: grouped cards are taken out and ungrouped
    // ones remain, so true does not mean that every card found a group. On false, both the counts
    // and the list are unchanged.
    tagAnalyseItem item;  // cleared by the analysis whenever it makes one
    bool made = false;
    if (!analyse(cbCardIndex, item, made)) {
        return false;
    }
    if (made) {
        AnalyseItems.push_back(item);
    }
    return true;
}

bool CGameLogic::GetHuCardInfo(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard,
                               uint8_t cbHuXiWeave, tagHuCardInfo& HuCardInfo,
                               CChiHuRight& ChiHuRight, bool bNoThreshold) const {
    card_math::clearRecord(HuCardInfo);
    const uint8_t card = indexOf(cbCurrentCard);
    // Code 0 means no new card: it passes this test, has no index, and the hand is judged as it
    // stands.
    if (cbCurrentCard != 0 && card == kNoIndex) {
        return false;  // no hand wins with a card that does not exist
    }
    Counts hand = card_math::toCounts(cbCardIndex);
    tagAnalyseItem item;
    card_math::clearRecord(item);
    // A card held twice becomes three with the new one and can be read in two ways. Three small
    // fives with a big five, a small 6 and a small 7 form a mixed group and a run; otherwise the
    // three are laid down as a peng.
    if (card != kNoIndex && hand[card] == 2) {
        // First try the card inside the hand's groups; that analysis runs on its own copy, since
        // the peng below takes its three cards from these counts.
        hand[card] = 3;
        if (analyseWholeHand(hand, item)) {
            addAnalysis(HuCardInfo, item);
            if (reachesThreshold(HuCardInfo, cbHuXiWeave)) {
                grantHu(ChiHuRight);
                return true;
            }
            // The first reading grouped every card but had too few hu xi, so its groups and eye
            // must go before the peng reading fills the same record.
            card_math::clearRecord(HuCardInfo);
        }
        const tagWeaveItem peng = sameKindWeave(kActionPeng, card);
        keepWeave(HuCardInfo, peng);
        // Without this the loop below would find the same three cards again and score them a
        // second time as a wei.
        hand[card] = 0;
        HuCardInfo.dwHuXiCount += GetWeaveHuXi(peng);
    } else if (card != kNoIndex) {
        // A count other than two cannot turn into three here, so each wei found below is a three
        // the hand already held.
        ++hand[card];
    }
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        if (hand[i] == 3) {
            const tagWeaveItem wei = sameKindWeave(kActionWei, i);
            keepWeave(HuCardInfo, wei);
            // Removing the three before the analysis keeps the greedy groups from breaking it up.
            hand[i] = 0;
            HuCardInfo.dwHuXiCount += GetWeaveHuXi(wei);
        }
    }
    // On failure the record still holds any peng and wei found so far, so its contents mean
    // nothing unless the return value is true.
    if (!analyseWholeHand(hand, item)) {
        return false;
    }
    // The analysis adds to the hu xi of the weaves found above; it never replaces it.
    addAnalysis(HuCardInfo, item);
    // This exit skips the hu xi test and leaves ChiHuRight as the caller passed it.
    if (bNoThreshold) {
        return true;
    }
    // With a base of 6, a big peng (3) and a big wei (6) bring the total to 15, just enough to
    // win.
    if (reachesThreshold(HuCardInfo, cbHuXiWeave)) {
        grantHu(ChiHuRight);
        return true;
    }
    return false;
}
