#pragma once

#include <string>

#include "platform/ui/WidgetImage.h"

namespace ui {

// A bar image shown up to a percent of its width, from the left or from the right.
class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& image, ImageSource source = ImageSource::File,
                              float percent = 0.0f);
    bool init() override;
    bool init(const std::string& image, ImageSource source, float percent);
    const char* typeName() const override { return "LoadingBar"; }
    void describe(std::string& out) const override;

    // A missing image logs a line and leaves the bar as it was.
    void loadTexture(const std::string& image, ImageSource source = ImageSource::File);
    const std::string& getImageName() const { return m_image.name; }
    // Values outside 0 to 100 are clamped.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }
    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    engine::Size contentAdaptSize() const override;

private:
    WidgetImage m_image;
    float m_percent = 100.0f;
    Direction m_direction = Direction::Left;
};

}  // namespace ui
