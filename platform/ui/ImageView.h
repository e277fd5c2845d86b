#pragma once

#include <string>

#include "platform/ui/WidgetImage.h"

namespace ui {

// An image widget. Its size follows the image until it is given a size (or scale-9 is on);
// the image is stretched over the content rectangle.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& image, ImageSource source = ImageSource::File);
    bool init() override;
    bool init(const std::string& image, ImageSource source);
    const char* typeName() const override { return "ImageView"; }
    void describe(std::string& out) const override;

    // A missing image logs a line and leaves the widget as it was.
    void loadTexture(const std::string& image, ImageSource source = ImageSource::File);
    const std::string& getImageName() const { return m_image.name; }
    ImageSource getImageSource() const { return m_image.source; }
    bool hasImage() const { return !m_image.empty(); }

    // Scale-9: the image is stretched with fixed corners (cap insets) to any size.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9; }
    void setCapInsets(engine::Rect insets) { m_capInsets = insets; }
    engine::Rect getCapInsets() const { return m_capInsets; }

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    engine::Size contentAdaptSize() const override;

private:
    WidgetImage m_image;
    bool m_scale9 = false;
    engine::Rect m_capInsets;
};

}  // namespace ui
