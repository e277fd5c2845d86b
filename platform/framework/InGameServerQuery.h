#pragma once

#include <cstdint>

#include "platform/framework/RequestMission.h"

// The plaza's answer whether a user still sits in a game server (8 bytes on the wire).
struct CMD_GP_InGameSeverID {
    uint32_t dwUserID = 0;    // the user asked about; not read by the client
    uint32_t dwServerID = 0;  // 0 when the user sits in no game
};

// The receiver of in-game-server answers.
class ICGUserInGameServerInfoSink {
public:
    virtual ~ICGUserInGameServerInfoSink() = default;
    virtual void onUserInGameServerID(CMD_GP_InGameSeverID* info) { (void)info; }
    // The query's connection failed with the code (10: time-out), or closed (0) while the
    // query waited for its answer.
    virtual void onUserInGameServerError(int code) { (void)code; }
};

namespace framework {

class InGameServerQuery : public RequestMission {
public:
    InGameServerQuery(const char* address, int port);

    void setMissionSink(ICGUserInGameServerInfoSink* sink) { m_pSink = sink; }
    ICGUserInGameServerInfoSink* getMissionSink() const { return m_pSink; }

    // Asks for the user's game server (main 3, sub 305).
    void query(uint32_t userId);
    bool isWaiting() const { return m_bWaiting; }

    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int code) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    ICGUserInGameServerInfoSink* m_pSink = nullptr;
    uint32_t m_dwUserID = 0;
    bool m_bWaiting = false;
    bool m_bSent = false;
};

}  // namespace framework
