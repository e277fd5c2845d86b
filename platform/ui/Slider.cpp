#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/ui/ImageSize.h"

namespace ui {

Slider* Slider::create() {
    return engine::createObject<Slider>();
}

bool Slider::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    ignoreContentAdaptWithSize(true);
    return true;
}

void Slider::describe(std::string& out) const {
    Widget::describe(out);
    out += " percent=" + std::to_string(m_percent);
}

void Slider::loadImage(Image& image, const std::string& name, ImageSource source) {
    if (name.empty()) {
        return;
    }
    engine::Size size;
    if (!imageSize(name, source, size)) {
        ZK_LOGW("Slider \"%s\": no image %s", getName().c_str(), name.c_str());
        return;
    }
    image = {name, source, size};
}

void Slider::loadBarTexture(const std::string& image, ImageSource source) {
    loadImage(m_bar, image, source);
    adaptSizeToContent();
}

void Slider::loadProgressBarTexture(const std::string& image, ImageSource source) {
    loadImage(m_progress, image, source);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, ImageSource source) {
    loadImage(m_ballNormal, normal, source);
    loadImage(m_ballPressed, pressed, source);
    loadImage(m_ballDisabled, disabled, source);
}

void Slider::setPercent(int percent) {
    m_percent = std::clamp(percent, 0, 100);
}

engine::Size Slider::contentAdaptSize() const {
    return m_bar.name.empty() ? getContentSize() : m_bar.size;
}

bool Slider::onTouchBegan(engine::Touch* touch) {
    if (!Widget::onTouchBegan(touch)) {
        return false;
    }
    followTouch(touch);
    return true;
}

void Slider::onTouchMoved(engine::Touch* touch) {
    Widget::onTouchMoved(touch);
    followTouch(touch);
}

void Slider::followTouch(engine::Touch* touch) {
    const float width = getContentSize().width;
    if (width <= 0.0f || !isEnabled()) {
        return;
    }
    const float x = convertToNodeSpace(touch->getLocation()).x;
    setPercent(static_cast<int>(std::lround(x / width * 100.0f)));
    if (m_listener) {
        Listener listener = m_listener;
        listener(this, EventType::PercentChanged);
    }
}

void Slider::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const engine::Size size = getContentSize();
    auto add = [&look](const Image& image, engine::Rect rect) {
        if (image.name.empty()) {
            return;
        }
        LookPart part;
        part.kind = LookPart::Kind::Image;
        part.rect = rect;
        part.image = image.name;
        part.imageIsFile = image.source == ImageSource::File;
        look.parts.push_back(part);
    };
    const float reach = size.width * static_cast<float>(m_percent) / 100.0f;
    add(m_bar, {0.0f, 0.0f, size.width, size.height});
    add(m_progress, {0.0f, 0.0f, reach, size.height});
    const Image& ball = !isEnabled() && !m_ballDisabled.name.empty()     ? m_ballDisabled
                        : isHighlighted() && !m_ballPressed.name.empty() ? m_ballPressed
                                                                         : m_ballNormal;
    add(ball, {reach - ball.size.width / 2, (size.height - ball.size.height) / 2, ball.size.width,
               ball.size.height});
}

Widget* Slider::createCloneInstance() const {
    return Slider::create();
}

void Slider::copySpecialProperties(const Widget& source) {
    const auto& from = static_cast<const Slider&>(source);
    m_bar = from.m_bar;
    m_progress = from.m_progress;
    m_ballNormal = from.m_ballNormal;
    m_ballPressed = from.m_ballPressed;
    m_ballDisabled = from.m_ballDisabled;
    m_percent = from.m_percent;
}

}  // namespace ui
