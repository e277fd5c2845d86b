#pragma once

#include "platform/framework/RequestMission.h"

// The receiver of the plaza logon's outcome. Default bodies do nothing (so calling one that a
// receiver did not replace is the same as skipping it).
class IGPLoginMissionSink {
public:
    virtual ~IGPLoginMissionSink() = default;
    // Logon success (main 1, sub 100), after the global user info was filled.
    virtual void onGPLoginSuccess() {}
    // Logon finished (main 1, sub 102).
    virtual void onGPLoginComplete() {}
    virtual int onGPUpdateNotify(unsigned char mustUpdate, const char* text) {
        (void)mustUpdate;
        (void)text;
        return 0;
    }
    // Logon refused (main 1, sub 101); the text in UTF-8.
    virtual void onGPLoginFailure(unsigned int code, const char* text) {
        (void)code;
        (void)text;
    }
    // The connection failed (10: time-out).
    virtual void onGPError(int code) { (void)code; }
};

namespace framework {

// The plaza login service: the replies of the plaza logon and registration (main 1) and the
// server list (main 2). The system's login mission derives from it and sends its records
// from its link operation; docs/protocol.md gives the replies.
class PlazaLoginService : public RequestMission {
public:
    PlazaLoginService(const char* address, int port);

    void setMissionSink(IGPLoginMissionSink* sink) { m_pSink = sink; }
    IGPLoginMissionSink* getMissionSink() const { return m_pSink; }

    void stop() override;
    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int code) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

protected:
    // A logon or registration went out: until it is answered, a connection that closes is a
    // failure the sink hears of (kClosedBeforeAnswer), so the login never ends in silence.
    void expectAnswer();

private:
    bool onLogonReply(int sub, const uint8_t* data, int size);
    bool onServerListReply(int sub, const uint8_t* data, int size);
    bool onLogonSuccess(const uint8_t* data, int size);
    bool onLogonFailure(const uint8_t* data, int size);
    void onLogonFinish();

    IGPLoginMissionSink* m_pSink = nullptr;
    bool m_bAnswerDue = false;
};

}  // namespace framework
