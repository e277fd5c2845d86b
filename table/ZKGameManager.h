#pragma once

#include <cstdint>

#include "common/FvSingleton.h"
#include "platform/engine/RefPtr.h"
#include "services/GameManagerBase.h"

class LobbyHooks;
class ZKMJGameScence;

// The room connection manager of this game (kind 407): it builds the table scene once, when
// the scene manager makes it at start, keeps it for the whole run, and shows it in a fresh
// engine scene each time the room connection seats the local user.
class ZKGameManager : public GameManagerBase, public FvSingleton<ZKGameManager> {
public:
    static constexpr uint16_t kGameKind = 407;
    static constexpr uint16_t kPlayerCount = 3;
    static constexpr uint32_t kGameVersion = 0x06060003;
    static constexpr const char* kGameName = "Game";
    // Shown when a seat was found but the table cannot be opened for it.
    static constexpr const char* kNoTableTextKey = "GameOpenError";

    ZKGameManager();
    ~ZKGameManager() override;

    using FvSingleton<ZKGameManager>::pInstance;
    using FvSingleton<ZKGameManager>::getInstance;

    // Builds the table when there is none yet; a table whose initialisation fails is dropped.
    void initGame();
    IClientKernelSink* CreateGame(uint16_t kind) override;
    void loadGameBaseData(uint16_t kind) override;

    // Opens the table's dismiss panel.
    void showDissMissScene();
    void StartXZDD() {}
    void HideAll() {}

    // The shell's side of leaving and entering the table; none: entering the table hides no
    // lobby scene, and leaving it logs and stays.
    void setLobbyHooks(LobbyHooks* hooks) { m_pLobbyHooks = hooks; }
    LobbyHooks* getLobbyHooks() const { return m_pLobbyHooks; }

    ZKMJGameScence* getTable() const { return m_pGameScence.get(); }

private:
    void showTableInFreshScene();

    engine::RefPtr<ZKMJGameScence> m_pGameScence;
    LobbyHooks* m_pLobbyHooks = nullptr;
};
