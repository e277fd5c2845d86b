#pragma once

#include <cstdint>
#include <string>

#include "common/FvSingleton.h"

// What the next room connection is for, recorded by the game manager before each connect:
// the room logon and the game-ready message carry the game version, and the plaza version
// heads the plaza logon and register records.
class GameDescription : public FvSingleton<GameDescription> {
public:
    static constexpr uint32_t kPlazaVersion = 0x06090003;

    GameDescription() = default;

    void setGameDescription(uint16_t kindId, uint16_t playerCount, uint32_t gameVersion,
                            std::string name);

    uint16_t GetKindID() const { return m_wKindID; }
    uint16_t GetPlayerCount() const { return m_wPlayerCount; }
    uint32_t GetGameVersion() const { return m_dwGameVersion; }
    uint32_t GetPlazaVersion() const { return kPlazaVersion; }
    const std::string& GetGameName() const { return m_szGameName; }

    // No game recorded (tests).
    void clear();

private:
    uint16_t m_wKindID = 0;
    uint16_t m_wPlayerCount = 0;
    uint32_t m_dwGameVersion = 0;
    std::string m_szGameName;
};
