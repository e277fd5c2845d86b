/*
 * Finds the pixel size of PNG and JPEG pictures, and a caption stored in a PNG, from the raw bytes
 * without decoding the image. sizeOf reads a file once, picks the parser by signature and
 * remembers the size and caption by name. captionOf only looks in that memory, so sizeOf must have
 * succeeded for a name before its caption can be found.
 */
#include "platform/engine/ImageFiles.h"

#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"

namespace engine {
namespace {

// The caller must make sure that `width` bytes exist from `at`. The bytes 05 00 give 1280; the
// cast to uint8_t keeps bytes from 0x80 up from being sign-extended.
uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

std::optional<Size> pngSize(std::string_view bytes) {
    // Signature (8), chunk length (4), "IHDR" (4), width (4), height (4).
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    const uint32_t width = bigEndian(bytes, 16, 4);
    const uint32_t height = bigEndian(bytes, 20, 4);
    // A zero side is treated as unreadable, so callers get no empty size.
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return Size(static_cast<float>(width), static_cast<float>(height));
}

// C4, C8 and CC lie inside the range but are not frame headers, so they hold no picture size.
bool isStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// TEM and the restart markers stand alone: no length follows them. Reading one there would
// skip into the next segment and give another size than the decoder finds.
bool isStandaloneMarker(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

std::optional<Size> jpegSize(std::string_view bytes) {
    // Starts after the two-byte start marker, which imageSizeFromHeader has already checked.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<uint8_t>(bytes[at]) != 0xFF) {
            return std::nullopt;
        }
        const uint8_t marker = static_cast<uint8_t>(bytes[at + 1]);
        if (marker == 0xFF) {
            // Moves one byte only, since the FF just seen may itself begin the marker.
            ++at;  // fill byte
            continue;
        }
        if (isStandaloneMarker(marker)) {
            at += 2;
            continue;
        }
        const std::size_t length = bigEndian(bytes, at + 2, 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) {
            return std::nullopt;
        }
        if (isStartOfFrame(marker)) {
            // Length (2), precision (1), height (2), width (2).
            if (at + 9 > bytes.size()) {
                return std::nullopt;
            }
            const uint32_t height = bigEndian(bytes, at + 5, 2);
            const uint32_t width = bigEndian(bytes, at + 7, 2);
            if (width == 0 || height == 0) {
                return std::nullopt;
            }
            return Size(static_cast<float>(width), static_cast<float>(height));
        }
        // The two marker bytes are not part of the length: a segment at 2 with length 16 is
        // followed by one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::string imageCaptionFromPng(std::string_view bytes) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    // The explicit size keeps the closing zero in the comparison, so a longer keyword such as
    // "Captions" does not match.
    static constexpr std::string_view kKeyword("Caption\0", 8);
    if (bytes.substr(0, 8) != kSignature) {
        return {};
    }
    // Chunks: length (4), type (4), data, CRC (4).
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = bigEndian(bytes, at, 4);
        // The loop condition guarantees the 12 bytes subtracted here, so this cannot wrap, whereas
        // adding a huge length to `at` could.
        if (length > bytes.size() - at - 12) {
            return {};
        }
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view data = bytes.substr(at + 8, length);
        // The search ends at the picture data, so a caption stored after it is not found.
        if (type == "IEND" || type == "IDAT") {
            return {};
        }
        // iTXt: keyword, 0, compression flag, method, language, 0, translated keyword, 0, text.
        if (type == "iTXt" && data.substr(0, kKeyword.size()) == kKeyword && data.size() > 10 &&
            data[8] == '\0') {
            // The keyword and its zero fill bytes 0 to 7, the compression flag is 8 and the method
            // 9, so the language starts at 10. If it and the translated keyword are both empty,
            // their zeros are at 10 and 11 and the text starts at 12.
            const std::size_t language = data.find('\0', 10);
            const std::size_t translated =
                language == std::string_view::npos ? language : data.find('\0', language + 1);
            if (translated != std::string_view::npos) {
                return std::string(data.substr(translated + 1));
            }
        }
        at += 12 + length;
    }
    return {};
}

std::optional<Size> imageSizeFromHeader(std::string_view bytes) {
    static constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // On input shorter than 8 bytes substr returns what there is, and the comparison simply fails.
    if (bytes.substr(0, 8) == kPngSignature) {
        return pngSize(bytes);
    }
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xD8) {
        return jpegSize(bytes);
    }
    return std::nullopt;
}

ImageFiles& ImageFiles::instance() {
    static ImageFiles* files = new ImageFiles();
    return *files;
}

std::optional<Size> ImageFiles::sizeOf(const std::string& name) {
    // Only successes are remembered: a missing or unreadable picture is read and logged again on
    // the next call, while a known one is not read again even if its file changes.
    if (auto found = sizes_.find(name); found != sizes_.end()) {
        return found->second;
    }
    const auto bytes = ResourceFiles::getInstance()->readBytes(name);
    if (!bytes) {
        ZK_LOGW("ImageFiles: no image \"%s\"", name.c_str());
        return std::nullopt;
    }
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const auto size = imageSizeFromHeader(view);
    if (!size) {
        ZK_LOGW("ImageFiles: \"%s\" is not a PNG or JPEG picture", name.c_str());
        return std::nullopt;
    }
    sizes_[name] = *size;
    // Only a caption with text is stored; captionOf answers with an empty string for the rest.
    if (std::string caption = imageCaptionFromPng(view); !caption.empty()) {
        captions_[name] = std::move(caption);
    }
    return size;
}

std::string ImageFiles::captionOf(const std::string& name) const {
    const auto found = captions_.find(name);
    return found == captions_.end() ? std::string() : found->second;
}

}  // namespace engine
