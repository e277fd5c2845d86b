#pragma once

#include "platform/engine/Node.h"

namespace ui {
class WidgetData;
}

// The help scene: one help panel. The scene manager can make it (tag 204); no flow shows it.
class ZKHelpScence : public engine::Node {
public:
    static constexpr const char* kLayoutFile = "Script/ZKHelpScence.xml";
    static constexpr const char* kPanelName = "HelpPlane";

    static ZKHelpScence* create() { return engine::createObject<ZKHelpScence>(); }
    using engine::Node::init;
    bool init() override;
    const char* typeName() const override { return "ZKHelpScence"; }

    void Button_WanFaGuiZhe(engine::Node* sender, const ui::WidgetData* data);
    void EnterScence();
    void hideAll();
};
