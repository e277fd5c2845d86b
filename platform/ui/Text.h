#pragma once

#include <string>

#include "platform/ui/Widget.h"

namespace ui {

// A text widget. Its size follows the text (TextMetrics) until it is given a size. A text
// area of (w, 0) makes the text wrap at w and grow downwards as far as its lines need; (w, h)
// fixes both.
class Text : public Widget {
public:
    static constexpr float kDefaultFontSize = 20.0f;
    enum class Alignment { Left, Center, Right };

    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName = "",
                        float fontSize = kDefaultFontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize);
    const char* typeName() const override { return "Text"; }
    void describe(std::string& out) const override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    std::size_t getStringLength() const;
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    void setFontName(const std::string& name) { m_fontName = name; }
    const std::string& getFontName() const { return m_fontName; }
    void setTextColor(engine::Color4B color) { m_textColor = color; }
    engine::Color4B getTextColor() const { return m_textColor; }
    void setTextAreaSize(engine::Size area);
    engine::Size getTextAreaSize() const { return m_area; }
    void setTextHorizontalAlignment(Alignment alignment) { m_alignment = alignment; }
    Alignment getTextHorizontalAlignment() const { return m_alignment; }

    // The size the text takes when laid out (wrapped at the area's width when it has one).
    engine::Size getAutoRenderSize() const;

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    engine::Size contentAdaptSize() const override;

private:
    std::string m_text;
    std::string m_fontName;
    float m_fontSize = kDefaultFontSize;
    engine::Color4B m_textColor{255, 255, 255, 255};
    engine::Size m_area;
    Alignment m_alignment = Alignment::Left;
};

// A text drawn from a digit atlas: an image of equal glyph cells in character order from a
// start character ("." then "/" then "0" to "9" for the score atlases). Its size is one cell
// per character.
class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& text, const std::string& charMapFile,
                             float itemWidth, float itemHeight, const std::string& startCharacter);
    bool init() override;
    bool init(const std::string& text, const std::string& charMapFile, float itemWidth,
              float itemHeight, const std::string& startCharacter);
    const char* typeName() const override { return "TextAtlas"; }
    void describe(std::string& out) const override;

    void setProperty(const std::string& text, const std::string& charMapFile, float itemWidth,
                     float itemHeight, const std::string& startCharacter);
    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // The text as the atlas's cells draw it ("+25" for ".25" in an atlas whose "." cell is a
    // plus sign): what a player reads.
    std::string getDrawnString() const;
    const std::string& getCharMapFile() const { return m_charMap; }
    engine::Size getItemSize() const { return {m_itemWidth, m_itemHeight}; }
    char getStartCharacter() const { return m_startCharacter; }

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    engine::Size contentAdaptSize() const override;

private:
    std::string m_text;
    std::string m_charMap;
    float m_itemWidth = 0.0f;
    float m_itemHeight = 0.0f;
    char m_startCharacter = '0';
};

}  // namespace ui
