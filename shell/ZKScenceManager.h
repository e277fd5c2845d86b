#pragma once

#include "common/FvSingleton.h"
#include "platform/framework/TimeNode.h"
#include "services/ScenceManagerBase.h"
#include "table/LobbyHooks.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class ZKHomeScence;
class ZKLogonScence;
class ZKPrivateScenceZK;
class ZKNewsScence;
class ZKHelpScence;
class ZKSetScence;

// Owns the lobby's screens: one root node under the app's root (ZKGame), each lobby scene a
// child of it found again by its tag. It switches between the login scene and the lobby
// home, makes the private-room and settings scenes on demand, and is the services' scene
// manager. For the table it hides the lobby when a game starts and builds the next root scene
// when the player leaves.
class ZKScenceManager : public FvSingleton<ZKScenceManager>,
                        public TimeNode,
                        public ScenceManagerBase,
                        public LobbyHooks {
public:
    static constexpr int kTagHome = 200;
    static constexpr int kTagLogon = 201;
    static constexpr int kTagPrivate = 202;
    static constexpr int kTagNews = 203;
    static constexpr int kTagHelp = 204;
    static constexpr int kTagSetting = 205;
    static constexpr int kHomeZOrder = -2;
    static constexpr int kGameNodeZOrder = -1;
    static constexpr int kAdoptedZOrder = 10;
    static constexpr int kBannerZOrder = 1000;

    ZKScenceManager();
    ~ZKScenceManager() override;

    using FvSingleton<ZKScenceManager>::pInstance;
    using FvSingleton<ZKScenceManager>::getInstance;

    void GameBackScence() override;
    void SocketError(int code) override;
    void init(engine::Node* parent) override;

    // The table's side (LobbyHooks).
    void hideLobbyScenes() override { HideAll(nullptr); }
    engine::Scene* makeLobbyRootScene() override;

    // Hides every lobby scene; the argument is not used.
    void HideAll(engine::Node* unused);
    void InLogonScence();
    void InHomeScence();
    void InPlayerInfoScence() {}

    ZKPrivateScenceZK* getPrivateScene();
    ZKSetScence* getSetScene();
    ZKNewsScence* getNewsScene();
    ZKHelpScence* getHelpScene();
    ZKHomeScence* getHomeScene();

    engine::Node* getRootNode() const { return m_pRootNode; }
    // The root node leaves the stage when a table starts: the lobby scenes end with it. Only
    // the root under that parent is forgotten, so a root that leaves after the next one was
    // made does not take the new one's lobby away.
    void clearRootNode(const engine::Node* parent);
    void addGameNode(engine::Node* node);

    // A per-frame update the manager offers; nothing schedules it.
    void update(float dt) { (void)dt; }

private:
    template <class Scene>
    Scene* findOrMake(int tag, int zOrder);
    template <class Scene>
    void showOnly(int tag, int zOrder);
    void adoptUnderRoot(engine::Node* node);

    engine::Node* m_pRootNode = nullptr;
};
