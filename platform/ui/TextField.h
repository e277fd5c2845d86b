#pragma once

#include <string>

#include "platform/ui/Widget.h"

namespace ui {

// A one-line text input. There is no keyboard here: what the user types arrives through
// insertText and deleteBackward (the test harness types that way), or the screen sets the text.
// The placeholder shows while the text is empty.
class TextField : public Widget {
public:
    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName,
                             float fontSize);
    bool init() override;
    bool init(const std::string& placeholder, const std::string& fontName, float fontSize);
    const char* typeName() const override { return "TextField"; }
    void describe(std::string& out) const override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setPlaceHolder(const std::string& text) { m_placeholder = text; }
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setFontSize(float size) { m_fontSize = size > 0.0f ? size : m_fontSize; }
    float getFontSize() const { return m_fontSize; }
    void setFontName(const std::string& name) { m_fontName = name; }
    const std::string& getFontName() const { return m_fontName; }
    void setTextColor(engine::Color4B color) { m_textColor = color; }
    engine::Color4B getTextColor() const { return m_textColor; }
    void setPlaceHolderColor(engine::Color4B color) { m_placeholderColor = color; }

    // A length of 0 means no limit; the limit counts characters, not bytes.
    void setMaxLength(std::size_t length);
    std::size_t getMaxLength() const { return m_maxLength; }
    void setCursorEnabled(bool enabled) { m_cursorEnabled = enabled; }
    bool isCursorEnabled() const { return m_cursorEnabled; }

    // Typing: appends what still fits under the limit, whole characters only.
    void insertText(const std::string& text);
    // Removes the last character.
    void deleteBackward();

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;

private:
    std::string limited(const std::string& text) const;

    std::string m_text;
    std::string m_placeholder;
    std::string m_fontName;
    float m_fontSize = 20.0f;
    engine::Color4B m_textColor{255, 255, 255, 255};
    engine::Color4B m_placeholderColor{160, 160, 160, 255};
    std::size_t m_maxLength = 0;
    bool m_cursorEnabled = false;
};

}  // namespace ui
