#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/NodeLook.h"

namespace engine {

class Node;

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
