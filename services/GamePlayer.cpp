/*
 * Answers questions about a seat's player by passing the getters on to the held room user item, so
 * values are read afresh rather than cached. An empty seat holds a null item, and the getters then
 * give 0, null or an empty text. Texts come from the fixed fields of the item's user record; only
 * the nickname is converted to another encoding.
 */
#include "services/GamePlayer.h"

#include "platform/framework/ByteStream.h"
#include "platform/framework/TextUtility.h"

// upPlayerInfo is not run here: during construction a derived seat's override would not be
// reached.
GamePlayer::GamePlayer(IClientUserItem* item) : m_pUserItem(item) {}

GamePlayer::~GamePlayer() = default;

void GamePlayer::setUserItem(IClientUserItem* item) {
    // Stored before the hook runs, so an override of upPlayerInfo already reads the new player, or
    // the empty seat after null.
    m_pUserItem = item;
    upPlayerInfo();
}

IClientUserItem* GamePlayer::getUserItem(bool) const {
    return m_pUserItem.get();
}

uint16_t GamePlayer::GetTableID() const {
    return m_pUserItem ? m_pUserItem->GetTableID() : 0;
}
uint16_t GamePlayer::GetChairID() const {
    return m_pUserItem ? m_pUserItem->GetChairID() : 0;
}
uint8_t GamePlayer::GetUserStatus() const {
    return m_pUserItem ? m_pUserItem->GetUserStatus() : 0;
}
int64_t GamePlayer::GetUserScore() const {
    return m_pUserItem ? m_pUserItem->GetUserScore() : 0;
}
uint16_t GamePlayer::GetFaceID() const {
    return m_pUserItem ? m_pUserItem->GetFaceID() : 0;
}
uint8_t GamePlayer::GetGender() const {
    return m_pUserItem ? m_pUserItem->GetGender() : 0;
}
uint32_t GamePlayer::GetUserID() const {
    return m_pUserItem ? m_pUserItem->GetUserID() : 0;
}
uint32_t GamePlayer::GetGameID() const {
    return m_pUserItem ? m_pUserItem->GetGameID() : 0;
}

std::string GamePlayer::GetNickName() const {
    return m_pUserItem ? utility::gb2312ToUtf8(framework::fixedFieldText(GetUserInfo()->szNickName))
                       : "";
}

tagUserInfo* GamePlayer::GetUserInfo() const {
    return m_pUserItem ? m_pUserItem->GetUserInfo() : nullptr;
}

std::string GamePlayer::GetHeadHttp() const {
    return m_pUserItem ? framework::fixedFieldText(GetUserInfo()->szHeadHttp) : "";
}

std::string GamePlayer::GetLogonIp() const {
    return m_pUserItem ? framework::fixedFieldText(GetUserInfo()->szLogonIp) : "";
}

std::string GamePlayer::GetAddr() const {
    return m_pUserItem ? framework::fixedFieldText(GetUserInfo()->szUnderWrite) : "";
}
