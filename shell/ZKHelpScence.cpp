/*
 * Builds the help scene from an XML layout; its button makes the one help panel visible, hideAll
 * hides it again, and entering the scene changes nothing.
 */
#include "shell/ZKHelpScence.h"

#include "platform/ui/XmlLayout.h"

bool ZKHelpScence::init() {
    if (!engine::Node::init()) {
        return false;
    }
    ui::XmlLayout::build(this, kLayoutFile);
    ui::XmlLayout::bindButton(this, "Button_WanFaGuiZhe", this, &ZKHelpScence::Button_WanFaGuiZhe);
    return true;
}

void ZKHelpScence::Button_WanFaGuiZhe(engine::Node*, const ui::WidgetData*) {
    ui::XmlLayout::setVisible(this, kPanelName, true);
}

void ZKHelpScence::EnterScence() {}

void ZKHelpScence::hideAll() { ui::XmlLayout::setVisible(this, kPanelName, false); }
