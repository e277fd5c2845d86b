/*
 * Builds a sprite frame sized to a decoded picture, refusing empty dimensions and taking the
 * pixels once the base frame is initialised.
 */
#include "platform/framework/WebImageFrame.h"

namespace framework {

bool WebImageFrame::init(const std::string& name, DecodedImage image) {
    if (image.width <= 0 || image.height <= 0) {
        return false;
    }
    const engine::Size size(static_cast<float>(image.width), static_cast<float>(image.height));
    if (!engine::SpriteFrame::init(name, size, "")) {
        return false;
    }
    m_image = std::move(image);
    return true;
}

}  // namespace framework
