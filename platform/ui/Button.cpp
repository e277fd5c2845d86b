/*
 * Draws a button from up to three state images and a title. Loading fills the images, and the
 * enabled and highlighted flags inherited from Widget choose among them each time the look is
 * described. The normal image is the base for the others: it stands in for a missing one and alone
 * sets the content size.
 */
#include "platform/ui/Button.h"


namespace ui {

Button* Button::create() {
    return engine::createObject<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled, ImageSource source) {
    return engine::createObject<Button>(normal, pressed, disabled, source);
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    ignoreContentAdaptWithSize(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed,
                  const std::string& disabled, ImageSource source) {
    if (!init()) {
        return false;
    }
    // Comes after the plain init, so the size settings are in place when the normal image adapts
    // the size.
    loadTextures(normal, pressed, disabled, source);
    return true;
}

void Button::describe(std::string& out) const {
    Widget::describe(out);
    if (!m_normal.name.empty()) {
        out += " image=" + getCurrentImage();
    }
    if (!m_title.empty()) {
        out += " title=\"" + m_title + "\"";
    }
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled, ImageSource source) {
    loadTextureNormal(normal, source);
    loadTexturePressed(pressed, source);
    loadTextureDisabled(disabled, source);
}

void Button::loadTextureNormal(const std::string& image, ImageSource source) {
    // Only a successful load of the normal image adapts the size; the pressed and disabled loads
    // skip this because contentAdaptSize() never looks at them.
    if (m_normal.load(image, source, *this)) {
        adaptSizeToContent();
    }
}

void Button::loadTexturePressed(const std::string& image, ImageSource source) {
    m_pressed.load(image, source, *this);
}

void Button::loadTextureDisabled(const std::string& image, ImageSource source) {
    m_disabled.load(image, source, *this);
}

// Disabled is tested before highlighted, so a disabled button never shows its pressed image.
const WidgetImage& Button::currentState() const {
    if (!isEnabled()) {
        return m_disabled.name.empty() ? m_normal : m_disabled;
    }
    if (isHighlighted()) {
        return m_pressed.name.empty() ? m_normal : m_pressed;
    }
    return m_normal;
}

const std::string& Button::getCurrentImage() const {
    return currentState().name;
}

float Button::getDrawnZoom() const {
    return (m_zoomEnabled && isHighlighted()) ? 1.0f + m_zoomScale : 1.0f;
}

// Without a normal image the current size is returned, so there is no image size to impose.
engine::Size Button::contentAdaptSize() const {
    return m_normal.name.empty() ? getContentSize() : m_normal.size;
}

void Button::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const engine::Size size = getContentSize();
    const float zoom = getDrawnZoom();
    // Scales about the centre: a 100 x 40 button at zoom 1.1 gives origin (-5, -2) and size 110 x
    // 44.
    const engine::Rect rect(size.width * (1.0f - zoom) / 2, size.height * (1.0f - zoom) / 2,
                            size.width * zoom, size.height * zoom);
    currentState().addTo(look, rect);
    if (!m_title.empty()) {
        LookPart title;
        title.kind = LookPart::Kind::Text;
        title.rect = rect;
        title.text = m_title;
        // The font follows the same zoom as the rectangle, so 24 becomes 26.4 at zoom 1.1.
        title.fontSize = m_titleFontSize * zoom;
        title.fontName = m_titleFontName;
        title.color = {m_titleColor.r, m_titleColor.g, m_titleColor.b, 255};
        title.align = LookPart::Align::Center;
        look.parts.push_back(title);
    }
}

Widget* Button::createCloneInstance() const {
    return Button::create();
}

// The cast is unchecked, so source must be a Button. A field added to the class has to be copied
// here too, or clones keep its default.
void Button::copySpecialProperties(const Widget& source) {
    const auto& from = static_cast<const Button&>(source);
    m_normal = from.m_normal;
    m_pressed = from.m_pressed;
    m_disabled = from.m_disabled;
    m_zoomEnabled = from.m_zoomEnabled;
    m_zoomScale = from.m_zoomScale;
    m_title = from.m_title;
    m_titleFontSize = from.m_titleFontSize;
    m_titleFontName = from.m_titleFontName;
    m_titleColor = from.m_titleColor;
}

}  // namespace ui
