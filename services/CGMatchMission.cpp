/*
 * Turns the plaza's sign-up reply into an update of the game server's entry in the server list and
 * a call to the sink. The constructor binds both replies to their handlers. `m_kGameMatch` ties a
 * reply to its server, as the reply itself carries no server id, so the match must be set before
 * the reply comes.
 */
#include "services/CGMatchMission.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/ServerList.h"

namespace {

constexpr int kSubSignUp = 202;
constexpr int kSubAwardList = 203;
constexpr std::size_t kSignUpHeadSize = 2;

}  // namespace

CGMatchMission::CGMatchMission(const char* address, int port)
    : CallMission("CGMatchMission", address, port) {
    addNetCall(
        kSubSignUp, [this](void* data, int size) { Net_SignUpResoult(data, size); },
        "Net_SignUpResoult");
    addNetCall(
        kSubAwardList, [this](void*, int size) { Net_MatchAwardList(size); }, "Net_MatchAwardList");
}

void CGMatchMission::Net_SignUpResoult(void* data, int size) {
    // A negative size becomes 0, as the cast alone would turn it into a huge length.
    framework::ByteReader reader(data, size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!reader.has(kSignUpHeadSize)) {
        ZK_LOGW("CGMatchMission: sign-up reply of %d bytes dropped", size);
        return;
    }
    const uint8_t state = reader.u8();
    const uint8_t changed = reader.u8();
    const std::string text = reader.restText();
    GameServerItem* server = ServerList::getInstance()->SearchGameServer(m_kGameMatch.wServerID);
    if (server == nullptr) {
        ZK_LOGW("CGMatchMission: sign-up reply for server %u, which the list lacks",
                m_kGameMatch.wServerID);
        return;
    }
    // A reply of {1, 0, text} leaves the stored state alone, yet the sink still gets state true
    // with changed false.
    if (changed != 0) {
        server->m_cbSignUpState = state;
    }
    // The connection is closed before the sink hears the result: a screen that owns the
    // mission may close, and destroy it, from inside the call.
    stop();
    if (ICGMatchMissionSink* sink = m_pSink) {
        sink->onSignUpResoult(m_kGameMatch, changed != 0, state != 0, text.c_str());
    }
}

void CGMatchMission::Net_MatchAwardList(int size) {
    ZK_LOGD("CGMatchMission: award list of %d bytes", size);
}
