#pragma once

#include <cstdint>

#include "common/FvSingleton.h"

// The logged-on account's data as the plaza reported it, and the one sink that hears of its
// changes. Texts are fixed fields, zero-terminated inside their width; the nickname is UTF-8,
// the other texts are kept as the plaza sent them.
struct tagGlobalUserData {
    uint32_t dwUserID = 0;
    uint32_t dwGameID = 0;
    uint16_t wValue16 = 0;   // carried, not interpreted
    uint32_t dwValue32 = 0;  // carried, not interpreted
    uint32_t dwSpreaderFlag = 0;
    uint8_t cbGender = 0;
    char szAccounts[32] = {};
    char szNickName[32] = {};
    // The logon password field that the plaza requests carry; never logged or shown.
    char szPassword[33] = {};
    char szLogonIp[32] = {};
    char szUserChannel[32] = {};
    char szUnderWrite[32] = {};
    char szHeadHttp[1024] = {};
    char szPhoneNumber[12] = {};
    // Item texts of the individual modify, by item type.
    char szItemText2[256] = {};
    char szItemText8[16] = {};
    char szItemText6[33] = {};
    char szItemText4[16] = {};
    char szItemText5[33] = {};
};

// The account's scores; the insure score is the room-card count.
struct tagUserInsureInfo {
    int64_t lUserScore = 0;
    int64_t lUserInsure = 0;
};

// The receiver of the global user info's notifications (the user singleton).
class GlobalUserInfoSink {
public:
    virtual void upPlayerInfo() = 0;
    virtual void LoginSucess() = 0;

protected:
    ~GlobalUserInfoSink() = default;
};

class GlobalUserInfo : public FvSingleton<GlobalUserInfo> {
public:
    GlobalUserInfo() = default;

    tagGlobalUserData* GetGlobalUserData() { return &m_userData; }
    tagUserInsureInfo* GetUserInsureInfo() { return &m_insureInfo; }

    void setSink(GlobalUserInfoSink* sink) { m_sink = sink; }
    GlobalUserInfoSink* getSink() const { return m_sink; }

    // The account data changed: the sink's upPlayerInfo.
    void upPlayerInfo();
    // The plaza logon finished: the sink's LoginSucess.
    void LoginSucess();

    // Forgets the account (tests, and a fresh logon of another account).
    void clear();

private:
    tagGlobalUserData m_userData;
    tagUserInsureInfo m_insureInfo;
    GlobalUserInfoSink* m_sink = nullptr;
};
