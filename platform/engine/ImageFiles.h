#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Geometry.h"

namespace engine {

// The pixel size of a PNG or JPEG picture, read from its header; none when the bytes are not
// one of those or the header is cut short.
std::optional<Size> imageSizeFromHeader(std::string_view bytes);

// The caption a stand-in PNG carries: the text of an uncompressed iTXt chunk with the keyword
// "Caption" (UTF-8); empty when there is none.
std::string imageCaptionFromPng(std::string_view bytes);

// Sizes of the image files that sprites show, found through the resource files and kept by
// name. Main thread.
class ImageFiles {
public:
    static ImageFiles& instance();

    // None (with a log line) for a missing or unreadable image.
    std::optional<Size> sizeOf(const std::string& name);
    // The caption of an image whose size was asked for; empty otherwise.
    std::string captionOf(const std::string& name) const;
    void clear() {
        sizes_.clear();
        captions_.clear();
    }

private:
    ImageFiles() = default;
    std::map<std::string, Size> sizes_;
    std::map<std::string, std::string> captions_;
};

}  // namespace engine
