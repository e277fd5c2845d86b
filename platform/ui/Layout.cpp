/*
 * Keeps a container's background and clipping state. describeLook starts from the base widget's
 * look, then adds the solid fill and after it the image, both over the full content rectangle.
 */
#include "platform/ui/Layout.h"


namespace ui {

Layout* Layout::create() {
    return engine::createObject<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    // With this anchor a position names the lower left corner.
    setAnchorPoint({0.0f, 0.0f});
    return true;
}

void Layout::describe(std::string& out) const {
    Widget::describe(out);
    if (!m_backgroundImage.empty()) {
        out += " image=" + m_backgroundImage.name;
    }
    if (m_clipping) {
        out += " clips";
    }
}

void Layout::setBackGroundImage(const std::string& image, ImageSource source) {
    // An empty name removes the background image instead of trying to load one.
    if (image.empty()) {
        m_backgroundImage = {};
        return;
    }
    m_backgroundImage.load(image, source, *this);
}

void Layout::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const engine::Rect rect(0.0f, 0.0f, getContentSize().width, getContentSize().height);
    // With type None the colour and opacity are kept but add no part.
    if (m_colorType == BackgroundColorType::Solid) {
        LookPart fill;
        fill.kind = LookPart::Kind::Fill;
        fill.rect = rect;
        fill.color = {m_backgroundColor.r, m_backgroundColor.g, m_backgroundColor.b,
                      m_backgroundOpacity};
        look.parts.push_back(fill);
    }
    m_backgroundImage.addTo(look, rect);
}

Widget* Layout::createCloneInstance() const {
    return Layout::create();
}

void Layout::copySpecialProperties(const Widget& source) {
    // The cast is unchecked, so the source must be a Layout.
    const auto& from = static_cast<const Layout&>(source);
    m_colorType = from.m_colorType;
    m_backgroundColor = from.m_backgroundColor;
    m_backgroundOpacity = from.m_backgroundOpacity;
    m_backgroundImage = from.m_backgroundImage;
    m_backgroundScale9 = from.m_backgroundScale9;
    m_clipping = from.m_clipping;
}

}  // namespace ui
