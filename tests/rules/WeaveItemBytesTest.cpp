#include <gtest/gtest.h>

#include <array>

#include "HandText.h"
#include "rules/WeaveItemBytes.h"

namespace {

// A chi weave as the server sends it: every field little-endian, in record order.
const std::array<uint8_t, 24> kBytes = {
    0x08, 0x00, 0x00, 0x00,  // kind
    0x03,                    // card count
    0x12, 0x00,              // centre card
    0x11, 0x12, 0x13, 0x00,  // cards
    0x08, 0x00, 0x01, 0x00,  // second kind
    0x34, 0x12,              // copy fields
    0x78, 0x56,              //
    0x09,                    // carried byte
    0x06,                    // hu xi
    0x01,                    // holds the winning card
    0x13,                    // the winning card
    0xEE,                    // the next record's first byte
};

TEST(WeaveItemBytesTest, ReadsEveryFieldLittleEndian) {
    tagWeaveItem item{};
    ASSERT_TRUE(readWeaveItem(kBytes.data(), kBytes.size(), item));
    EXPECT_EQ(field(item.dwWeaveKind), 0x08u);
    EXPECT_EQ(item.cbCardCount, 3);
    EXPECT_EQ(field(item.cbCenterCard), 0x12);
    EXPECT_EQ(item.cbCardData[0], 0x11);
    EXPECT_EQ(item.cbCardData[2], 0x13);
    EXPECT_EQ(item.cbCardData[3], 0x00);
    EXPECT_EQ(field(item.dwSecondKind), 0x10008u);
    EXPECT_EQ(field(item.wExtra1), 0x1234);
    EXPECT_EQ(field(item.wExtra2), 0x5678);
    EXPECT_EQ(item.cbExtra3, 0x09);
    EXPECT_EQ(item.cbWeaveHuXi, 6);
    EXPECT_EQ(item.cbHasHuCard, 1);
    EXPECT_EQ(item.cbHuCard, 0x13);

    std::array<uint8_t, 24> written;
    written.fill(0xEE);
    ASSERT_TRUE(writeWeaveItem(item, written.data(), 23));
    EXPECT_EQ(written, kBytes);
}

TEST(WeaveItemBytesTest, ShortBuffersAreRefusedUntouched) {
    tagWeaveItem item{};
    item.dwWeaveKind = 0x20;
    EXPECT_FALSE(readWeaveItem(kBytes.data(), 22, item));
    EXPECT_EQ(field(item.dwWeaveKind), 0x20u);
    std::array<uint8_t, 22> small{};
    EXPECT_FALSE(writeWeaveItem(item, small.data(), small.size()));
    EXPECT_EQ(small, (std::array<uint8_t, 22>{}));
}

}  // namespace
