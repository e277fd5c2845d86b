/*
 * Keeps a node's content size in step with its text, font and box. Each setter that affects the
 * measurement stores its value and then runs layOut, which measures the text and writes the
 * content size, so the setters may be called in any order once init has run. The text colour has
 * no field here: it is split between the node's own colour and opacity.
 */
#include "platform/engine/Label.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Log.h"

namespace engine {

bool Label::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Node::init()) {
        return false;
    }
    // The negated comparison refuses NaN as well as zero and negative sizes.
    if (!(fontSize > 0.0f)) {
        ZK_LOGW("Label: font size %g", double(fontSize));
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    text_ = text;
    fontName_ = fontName.empty() ? kDefaultFontName : fontName;
    fontSize_ = fontSize;
    layOut();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    layOut();
}

void Label::setFontName(const std::string& fontName) {
    fontName_ = fontName.empty() ? kDefaultFontName : fontName;
    layOut();
}

void Label::setFontSize(float fontSize) {
    if (!(fontSize > 0.0f)) {
        ZK_LOGW("Label: font size %g ignored", double(fontSize));
        return;
    }
    fontSize_ = fontSize;
    layOut();
}

void Label::setTextColor(Color4B color) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

Color4B Label::getTextColor() const {
    const Color3B color = getColor();
    return {color.r, color.g, color.b, getOpacity()};
}

void Label::setDimensions(float width, float height) {
    dimensions_ = {std::max(0.0f, width), std::max(0.0f, height)};
    layOut();
}

// A zero dimension leaves that side to the measured text: with dimensions (200, 0) and a text
// measured at 180 by 60, the content size becomes 200 by 60.
void Label::layOut() {
    textSize_ = measureText(text_, fontName_, fontSize_, dimensions_.width);
    Size box = textSize_;
    if (dimensions_.width > 0.0f) {
        box.width = dimensions_.width;
    }
    if (dimensions_.height > 0.0f) {
        box.height = dimensions_.height;
    }
    setContentSize(box);
}

void Label::describe(std::string& out) const {
    Node::describe(out);
    char size[32];
    std::snprintf(size, sizeof size, " font=%g", double(fontSize_));
    out += " text=\"" + text_ + "\"" + size;
}

}  // namespace engine
