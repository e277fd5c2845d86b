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

// Sizes of the image files that sprites show, found through the resource files and kept by
// name. Main thread.
class ImageFiles {
public:
    static ImageFiles& instance();

    // None (with a log line) for a missing or unreadable image.
    std::optional<Size> sizeOf(const std::string& name);
    void clear() { sizes_.clear(); }

private:
    ImageFiles() = default;
    std::map<std::string, Size> sizes_;
};

}  // namespace engine
