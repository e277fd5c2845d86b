/*
 * Stores the values that describe a game as one set, and puts them back to zero and an empty name
 * on clear.
 */
#include "platform/framework/GameDescription.h"

#include <utility>

void GameDescription::setGameDescription(uint16_t kindId, uint16_t playerCount,
                                         uint32_t gameVersion, std::string name) {
    m_wKindID = kindId;
    m_wPlayerCount = playerCount;
    m_dwGameVersion = gameVersion;
    m_szGameName = std::move(name);
}

void GameDescription::clear() {
    m_wKindID = 0;
    m_wPlayerCount = 0;
    m_dwGameVersion = 0;
    m_szGameName.clear();
}
