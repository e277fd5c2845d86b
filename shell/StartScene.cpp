#include "shell/StartScene.h"

#include "platform/engine/Actions.h"
#include "platform/engine/BackgroundThreads.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "shell/ShellSupport.h"
#include "shell/ZKGame.h"

std::atomic<bool> StartScene::s_loaded{false};

engine::Scene* StartScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (StartScene* layer = StartScene::create()) {
        scene->addChild(layer);
    }
    return scene;
}

bool StartScene::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    engine::Node* layout = ui::SceneReader::createNode(kLayoutFile);
    // Without the layout the poll runs on the scene itself, so the app still reaches the root
    // scene.
    m_pPoller = this;
    if (layout != nullptr) {
        addChild(layout, kLayoutZOrder);
        m_pPoller = layout;
    }
    m_pPoller->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::Delay::create(kPollSeconds), engine::CallFunction::create([this] { poll(); })})));
    s_loaded.store(false, std::memory_order_relaxed);
    return true;
}

void StartScene::onEnter() {
    engine::Layer::onEnter();
    shell::fadeInFromBlack(this, kFadeSeconds);
    readScript();
}

void StartScene::onExit() {
    engine::Layer::onExit();
    LoadingOverlay::getInstance()->remove();
}

void StartScene::readScript() {
    // The thread touches no node and no member of the scene, only the tables and the flag, so
    // its life does not depend on the scene's.
    engine::startBackgroundThread([] { loadScript(); });
}

void StartScene::loadScript() {
    ui::ScriptValues& tables = ui::ScriptValues::shared();
    // A missing or broken file still hands over: its keys then read as empty texts and zeros.
    tables.loadFile(kValuesFile);
    tables.loadFile(kTextsFile);
    s_loaded.store(true, std::memory_order_release);
}

bool StartScene::isLoaded() { return s_loaded.load(std::memory_order_acquire); }

void StartScene::poll() {
    if (!isLoaded()) {
        return;
    }
    // Ends the poll.
    m_pPoller->stopAllActions();
    LoadingOverlay::getInstance()->remove();
    engine::Director::getInstance()->replaceScene(ZKGame::scene(true));
}
