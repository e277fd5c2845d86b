#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Ref.h"

// Room user status values.
enum : uint8_t {
    US_NULL = 0,
    US_FREE = 1,
    US_SIT = 2,
    US_READY = 3,
    US_LOOKON = 4,
    US_PLAYING = 5,
    US_OFFLINE = 6,
};

inline constexpr uint16_t INVALID_TABLE = 0xFFFF;
inline constexpr uint16_t INVALID_CHAIR = 0xFFFF;

// A user's record as the room server keeps it (docs/protocol.md, room main 3). Texts are fixed
// fields as the server sent them (the nickname and under-write in GB2312), zero-terminated.
struct tagUserInfo {
    uint32_t dwUserID = 0;
    uint32_t dwGameID = 0;
    uint8_t cbGender = 0;
    uint16_t wFaceID = 0;
    uint16_t wTableID = INVALID_TABLE;
    uint16_t wChairID = INVALID_CHAIR;
    uint8_t cbUserStatus = US_NULL;
    int64_t lScore = 0;
    char szNickName[32] = {};
    char szUnderWrite[32] = {};  // the player's location text
    char szLogonIp[32] = {};
    char szHeadHttp[256] = {};
};

// One room user item. The room server connection makes it and keeps it for its own lifetime,
// reusing it when the same user id comes back; whoever may hold it longer retains it.
class IClientUserItem : public engine::Ref {
public:
    IClientUserItem() = default;

    tagUserInfo* GetUserInfo() { return &m_UserInfo; }
    const tagUserInfo* GetUserInfo() const { return &m_UserInfo; }

    uint32_t GetUserID() const { return m_UserInfo.dwUserID; }
    uint32_t GetGameID() const { return m_UserInfo.dwGameID; }
    uint8_t GetGender() const { return m_UserInfo.cbGender; }
    uint16_t GetFaceID() const { return m_UserInfo.wFaceID; }
    uint16_t GetTableID() const { return m_UserInfo.wTableID; }
    uint16_t GetChairID() const { return m_UserInfo.wChairID; }
    uint8_t GetUserStatus() const { return m_UserInfo.cbUserStatus; }
    int64_t GetUserScore() const { return m_UserInfo.lScore; }
    // In the wire code page (GB2312).
    const char* GetNickName() const { return m_UserInfo.szNickName; }
    const char* GetUnderWrite() const { return m_UserInfo.szUnderWrite; }
    const char* GetLogonIp() const { return m_UserInfo.szLogonIp; }
    const char* GetHeadHttp() const { return m_UserInfo.szHeadHttp; }
    bool IsLookon() const { return m_UserInfo.cbUserStatus == US_LOOKON; }
    bool IsSeated() const { return m_UserInfo.cbUserStatus >= US_SIT; }

private:
    tagUserInfo m_UserInfo;
};
