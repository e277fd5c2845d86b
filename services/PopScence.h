#pragma once

#include <string>

#include "common/FvSingleton.h"
#include "platform/engine/Node.h"
#include "platform/engine/RefPtr.h"
#include "platform/ui/XmlLayout.h"

// The app's pop-up: a confirm panel with one or two buttons that call member functions of a
// target the caller hands over, and a player-information panel with a head image. The scene
// manager keeps it above the lobby scenes for the whole run.
class PopScence : public engine::Node, public FvSingleton<PopScence> {
public:
    static constexpr const char* kLayoutFile = "Script/PopScence.xml";

    PopScence();
    ~PopScence() override;
    using engine::Node::init;
    bool init() override;

    void HideAll();
    void reset();
    // Two-button confirm.
    void showAccessPlane(const std::string& text, engine::Node* target, ui::XmlButtonHandler access,
                         ui::XmlButtonHandler cancel);
    // One-button confirm.
    void showAccessPlane(const std::string& text, engine::Node* target,
                         ui::XmlButtonHandler access);
    void showIPInfo(const std::string& nickname, const std::string& idText,
                    const std::string& ipText, const std::string& headHttp);

    void Button_PopAccess(engine::Node* sender, const ui::WidgetData* data);
    void Button_PopCancel(engine::Node* sender, const ui::WidgetData* data);

    const char* typeName() const override { return "PopScence"; }

private:
    // Closes the panel and calls the button's function once: the target and both functions
    // are given up on the first press, so a second press during the exit animation calls
    // nothing, and the target is held until then, so it is never called after it is gone.
    void answer(ui::XmlButtonHandler chosen);

    engine::RefPtr<engine::Node> m_pCallTarget;
    ui::XmlButtonHandler m_pfnAccess = nullptr;
    ui::XmlButtonHandler m_pfnCancel = nullptr;
};

// The player id of the information panel as the head-image cache key: the decimal number the
// text holds, blanks around it allowed; 0 for anything else.
uint32_t popPlayerIdOf(const std::string& idText);
