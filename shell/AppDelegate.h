#pragma once

#include "platform/engine/Application.h"

// The application delegate: the one object the library's entry creates. The platform calls it
// on the main thread before the drawing surface exists, at launch, when the app goes to the
// background and when it comes back.
class AppDelegate : public engine::Application {
public:
    static constexpr float kDesignWidth = 1280.0f;
    static constexpr float kDesignHeight = 720.0f;
    static constexpr double kFrameInterval = 1.0 / 60.0;
    static constexpr const char* kViewName = "GameBase";
    static constexpr const char* kAssetRoot = "ClientZK_VEM";

    void initSurfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The library's entry: the process's one delegate, made on the first call and never destroyed
// while the process runs. A host program starts the app with appEntry().run().
AppDelegate& appEntry();
