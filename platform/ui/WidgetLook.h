#pragma once

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace ui {

// How a widget looks, for whoever draws the scene (the screen capture): a list of parts in the
// widget's own coordinates (origin at the bottom left of its content rectangle), drawn in order
// before the widget's children, under the widget's transform, colour and opacity.
struct LookPart {
    enum class Kind {
        Image,  // an image (sprite frame or file) stretched over `rect`
        Fill,   // a plain colour over `rect`
        Text,   // `text` laid out in `rect`
    };
    enum class Align { Left, Center, Right };

    Kind kind = Kind::Image;
    engine::Rect rect;
    // Image: the frame name or file name, and which of the two it is.
    std::string image;
    bool imageIsFile = false;
    // Fill colour, text colour, or the tint of an image.
    engine::Color4B color{255, 255, 255, 255};
    // Text.
    std::string text;
    float fontSize = 0.0f;
    std::string fontName;
    Align align = Align::Left;
    // The text wraps at rect.size.width when set.
    bool wrap = false;
};

struct WidgetLook {
    std::vector<LookPart> parts;
    // Children are cut to the content rectangle (scroll views, clipping layouts).
    bool clipsChildren = false;
};

}  // namespace ui
