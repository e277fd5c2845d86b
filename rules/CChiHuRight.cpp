/*
 * Holds a set of right bits in one word that callers assign, add to, mask and clear with plain
 * integers. The operand's tag, tested against the mask shared by the class, decides whether it
 * counts; its low 28 bits carry the change. The | and & forms run the matching compound operator
 * on a copy, so the rules live only there.
 */
#include "rules/CChiHuRight.h"

namespace {

constexpr uint32_t kTagBits = 0xF0000000;
constexpr uint32_t kRightBits = 0x0FFFFFFF;

}  // namespace

CChiHuRight::CChiHuRight() {
    // Only the first object made zeroes the shared mask; a mask set after that survives later
    // constructions.
    if (!m_bInit) {
        m_bInit = 1;
        m_dwRightMask = 0;
    }
    m_dwRight = 0;
}

bool CChiHuRight::IsEmpty() const {
    return m_dwRight == 0;
}

void CChiHuRight::SetEmpty() {
    m_dwRight = 0;
}

bool CChiHuRight::IsValidRight(uint32_t dwRight) const {
    return (dwRight & kTagBits) == m_dwRightMask;
}

bool CChiHuRight::Applies(uint32_t dwRight) const {
    return (dwRight & m_dwRightMask) != 0 || (dwRight & kTagBits) == 0;
}

CChiHuRight& CChiHuRight::operator=(uint32_t dwRight) {
    uint32_t value = dwRight;
    // With mask 0, 0xFFFFFFFE fails the test but its complement 1 passes, so the word becomes 1.
    // When neither form fits, the word keeps its old value.
    if (!IsValidRight(value)) {
        value = ~dwRight;
        if (!IsValidRight(value)) {
            return *this;
        }
    }
    m_dwRight = Applies(value) ? (value & kRightBits) : 0;
    return *this;
}

CChiHuRight& CChiHuRight::operator|=(uint32_t dwRight) {
    if (IsValidRight(dwRight) && Applies(dwRight)) {
        m_dwRight |= dwRight & kRightBits;
    }
    return *this;
}

CChiHuRight& CChiHuRight::operator&=(uint32_t dwRight) {
    if (IsValidRight(dwRight)) {
        m_dwRight = Applies(dwRight) ? (m_dwRight & dwRight & kRightBits) : 0;
        return *this;
    }
    // With mask 0 and word 7, &= ~2 arrives as 0xFFFFFFFD; its complement 2 is valid, the mask
    // becomes 0x0FFFFFFD and the word ends as 5.
    const uint32_t complement = ~dwRight;
    if (IsValidRight(complement)) {
        // Clearing rights: keep the tag of the complement and the bits the caller left set.
        const uint32_t mask = (complement & kTagBits) | (dwRight & kRightBits);
        m_dwRight &= mask;
    }
    return *this;
}

CChiHuRight CChiHuRight::operator|(uint32_t dwRight) {
    CChiHuRight result = *this;
    result |= dwRight;
    return result;
}

CChiHuRight CChiHuRight::operator|(uint32_t dwRight) const {
    CChiHuRight result = *this;
    result |= dwRight;
    return result;
}

CChiHuRight CChiHuRight::operator&(uint32_t dwRight) {
    CChiHuRight result = *this;
    result &= dwRight;
    return result;
}

CChiHuRight CChiHuRight::operator&(uint32_t dwRight) const {
    CChiHuRight result = *this;
    result &= dwRight;
    return result;
}

bool CChiHuRight::GetRightData(uint32_t* pRightData, uint8_t cbMaxCount) const {
    if (cbMaxCount == 0 || pRightData == nullptr) {
        return false;
    }
    pRightData[0] = m_dwRight;
    return true;
}

bool CChiHuRight::SetRightData(const uint32_t* pRightData, uint8_t cbRightCount) {
    // Refused input leaves the word untouched; a count of 0 is accepted and clears it.
    if (cbRightCount > 1 || (cbRightCount == 1 && pRightData == nullptr)) {
        return false;
    }
    m_dwRight = 0;
    if (cbRightCount == 1) {
        m_dwRight = pRightData[0];
    }
    return true;
}
