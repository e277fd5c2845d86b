#pragma once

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

// A length in points as pango units, clamped to what an int holds: a text area of 3e9 points
// (a damaged scene or layout file) must not overflow the conversion. Not a number gives 0.
int toPangoUnits(float points);

// Whether pango can lay a text out in this pixel size: positive and within its int units. A
// size from a damaged file (infinite, 1e30) lays out nothing, rather than an undefined size.
bool isUsableFontSize(float size);

}  // namespace engine
