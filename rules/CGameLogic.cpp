/*
 * Converts cards between codes, indexes and the 20 counts, takes cards out of a hand, shuffles the
 * deck, names card images and finds cards held a given number of times. Nothing here is stored in
 * the object: each call works on arrays the caller owns and sizes. Calls that go from a code to a
 * count look it up with indexOf and test for kNoIndex before touching the counts.
 */
#include "rules/CGameLogic.h"

#include <cstdlib>

#include "rules/CardIndexMath.h"

using card_math::indexOf;
using card_math::kNoIndex;

const uint8_t CGameLogic::m_cbCardDataArray[kDeckCardCount] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,  //
};

CGameLogic::CGameLogic() = default;

CGameLogic::~CGameLogic() = default;

bool CGameLogic::IsValidCard(uint8_t cbCardData) const {
    return card_math::isValidCode(cbCardData);
}

// Pure arithmetic with no check: 0x1A gives 1 * 10 + 10 - 1 = 19, but 0 gives -1, which the cast
// turns into 255. Validate the code before using the result as a subscript.
uint8_t CGameLogic::SwitchToCardIndex(uint8_t cbCardData) const {
    return static_cast<uint8_t>((cbCardData >> 4) * 10 + (cbCardData & 0x0F) - 1);
}

uint8_t CGameLogic::SwitchToCardData(uint8_t cbCardIndex) const {
    return card_math::codeOf(cbCardIndex);
}

uint8_t CGameLogic::SwitchToCardIndex(const uint8_t cbCardData[], uint8_t cbCardCount,
                                      uint8_t cbCardIndex[kCardIndexCount]) const {
    // The counts are rebuilt from zero, so whatever the array held before is lost.
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        cbCardIndex[i] = 0;
    }
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        const uint8_t index = indexOf(cbCardData[i]);
        if (index != kNoIndex) {
            ++cbCardIndex[index];
        }
    }
    // This is the number of codes passed in, skipped invalid ones included; GetCardCount tells how
    // many were really counted.
    return cbCardCount;
}

uint8_t CGameLogic::SwitchToCardData(const uint8_t cbCardIndex[kCardIndexCount],
                                     uint8_t cbCardData[], uint8_t cbMaxCount) const {
    // Small and big of each value side by side, as the hand is read.
    uint8_t written = 0;
    // Two cards at index 0 and one at index 10 come out as 0x01, 0x01, 0x11. Output stops at
    // cbMaxCount, and the result is the number of codes written.
    for (uint8_t value = 0; value < 10; ++value) {
        for (uint8_t index : {value, static_cast<uint8_t>(value + 10)}) {
            for (uint8_t n = 0; n < cbCardIndex[index]; ++n) {
                if (written == cbMaxCount) {
                    return written;
                }
                cbCardData[written++] = card_math::codeOf(index);
            }
        }
    }
    return written;
}

bool CGameLogic::RemoveCard(uint8_t cbCardIndex[kCardIndexCount], uint8_t cbRemoveCard) const {
    const uint8_t index = indexOf(cbRemoveCard);
    // The zero test also keeps the byte count from wrapping to 255.
    if (index == kNoIndex || cbCardIndex[index] == 0) {
        return false;
    }
    --cbCardIndex[index];
    return true;
}

bool CGameLogic::RemoveCard(uint8_t cbCardIndex[kCardIndexCount], const uint8_t cbRemoveCard[],
                            uint8_t cbRemoveCount) const {
    for (uint8_t i = 0; i < cbRemoveCount; ++i) {
        if (!RemoveCard(cbCardIndex, cbRemoveCard[i])) {
            // All or nothing: give back what this call took before the missing card.
            for (uint8_t j = 0; j < i; ++j) {
                // Each of these codes was already removed by the single-card call, so its index is
                // known to be real.
                ++cbCardIndex[indexOf(cbRemoveCard[j])];
            }
            return false;
        }
    }
    return true;
}

// Works on a list of codes instead of counts. Matches are blanked in a copy, so a code listed
// twice needs two cards, and a failed call leaves the caller's hand as it was.
bool CGameLogic::RemoveCard(uint8_t cbCardData[], uint8_t cbCardCount, const uint8_t cbRemoveCard[],
                            uint8_t cbRemoveCount) const {
    if (cbCardCount > kMaxHandCardCount) {
        return false;
    }
    uint8_t work[kMaxHandCardCount] = {};
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        work[i] = cbCardData[i];
    }
    uint8_t removed = 0;
    for (uint8_t i = 0; i < cbRemoveCount; ++i) {
        // An invalid code (0 included) is never in a hand: matching it against a blanked
        // entry would count a card as removed that was not there.
        if (!IsValidCard(cbRemoveCard[i])) {
            // Skipping leaves removed short of cbRemoveCount, so the whole call fails below.
            continue;
        }
        for (uint8_t j = 0; j < cbCardCount; ++j) {
            if (work[j] == cbRemoveCard[i]) {
                work[j] = 0;
                ++removed;
                break;
            }
        }
    }
    if (removed < cbRemoveCount) {
        return false;
    }
    // Survivors move to the front in their old order and the tail keeps stale bytes: taking 0x02
    // and 0x01 from 01 02 02 03 leaves 02 03 02 03. The new length is not returned, so the caller
    // must lower its own count.
    uint8_t kept = 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        if (work[i] != 0) {
            cbCardData[kept++] = work[i];
        }
    }
    return true;
}

uint8_t CGameLogic::GetCardCount(const uint8_t cbCardIndex[kCardIndexCount]) const {
    uint8_t total = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        // The sum is a byte and would wrap above 255; a full deck of 80 stays well below.
        total = static_cast<uint8_t>(total + cbCardIndex[i]);
    }
    return total;
}

void CGameLogic::RandCardData(uint8_t cbCardData[], uint8_t cbMaxCount) const {
    // Only the deck's 80 cards can be drawn; a longer request gets the whole deck.
    const uint8_t count = cbMaxCount > kDeckCardCount ? kDeckCardCount : cbMaxCount;
    uint8_t work[kDeckCardCount];
    for (uint8_t i = 0; i < kDeckCardCount; ++i) {
        work[i] = m_cbCardDataArray[i];
    }
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t left = static_cast<uint8_t>(count - i);
        // lrand48 is never negative and left is at least 1, so r stays within 0 to left - 1. The
        // sequence follows the process-wide srand48 seed.
        const auto r = static_cast<uint8_t>(lrand48() % left);
        cbCardData[i] = work[r];
        // The last open entry fills the drawn slot and the range shrinks by one, so no entry is
        // drawn twice.
        work[r] = work[left - 1];
    }
}

std::string CGameLogic::getCardNameByIndex(uint8_t cbCardIndex, CARD_SIZE cardSize) const {
    // An index outside the 20 cards, like an unknown size below, gives an empty name. Index 12 at
    // normal size is big 3, "b_card3.png".
    if (cbCardIndex >= kCardIndexCount) {
        return {};
    }
    const bool big = card_math::isBig(cbCardIndex);
    const char* prefix = nullptr;
    switch (cardSize) {
        case CARD_SIZE_SMALL:
            prefix = big ? "b_s_card" : "s_s_card";
            break;
        case CARD_SIZE_NORMAL:
            prefix = big ? "b_card" : "s_card";
            break;
        case CARD_SIZE_LARGE:
            prefix = big ? "b_fp_card" : "s_fp_card";
            break;
        default:
            return {};
    }
    // Both colours are numbered 1 to 10.
    return prefix + std::to_string(card_math::valueOf(cbCardIndex)) + ".png";
}

bool CGameLogic::IsTiPaoCard(const uint8_t cbCardIndex[kCardIndexCount], uint8_t cbCardData) const {
    const uint8_t index = indexOf(cbCardData);
    // The match is exact: a card held four times does not pass.
    return index != kNoIndex && cbCardIndex[index] == 3;
}

bool CGameLogic::IsWeiPengCard(const uint8_t cbCardIndex[kCardIndexCount],
                               uint8_t cbCardData) const {
    const uint8_t index = indexOf(cbCardData);
    // Exactly two again, so a card held three times fails here and passes IsTiPaoCard instead.
    return index != kNoIndex && cbCardIndex[index] == 2;
}

namespace {

// Lists, in ascending order, the indexes whose count equals times, and returns how many. With
// three cards at indexes 4 and 15, times 3 writes 4, 15 and returns 2; entries past the result are
// not written.
uint8_t listIndexesHeld(const uint8_t cbCardIndex[kCardIndexCount], uint8_t times,
                        uint8_t cbIndexList[kCardIndexCount]) {
    uint8_t found = 0;
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        if (cbCardIndex[i] == times) {
            cbIndexList[found++] = i;
        }
    }
    return found;
}

}  // namespace

uint8_t CGameLogic::GetAcitonSaoChuanCard(const uint8_t cbCardIndex[kCardIndexCount],
                                          uint8_t cbIndexList[kCardIndexCount]) const {
    // Four of a card show up only here, since the two lists below want exactly three.
    return listIndexesHeld(cbCardIndex, 4, cbIndexList);
}

uint8_t CGameLogic::GetActionWeiCard(const uint8_t cbCardIndex[kCardIndexCount],
                                     uint8_t cbIndexList[kCardIndexCount]) const {
    return listIndexesHeld(cbCardIndex, 3, cbIndexList);
}

uint8_t CGameLogic::GetActionKanCard(const uint8_t cbCardIndex[kCardIndexCount],
                                     uint8_t cbIndexList[kCardIndexCount]) const {
    // The same test as GetActionWeiCard, so equal counts give equal lists; a change to one does
    // not carry over to the other.
    return listIndexesHeld(cbCardIndex, 3, cbIndexList);
}
