#pragma once

#include <string>
#include <vector>

#include "platform/engine/Layer.h"
#include "platform/framework/PublicNoticeService.h"
#include "services/DownloadPage.h"

namespace engine {
class Scene;
}

// The root node of the app's main scene. Each new root loads the widget skins and hands itself
// to the scene manager as the parent of the lobby scenes. The first root of a run also checks
// the version: it asks the plaza for the download page and the newest version and offers the
// update prompt when the server's version is newer than the local one.
class ZKGame : public engine::Layer, public CGPublicNoticMissionSink {
public:
    static constexpr const char* kSkinFile = "Script/ZKWidgetSkin.xml";
    static constexpr const char* kDownloadKey = download_page::kSettingsKey;
    static constexpr const char* kVersionKey = "AndroidVersion";
    static constexpr float kCheckDelay = 0.1f;
    static constexpr float kFadeInSeconds = 1.0f;

    ZKGame();
    ~ZKGame() override;
    static ZKGame* create() { return engine::createObject<ZKGame>(); }
    // A new engine scene whose one child is a new root; with `checkVersion` the version check
    // runs 0.1 s later. Empty (and no check) when the root cannot be made.
    static engine::Scene* scene(bool checkVersion);

    using engine::Layer::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::TouchEvent* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::TouchEvent* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::TouchEvent* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                            engine::TouchEvent* event) override;
    const char* typeName() const override { return "ZKGame"; }

    void checkVersion();
    void onGPPublicNoticeResult(const std::string& key, int code, const char* text) override;
    // Ends the application. No screen calls it.
    void ExitGame();

    // The server's version is newer: compared major, then minor, then patch.
    static bool isServerVersionNewer(const std::string& local, const std::string& server);

private:
    void showUpdatePrompt();

    framework::PublicNoticeService m_kNoticeMission;
};
