/*
 * Asks the plaza which game server a user sits in and reports the answer or a failure to the sink.
 * query starts the connection, the link event sends the request, and a matching reply ends the
 * mission. m_bWaiting marks a question still open, and m_bSent keeps a second link event from
 * sending it again.
 */
#include "platform/framework/InGameServerQuery.h"

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"

namespace framework {

InGameServerQuery::InGameServerQuery(const char* address, int port)
    : RequestMission(address, port) {}

void InGameServerQuery::query(uint32_t userId) {
    m_dwUserID = userId;
    // Both flags are set before start, because the link event sends nothing unless they are in
    // this state.
    m_bWaiting = true;
    m_bSent = false;
    start();
}

void InGameServerQuery::onEventTCPSocketLink() {
    if (!m_bWaiting || m_bSent) {
        return;
    }
    ByteWriter body;
    body.u32(m_dwUserID);
    m_bSent = send(plaza::kMainUserService, plaza::kSubInGameServer, body.data().data(),
                   static_cast<int>(body.size()));
    awaitReply(m_bSent);
}

void InGameServerQuery::onEventTCPSocketShut() {
    if (!m_bWaiting) {
        return;
    }
    m_bWaiting = false;
    ZK_LOGW("InGameServerQuery: connection closed before the answer");
    if (m_pSink != nullptr) {
        m_pSink->onUserInGameServerError(0);
    }
}

void InGameServerQuery::onEventTCPSocketError(int code) {
    m_bWaiting = false;
    ZK_LOGW("InGameServerQuery: connection error %d", code);
    if (m_pSink != nullptr) {
        m_pSink->onUserInGameServerError(code);
    }
}

bool InGameServerQuery::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    if (main != plaza::kMainUserService || sub != plaza::kSubInGameServer) {
        ZK_LOGW("InGameServerQuery: reply %d/%d refused", main, sub);
        return false;
    }
    if (size != static_cast<int>(plaza::kInGameServerReplySize)) {
        // The question stays open after a reply of the wrong size, so a later close still reaches
        // the sink as an error.
        ZK_LOGW("InGameServerQuery: answer of %d bytes dropped", size);
        return true;
    }
    ByteReader reader(data, static_cast<std::size_t>(size));
    CMD_GP_InGameSeverID answer;
    answer.dwUserID = reader.u32();
    answer.dwServerID = reader.u32();
    // Cleared before stop, so that a shut event raised by stopping would not be reported as a lost
    // connection.
    m_bWaiting = false;
    stop();
    if (m_pSink != nullptr) {
        m_pSink->onUserInGameServerID(&answer);
    }
    return true;
}

}  // namespace framework
