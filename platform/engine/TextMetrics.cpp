#include "platform/engine/TextMetrics.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

// One layout context for the whole run, on a font map of its own so that nothing else's
// settings change how texts measure.
PangoContext* measuringContext() {
    static PangoContext* context = [] {
        PangoFontMap* fonts = pango_cairo_font_map_new();
        PangoContext* made = pango_font_map_create_context(fonts);
        g_object_unref(fonts);
        return made;
    }();
    return context;
}

}  // namespace

// Fontconfig keeps its caches through offset-encoded pointers that the leak checker cannot
// follow, so under the sanitizers every run that lays out text would report them as leaks.
// The checker asks the program for this list; other builds never call it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

std::optional<int> pangoUnits(float length) {
    constexpr double kLargest = static_cast<double>(std::numeric_limits<int>::max()) / PANGO_SCALE;
    const double value = static_cast<double>(length);
    if (!(value > 0.0) || !(value <= kLargest)) {
        return std::nullopt;
    }
    return static_cast<int>(value * PANGO_SCALE);
}

Size measureText(const std::string& text, const std::string& fontName, float fontSize, float wrapWidth) {
    const std::optional<int> size = pangoUnits(fontSize);
    if (text.empty() || !size) {
        return {0.0f, 0.0f};
    }
    PangoLayout* layout = pango_layout_new(measuringContext());
    PangoFontDescription* font = pango_font_description_from_string(fontName.empty() ? kDefaultFontName : fontName.c_str());
    pango_font_description_set_absolute_size(font, *size);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (const std::optional<int> width = pangoUnits(wrapWidth)) {
        pango_layout_set_width(layout, *width);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {static_cast<float>(logical.width), static_cast<float>(logical.height)};
}

}  // namespace engine
