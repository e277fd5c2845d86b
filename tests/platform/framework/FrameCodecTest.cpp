/*
 * Pins down the wire format and the stream decoder that reads it back. A frame is an eight-byte
 * little-endian header, made of a four-byte body length and the two-byte main and sub codes,
 * followed by the body. The tests build bytes with encodeFrame, hand them to a FrameDecoder
 * through feed(), in single bytes or in bulk, and then ask next() for the outcome. Frames come out
 * of next() one per call, and so does the verdict on a bad length.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "platform/framework/FrameCodec.h"

namespace {

using framework::Frame;
using framework::FrameDecoder;

// Fills the body with a counting pattern, so a lost, doubled or swapped byte shows up in a
// comparison. The counter is a uint8_t and wraps: body(300, 7) runs from 7 to 255 at index 248 and
// goes on with 0 at index 249.
std::vector<uint8_t> body(std::size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

TEST(FrameCodec, HeaderIsLengthMainSubLittleEndian) {
    const std::vector<uint8_t> payload = {0xAA, 0xBB};
    const auto frame = framework::encodeFrame(0x0102, 0x0304, payload.data(), payload.size());
    // A length of 2 takes four bytes, then 0x0102 goes out as 02 01 and 0x0304 as 04 03. The
    // length counts the body alone, not the header.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 0x02, 0x01, 0x04, 0x03, 0xAA, 0xBB};
    EXPECT_EQ(frame, expected);
}

TEST(FrameCodec, ASizeWithoutItsBodyMakesNoFrame) {
    // Such a header would announce five bytes that never come, and the peer would take the
    // next frame's header for them.
    EXPECT_TRUE(framework::encodeFrame(1, 2, nullptr, 5).empty());
    EXPECT_EQ(framework::encodeFrame(1, 2, nullptr, 0).size(), framework::kFrameHeaderSize);
}

TEST(FrameCodec, FrameSplitAtEveryByteComesOutWhole) {
    const auto payload = body(300, 7);
    const auto bytes = framework::encodeFrame(3, 302, payload.data(), payload.size());
    FrameDecoder decoder;
    Frame frame;
    // Stops one byte short of the end: of the 308 bytes, the first 307 must each leave the decoder
    // waiting, whether the cut falls in the header or in the body.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        decoder.feed(&bytes[i], 1);
        ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::NeedMore) << "after byte " << i;
    }
    decoder.feed(&bytes.back(), 1);
    ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame.main, 3);
    EXPECT_EQ(frame.sub, 302);
    EXPECT_EQ(frame.body, payload);
    EXPECT_EQ(decoder.buffered(), 0u);
}

TEST(FrameCodec, SeveralFramesInOneReadComeOutInOrder) {
    std::vector<uint8_t> stream;
    for (uint16_t sub = 1; sub <= 3; ++sub) {
        const auto payload = body(sub * 5u, static_cast<uint8_t>(sub));
        const auto bytes = framework::encodeFrame(200, sub, payload.data(), payload.size());
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // A frame without a body is still a frame: next() has to hand it out from its header alone and
    // must clear the body left in the reused Frame object.
    const auto empty = framework::encodeFrame(100, 2, nullptr, 0);
    stream.insert(stream.end(), empty.begin(), empty.end());
    stream.push_back(0x05);  // the start of a next header
    FrameDecoder decoder;
    decoder.feed(stream.data(), stream.size());
    Frame frame;
    for (uint16_t sub = 1; sub <= 3; ++sub) {
        ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::Frame);
        EXPECT_EQ(frame.sub, sub);
        EXPECT_EQ(frame.body, body(sub * 5u, static_cast<uint8_t>(sub)));
    }
    ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame.main, 100);
    EXPECT_TRUE(frame.body.empty());
    EXPECT_EQ(decoder.next(frame), FrameDecoder::Result::NeedMore);
    EXPECT_EQ(decoder.buffered(), 1u);
}

TEST(FrameCodec, LengthOverTheBoundBreaksTheStreamForGood) {
    FrameDecoder decoder;
    // The header is put together by hand because encodeFrame refuses a body of this size and would
    // return no bytes.
    const uint32_t over = framework::kMaxFrameBody + 1;
    const uint8_t header[] = {static_cast<uint8_t>(over),
                              static_cast<uint8_t>(over >> 8),
                              static_cast<uint8_t>(over >> 16),
                              static_cast<uint8_t>(over >> 24),
                              1,
                              0,
                              1,
                              0};
    decoder.feed(header, sizeof(header));  // refused on the header alone, before any body
    Frame frame;
    EXPECT_EQ(decoder.next(frame), FrameDecoder::Result::Error);
    // A well-formed frame after the bad one must not revive the decoder. Once a length is wrong,
    // nothing tells where the next header starts.
    const auto good = framework::encodeFrame(1, 1, nullptr, 0);
    decoder.feed(good.data(), good.size());
    EXPECT_EQ(decoder.next(frame), FrameDecoder::Result::Error);
    EXPECT_TRUE(decoder.failed());
}

TEST(FrameCodec, BodyAtTheBoundPassesAndOverItIsNotEncoded) {
    // The bound is inclusive: a body of exactly kMaxFrameBody bytes is encoded and decoded, and
    // one byte more yields an empty result.
    const auto payload = body(framework::kMaxFrameBody, 0);
    const auto bytes = framework::encodeFrame(1, 2, payload.data(), payload.size());
    ASSERT_EQ(bytes.size(), framework::kFrameHeaderSize + framework::kMaxFrameBody);
    FrameDecoder decoder;
    decoder.feed(bytes.data(), bytes.size());
    Frame frame;
    ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame.body.size(), framework::kMaxFrameBody);
    const auto over = body(framework::kMaxFrameBody + 1, 0);
    EXPECT_TRUE(framework::encodeFrame(1, 2, over.data(), over.size()).empty());
}

}  // namespace
