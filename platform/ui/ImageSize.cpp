/*
 * Looks up an image's natural size, in the sprite frame cache or among the image files depending
 * on the source.
 */
#include "platform/ui/ImageSize.h"

#include "platform/engine/ImageFiles.h"
#include "platform/engine/SpriteFrame.h"

namespace ui {

bool imageSize(const std::string& name, ImageSource source, engine::Size& size) {
    if (source == ImageSource::Frame) {
        const engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (frame == nullptr) {
            // A miss returns before `size` is written, so the caller's value stands.
            return false;
        }
        size = frame->getOriginalSize();
        return true;
    }
    const std::optional<engine::Size> found = engine::ImageFiles::instance().sizeOf(name);
    if (!found) {
        return false;
    }
    size = *found;
    return true;
}

}  // namespace ui
