#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/FvSingleton.h"
#include "platform/engine/Ref.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/InGameServerQuery.h"
#include "platform/framework/TimeNode.h"
#include "platform/framework/WebRequest.h"
#include "services/CGPIndividualMission.h"
#include "services/IGPIndividualMissionSink.h"
#include "services/IWeiXinMissionSink.h"
#include "services/RoomUserRecords.h"

// One room of the player's record history.
struct RoomUserSumRecord {
    int32_t iGameID = 0;
    std::string kTime;
    std::vector<int64_t> kScore;         // the players' scores, in the reply's order
    std::vector<std::string> kNickName;  // wire code page, as the reply carries them
    int32_t iPlayerCount = 3;
};

// One game of a room.
struct RoomUserSingleRecord {
    uint16_t wValue = 0;
    int32_t iID = 0;
    std::string kText1;
    std::string kText2;
    std::vector<int64_t> kScore;
    std::vector<std::string> kNickName;
    int32_t iPlayerCount = 3;
};

// A scene's callback: the target (a reference-counted engine object, not owned) and one of its
// member functions.
struct UserCallInfo {
    engine::Ref* pTarget = nullptr;
    std::function<void()> pFun;
};

// The logged-in account as the scenes see it. It is the global user info's one sink and fans
// its two reports (account data changed, plaza logon finished) out to the scenes' callbacks;
// pushes the WeiXin profile to the plaza after a login of the account that is logged on; asks
// for the account information and then publishes the player's location once; checks whether
// the player still sits in a game and reconnects to it; regroups the record replies into rows;
// and holds the lobby flag. Made on first use (the scene manager makes it before the login
// scene); lives for the whole run. Main thread only.
class UserInfo : public GlobalUserInfoSink,
                 public ICGUserInGameServerInfoSink,
                 public TimeNode,
                 public IWeiXinMissionSink,
                 public IGPIndividualMissionSink,
                 public FvSingleton<UserInfo> {
public:
    using SumRecords = std::vector<std::unique_ptr<RoomUserSumRecord>>;
    using SingleRecords = std::vector<std::unique_ptr<RoomUserSingleRecord>>;

    // Seconds left on the token above which the countdown only counts.
    static constexpr float kTokenRefreshMargin = 10.0f;
    // reqAccountInfo delays up to this run at once.
    static constexpr float kImmediateDelay = 0.01f;
    // Server ids are 16 bits in the server list; a larger id names no server.
    static constexpr uint32_t kLargestServerId = 0xFFFF;

    UserInfo();
    ~UserInfo() override;

    // The account, read from the global user info each time.
    uint32_t getUserID() const;
    std::string getUserNicName() const;
    std::string getHeadHttp() const;
    std::string getUserIP() const;
    int64_t getUserInsure() const;
    uint32_t getGameID() const;
    uint8_t getGender() const;
    std::string getAccounts() const;
    int64_t getUserScore() const;
    std::string getUserChannel() const;
    std::string getPhoneNumber() const;
    tagGlobalUserData* getUserData() const;
    tagUserInsureInfo* GetUserInsureInfo() const;

    // One entry per target in each list: a target that has one keeps it, even when it comes
    // with another function.
    template <class T>
    void addUpPlayerInfoCB(T* target, void (T::*function)()) {
        static_assert(std::is_base_of_v<engine::Ref, T>, "a callback target is an engine object");
        addCallback(m_kUpPlayerInfoCB, "UserInfo::addUpPlayerInfoCB\n", target,
                    [target, function] { (target->*function)(); });
    }
    template <class T>
    void addLoginSucessCB(T* target, void (T::*function)()) {
        static_assert(std::is_base_of_v<engine::Ref, T>, "a callback target is an engine object");
        addCallback(m_kLoginSucessCB, "UserInfo::addLoginSucessCB\n", target,
                    [target, function] { (target->*function)(); });
    }
    // Removes the target's entries from both lists.
    void delCallByPoint(const engine::Ref* target);

    // Asks for the own account information now (delay up to 0.01 s) or after the delay; the
    // location is then published again.
    void reqAccountInfo(float delay);
    void on_reqAccountInfo();
    // Asks the plaza whether the player still sits in a game server.
    void checkInGameServer();
    void reqIndividual();
    void modeHeadHttp(const std::string& text);
    void setPhoneNumber(const std::string& text);
    void queryAllRecord();
    void queryRecordBy(long id, const std::string& text);

    // Rebuild the rows from a decoded reply: one row per complete group of three entries of
    // the reply's id vector.
    void initSumRecord(DBO_GP_RoomUserSumRecord record);
    void initSingleRecord(DBO_GP_RoomUserSingleRecord record);
    void addSumRecord(std::unique_ptr<RoomUserSumRecord> row) {
        m_kSumRecord.push_back(std::move(row));
    }
    void addSingleRecord(std::unique_ptr<RoomUserSingleRecord> row) {
        m_kSingleRecord.push_back(std::move(row));
    }
    void clearSumRecord() { m_kSumRecord.clear(); }
    void clearSingleRecord() { m_kSingleRecord.clear(); }
    const SumRecords& getSumRecord() const { return m_kSumRecord; }
    const SingleRecords& getSingleRecord() const { return m_kSingleRecord; }

    // Reports of the global user info.
    void upPlayerInfo() override;
    void LoginSucess() override;
    // Reports of the WeiXin mission.
    void onWxLoginSuccess(WxUserInfo info) override;
    void onWxLoginFail(std::string text) override;
    // Reports of the own individual mission: nothing to do.
    void onGPIndividualSuccess(int kind, const char* text) override;
    void onGPIndividualFailure(int kind, const char* text) override;
    // Reports of the in-game-server query.
    void onUserInGameServerID(CMD_GP_InGameSeverID* info) override;
    void onUserInGameServerError(int code) override;

    // The token countdown (registered paused; nothing resumes it).
    void update(float dt);
    // The IP-location answer.
    void UserInfoCirt(framework::WebReply& reply);

    uint8_t getRefreshToken() const { return m_bRefreshToken; }
    uint8_t getSendAddress() const { return m_bSendAddress; }
    float getTokenTime() const { return m_fTokenTime; }

    // The lobby flag: 0 the next screen after start-up or a lost connection is the login
    // scene, 1 the player is in and the lobby is shown. The scene manager and the login scene
    // write it, and the room connection manager when an attached table leaves.
    int m_iLobbyState = 0;

private:
    using CallList = std::vector<UserCallInfo>;

    void addCallback(CallList& list, const char* logLine, engine::Ref* target,
                     std::function<void()> call);
    // Calls every entry over a copy; an entry removed meanwhile is skipped.
    void callAll(const CallList& list);
    void requestLocation();
    void goBackToLobby();
    bool isLoggedOnAs(const std::string& openid) const;

    CallList m_kUpPlayerInfoCB;
    CallList m_kLoginSucessCB;
    CGPIndividualMission m_kIndividualMission;
    framework::InGameServerQuery m_kInGameServerInfo;
    SumRecords m_kSumRecord;
    SingleRecords m_kSingleRecord;
    float m_fTokenTime = 0.0f;
    uint8_t m_bRefreshToken = 0;
    uint8_t m_bSendAddress = 0;
    framework::WebRequestOwner m_kLocationRequests;
};
