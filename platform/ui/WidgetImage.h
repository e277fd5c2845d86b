#pragma once

#include <string>

#include "platform/engine/Geometry.h"
#include "platform/ui/Widget.h"

namespace ui {

// One image that a widget draws (a button state, a check box's cross, a bar): its name, where
// it comes from and its natural size; empty until an image loads.
struct WidgetImage {
    std::string name;
    ImageSource source = ImageSource::File;
    engine::Size size;

    bool empty() const { return name.empty(); }
    // Takes the image when a sheet frame or image file of that name exists. An empty name
    // changes nothing; a missing image logs a line naming the widget and keeps the image held
    // before. True when the image was taken.
    bool load(const std::string& image, ImageSource from, const Widget& owner);
    // The image stretched over `rect` (widget space) as a part of the look; nothing when empty.
    void addTo(WidgetLook& look, engine::Rect rect) const;
};

}  // namespace ui
