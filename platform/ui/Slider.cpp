/*
 * Keeps a whole percent, turns touches into it and draws the bar, fill and ball from it. Both
 * touch handlers go through followTouch, which uses the same width as describeLook, so the ball's
 * centre lands under the finger to the nearest percent. Of the images, the bar is the one that
 * sizes the widget.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/TouchDispatcher.h"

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

void Slider::loadBarTexture(const std::string& image, ImageSource source) {
    m_bar.load(image, source, *this);
    adaptSizeToContent();
}

void Slider::loadProgressBarTexture(const std::string& image, ImageSource source) {
    m_progress.load(image, source, *this);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, ImageSource source) {
    m_ballNormal.load(normal, source, *this);
    m_ballPressed.load(pressed, source, *this);
    m_ballDisabled.load(disabled, source, *this);
}

void Slider::setPercent(int percent) {
    m_percent = std::clamp(percent, 0, 100);
}

engine::Size Slider::contentAdaptSize() const {
    // Without a bar image the current size is handed back, so adapting leaves it alone.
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
    // A zero width would divide by zero below; a disabled slider ignores the touch.
    if (width <= 0.0f || !isEnabled()) {
        return;
    }
    const float x = convertToNodeSpace(touch->getLocation()).x;
    // At width 200, x = 50 gives 25. A finger dragged off the left end gives a negative value,
    // which setPercent clamps to 0.
    setPercent(static_cast<int>(std::lround(x / width * 100.0f)));
    if (m_listener) {
        // The call runs on a copy, so a listener that replaces itself through addEventListener
        // does not destroy the function being run. It is called even when the percent has not
        // changed.
        Listener listener = m_listener;
        listener(this, EventType::PercentChanged);
    }
}

void Slider::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const engine::Size size = getContentSize();
    // Width 200 at 25 percent gives a reach of 50; a ball 20 wide then starts at x = 40, centred
    // on the fill's end.
    const float reach = size.width * static_cast<float>(m_percent) / 100.0f;
    m_bar.addTo(look, {0.0f, 0.0f, size.width, size.height});
    m_progress.addTo(look, {0.0f, 0.0f, reach, size.height});
    // Disabled wins over pressed, and a state without its own image falls back to the normal ball.
    const WidgetImage& ball = !isEnabled() && !m_ballDisabled.name.empty()     ? m_ballDisabled
                        : isHighlighted() && !m_ballPressed.name.empty() ? m_ballPressed
                                                                         : m_ballNormal;
    ball.addTo(look, {reach - ball.size.width / 2, (size.height - ball.size.height) / 2,
                      ball.size.width, ball.size.height});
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
