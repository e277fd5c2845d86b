#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace engine {

class Node;

// What the screen capture draws for a node of a kind the engine does not know (the UI
// widgets): parts in the node's own space (origin at the bottom left of its content
// rectangle), drawn in order before its children, under the node's transform, displayed
// colour and opacity.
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
// node drawn, in the order added, and stay for the whole run. Main thread.
using LookProvider = std::function<bool(const Node& node, NodeLook& look)>;
void addLookProvider(LookProvider provider);

}  // namespace engine
