#pragma once

#include <optional>
#include <string>

#include "platform/engine/Geometry.h"

namespace engine {

// The font that shows the system's texts, Chinese included.
inline constexpr const char* kDefaultFontName = "WenQuanYi Micro Hei";

enum class TextAlignment { Left, Center, Right };

// The size a text takes when laid out with pango in the given font and pixel size; lines
// break at "\n" and, when `wrapWidth` > 0, to fit that width. The capture lays texts out the
// same way. Main thread.
Size measureText(const std::string& text, const std::string& fontName, float fontSize, float wrapWidth = 0.0f);

// A font size or width in pango's units, or none when it is no positive length pango can hold.
// Sizes come from asset files: an infinite or huge one must not reach pango's int arithmetic
// (a size that does not fit lays out nothing; a width that does not fit means no wrapping).
std::optional<int> pangoUnits(float length);

}  // namespace engine
