#pragma once

#include <functional>
#include <string>

#include "platform/ui/WidgetImage.h"

namespace ui {

// A check box: a background image and, while selected, a cross image over it. A click flips
// the state and then tells the listener the new state; setSelected tells no one.
class CheckBox : public Widget {
public:
    enum class EventType { Selected, Unselected };
    using Listener = std::function<void(engine::Node* sender, EventType type)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross,
                            ImageSource source = ImageSource::File);
    bool init() override;
    bool init(const std::string& background, const std::string& cross, ImageSource source);
    const char* typeName() const override { return "CheckBox"; }
    void describe(std::string& out) const override;

    // Empty names leave that image as it is; a missing image logs a line and leaves it.
    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled, ImageSource source = ImageSource::File);

    void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }
    // Replaces the earlier listener.
    void addEventListener(Listener listener) { m_listener = std::move(listener); }

    void describeLook(WidgetLook& look) const override;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget& source) override;
    engine::Size contentAdaptSize() const override;
    void onClicked() override;

private:
    WidgetImage m_background;
    WidgetImage m_backgroundSelected;
    WidgetImage m_cross;
    WidgetImage m_backgroundDisabled;
    WidgetImage m_crossDisabled;
    bool m_selected = false;
    Listener m_listener;
};

}  // namespace ui
