/*
 * Measures and describes two kinds of text: font text, sized by measureText, and atlas text, sized
 * by counting cells. In both, setString stores the text and then adapts the size, for which
 * contentAdaptSize gives the natural size, so fonts, cell sizes and areas have to be stored before
 * that step. describeLook adds a single text part over the content size, or none for empty text.
 * Atlas text also has a drawn form, worked out on demand from the picture's caption and not
 * stored.
 */
#include "platform/ui/Text.h"

#include "platform/engine/ImageFiles.h"
#include "platform/engine/TextMetrics.h"
#include "platform/ui/Utf8.h"

namespace ui {

namespace {

// The glyph of cell `cell` in an atlas whose picture lists its glyphs as its caption; none
// past the list.
std::string_view glyphOf(std::string_view glyphs, std::size_t cell) {
    // Characters can take several bytes, so the glyph is cut out between two byte offsets. Past
    // the end of the list the two offsets are equal and the result is empty.
    const std::size_t from = utf8::prefixBytes(glyphs, cell);
    const std::size_t to = utf8::prefixBytes(glyphs, cell + 1);
    return glyphs.substr(from, to - from);
}

// The text as the atlas draws it: a stand-in atlas picture may carry the glyphs of its cells,
// in order from the start character, as its caption (a "." cell that draws a plus sign).
std::string drawnAtlasText(const std::string& text, const std::string& charMap, char start) {
    engine::ImageFiles& files = engine::ImageFiles::instance();
    // With no such picture, or one without a caption, the text is returned unchanged.
    if (!files.sizeOf(charMap)) {
        return text;
    }
    const std::string glyphs = files.captionOf(charMap);
    if (glyphs.empty()) {
        return text;
    }
    std::string drawn;
    for (char c : text) {
        // Going through unsigned char keeps bytes above 127 from turning negative where char is
        // signed. With start '.' and caption "+/0123456789", '.' is cell 0 and draws "+", while
        // '2' is cell 4 and draws "2".
        const int cell = static_cast<unsigned char>(c) - static_cast<unsigned char>(start);
        const std::string_view glyph = cell >= 0 ? glyphOf(glyphs, static_cast<std::size_t>(cell)) : "";
        // A character before the start or past the last glyph is kept as it is, so nothing drops
        // out of the text.
        drawn += glyph.empty() ? std::string(1, c) : std::string(glyph);
    }
    return drawn;
}

}  // namespace

std::string TextAtlas::getDrawnString() const { return drawnAtlasText(m_text, m_charMap, m_startCharacter); }

Text* Text::create() {
    return engine::createObject<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    return engine::createObject<Text>(text, fontName, fontSize);
}

bool Text::init() {
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(true);
    return true;
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!init()) {
        return false;
    }
    // The font goes in before setString, which leads to measuring with it. A size of 0 or less
    // falls back to the default.
    m_fontName = fontName;
    m_fontSize = fontSize > 0.0f ? fontSize : kDefaultFontSize;
    setString(text);
    return true;
}

void Text::describe(std::string& out) const {
    Widget::describe(out);
    out += " text=\"" + m_text + "\"";
}

void Text::setString(const std::string& text) {
    m_text = text;
    adaptSizeToContent();
}

std::size_t Text::getStringLength() const {
    return utf8::characterCount(m_text);
}

void Text::setFontSize(float size) {
    // Sizes of 0 or less are ignored and the old size stays.
    if (size > 0.0f) {
        m_fontSize = size;
        adaptSizeToContent();
    }
}

void Text::setTextAreaSize(engine::Size area) {
    // Negative sides become 0, which stands for a side that follows the text.
    m_area = {area.width > 0.0f ? area.width : 0.0f, area.height > 0.0f ? area.height : 0.0f};
    adaptSizeToContent();
}

engine::Size Text::getAutoRenderSize() const {
    return engine::measureText(m_text, m_fontName, m_fontSize, m_area.width);
}

engine::Size Text::contentAdaptSize() const {
    const engine::Size text = getAutoRenderSize();
    // The two sides are chosen separately: an area of (200, 0) with text that wraps to a height of
    // 72 gives (200, 72).
    return {m_area.width > 0.0f ? m_area.width : text.width,
            m_area.height > 0.0f ? m_area.height : text.height};
}

void Text::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    if (m_text.empty()) {
        return;
    }
    LookPart part;
    part.kind = LookPart::Kind::Text;
    part.rect = {0.0f, 0.0f, getContentSize().width, getContentSize().height};
    part.text = m_text;
    part.fontSize = m_fontSize;
    part.fontName = m_fontName;
    part.color = m_textColor;
    part.align = m_alignment == Alignment::Center  ? LookPart::Align::Center
                 : m_alignment == Alignment::Right ? LookPart::Align::Right
                                                   : LookPart::Align::Left;
    // A widget with a fixed size wraps too, even without an area width.
    part.wrap = m_area.width > 0.0f || !isIgnoreContentAdaptWithSize();
    look.parts.push_back(part);
}

Widget* Text::createCloneInstance() const {
    return Text::create();
}

void Text::copySpecialProperties(const Widget& source) {
    // Fields are assigned directly, without the setters, so nothing is measured here.
    const auto& from = static_cast<const Text&>(source);
    m_text = from.m_text;
    m_fontName = from.m_fontName;
    m_fontSize = from.m_fontSize;
    m_textColor = from.m_textColor;
    m_area = from.m_area;
    m_alignment = from.m_alignment;
}

TextAtlas* TextAtlas::create() {
    return engine::createObject<TextAtlas>();
}

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile,
                             float itemWidth, float itemHeight, const std::string& startCharacter) {
    return engine::createObject<TextAtlas>(text, charMapFile, itemWidth, itemHeight,
                                           startCharacter);
}

bool TextAtlas::init() {
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(true);
    return true;
}

bool TextAtlas::init(const std::string& text, const std::string& charMapFile, float itemWidth,
                     float itemHeight, const std::string& startCharacter) {
    if (!init()) {
        return false;
    }
    setProperty(text, charMapFile, itemWidth, itemHeight, startCharacter);
    return true;
}

void TextAtlas::describe(std::string& out) const {
    Widget::describe(out);
    out += " text=\"" + m_text + "\" atlas=" + m_charMap;
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile,
                            float itemWidth, float itemHeight, const std::string& startCharacter) {
    m_charMap = charMapFile;
    // The cell size must be stored before setString, since the width is computed from it. Negative
    // sizes become 0.
    m_itemWidth = itemWidth > 0.0f ? itemWidth : 0.0f;
    m_itemHeight = itemHeight > 0.0f ? itemHeight : 0.0f;
    // Just the first byte of startCharacter is used; an empty string means '0'.
    m_startCharacter = startCharacter.empty() ? '0' : startCharacter.front();
    setString(text);
}

void TextAtlas::setString(const std::string& text) {
    m_text = text;
    adaptSizeToContent();
}

engine::Size TextAtlas::contentAdaptSize() const {
    // One cell per byte: "12.5" with cells 20 wide and 30 high gives (80, 30). Empty text takes no
    // space in either direction.
    return {static_cast<float>(m_text.size()) * m_itemWidth, m_text.empty() ? 0.0f : m_itemHeight};
}

void TextAtlas::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    if (m_text.empty()) {
        return;
    }
    // Drawn as the characters themselves, one per cell: the atlas image is not read.
    LookPart part;
    part.kind = LookPart::Kind::Text;
    part.rect = {0.0f, 0.0f, getContentSize().width, getContentSize().height};
    // Glyphs replace the bytes of m_text one for one, so the width computed from m_text still
    // holds for the drawn text.
    part.text = getDrawnString();
    // A cell 40 high gives a font size of 32, a little less than the cell.
    part.fontSize = m_itemHeight * 0.8f;
    part.image = m_charMap;
    part.imageIsFile = true;
    part.align = LookPart::Align::Center;
    look.parts.push_back(part);
}

Widget* TextAtlas::createCloneInstance() const {
    return TextAtlas::create();
}

void TextAtlas::copySpecialProperties(const Widget& source) {
    const auto& from = static_cast<const TextAtlas&>(source);
    m_text = from.m_text;
    m_charMap = from.m_charMap;
    m_itemWidth = from.m_itemWidth;
    m_itemHeight = from.m_itemHeight;
    m_startCharacter = from.m_startCharacter;
}

}  // namespace ui
