/*
 * Keeps the lobby's screens under one root node and finds them again by tag, so each is made at
 * its first use and reused afterwards. init must run first: while m_pRootNode is null, the calls
 * that show, find or add scenes do nothing or return null. Moves to login or home go through
 * showOnly, which hides the rest before it enters the target, while the getters use findOrMake and
 * hand out a scene without showing it. UserInfo's m_iLobbyState decides between the two: 0 leads
 * to login in init, other values to home.
 */
#include "shell/ZKScenceManager.h"

#include <cstdio>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "services/GameManagerBase.h"
#include "services/NoticeMsg.h"
#include "services/PopScence.h"
#include "services/UserInfo.h"
#include "shell/ZKGame.h"
#include "shell/ZKHelpScence.h"
#include "shell/ZKHomeScence.h"
#include "shell/ZKLogonScence.h"
#include "shell/ZKNewsScence.h"
#include "shell/ZKPrivateScenceZK.h"
#include "table/ZKGameManager.h"
#include "table/ZKSetScence.h"

ZKScenceManager::ZKScenceManager() = default;

ZKScenceManager::~ZKScenceManager() {
    // The hooks are withdrawn only if they still point here, so hooks set later by another object
    // stay in place.
    if (ZKGameManager* games = ZKGameManager::pInstance(); games != nullptr && games->getLobbyHooks() == this) {
        games->setLobbyHooks(nullptr);
    }
}

void ZKScenceManager::adoptUnderRoot(engine::Node* node) {
    // The extra reference keeps the node alive between leaving its old parent and joining the
    // root; without it the removal could drop the last one.
    node->retain();
    node->removeFromParentAndCleanup(false);
    m_pRootNode->addChild(node, kAdoptedZOrder);
    node->release();
}

void ZKScenceManager::init(engine::Node* parent) {
    if (parent == nullptr) {
        ZK_LOGW("ZKScenceManager::init without a parent");
        return;
    }
    m_pRootNode = engine::Node::create();
    parent->addChild(m_pRootNode, 0);
    m_pRootNode->setPosition(engine::Director::getInstance()->getVisibleOrigin());
    // Made once for the run: it builds the table, whose settings layer stores the default
    // volumes and voice choice before any music plays.
    ZKGameManager::getInstance()->setLobbyHooks(this);
    NoticeMsg* notice = NoticeMsg::getInstance();
    adoptUnderRoot(notice);
    // Replaces the z-order of 10 given by adoptUnderRoot with 1000, which puts the banner above
    // the lobby scenes at 0 and below.
    notice->setLocalZOrder(kBannerZOrder);
    PopScence* pop = PopScence::getInstance();
    adoptUnderRoot(pop);
    notice->resetUi();
    pop->setLocalZOrder(kBannerZOrder);
    UserInfo* user = UserInfo::getInstance();
    if (user->m_iLobbyState != 0) {
        InHomeScence();
    } else {
        InLogonScence();
    }
}

void ZKScenceManager::clearRootNode(const engine::Node* parent) {
    // Only the pointer is forgotten here; the node itself belongs to its parent.
    if (m_pRootNode != nullptr && m_pRootNode->getParent() == parent) {
        m_pRootNode = nullptr;
    }
}

engine::Scene* ZKScenceManager::makeLobbyRootScene() { return ZKGame::scene(false); }

void ZKScenceManager::HideAll(engine::Node*) {
    if (m_pRootNode == nullptr) {
        return;
    }
    // Home and login are plain visibility switches, while the scenes below do their own hiding in
    // hideAll. A tag without a scene yields null and is skipped, so nothing is created just to be
    // hidden.
    for (int tag : {kTagHome, kTagLogon}) {
        if (engine::Node* scene = m_pRootNode->getChildByTag(tag)) {
            scene->setVisible(false);
        }
    }
    if (auto* rooms = dynamic_cast<ZKPrivateScenceZK*>(m_pRootNode->getChildByTag(kTagPrivate))) {
        rooms->hideAll();
    }
    if (auto* news = dynamic_cast<ZKNewsScence*>(m_pRootNode->getChildByTag(kTagNews))) {
        news->hideAll();
    }
    if (auto* help = dynamic_cast<ZKHelpScence*>(m_pRootNode->getChildByTag(kTagHelp))) {
        help->hideAll();
    }
    if (auto* settings = dynamic_cast<ZKSetScence*>(m_pRootNode->getChildByTag(kTagSetting))) {
        settings->hideAll();
    }
}

// Hides the lobby and drops any room connection, then shows the scene of the tag (made on its
// first entry) and enters it.
template <class Scene>
void ZKScenceManager::showOnly(int tag, int zOrder) {
    if (m_pRootNode == nullptr) {
        return;
    }
    HideAll(nullptr);
    if (GameManagerBase* rooms = GameManagerBase::pInstance()) {
        rooms->disconnectServer();
    }
    Scene* scene = dynamic_cast<Scene*>(m_pRootNode->getChildByTag(tag));
    if (scene != nullptr) {
        scene->setVisible(true);
    } else if ((scene = Scene::create()) != nullptr) {
        m_pRootNode->addChild(scene, zOrder, tag);
    } else {
        return;
    }
    // Runs on both paths, after the scene is attached and visible, so a reused scene is entered
    // again like a new one.
    scene->EnterScence();
}

void ZKScenceManager::InLogonScence() { showOnly<ZKLogonScence>(kTagLogon, 0); }

void ZKScenceManager::InHomeScence() { showOnly<ZKHomeScence>(kTagHome, kHomeZOrder); }

void ZKScenceManager::GameBackScence() {
    LoadingOverlay::getInstance()->remove();
    UserInfo* user = UserInfo::getInstance();
    ZK_LOGD("ZKScenceManager::GameBackScence lobby flag %d", user->m_iLobbyState);
    if (user->m_iLobbyState != 0) {
        return;
    }
    // Reached only with the flag at 0. Setting it to 1 afterwards makes a repeated call stop after
    // removing the overlay, and a later init opens home directly.
    InHomeScence();
    user->m_iLobbyState = 1;
}

void ZKScenceManager::SocketError(int code) {
    char text[64] = {};
    std::snprintf(text, sizeof text, "error = %d", code);
    NoticeMsg::getInstance()->ShowTopMsg(utility::gb2312ToUtf8(text));
    // While the table runs there is no root: only the message shows.
    if (m_pRootNode == nullptr) {
        return;
    }
    // Back to 0, so that the next GameBackScence shows home again instead of returning early.
    UserInfo::getInstance()->m_iLobbyState = 0;
    InLogonScence();
    LoadingOverlay::getInstance()->remove();
}

// Unlike showOnly, this leaves an existing scene's visibility as it is and gives null if the node
// under the tag has another type. A new scene is hidden once attached, so asking for it does not
// change the screen.
template <class Scene>
Scene* ZKScenceManager::findOrMake(int tag, int zOrder) {
    if (m_pRootNode == nullptr) {
        return nullptr;
    }
    if (engine::Node* existing = m_pRootNode->getChildByTag(tag)) {
        return dynamic_cast<Scene*>(existing);
    }
    Scene* scene = Scene::create();
    if (scene == nullptr) {
        return nullptr;
    }
    m_pRootNode->addChild(scene, zOrder, tag);
    scene->hideAll();
    return scene;
}

ZKPrivateScenceZK* ZKScenceManager::getPrivateScene() { return findOrMake<ZKPrivateScenceZK>(kTagPrivate, 0); }

ZKSetScence* ZKScenceManager::getSetScene() { return findOrMake<ZKSetScence>(kTagSetting, 0); }

ZKNewsScence* ZKScenceManager::getNewsScene() { return findOrMake<ZKNewsScence>(kTagNews, 0); }

ZKHelpScence* ZKScenceManager::getHelpScene() { return findOrMake<ZKHelpScence>(kTagHelp, 0); }

// Uses the same tag and z-order as InHomeScence, so both reach the same node whichever runs first.
ZKHomeScence* ZKScenceManager::getHomeScene() { return findOrMake<ZKHomeScence>(kTagHome, kHomeZOrder); }

void ZKScenceManager::addGameNode(engine::Node* node) {
    if (m_pRootNode != nullptr && node != nullptr) {
        // The z-order of -1 lies between home at -2 and the other lobby scenes at 0.
        m_pRootNode->addChild(node, kGameNodeZOrder);
    }
}
