/*
 * Shows an image over a part of the widget's width. The percent and direction kept here do not
 * touch the content size; describeLook turns them into the image's rectangle each time it is
 * asked.
 */
#include "platform/ui/LoadingBar.h"

#include <algorithm>


namespace ui {

LoadingBar* LoadingBar::create() {
    return engine::createObject<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& image, ImageSource source, float percent) {
    return engine::createObject<LoadingBar>(image, source, percent);
}

bool LoadingBar::init() {
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(true);
    return true;
}

bool LoadingBar::init(const std::string& image, ImageSource source, float percent) {
    if (!init()) {
        return false;
    }
    loadTexture(image, source);
    setPercent(percent);
    return true;
}

void LoadingBar::describe(std::string& out) const {
    Widget::describe(out);
    // The cast drops the fraction: 99.9 reads as 99.
    out += " percent=" + std::to_string(static_cast<int>(m_percent));
}

void LoadingBar::loadTexture(const std::string& image, ImageSource source) {
    if (m_image.load(image, source, *this)) {
        adaptSizeToContent();
    }
}

void LoadingBar::setPercent(float percent) {
    m_percent = std::clamp(percent, 0.0f, 100.0f);
}

engine::Size LoadingBar::contentAdaptSize() const {
    // Without an image the present size is kept.
    return m_image.empty() ? getContentSize() : m_image.size;
}

void LoadingBar::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const engine::Size size = getContentSize();
    // Width 200 at 25 percent shows 50: x runs from 0 to 50 for Left and from 150 to 200 for
    // Right.
    const float shown = size.width * m_percent / 100.0f;
    m_image.addTo(look, {m_direction == Direction::Left ? 0.0f : size.width - shown, 0.0f, shown,
                         size.height});
}

Widget* LoadingBar::createCloneInstance() const {
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(const Widget& source) {
    // The cast is unchecked, so the source must be a LoadingBar.
    const auto& from = static_cast<const LoadingBar&>(source);
    m_image = from.m_image;
    m_percent = from.m_percent;
    m_direction = from.m_direction;
}

}  // namespace ui
