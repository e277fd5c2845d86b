// Chi option search: every group of three the hand can make with an offered card, each with
// every way to lay down the further copies of that card that the hand still holds (the luo rule:
// whoever eats a card lays down all its other copies at once, each in a group of three).
//
// The search runs for every offer of every turn: the groups that hold each card are worked out
// once, with the codes they write, so a search only compares counts and copies bytes.

#include <array>
#include <cstring>

#include "rules/CGameLogic.h"
#include "rules/CardIndexMath.h"

using card_math::Counts;
using card_math::indexOf;
using card_math::kNoIndex;

namespace {

// What a count of a card allows a group to take, one bit each. Present: held, but not three
// times, since a three of a kind is locked. A pair of partners must be exactly two for a chi
// group and a chained first-fit group (a third copy would be locked), at least two for the
// first group of a luo, whose rule is "the partner at least twice".
constexpr uint8_t kPresent = 1;
constexpr uint8_t kExactlyTwo = 2;
constexpr uint8_t kAtLeastTwo = 4;

constexpr std::array<uint8_t, 256> makeCountRules() {
    std::array<uint8_t, 256> rules{};
    for (int held = 0; held < 256; ++held) {
        rules[held] = static_cast<uint8_t>((held != 0 && held != 3 ? kPresent : 0) |
                                           (held == 2 ? kExactlyTwo : 0) |
                                           (held >= 2 ? kAtLeastTwo : 0));
    }
    return rules;
}

constexpr std::array<uint8_t, 256> kCountRules = makeCountRules();

// Every count of three or more is a locked three or four of a kind that no chi may break.
Counts unlockedHand(const uint8_t cbCardIndex[kCardIndexCount]) {
    Counts hand;
    for (std::size_t i = 0; i < kCardIndexCount; ++i) {
        const uint8_t held = cbCardIndex[i];
        hand[i] = held > 2 ? 0 : held;
    }
    return hand;
}

// A group of three holding one card, by index: the card's own copies in it, the two places it
// takes from besides (both the partner in the mixed forms), what their counts must allow, and
// the codes written for it.
struct GroupShape {
    uint32_t kind = 0;
    uint8_t cardCopies = 1;
    uint8_t other[2] = {};
    uint8_t taken[2] = {};       // copies taken at each other place
    uint8_t rule = kPresent;     // what each other place must allow, for a chi or chained group
    uint8_t luoRule = kPresent;  // ... for the first group of a luo
    uint8_t code[3] = {};        // in the order the group is written
};

struct ShapeList {
    std::array<GroupShape, 6> shape{};
    uint8_t count = 0;
};

constexpr uint8_t codeAt(uint8_t index) {
    return static_cast<uint8_t>(((index / 10) << 4) | (index % 10 + 1));
}

constexpr void setCodes(GroupShape& shape, uint8_t a, uint8_t b, uint8_t c) {
    shape.code[0] = codeAt(a);
    shape.code[1] = codeAt(b);
    shape.code[2] = codeAt(c);
}

// Twice the card and once its partner, or once the card and twice its partner.
constexpr GroupShape mixedShape(uint32_t kind, uint8_t card, uint8_t partner, bool twoCards) {
    GroupShape shape;
    shape.kind = kind;
    shape.cardCopies = twoCards ? 2 : 1;
    shape.other[0] = shape.other[1] = partner;
    shape.taken[0] = twoCards ? 1 : 2;
    shape.rule = twoCards ? kPresent : kExactlyTwo;
    shape.luoRule = twoCards ? kPresent : kAtLeastTwo;
    if (twoCards) {
        setCodes(shape, card, card, partner);
    } else {
        setCodes(shape, card, partner, partner);
    }
    return shape;
}

// The card and two other cards of its colour, written lowest first.
constexpr GroupShape colourShape(uint32_t kind, uint8_t card, uint8_t low, uint8_t mid,
                                 uint8_t high) {
    GroupShape shape;
    shape.kind = kind;
    shape.other[0] = card == low ? mid : low;
    shape.other[1] = card == high ? mid : high;
    shape.taken[0] = shape.taken[1] = 1;
    setCodes(shape, low, mid, high);
    return shape;
}

// The groups that hold the card, in the fixed order of search: the two mixed forms of its value,
// the 2-7-10 of its colour, then the runs of its colour with the card lowest, middle, highest.
constexpr ShapeList shapesOf(uint8_t card) {
    ShapeList list;
    const uint8_t partner = static_cast<uint8_t>((card + 10) % 20);
    const bool big = card >= 10;
    const uint8_t colour = static_cast<uint8_t>(card / 10 * 10);
    const uint8_t value = static_cast<uint8_t>(card % 10 + 1);
    list.shape[list.count++] =
        mixedShape(big ? kChiOneSmallTwoBig : kChiTwoSmallOneBig, card, partner, true);
    list.shape[list.count++] =
        mixedShape(big ? kChiTwoSmallOneBig : kChiOneSmallTwoBig, card, partner, false);
    if (value == 2 || value == 7 || value == 10) {
        list.shape[list.count++] =
            colourShape(kChiTwoSevenTen, card, static_cast<uint8_t>(colour + 1),
                        static_cast<uint8_t>(colour + 6), static_cast<uint8_t>(colour + 9));
    }
    for (uint8_t offset = 0; offset < 3; ++offset) {
        const int start = value - offset;  // a run never leaves the card's colour
        if (start < 1 || start > 8) {
            continue;
        }
        const auto low = static_cast<uint8_t>(colour + start - 1);
        list.shape[list.count++] =
            colourShape(kChiRunLowest << offset, card, low, static_cast<uint8_t>(low + 1),
                        static_cast<uint8_t>(low + 2));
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

enum class Use { Group, FirstLuoGroup };

// Whether the counts hold the shape's cards, `cardHeld` being the copies of the card there are
// to take (one more than the hand holds when the card is the offered one).
bool holdsShape(const Counts& counts, uint8_t cardHeld, const GroupShape& shape,
                Use use = Use::Group) {
    const uint8_t rule = use == Use::Group ? shape.rule : shape.luoRule;
    return cardHeld >= shape.cardCopies && (kCountRules[counts[shape.other[0]]] & rule) != 0 &&
           (kCountRules[counts[shape.other[1]]] & rule) != 0;
}

// Takes the shape's cards out of the counts; with offeredCard one copy of the card is the
// offered one, not the hand's.
void takeShape(Counts& counts, uint8_t card, const GroupShape& shape, bool offeredCard) {
    counts[card] = static_cast<uint8_t>(counts[card] - shape.cardCopies + (offeredCard ? 1 : 0));
    counts[shape.other[0]] = static_cast<uint8_t>(counts[shape.other[0]] - shape.taken[0]);
    counts[shape.other[1]] = static_cast<uint8_t>(counts[shape.other[1]] - shape.taken[1]);
}

// First fit: the first group holding the card that the counts can give, taken out of them.
uint32_t takeFirstFit(Counts& counts, uint8_t card, uint8_t out[3]) {
    const ShapeList& shapes = kShapes[card];
    for (uint8_t s = 0; s < shapes.count; ++s) {
        const GroupShape& shape = shapes.shape[s];
        if (holdsShape(counts, counts[card], shape)) {
            takeShape(counts, card, shape, false);
            std::memcpy(out, shape.code, 3);
            return shape.kind;
        }
    }
    return 0;
}

void storeLuo(const GroupShape& shape, const uint8_t groups[kMaxLuoGroupCount][3],
              uint8_t groupCount, tagLuoItem& item) {
    std::memcpy(item.cbLuoCard, groups, sizeof item.cbLuoCard);
    item.cbGroupCount = groupCount;
    item.dwLuoKind = shape.kind;
}

// One luo candidate: its group 0 taken from the hand, then chained first-fit groups until no
// copy of the card is left. False, with the item untouched, when a copy remains that no group
// can take.
bool completeLuo(const Counts& counts, uint8_t card, const GroupShape& shape, tagLuoItem& item) {
    uint8_t groups[kMaxLuoGroupCount][3] = {};
    std::memcpy(groups[0], shape.code, 3);
    if (counts[card] == shape.cardCopies) {
        storeLuo(shape, groups, 1, item);  // group 0 lays every copy: nothing to chain
        return true;
    }
    Counts work = counts;
    takeShape(work, card, shape, false);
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
    storeLuo(shape, groups, groupCount, item);
    return true;
}

uint8_t luoSearch(const Counts& counts, uint8_t card, tagChiCardInfo& info) {
    const ShapeList& shapes = kShapes[card];
    uint8_t stored = 0;
    for (uint8_t s = 0; s < shapes.count && stored < kMaxLuoCount; ++s) {
        const GroupShape& shape = shapes.shape[s];
        if (holdsShape(counts, counts[card], shape, Use::FirstLuoGroup) &&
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
    const auto heldWithOffered = static_cast<uint8_t>(hand[card] + 1);
    uint8_t found = 0;
    for (uint8_t s = 0; s < shapes.count && found < kMaxChiCount; ++s) {
        const GroupShape& shape = shapes.shape[s];
        if (!holdsShape(hand, heldWithOffered, shape)) {
            continue;
        }
        // A record starts clean, so a chi that needs no luo never carries an older luo list. A
        // failed luo search writes nothing, so the record it leaves is clean as well.
        tagChiCardInfo& info = ChiCardInfo[found];
        card_math::clearRecord(info);
        if (heldWithOffered > shape.cardCopies) {  // copies of the card stay in the hand
            Counts left = hand;
            takeShape(left, card, shape, true);
            const uint8_t luoCount = luoSearch(left, card, info);
            if (luoCount == 0) {
                continue;
            }
            info.cbLuoCount = luoCount;
        }
        info.dwChiKind = shape.kind;
        info.cbChiCard = cbCurrentCard;
        std::memcpy(info.cbCardData, shape.code, 3);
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
