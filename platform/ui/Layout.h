#pragma once

#include <string>

#include "platform/ui/WidgetImage.h"

namespace ui {

// A container widget: an optional background (a plain colour or an image) under its
// children, which it may clip to its content rectangle. Not touch-enabled by default; when
// touch-enabled it claims the touches that begin on it (a modal panel).
class Layout : public Widget {
public:
    enum class BackgroundColorType { None, Solid };

    static Layout* create();
    bool init() override;
    const char* typeName() const override { return "Layout"; }
    void describe(std::string& out) const override;

    void setBackGroundColorType(BackgroundColorType type) { m_colorType = type; }
    BackgroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(engine::Color3B color) { m_backgroundColor = color; }
    engine::Color3B getBackGroundColor() const { return m_backgroundColor; }
    void setBackGroundColorOpacity(uint8_t opacity) { m_backgroundOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return m_backgroundOpacity; }
    // A missing image logs a line and leaves the background as it was.
    void setBackGroundImage(const std::string& image, ImageSource source = ImageSource::File);
    const std::string& getBackGroundImage() const { return m_backgroundImage.name; }
    void setBackGroundImageScale9Enabled(bool enabled) { m_backgroundScale9 = enabled; }
    bool isBackGroundImageScale9Enabled() const { return m_backgroundScale9; }

    void setClippingEnabled(bool enabled) { m_clipping = enabled; }
    bool isClippingEnabled() const { return m_clipping; }
    bool isClippingChildren() const override { return m_clipping; }

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;

private:
    BackgroundColorType m_colorType = BackgroundColorType::None;
    engine::Color3B m_backgroundColor = engine::Color3B::white();
    uint8_t m_backgroundOpacity = 255;
    WidgetImage m_backgroundImage;
    bool m_backgroundScale9 = false;
    bool m_clipping = false;
};

}  // namespace ui
