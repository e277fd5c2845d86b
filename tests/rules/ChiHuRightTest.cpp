/*
 * Pins down how a right, one 32-bit word of flags, is set, combined, masked, copied and cleared.
 * The tests load a starting word through SetRightData and read the outcome back through
 * GetRightData, so each operator is judged by the word it leaves. The mask and its init flag are
 * static, shared by all objects.
 */
#include <gtest/gtest.h>

#include "rules/CChiHuRight.h"

namespace {

uint32_t wordOf(const CChiHuRight& right) {
    // A start value that no test expects, so a read that writes nothing shows up as a mismatch.
    uint32_t word = 0xDEAD;
    EXPECT_TRUE(right.GetRightData(&word, 1));
    return word;
}

CChiHuRight holding(uint32_t word) {
    CChiHuRight right;
    EXPECT_TRUE(right.SetRightData(&word, 1));
    return right;
}

TEST(ChiHuRightTest, ConstructionClearsTheWordAndSetsTheMaskOnce) {
    CChiHuRight right;
    EXPECT_TRUE(right.IsEmpty());
    EXPECT_EQ(CChiHuRight::m_bInit, 1);
    EXPECT_EQ(CChiHuRight::m_dwRightMask, 0u);
    // Even with a zero mask the top four bits are barred: 0x0FFFFFFF leaves them clear, 0x10000000
    // sets the lowest of them.
    EXPECT_TRUE(right.IsValidRight(0x0FFFFFFF));
    EXPECT_FALSE(right.IsValidRight(0x10000000));
}

TEST(ChiHuRightTest, OperatorsTakeOnlyValidValues) {
    struct Case {
        const char* name;
        uint32_t start;
        char op;  // '=', '|', '&'
        uint32_t value;
        uint32_t after;
    };
    // An add with a top bit set is refused whole, its lower bits included. Assign and mask also
    // accept a value whose complement is valid: ~0x30 is 0xFFFFFFCF, and its complement 0x30 gets
    // stored. 0x30000001 fails both ways, since its complement 0xCFFFFFFE has top bits too.
    const Case cases[] = {
        {"add bit 25 to an empty right", 0, '|', 0x2000000, 0x2000000},
        {"add keeps what was there", 0x1, '|', 0x2000000, 0x2000001},
        {"add with a top bit set changes nothing", 0x1, '|', 0x12000000, 0x1},
        {"add the top bit alone changes nothing", 0x1, '|', 0x80000000, 0x1},
        {"assign a valid value", 0x5, '=', 0x30, 0x30},
        {"assign a complement", 0x5, '=', ~0x30u, 0x30},
        {"assign neither valid nor complement", 0x5, '=', 0x30000001, 0x5},
        {"mask with a valid value", 0x7, '&', 0x6, 0x6},
        {"clear with a complement", 0x2000007, '&', ~0x2u, 0x2000005},
        {"mask with neither", 0x7, '&', 0x30000001, 0x7},
    };
    for (const Case& c : cases) {
        CChiHuRight right = holding(c.start);
        switch (c.op) {
            case '=':
                right = c.value;
                break;
            case '|':
                right |= c.value;
                break;
            default:
                right &= c.value;
                break;
        }
        EXPECT_EQ(wordOf(right), c.after) << c.name;
    }
}

TEST(ChiHuRightTest, BinaryOperatorsLeaveTheObjectAlone) {
    CChiHuRight right = holding(0x5);
    EXPECT_EQ(wordOf(right | 0x2u), 0x7u);
    EXPECT_EQ(wordOf(right & ~0x1u), 0x4u);
    EXPECT_EQ(wordOf(right), 0x5u);
    const CChiHuRight fixed = holding(0x5);
    EXPECT_EQ(wordOf(fixed | 0x8u), 0xDu);
    EXPECT_EQ(wordOf(fixed & 0x1u), 0x1u);
    EXPECT_EQ(wordOf(fixed), 0x5u);
}

TEST(ChiHuRightTest, RightDataCopiesOneWord) {
    CChiHuRight right = holding(0x42);
    uint32_t out = 0;
    EXPECT_FALSE(right.GetRightData(&out, 0));
    EXPECT_EQ(out, 0u);
    const uint32_t two[2] = {1, 2};
    EXPECT_FALSE(right.SetRightData(two, 2));
    EXPECT_EQ(wordOf(right), 0x42u);
    EXPECT_TRUE(right.SetRightData(two, 0));
    EXPECT_TRUE(right.IsEmpty());
    // The object is empty already, so it needs a bit again before SetEmpty can prove anything.
    right = 0x9u;
    right.SetEmpty();
    EXPECT_TRUE(right.IsEmpty());
}

}  // namespace
