/*
 * Holds typed or assigned text and keeps it within a character limit. setString, insertText and
 * setMaxLength all pass the text through limited, so the limit holds whether it is set before or
 * after the text. Cuts are made at character boundaries found by the utf8 helpers. describeLook
 * shows either the text or the placeholder, each in its own colour.
 */
#include "platform/ui/TextField.h"

#include "platform/ui/Utf8.h"

namespace ui {

TextField* TextField::create() {
    return engine::createObject<TextField>();
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName,
                             float fontSize) {
    return engine::createObject<TextField>(placeholder, fontName, fontSize);
}

bool TextField::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

bool TextField::init(const std::string& placeholder, const std::string& fontName, float fontSize) {
    if (!init()) {
        return false;
    }
    m_placeholder = placeholder;
    m_fontName = fontName;
    // A size of 0 or less keeps the default font size.
    setFontSize(fontSize);
    return true;
}

void TextField::describe(std::string& out) const {
    Widget::describe(out);
    out += " text=\"" + m_text + "\"";
}

std::string TextField::limited(const std::string& text) const {
    if (m_maxLength == 0) {
        return text;
    }
    // The limit is turned into a byte count: with a limit of 2, "aéb" is cut to "aé", which is 3
    // bytes in UTF-8.
    return text.substr(0, utf8::prefixBytes(text, m_maxLength));
}

void TextField::setString(const std::string& text) {
    m_text = limited(text);
}

void TextField::setMaxLength(std::size_t length) {
    m_maxLength = length;
    // Text already held is cut at once; raising the limit later does not bring it back.
    m_text = limited(m_text);
}

void TextField::insertText(const std::string& text) {
    // With a limit of 5, "abcd" plus "xyz" becomes "abcdx".
    m_text = limited(m_text + text);
}

void TextField::deleteBackward() {
    const std::size_t count = utf8::characterCount(m_text);
    if (count > 0) {
        // For "aé" the count is 2, so the string keeps the 1 byte of its first character.
        m_text.resize(utf8::prefixBytes(m_text, count - 1));
    }
}

void TextField::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const bool empty = m_text.empty();
    if (empty && m_placeholder.empty()) {
        return;
    }
    LookPart part;
    part.kind = LookPart::Kind::Text;
    part.rect = {0.0f, 0.0f, getContentSize().width, getContentSize().height};
    part.text = empty ? m_placeholder : m_text;
    part.fontSize = m_fontSize;
    part.fontName = m_fontName;
    part.color = empty ? m_placeholderColor : m_textColor;
    look.parts.push_back(part);
}

Widget* TextField::createCloneInstance() const {
    return TextField::create();
}

void TextField::copySpecialProperties(const Widget& source) {
    const auto& from = static_cast<const TextField&>(source);
    m_text = from.m_text;
    m_placeholder = from.m_placeholder;
    m_fontName = from.m_fontName;
    m_fontSize = from.m_fontSize;
    m_textColor = from.m_textColor;
    m_placeholderColor = from.m_placeholderColor;
    m_maxLength = from.m_maxLength;
    m_cursorEnabled = from.m_cursorEnabled;
}

}  // namespace ui
