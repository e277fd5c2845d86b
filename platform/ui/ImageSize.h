#pragma once

#include <string>

#include "platform/engine/Geometry.h"
#include "platform/ui/Widget.h"

namespace ui {

// The natural size of an image: a frame of a registered sprite sheet, or an image file of the
// asset tree. False (with the engine's log line for the miss) when there is no such image.
bool imageSize(const std::string& name, ImageSource source, engine::Size& size);

}  // namespace ui
