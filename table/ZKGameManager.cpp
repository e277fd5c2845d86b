#include "table/ZKGameManager.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/LoadingOverlay.h"
#include "services/NoticeMsg.h"
#include "table/LobbyHooks.h"
#include "table/ZKMJGameScence.h"

ZKGameManager::ZKGameManager() { initGame(); }

ZKGameManager::~ZKGameManager() { m_pGameScence.reset(); }

void ZKGameManager::initGame() {
    if (m_pGameScence) {
        return;
    }
    // Made and kept: the one table of the run. A table that cannot be set up is dropped,
    // and every later seat is then refused.
    ZKMJGameScence* table = ZKMJGameScence::create();
    if (table == nullptr) {
        ZK_LOGE("ZKGameManager: the table could not be set up");
        return;
    }
    m_pGameScence = table;
}

IClientKernelSink* ZKGameManager::CreateGame(uint16_t kind) {
    // Checked before the lobby is hidden: a refused seat must leave the player on a screen
    // that still shows something, with a word on why.
    if (kind != kGameKind || !m_pGameScence) {
        ZK_LOGW("ZKGameManager: no table for game kind %u", static_cast<unsigned>(kind));
        NoticeMsg::getInstance()->ShowTopMsgByScript(kNoTableTextKey);
        return nullptr;
    }
    if (m_pLobbyHooks != nullptr) {
        m_pLobbyHooks->hideLobbyScenes();
    }
    LoadingOverlay::getInstance()->remove();
    showTableInFreshScene();
    return m_pGameScence.get();
}

void ZKGameManager::showTableInFreshScene() {
    engine::Scene* scene = engine::Scene::create();
    ZKMJGameScence* table = m_pGameScence.get();
    // The old scene is the running one; replacing it below runs the table's exit and then,
    // in the fresh scene, its entry.
    table->retain();
    table->removeFromParentAndCleanup(false);
    scene->addChild(table);
    table->release();

    NoticeMsg* notice = NoticeMsg::getInstance();
    notice->retain();
    const int order = notice->getLocalZOrder();
    notice->removeFromParentAndCleanup(false);
    table->addChild(notice, order);
    notice->release();
    notice->resetUi();

    engine::Director::getInstance()->replaceScene(scene);
}

void ZKGameManager::loadGameBaseData(uint16_t kind) {
    if (kind != kGameKind) {
        return;
    }
    GameDescription::getInstance()->setGameDescription(kGameKind, kPlayerCount, kGameVersion,
                                                       kGameName);
}

void ZKGameManager::showDissMissScene() {
    if (m_pGameScence) {
        m_pGameScence->showDissMissScene();
    }
}
