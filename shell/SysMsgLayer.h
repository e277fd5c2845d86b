#pragma once

#include <string>

#include "platform/engine/Layer.h"
#include "platform/framework/PublicNoticeService.h"

// The system-message layer of the lobby: a scrolling text area with the server's system
// notice, closed by its back button.
class SysMsgLayer : public engine::Layer, public CGPublicNoticMissionSink {
public:
    static constexpr const char* kLayoutFile = "Lobby_res/msgLayer.csb";
    // Shown from the opening until the notice arrives.
    static constexpr const char* kPlaceholder = "UserAgreement Usseraa";
    // The script text shown when the notice cannot be had.
    static constexpr const char* kFailedTextKey = "SysMsgLoadFailed";

    SysMsgLayer();
    ~SysMsgLayer() override;
    static SysMsgLayer* create() { return engine::createObject<SysMsgLayer>(); }
    using engine::Layer::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "SysMsgLayer"; }

    void setMsg(const std::string& text);
    void onGPPublicNoticeResult(const std::string& key, int code, const char* text) override;

private:
    framework::PublicNoticeService m_kNoticeMission;
    engine::Node* m_pLayout = nullptr;
};
