#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace engine {

class Node;

// What to draw for a node of a kind the engine does not know (the UI widgets): parts in the
// node's own space (origin at the bottom left of its content rectangle), drawn in order
// before its children, under the node's transform, displayed colour and opacity.
struct LookPart {
    enum class Kind {
        Image,  // a picture (sheet frame or image file) stretched over `rect`
        Fill,   // a plain colour over `rect`
        Text,   // `text` laid out in `rect`
    };
    enum class Align { Left, Center, Right };

    Kind kind = Kind::Image;
    Rect rect;
    // Image: the frame or file name, and which of the two it is.
    std::string image;
    bool imageIsFile = false;
    // The fill colour, the text colour, or the tint of a picture.
    Color4B color{255, 255, 255, 255};
    // Text: a wrapped text starts at the top of `rect` and breaks at its width; a text that
    // does not wrap is centred vertically in it.
    std::string text;
    float fontSize = 0.0f;
    std::string fontName;
    Align align = Align::Left;
    bool wrap = false;
};

struct NodeLook {
    std::vector<LookPart> parts;
    // The node's children are cut to its content rectangle (scroll views, clipping layouts).
    bool clipsChildren = false;
};

// Describes nodes of the kinds it knows: fills `look` and returns true; false leaves the node
// to the next provider and then to the engine's own drawing. Providers are asked for every
// node drawn, in the order added, and stay for the whole run.
using LookProvider = std::function<bool(const Node& node, NodeLook& look)>;
void addLookProvider(LookProvider provider);

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// Draws `root` and its visible subtree in drawing order on an opaque black canvas of
// `canvas` design pixels (an ARGB32 image, one pixel per design unit, y growing downwards as
// in every image file). No GPU stands behind the engine, so pictures are placeholders of
// their size labelled with their name, card faces are drawn as cards showing their value,
// texts are laid out with pango as Label measures them. Main thread.
CairoSurface renderScene(const Node* root, Size canvas);

// The fill of a picture's placeholder: a pale colour of its own for every name, so that
// neighbouring and overlapping pictures stand apart (before the node's tint).
Color3B placeholderColour(const std::string& pictureName);

// Writes the image as a PNG file: to a temporary file beside it first, renamed into place,
// so a failed write leaves no half file. False (with a log line) when it cannot be written.
bool writePng(cairo_surface_t* image, const std::string& path);

}  // namespace engine
