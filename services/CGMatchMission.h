#pragma once

#include <cstdint>

#include "platform/framework/CallMission.h"

// The match a sign-up is for; its game server is the one the sign-up state belongs to.
struct tagGameMatch {
    uint16_t wServerID = 0;
};

// The award list of a match; this client does not read it.
struct CMD_GR_MatchAwardList;

class ICGMatchMissionSink {
public:
    virtual ~ICGMatchMissionSink() = default;
    virtual void onSignUpResoult(tagGameMatch& match, bool changed, bool state, const char* text) {
        (void)match;
        (void)changed;
        (void)state;
        (void)text;
    }
    virtual void onMatchAwardList(CMD_GR_MatchAwardList* list) { (void)list; }
};

// The match mission's sign-up reply (main 3, sub 202): {u8 state; u8 changed; zero-terminated
// text}. The award list (sub 203) is accepted and not read.
class CGMatchMission : public framework::CallMission {
public:
    CGMatchMission(const char* address, int port);

    void setMissionSink(ICGMatchMissionSink* sink) { m_pSink = sink; }
    void setGameMatch(const tagGameMatch& match) { m_kGameMatch = match; }
    const tagGameMatch& getGameMatch() const { return m_kGameMatch; }

private:
    void Net_SignUpResoult(void* data, int size);
    void Net_MatchAwardList(int size);

    ICGMatchMissionSink* m_pSink = nullptr;
    tagGameMatch m_kGameMatch;
};
