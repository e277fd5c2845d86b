#pragma once

#include <functional>
#include <string>

#include "platform/ui/WidgetImage.h"

namespace ui {

// A horizontal slider in whole percent, 0 to 100: a bar, the bar's filled part up to the
// percent, and a ball at the percent. A touch that begins on it and every move set the
// percent from the touch's x and tell the listener; setPercent tells no one.
class Slider : public Widget {
public:
    enum class EventType { PercentChanged };
    using Listener = std::function<void(engine::Node* sender, EventType type)>;

    static Slider* create();
    bool init() override;
    const char* typeName() const override { return "Slider"; }
    void describe(std::string& out) const override;

    // Empty names leave that image as it is; a missing image logs a line and leaves it.
    void loadBarTexture(const std::string& image, ImageSource source = ImageSource::File);
    void loadProgressBarTexture(const std::string& image, ImageSource source = ImageSource::File);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "",
                              ImageSource source = ImageSource::File);

    // Values outside 0 to 100 are clamped.
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    void addEventListener(Listener listener) { m_listener = std::move(listener); }

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    engine::Size contentAdaptSize() const override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;

private:
    void followTouch(engine::Touch* touch);

    WidgetImage m_bar;
    WidgetImage m_progress;
    WidgetImage m_ballNormal;
    WidgetImage m_ballPressed;
    WidgetImage m_ballDisabled;
    int m_percent = 0;
    Listener m_listener;
};

}  // namespace ui
