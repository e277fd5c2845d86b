#pragma once

#include <cstdint>

// The rights word a winning check fills. A right value carries a group tag in its top four bits
// and the rights themselves in the low 28; a value belongs to this word when its tag equals the
// class-wide mask. The complement of a valid value is how a caller clears rights (word &= ~r).
class CChiHuRight {
public:
    CChiHuRight();

    bool IsEmpty() const;
    void SetEmpty();
    bool IsValidRight(uint32_t dwRight) const;

    CChiHuRight& operator=(uint32_t dwRight);
    CChiHuRight& operator|=(uint32_t dwRight);
    CChiHuRight& operator&=(uint32_t dwRight);
    CChiHuRight operator|(uint32_t dwRight);
    CChiHuRight operator|(uint32_t dwRight) const;
    CChiHuRight operator&(uint32_t dwRight);
    CChiHuRight operator&(uint32_t dwRight) const;

    bool GetRightData(uint32_t* pRightData, uint8_t cbMaxCount) const;
    bool SetRightData(const uint32_t* pRightData, uint8_t cbRightCount);

    static inline uint32_t m_dwRightMask = 0;
    static inline uint8_t m_bInit = 0;

private:
    // Whether a valid value's rights apply to the word at all.
    bool Applies(uint32_t dwRight) const;

    uint32_t m_dwRight;
};
