#pragma once

#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/TextMetrics.h"

namespace engine {

// A text in one font, size and colour. Its content size is the measured size of the text, or
// the given dimensions when set (the text then wraps to their width). It anchors at its centre.
class Label : public Node {
public:
    static Label* create(const std::string& text = "", const std::string& fontName = kDefaultFontName,
                         float fontSize = 24.0f) {
        return createObject<Label>(text, fontName, fontSize);
    }
    using Node::init;
    bool init(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float fontSize);
    float getFontSize() const { return fontSize_; }
    // The text's colour: the node colour and opacity.
    void setTextColor(Color4B color);
    Color4B getTextColor() const;
    // A box of fixed size to lay the text out in; (0, 0) for the text's own size.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextAlignment alignment) { alignment_ = alignment; }
    TextAlignment getHorizontalAlignment() const { return alignment_; }
    // The size of the laid-out text itself.
    Size getTextSize() const { return textSize_; }

    const char* typeName() const override { return "Label"; }
    void describe(std::string& out) const override;

private:
    void layOut();

    std::string text_;
    std::string fontName_ = kDefaultFontName;
    float fontSize_ = 24.0f;
    Size dimensions_;
    Size textSize_;
    TextAlignment alignment_ = TextAlignment::Left;
};

}  // namespace engine
