#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Decoding of the pictures fetched from the web (head images): PNG and JPEG, told apart by their
// first bytes, to 8-bit RGBA rows top to bottom.
namespace framework {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// A picture larger than this on either side is refused before it is decoded: a head image is
// 132 pixels, and a hostile header must not make the client allocate gigabytes.
inline constexpr int kMaxDecodedSide = 2048;

// None (with a log line) when the bytes are not a whole PNG or JPEG picture of an accepted size.
std::optional<DecodedImage> decodeImage(std::string_view bytes);

}  // namespace framework
