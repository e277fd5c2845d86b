/*
 * Checks decodeImage from both sides: pictures made by the encoders in ImageCoding.h must come
 * back with the right size and colours, and damaged, foreign or oversized input must give an empty
 * optional.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/framework/ImageCoding.h"
#include "platform/framework/ImageDecoder.h"

namespace {

using framework::decodeImage;

TEST(ImageDecoderTest, PngAndJpegDecodeToRgba) {
    const auto png = decodeImage(zktest::encodePng(3, 2, 0x11223380));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->height, 2);
    ASSERT_EQ(png->rgba.size(), 3u * 2u * 4u);
    // Index 20 is the last of the six pixels: row 1, column 2, so (1 * 3 + 2) * 4.
    EXPECT_EQ(png->rgba[20], 0x11);
    EXPECT_EQ(png->rgba[21], 0x22);
    EXPECT_EQ(png->rgba[22], 0x33);
    EXPECT_EQ(png->rgba[23], 0x80);

    const auto jpeg = decodeImage(zktest::encodeJpeg(132, 132, 0xC81E64));
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ(jpeg->width, 132);
    EXPECT_EQ(jpeg->height, 132);
    // The pixel at row 66, column 66, at byte 35112. JPEG rounding may shift a colour by a few
    // steps, so 3 is allowed; alpha must be exactly 0xFF, since JPEG stores none.
    const std::size_t middle = (66 * 132 + 66) * 4;
    EXPECT_NEAR(jpeg->rgba[middle], 0xC8, 3);
    EXPECT_NEAR(jpeg->rgba[middle + 1], 0x1E, 3);
    EXPECT_NEAR(jpeg->rgba[middle + 2], 0x64, 3);
    EXPECT_EQ(jpeg->rgba[middle + 3], 0xFF);
}

TEST(ImageDecoderTest, DamagedOrUnknownBytesAreRefused) {
    const std::string png = zktest::encodePng(16, 16, 0xFF0000FF);
    const std::string jpeg = zktest::encodeJpeg(16, 16, 0x00FF00);
    const std::string bigPng = zktest::encodePng(200, 200, 0x336699FF);
    const std::string bigJpeg = zktest::encodeJpeg(132, 132, 0x336699);
    // The cuts fall at different depths, from a bare signature to a few bytes before the end, so a
    // valid header alone is not enough. The last two pictures are intact but one pixel too long on
    // one side, which shows that each side is limited and not just the pixel count.
    const std::string cases[] = {
        "",
        "GIF89a....",
        "<html>not found</html>",
        png.substr(0, png.size() / 2),
        png.substr(0, 8),
        jpeg.substr(0, jpeg.size() / 2),
        jpeg.substr(0, 3),
        bigPng.substr(0, bigPng.size() - 20),    // header whole, pixel data cut
        bigJpeg.substr(0, bigJpeg.size() - 40),  // header whole, scan cut
        zktest::encodePng(framework::kMaxDecodedSide + 1, 1, 0),
        zktest::encodeJpeg(1, framework::kMaxDecodedSide + 1, 0),
    };
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(decodeImage(bytes).has_value()) << bytes.size() << " bytes";
    }
}

}  // namespace
