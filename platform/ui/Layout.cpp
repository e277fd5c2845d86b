#include "platform/ui/Layout.h"

#include "platform/engine/Log.h"
#include "platform/ui/ImageSize.h"

namespace ui {

Layout* Layout::create() {
    return engine::createObject<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint({0.0f, 0.0f});
    return true;
}

void Layout::describe(std::string& out) const {
    Widget::describe(out);
    if (!m_backgroundImage.empty()) {
        out += " image=" + m_backgroundImage;
    }
    if (m_clipping) {
        out += " clips";
    }
}

void Layout::setBackGroundImage(const std::string& image, ImageSource source) {
    if (image.empty()) {
        m_backgroundImage.clear();
        return;
    }
    engine::Size size;
    if (!imageSize(image, source, size)) {
        ZK_LOGW("Layout \"%s\": no image %s", getName().c_str(), image.c_str());
        return;
    }
    m_backgroundImage = image;
    m_backgroundSource = source;
}

void Layout::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const engine::Rect rect(0.0f, 0.0f, getContentSize().width, getContentSize().height);
    if (m_colorType == BackgroundColorType::Solid) {
        LookPart fill;
        fill.kind = LookPart::Kind::Fill;
        fill.rect = rect;
        fill.color = {m_backgroundColor.r, m_backgroundColor.g, m_backgroundColor.b,
                      m_backgroundOpacity};
        look.parts.push_back(fill);
    }
    if (!m_backgroundImage.empty()) {
        LookPart image;
        image.kind = LookPart::Kind::Image;
        image.rect = rect;
        image.image = m_backgroundImage;
        image.imageIsFile = m_backgroundSource == ImageSource::File;
        look.parts.push_back(image);
    }
}

Widget* Layout::createCloneInstance() const {
    return Layout::create();
}

void Layout::copySpecialProperties(const Widget& source) {
    const auto& from = static_cast<const Layout&>(source);
    m_colorType = from.m_colorType;
    m_backgroundColor = from.m_backgroundColor;
    m_backgroundOpacity = from.m_backgroundOpacity;
    m_backgroundImage = from.m_backgroundImage;
    m_backgroundSource = from.m_backgroundSource;
    m_backgroundScale9 = from.m_backgroundScale9;
    m_clipping = from.m_clipping;
}

}  // namespace ui
