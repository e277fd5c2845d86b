#include "platform/ui/WidgetImage.h"

#include <optional>

#include "platform/engine/ImageFiles.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteFrame.h"

namespace ui {
namespace {

// The natural size of a frame of a registered sheet or of an image file; none (with the
// engine's log line for the miss) when there is no such image.
std::optional<engine::Size> naturalSize(const std::string& name, ImageSource source) {
    if (source == ImageSource::Frame) {
        const engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (frame == nullptr) {
            return std::nullopt;
        }
        return frame->getOriginalSize();
    }
    return engine::ImageFiles::instance().sizeOf(name);
}

}  // namespace

bool WidgetImage::load(const std::string& image, ImageSource from, const Widget& owner) {
    if (image.empty()) {
        return false;
    }
    const std::optional<engine::Size> found = naturalSize(image, from);
    if (!found) {
        ZK_LOGW("%s \"%s\": no image %s; the one before stays", owner.typeName(),
                owner.getName().c_str(), image.c_str());
        return false;
    }
    name = image;
    source = from;
    size = *found;
    return true;
}

void WidgetImage::addTo(WidgetLook& look, engine::Rect rect) const {
    if (empty()) {
        return;
    }
    LookPart part;
    part.kind = LookPart::Kind::Image;
    part.rect = rect;
    part.image = name;
    part.imageIsFile = source == ImageSource::File;
    look.parts.push_back(part);
}

}  // namespace ui
