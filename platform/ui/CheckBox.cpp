/*
 * Draws a two-state box as a background with a cross on top, and flips the state on each click.
 * The state lives in one flag, which the click handler changes and the drawing and description
 * read. The background image sets the content size, while missing optional images fall back to the
 * plain background or cross.
 */
#include "platform/ui/CheckBox.h"

#include <algorithm>


namespace ui {

CheckBox* CheckBox::create() {
    return engine::createObject<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross,
                           ImageSource source) {
    return engine::createObject<CheckBox>(background, cross, source);
}

bool CheckBox::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    ignoreContentAdaptWithSize(true);
    return true;
}

bool CheckBox::init(const std::string& background, const std::string& cross, ImageSource source) {
    if (!init()) {
        return false;
    }
    loadTextures(background, "", cross, "", "", source);
    return true;
}

void CheckBox::describe(std::string& out) const {
    Widget::describe(out);
    out += m_selected ? " selected" : " unselected";
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, ImageSource source) {
    m_background.load(background, source, *this);
    m_backgroundSelected.load(backgroundSelected, source, *this);
    m_cross.load(cross, source, *this);
    m_backgroundDisabled.load(backgroundDisabled, source, *this);
    m_crossDisabled.load(crossDisabled, source, *this);
    // Adapts once, after the loads, because contentAdaptSize() needs the new background size.
    adaptSizeToContent();
}

engine::Size CheckBox::contentAdaptSize() const {
    return m_background.name.empty() ? getContentSize() : m_background.size;
}

void CheckBox::onClicked() {
    // The flag flips before anyone is told, so both the listener and the base class's click
    // handling see the new state.
    m_selected = !m_selected;
    if (m_listener) {
        // Calls a copy, so a listener that replaces or clears m_listener does not destroy the
        // function while it runs.
        Listener listener = m_listener;
        listener(this, m_selected ? EventType::Selected : EventType::Unselected);
    }
    Widget::onClicked();
}

void CheckBox::describeLook(WidgetLook& look) const {
    Widget::describeLook(look);
    const engine::Rect whole(0.0f, 0.0f, getContentSize().width, getContentSize().height);
    const bool disabled = !isEnabled();
    const WidgetImage& selectedBackground =
        m_backgroundSelected.empty() ? m_background : m_backgroundSelected;
    // The disabled image wins when there is one. The "selected" background shows while the box is
    // pressed, not while it is ticked; a ticked box at rest uses the plain background.
    const WidgetImage& background = disabled && !m_backgroundDisabled.name.empty() ? m_backgroundDisabled
                              : isHighlighted()                              ? selectedBackground
                                                                             : m_background;
    background.addTo(look, whole);
    if (m_selected) {
        // The cross keeps its own size, centred on the box (never larger than the box), so a
        // ticked box shows its mark over the background rather than hiding it.
        const WidgetImage& cross = disabled && !m_crossDisabled.empty() ? m_crossDisabled : m_cross;
        // In a box 40 wide, a cross 24 wide keeps its width and starts at x = 8, and one 60 wide
        // is cut to 40 at x = 0. A cross with no known size fills the box.
        const float width = std::min(cross.size.width > 0 ? cross.size.width : whole.size.width, whole.size.width);
        const float height =
            std::min(cross.size.height > 0 ? cross.size.height : whole.size.height, whole.size.height);
        cross.addTo(look, engine::Rect((whole.size.width - width) / 2, (whole.size.height - height) / 2,
                                       width, height));
    }
}

Widget* CheckBox::createCloneInstance() const {
    return CheckBox::create();
}

// The cast requires source to be a CheckBox. The ticked state is copied directly, without calling
// the listener, and m_listener itself is not copied here.
void CheckBox::copySpecialProperties(const Widget& source) {
    const auto& from = static_cast<const CheckBox&>(source);
    m_background = from.m_background;
    m_backgroundSelected = from.m_backgroundSelected;
    m_cross = from.m_cross;
    m_backgroundDisabled = from.m_backgroundDisabled;
    m_crossDisabled = from.m_crossDisabled;
    m_selected = from.m_selected;
}

}  // namespace ui
