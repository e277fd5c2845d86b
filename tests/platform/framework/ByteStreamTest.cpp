/*
 * Checks the byte order, padding and failure rules of the binary writer and reader. Values are
 * written and compared byte by byte or read back in the same order, and short, overlong and null
 * input shows what the reader returns when data runs out.
 */
#include <gtest/gtest.h>

#include "platform/framework/ByteStream.h"

namespace {

using framework::ByteReader;
using framework::ByteWriter;

TEST(ByteStream, WriterLaysOutLittleEndianPackedFields) {
    ByteWriter writer;
    // The fields take 1 + 2 + 4 + 8 + 4 = 19 bytes with no padding between them, although the u16
    // starts at the odd offset 1. -2 is stored in two's complement, so its lowest byte FE comes
    // first.
    writer.u8(0x01).u16(0x0302).u32(0x07060504).i64(-2).fixedText("ab", 4);
    const std::vector<uint8_t> expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                           0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 'a',  'b',  0,    0};
    EXPECT_EQ(writer.data(), expected);
}

TEST(ByteStream, ReaderReadsWhatTheWriterWrote) {
    ByteWriter writer;
    writer.u16(0xBEEF)
        .u32(0xDEADBEEF)
        .i32(-7)
        .u64(0x0102030405060708ULL)
        .fixedText("hello", 8)
        .cText("tail");
    const auto bytes = writer.take();
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.u16(), 0xBEEF);
    EXPECT_EQ(reader.u32(), 0xDEADBEEFu);
    EXPECT_EQ(reader.i32(), -7);
    EXPECT_EQ(reader.u64(), 0x0102030405060708ULL);
    // "hello" was padded with zeros to 8 bytes. The same width must be read back, or the text
    // after it would start at the wrong place.
    EXPECT_EQ(reader.fixedText(8), "hello");
    EXPECT_EQ(reader.restText(), "tail");
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteStream, ShortReadGivesZeroConsumesNothingAndFailureSticks) {
    const uint8_t bytes[] = {0x11, 0x22, 0x33};
    ByteReader reader(bytes, sizeof(bytes));
    // Four bytes are wanted and three exist, so the result is zero and the position stays at 0.
    // The u16 below can therefore still read 11 22 as 0x2211.
    EXPECT_EQ(reader.u32(), 0u);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.position(), 0u);
    EXPECT_EQ(reader.u16(), 0x2211);  // still readable where it fits
    EXPECT_FALSE(reader.ok());        // but the record as a whole failed
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(reader.bytes(out, 4));
    // A failed copy clears the target instead of leaving the old nines in it.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(reader.fixedText(5), "");
    EXPECT_FALSE(reader.skip(2));
}

TEST(ByteStream, TextFieldsAlwaysEndWithAZeroAndStopAtOne) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string stored;
    };
    // One byte of the width is kept for the closing zero: a width of 4 holds three characters, and
    // a width of 1 holds none.
    const Case cases[] = {{"", 4, ""}, {"abc", 4, "abc"}, {"abcd", 4, "abc"}, {"abcdefgh", 1, ""}};
    for (const auto& c : cases) {
        ByteWriter writer;
        writer.fixedText(c.text, c.width);
        ASSERT_EQ(writer.size(), c.width) << c.text;
        EXPECT_EQ(writer.data().back(), 0) << c.text;
        ByteReader reader(writer.data().data(), writer.size());
        EXPECT_EQ(reader.fixedText(c.width), c.stored);
    }
    const uint8_t full[] = {'x', 'y', 'z'};
    ByteReader reader(full, sizeof(full));
    EXPECT_EQ(reader.fixedText(3), "xyz");  // a field without a zero is read to its width
    char field[4];
    framework::setFixedText(field, "overlong");
    EXPECT_EQ(framework::fixedFieldText(field), "ove");
    EXPECT_EQ(field[3], 0);
}

TEST(ByteStream, NullRangeReadsAsEmpty) {
    // The length of 12 is ignored for a null pointer, so a read fails like any read past the end
    // and touches no memory.
    ByteReader reader(nullptr, 12);
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_EQ(reader.u8(), 0);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(ByteReader(nullptr, 0).restText(), "");
}

}  // namespace
