// Chi option search: every group of three the hand can make with an offered card, each with
// every way to lay down the further copies of that card that the hand still holds (the luo rule:
// whoever eats a card lays down all its other copies at once, each in a group of three).

#include <array>

#include "rules/CGameLogic.h"
#include "rules/CardIndexMath.h"

using card_math::Counts;
using card_math::indexOf;
using card_math::kNoIndex;

namespace {

// A group of three holding one card, by index, in the order its codes are written.
struct GroupShape {
    uint32_t kind;
    uint8_t index[3];
};

struct ShapeList {
    std::array<GroupShape, 6> shape{};
    uint8_t count = 0;
};

// The groups that hold the card, in the fixed order of search: the two mixed forms of its value,
// the 2-7-10 of its colour, then the runs of its colour with the card lowest, middle, highest.
constexpr ShapeList shapesOf(uint8_t card) {
    ShapeList list;
    const uint8_t partner = static_cast<uint8_t>((card + 10) % 20);
    const bool big = card >= 10;
    const uint8_t colour = static_cast<uint8_t>(card / 10 * 10);
    const uint8_t value = static_cast<uint8_t>(card % 10 + 1);
    list.shape[list.count++] = {big ? kChiOneSmallTwoBig : kChiTwoSmallOneBig,
                                {card, card, partner}};
    list.shape[list.count++] = {big ? kChiTwoSmallOneBig : kChiOneSmallTwoBig,
                                {card, partner, partner}};
    if (value == 2 || value == 7 || value == 10) {
        list.shape[list.count++] = {
            kChiTwoSevenTen,
            {static_cast<uint8_t>(colour + 1), static_cast<uint8_t>(colour + 6),
             static_cast<uint8_t>(colour + 9)}};
    }
    for (uint8_t offset = 0; offset < 3; ++offset) {
        const int start = value - offset;  // a run never leaves the card's colour
        if (start < 1 || start > 8) {
            continue;
        }
        const auto first = static_cast<uint8_t>(colour + start - 1);
        list.shape[list.count++] = {
            kChiRunLowest << offset,
            {first, static_cast<uint8_t>(first + 1), static_cast<uint8_t>(first + 2)}};
    }
    return list;
}

constexpr std::array<ShapeList, kCardIndexCount> makeShapeTable() {
    std::array<ShapeList, kCardIndexCount> table{};
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        table[i] = shapesOf(i);
    }
    return table;
}

constexpr std::array<ShapeList, kCardIndexCount> kShapes = makeShapeTable();

// How a pair of the partner must be held: exactly two for a chi group and a chained first-fit
// group (a third copy would be a locked three of a kind), at least two for the first group of a
// luo, whose rule is "the partner at least twice".
enum class PartnerPair { Exactly, AtLeast };

// Whether the counts hold the shape's cards; with offeredCard, one copy of the card comes from
// outside the hand. A three of a kind is locked and never counts as present. The card itself is
// known to be in play and needs only its copies.
bool holdsShape(const Counts& counts, uint8_t card, const GroupShape& shape, bool offeredCard,
                PartnerPair pair = PartnerPair::Exactly) {
    for (uint8_t k = 0; k < 3; ++k) {
        const uint8_t index = shape.index[k];
        if (k > 0 && (index == shape.index[0] || (k == 2 && index == shape.index[1]))) {
            continue;  // counted at its first place
        }
        uint8_t need = 0;
        for (uint8_t other : shape.index) {
            need = static_cast<uint8_t>(need + (other == index));
        }
        const uint8_t held = counts[index];
        if (index == card) {
            if (held < need - (offeredCard ? 1 : 0)) {
                return false;
            }
        } else if (need == 2 ? (pair == PartnerPair::Exactly ? held != 2 : held < 2)
                             : (held == 0 || held == 3)) {
            return false;
        }
    }
    return true;
}

void takeShape(Counts& counts, uint8_t card, const GroupShape& shape, bool offeredCard) {
    bool skipped = !offeredCard;
    for (uint8_t index : shape.index) {
        if (!skipped && index == card) {
            skipped = true;
            continue;
        }
        --counts[index];
    }
}

void writeCodes(const GroupShape& shape, uint8_t out[3]) {
    for (uint8_t k = 0; k < 3; ++k) {
        out[k] = card_math::codeOf(shape.index[k]);
    }
}

// First fit: the first group holding the card that the counts can give, taken out of them.
uint32_t takeFirstFit(Counts& counts, uint8_t card, uint8_t out[3]) {
    const ShapeList& shapes = kShapes[card];
    for (uint8_t s = 0; s < shapes.count; ++s) {
        const GroupShape& shape = shapes.shape[s];
        if (holdsShape(counts, card, shape, false)) {
            takeShape(counts, card, shape, false);
            writeCodes(shape, out);
            return shape.kind;
        }
    }
    return 0;
}

// One luo candidate: its group 0 taken from the hand, then chained first-fit groups until no
// copy of the card is left. False when a copy remains that no group can take.
bool completeLuo(const Counts& counts, uint8_t card, const GroupShape& shape, tagLuoItem& item) {
    Counts work = counts;
    takeShape(work, card, shape, false);
    uint8_t groups[kMaxLuoGroupCount][3] = {};
    writeCodes(shape, groups[0]);
    uint8_t groupCount = 1;
    while (work[card] > 0 && groupCount < kMaxLuoGroupCount) {
        if (takeFirstFit(work, card, groups[groupCount]) == 0) {
            return false;
        }
        ++groupCount;
    }
    if (work[card] > 0) {
        return false;  // never offer a luo that leaves a copy of the card in the hand
    }
    for (uint8_t g = 0; g < kMaxLuoGroupCount; ++g) {
        for (uint8_t k = 0; k < 3; ++k) {
            item.cbLuoCard[g][k] = groups[g][k];
        }
    }
    item.cbGroupCount = groupCount;
    item.dwLuoKind = shape.kind;
    return true;
}

// Every count of three or more is a locked three or four of a kind that no chi may break.
Counts unlockedHand(const uint8_t cbCardIndex[kCardIndexCount]) {
    Counts hand = card_math::toCounts(cbCardIndex);
    for (uint8_t& count : hand) {
        if (count > 2) {
            count = 0;
        }
    }
    return hand;
}

uint8_t luoSearch(const Counts& counts, uint8_t card, tagChiCardInfo& info) {
    const ShapeList& shapes = kShapes[card];
    uint8_t stored = 0;
    for (uint8_t s = 0; s < shapes.count && stored < kMaxLuoCount; ++s) {
        const GroupShape& shape = shapes.shape[s];
        if (holdsShape(counts, card, shape, false, PartnerPair::AtLeast) &&
            completeLuo(counts, card, shape, info.LuoItemArray[stored])) {
            ++stored;
        }
    }
    return stored;
}

}  // namespace

uint8_t CGameLogic::GetActionChiCard(const uint8_t cbCardIndex[kCardIndexCount],
                                     uint8_t cbCurrentCard,
                                     tagChiCardInfo ChiCardInfo[kMaxChiCount]) const {
    const uint8_t card = indexOf(cbCurrentCard);
    if (card == kNoIndex || cbCardIndex[card] > 2) {
        return 0;
    }
    const Counts hand = unlockedHand(cbCardIndex);
    const ShapeList& shapes = kShapes[card];
    uint8_t found = 0;
    for (uint8_t s = 0; s < shapes.count && found < kMaxChiCount; ++s) {
        const GroupShape& shape = shapes.shape[s];
        if (!holdsShape(hand, card, shape, true)) {
            continue;
        }
        Counts left = hand;
        takeShape(left, card, shape, true);
        // A record starts clean, so a chi that needs no luo never carries an older luo list.
        tagChiCardInfo& info = ChiCardInfo[found];
        info = tagChiCardInfo{};
        if (left[card] > 0) {
            const uint8_t luoCount = luoSearch(left, card, info);
            if (luoCount == 0) {
                info = tagChiCardInfo{};
                continue;
            }
            info.cbLuoCount = luoCount;
        }
        info.dwChiKind = shape.kind;
        info.cbChiCard = cbCurrentCard;
        writeCodes(shape, info.cbCardData);
        ++found;
    }
    return found;
}

bool CGameLogic::TakeOutChiCard(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard,
                                tagChiCardInfo& ChiCardInfo) const {
    const uint8_t card = indexOf(cbCurrentCard);
    if (card == kNoIndex) {
        return false;
    }
    const Counts counts = card_math::toCounts(cbCardIndex);
    if (counts[card] == 0) {
        return true;
    }
    const uint8_t luoCount = luoSearch(counts, card, ChiCardInfo);
    if (luoCount == 0) {
        return false;
    }
    ChiCardInfo.cbLuoCount = luoCount;
    return true;
}

uint32_t CGameLogic::TakeOutChiCard(uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCurrentCard,
                                    uint8_t cbResultCard[3]) const {
    const uint8_t card = indexOf(cbCurrentCard);
    if (card == kNoIndex || cbCardIndex[card] == 0) {
        return 0;
    }
    Counts counts = card_math::toCounts(cbCardIndex);
    const uint32_t kind = takeFirstFit(counts, card, cbResultCard);
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        cbCardIndex[i] = counts[i];
    }
    return kind;
}

bool CGameLogic::IsChiCard(const uint8_t cbCardIndex[kCardIndexCount],
                           uint8_t cbCurrentCard) const {
    const uint8_t card = indexOf(cbCurrentCard);
    if (card == kNoIndex || cbCardIndex[card] > 2) {
        return false;
    }
    Counts hand = unlockedHand(cbCardIndex);
    ++hand[card];
    uint8_t group[3];
    while (hand[card] > 0 && takeFirstFit(hand, card, group) != 0) {
    }
    return hand[card] == 0;
}
