/*
 * Shows one image as a widget that takes the image's size until told otherwise. Loading goes
 * through WidgetImage; a successful load then resizes the widget through adaptSizeToContent, and
 * describeLook hands the image over for the whole content rectangle.
 */
#include "platform/ui/ImageView.h"


namespace ui {

ImageView* ImageView::create() {
    return engine::createObject<ImageView>();
}

ImageView* ImageView::create(const std::string& image, ImageSource source) {
    return engine::createObject<ImageView>(image, source);
}

bool ImageView::init() {
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(true);
    return true;
}

bool ImageView::init(const std::string& image, ImageSource source) {
    if (!init()) {
        return false;
    }
    loadTexture(image, source);
    return true;
}

void ImageView::describe(std::string& out) const {
    Widget::describe(out);
    if (!m_image.empty()) {
        out += " image=" + m_image.name;
    }
    if (m_scale9) {
        out += " scale9";
    }
}

void ImageView::loadTexture(const std::string& image, ImageSource source) {
    if (m_image.load(image, source, *this)) {
        adaptSizeToContent();
    }
}

void ImageView::setScale9Enabled(bool enabled) {
    m_scale9 = enabled;
    // Turning scale-9 off again does not turn size following back on; a caller who wants that must
    // ask for it.
    if (enabled && isIgnoreContentAdaptWithSize()) {
        // A scale-9 image keeps the size it is given.
        Widget::ignoreContentAdaptWithSize(false);
    }
}

engine::Size ImageView::contentAdaptSize() const {
    // With no image the present size is the answer, so adapting to it changes nothing.
    return m_image.empty() ? getContentSize() : m_image.size;
}

void ImageView::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    m_image.addTo(look, {0.0f, 0.0f, getContentSize().width, getContentSize().height});
}

Widget* ImageView::createCloneInstance() const {
    return ImageView::create();
}

void ImageView::copySpecialProperties(const Widget& source) {
    // The cast is unchecked, so the source must be an ImageView.
    const auto& from = static_cast<const ImageView&>(source);
    m_image = from.m_image;
    m_scale9 = from.m_scale9;
    m_capInsets = from.m_capInsets;
}

}  // namespace ui
