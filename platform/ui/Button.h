#pragma once

#include <string>

#include "platform/ui/WidgetImage.h"

namespace ui {

// A button with an image for each state (normal, pressed, disabled; a missing pressed or
// disabled image falls back to the normal one) and an optional title. A click is a touch
// released inside; a disabled button claims no touch. With the pressed zoom on, the image and
// the title are drawn scaled by 1 + zoom scale while pressed (the node's own scale is left
// alone, so a button scaled by its screen keeps that scale).
class Button : public Widget {
public:
    static constexpr float kDefaultZoomScale = 0.1f;

    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", ImageSource source = ImageSource::File);
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
              ImageSource source);
    const char* typeName() const override { return "Button"; }
    void describe(std::string& out) const override;

    // Empty names leave that state's image as it is; a missing image logs a line and leaves it.
    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled, ImageSource source = ImageSource::File);
    void loadTextureNormal(const std::string& image, ImageSource source = ImageSource::File);
    void loadTexturePressed(const std::string& image, ImageSource source = ImageSource::File);
    void loadTextureDisabled(const std::string& image, ImageSource source = ImageSource::File);
    const std::string& getNormalImage() const { return m_normal.name; }
    const std::string& getPressedImage() const { return m_pressed.name; }
    const std::string& getDisabledImage() const { return m_disabled.name; }
    // The image drawn in the current state.
    const std::string& getCurrentImage() const;

    void setPressedZoomEnabled(bool enabled) { m_zoomEnabled = enabled; }
    bool isPressedZoomEnabled() const { return m_zoomEnabled; }
    // Negative values shrink the pressed button (-0.2 draws it at 80 %).
    void setZoomScale(float scale) { m_zoomScale = scale; }
    float getZoomScale() const { return m_zoomScale; }
    // The factor the image and title are drawn with now.
    float getDrawnZoom() const;

    void setTitleText(const std::string& text) { m_title = text; }
    const std::string& getTitleText() const { return m_title; }
    void setTitleFontSize(float size) { m_titleFontSize = size; }
    float getTitleFontSize() const { return m_titleFontSize; }
    void setTitleFontName(const std::string& name) { m_titleFontName = name; }
    const std::string& getTitleFontName() const { return m_titleFontName; }
    void setTitleColor(engine::Color3B color) { m_titleColor = color; }
    engine::Color3B getTitleColor() const { return m_titleColor; }

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    engine::Size contentAdaptSize() const override;

private:
    const WidgetImage& currentState() const;

    WidgetImage m_normal;
    WidgetImage m_pressed;
    WidgetImage m_disabled;
    bool m_zoomEnabled = false;
    float m_zoomScale = kDefaultZoomScale;
    std::string m_title;
    float m_titleFontSize = 24.0f;
    std::string m_titleFontName;
    engine::Color3B m_titleColor = engine::Color3B::white();
};

}  // namespace ui
