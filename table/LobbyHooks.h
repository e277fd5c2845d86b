#pragma once

namespace engine {
class Scene;
}

// What the table needs of the app shell, which it may not link: the shell implements this
// and hands it to the game manager (ZKGameManager::setLobbyHooks).
class LobbyHooks {
public:
    virtual ~LobbyHooks() = default;
    // Hides every lobby scene under the scene manager's root.
    virtual void hideLobbyScenes() = 0;
    // A new root scene of the app, without the version check.
    virtual engine::Scene* makeLobbyRootScene() = 0;
};
