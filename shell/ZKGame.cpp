/*
 * Builds the app's main scene around one root layer and runs the start-up version check. The check
 * is a chain of two notice requests: the first answer brings the download page, which is stored
 * and triggers the request for the newest version, and the second answer is compared with the
 * local version. The loading overlay goes up after the first request and comes down at a failed
 * answer, at the version answer, or when the root leaves the stage. The lobby hangs under this
 * root, while the update prompt is its sibling.
 */
#include "shell/ZKGame.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/XmlLayout.h"
#include "shell/ShellSupport.h"
#include "shell/VersionUpdate.h"
#include "shell/ZKScenceManager.h"

ZKGame::ZKGame()
    : m_kNoticeMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")) {
    m_kNoticeMission.setMissionSink(this);
}

ZKGame::~ZKGame() {
    // The sink is cleared before the stop, so nothing the stop might set off is delivered to an
    // object already being destroyed.
    m_kNoticeMission.setMissionSink(nullptr);
    m_kNoticeMission.stop();
}

engine::Scene* ZKGame::scene(bool checkVersion) {
    engine::Scene* scene = engine::Scene::create();
    ZKGame* root = ZKGame::create();
    if (root == nullptr) {
        return scene;
    }
    scene->addChild(root);
    if (checkVersion) {
        // The action runs on the same root that the lambda captures, so the check is tied to that
        // node.
        root->runAction(engine::Sequence::create(
            {engine::Delay::create(kCheckDelay),
             engine::CallFunction::create([root] { root->checkVersion(); })}));
    }
    return scene;
}

bool ZKGame::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    ui::WidgetSkins::shared().loadFile(kSkinFile);
    scheduleUpdate();
    setTouchMode(TouchMode::AllAtOnce);
    setTouchEnabled(true);
    ui::XmlWindowMetrics::getInstance();
    // Every new root rebuilds the lobby under itself.
    ZKScenceManager::getInstance()->init(this);
    return true;
}

void ZKGame::onEnter() {
    engine::Layer::onEnter();
    // The lobby fades in from black, also after a table.
    shell::fadeInFromBlack(this, kFadeInSeconds);
}

void ZKGame::onExit() {
    engine::Layer::onExit();
    // The table scene runs next: the manager leaves the lobby scenes alone meanwhile.
    if (ZKScenceManager* scenes = ZKScenceManager::pInstance()) {
        scenes->clearRootNode(this);
    }
    // The overlay is a shared object, not a child of this root, so a check still waiting for its
    // answer would leave it showing over the next scene.
    LoadingOverlay::getInstance()->remove();
}

void ZKGame::update(float dt) { (void)dt; }

void ZKGame::onTouchesBegan(const std::vector<engine::Touch*>&, engine::TouchEvent*) {}

void ZKGame::onTouchesMoved(const std::vector<engine::Touch*>&, engine::TouchEvent*) {}

void ZKGame::onTouchesEnded(const std::vector<engine::Touch*>&, engine::TouchEvent*) {}

void ZKGame::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::TouchEvent*) {}

void ZKGame::checkVersion() {
    m_kNoticeMission.requestNotice(kDownloadKey);
    LoadingOverlay::getInstance()->show();
}

void ZKGame::onGPPublicNoticeResult(const std::string& key, int code, const char* text) {
    // A failure of either request ends the whole chain, and no prompt is shown.
    if (code != 0) {
        ZK_LOGI("ZKGame: the version check ends, %s answered %d", key.c_str(), code);
        LoadingOverlay::getInstance()->remove();
        return;
    }
    const std::string received = utility::gb2312ToUtf8(text != nullptr ? text : "");
    if (key == kDownloadKey) {
        // The overlay stays up here, because the version answer is still to come and takes it
        // down.
        m_kNoticeMission.requestNotice(kVersionKey);
        engine::SettingsStore* settings = engine::SettingsStore::getInstance();
        settings->setString(kDownloadKey, received);
        settings->flush();
        return;
    }
    LoadingOverlay::getInstance()->remove();
    const std::string local = ui::scriptText("Version");
    ZK_LOGI("ZKGame: local version %s, server version %s", local.c_str(), received.c_str());
    if (isServerVersionNewer(local, received)) {
        showUpdatePrompt();
    }
}

bool ZKGame::isServerVersionNewer(const std::string& local, const std::string& server) {
    // Weighed place by place: a newer local build (2.0.0 against 1.5.0) is never offered an
    // older one, which a check of the places one by one would do.
    return utility::compareVersion(local, server) < 0;
}

void ZKGame::showUpdatePrompt() {
    VersionUpdate* prompt = VersionUpdate::create();
    // The prompt is added to the parent, one z-order above this root, so it is drawn over the
    // lobby. A root that is in no scene shows none.
    engine::Node* scene = getParent();
    if (prompt == nullptr || scene == nullptr) {
        return;
    }
    scene->addChild(prompt, getLocalZOrder() + 1);
}

void ZKGame::ExitGame() { engine::Director::getInstance()->end(); }
