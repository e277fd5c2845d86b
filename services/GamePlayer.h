#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/RefPtr.h"
#include "platform/framework/ClientUserItem.h"

// One seat of the table: the room user item of the player who sits there, with the hooks the
// seat view fills and getters that fall back to 0 or an empty text for an empty seat.
class GamePlayer {
public:
    explicit GamePlayer(IClientUserItem* item = nullptr);
    virtual ~GamePlayer();
    GamePlayer(const GamePlayer&) = delete;
    GamePlayer& operator=(const GamePlayer&) = delete;

    // Hooks, empty here.
    virtual void PlayerEnter() {}
    virtual void PlayerLeave() {}
    virtual void upPlayerInfo() {}
    virtual void upPlayerState() {}
    virtual void playVoiceAction(float seconds) { (void)seconds; }

    // Replaces the item (none empties the seat), then refreshes the seat's information.
    void setUserItem(IClientUserItem* item);
    // The flag has no effect.
    IClientUserItem* getUserItem(bool flag = false) const;

    uint16_t GetTableID() const;
    uint16_t GetChairID() const;
    uint8_t GetUserStatus() const;
    int64_t GetUserScore() const;
    uint16_t GetFaceID() const;
    uint8_t GetGender() const;
    uint32_t GetUserID() const;
    uint32_t GetGameID() const;
    // In UTF-8.
    std::string GetNickName() const;
    tagUserInfo* GetUserInfo() const;
    // As the room record holds them.
    std::string GetHeadHttp() const;
    std::string GetLogonIp() const;
    // The under-write text: the player's location.
    std::string GetAddr() const;

private:
    // Held for as long as the seat shows the player: an item may outlive its room connection
    // only while someone holds it.
    engine::RefPtr<IClientUserItem> m_pUserItem;
};
