#pragma once

#include <atomic>

#include "platform/engine/Layer.h"

namespace engine {
class Scene;
}

// The loading scene: shows the loading layout while a loader thread parses the two script
// value tables, then hands over to the root scene. Nothing reads a script value before that
// hand-over.
class StartScene : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "Login_res/LoadingLayer.csb";
    static constexpr const char* kValuesFile = "Script/ZKScriptValue.xml";
    static constexpr const char* kTextsFile = "Script/ZKScriptValueStr.xml";
    static constexpr int kLayoutZOrder = 10000;
    static constexpr float kPollSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.5f;

    // A new engine scene holding one loading layer; empty when the layer cannot be made.
    static engine::Scene* scene();
    static StartScene* create() { return engine::createObject<StartScene>(); }

    using engine::Layer::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "StartScene"; }

    // Starts the loader thread; called once, when the scene enters the stage.
    void readScript();
    // The loader thread's body: both tables, then the loaded flag (release).
    static void loadScript();
    // True once the loader has published both tables (acquire).
    static bool isLoaded();

private:
    void poll();

    // The node the poll runs on: the loading layout, or the scene when the layout is missing.
    engine::Node* m_pPoller = nullptr;
    // The only value the two threads share besides the tables themselves.
    static std::atomic<bool> s_loaded;
};
