/*
 * Keeps a view's name, frame size and surface attributes, along with the shared defaults for new
 * views. Each view copies the defaults in init, so a later change reaches only views initialised
 * after it.
 */
#include "platform/engine/DisplayView.h"

#include "platform/engine/Log.h"

namespace engine {
namespace {

SurfaceAttributes& defaultAttributes() {
    static SurfaceAttributes attributes;
    return attributes;
}

}  // namespace

bool DisplayView::init(const std::string& name) {
    name_ = name;
    attributes_ = defaultAttributes();
    return true;
}

void DisplayView::setFrameSize(Size size) {
    // A rejected size leaves the previous one in force.
    if (size.width <= 0.0f || size.height <= 0.0f) {
        ZK_LOGW("DisplayView::setFrameSize: ignored %gx%g", double(size.width), double(size.height));
        return;
    }
    frameSize_ = size;
}

void DisplayView::setDefaultSurfaceAttributes(const SurfaceAttributes& attributes) {
    defaultAttributes() = attributes;
}

SurfaceAttributes DisplayView::getDefaultSurfaceAttributes() { return defaultAttributes(); }

}  // namespace engine
