#include "platform/ui/CheckBox.h"

#include "platform/engine/Log.h"
#include "platform/ui/ImageSize.h"

namespace ui {

CheckBox* CheckBox::create() {
    return engine::createObject<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross,
                           ImageSource source) {
    return engine::createObject<CheckBox>(background, cross, source);
}

bool CheckBox::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    ignoreContentAdaptWithSize(true);
    return true;
}

bool CheckBox::init(const std::string& background, const std::string& cross, ImageSource source) {
    if (!init()) {
        return false;
    }
    loadTextures(background, "", cross, "", "", source);
    return true;
}

void CheckBox::describe(std::string& out) const {
    Widget::describe(out);
    out += m_selected ? " selected" : " unselected";
}

void CheckBox::loadImage(Image& image, const std::string& name, ImageSource source) {
    if (name.empty()) {
        return;
    }
    engine::Size size;
    if (!imageSize(name, source, size)) {
        ZK_LOGW("CheckBox \"%s\": no image %s", getName().c_str(), name.c_str());
        return;
    }
    image = {name, source, size};
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, ImageSource source) {
    loadImage(m_background, background, source);
    loadImage(m_backgroundSelected, backgroundSelected, source);
    loadImage(m_cross, cross, source);
    loadImage(m_backgroundDisabled, backgroundDisabled, source);
    loadImage(m_crossDisabled, crossDisabled, source);
    adaptSizeToContent();
}

engine::Size CheckBox::contentAdaptSize() const {
    return m_background.name.empty() ? getContentSize() : m_background.size;
}

void CheckBox::onClicked() {
    m_selected = !m_selected;
    if (m_listener) {
        Listener listener = m_listener;
        listener(this, m_selected ? EventType::Selected : EventType::Unselected);
    }
    Widget::onClicked();
}

void CheckBox::addPart(WidgetLook& look, const Image& image) const {
    if (image.name.empty()) {
        return;
    }
    LookPart part;
    part.kind = LookPart::Kind::Image;
    part.rect = {0.0f, 0.0f, getContentSize().width, getContentSize().height};
    part.image = image.name;
    part.imageIsFile = image.source == ImageSource::File;
    look.parts.push_back(part);
}

void CheckBox::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const bool disabled = !isEnabled();
    const Image& selectedBackground =
        m_backgroundSelected.name.empty() ? m_background : m_backgroundSelected;
    const Image& background = disabled && !m_backgroundDisabled.name.empty() ? m_backgroundDisabled
                              : isHighlighted()                              ? selectedBackground
                                                                             : m_background;
    addPart(look, background);
    if (m_selected) {
        addPart(look, disabled && !m_crossDisabled.name.empty() ? m_crossDisabled : m_cross);
    }
}

Widget* CheckBox::createCloneInstance() const {
    return CheckBox::create();
}

void CheckBox::copySpecialProperties(const Widget& source) {
    const auto& from = static_cast<const CheckBox&>(source);
    m_background = from.m_background;
    m_backgroundSelected = from.m_backgroundSelected;
    m_cross = from.m_cross;
    m_backgroundDisabled = from.m_backgroundDisabled;
    m_crossDisabled = from.m_crossDisabled;
    m_selected = from.m_selected;
}

}  // namespace ui
