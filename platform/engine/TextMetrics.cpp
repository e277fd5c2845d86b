#include "platform/engine/TextMetrics.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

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

int toPangoUnits(float points) {
    const double units = static_cast<double>(points) * PANGO_SCALE;
    if (std::isnan(units)) {
        return 0;
    }
    return static_cast<int>(
        std::clamp(units, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

bool isUsableFontSize(float size) {
    return size > 0.0f && static_cast<double>(size) * PANGO_SCALE <= static_cast<double>(INT_MAX);
}

Size measureText(const std::string& text, const std::string& fontName, float fontSize, float wrapWidth) {
    if (text.empty() || !isUsableFontSize(fontSize)) {
        return {0.0f, 0.0f};
    }
    PangoLayout* layout = pango_layout_new(measuringContext());
    PangoFontDescription* font = pango_font_description_from_string(fontName.empty() ? kDefaultFontName : fontName.c_str());
    pango_font_description_set_absolute_size(font, toPangoUnits(fontSize));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    if (wrapWidth > 0.0f) {
        pango_layout_set_width(layout, toPangoUnits(wrapWidth));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {static_cast<float>(logical.width), static_cast<float>(logical.height)};
}

}  // namespace engine
