#include "platform/framework/PublicNoticeService.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"

namespace framework {

PublicNoticeService::PublicNoticeService(const char* address, int port)
    : CallMission("PublicNoticeService", address, port) {
    addNetCall(
        plaza::kSubNoticeResult, [this](void* data, int size) { onNoticeResult(data, size); },
        "onNoticeResult");
}

PublicNoticeService::~PublicNoticeService() {
    *m_alive = false;
}

void PublicNoticeService::requestNotice(const std::string& key) {
    m_waiting.push_back(key);
    addLinkCall([this, key] {
        ByteWriter body;
        body.fixedText(key, plaza::kNoticeKeySize);
        send(plaza::kMainUserService, plaza::kSubNoticeByKey, body.data().data(),
             static_cast<int>(body.size()));
    });
}

void PublicNoticeService::requestSystemNotice() {
    m_waiting.emplace_back();
    addLinkCall([this] { send(plaza::kMainUserService, plaza::kSubSystemNotice); });
}

void PublicNoticeService::onNoticeResult(void* data, int size) {
    ByteReader reader(data, static_cast<std::size_t>(size));
    const int32_t code = reader.i32();
    const std::string key = reader.fixedText(plaza::kNoticeKeySize);
    if (!reader.ok()) {
        ZK_LOGW("PublicNoticeService: notice result of %d bytes dropped", size);
        return;
    }
    const std::string text = reader.restText();
    if (m_waiting.empty()) {
        ZK_LOGW("PublicNoticeService: notice result for \"%s\" nobody asked for", key.c_str());
        return;
    }
    // A result answers the oldest request. One under another key would reach the receiver as
    // an answer it never asked for and leave the oldest request unanswered for good, so it is
    // dropped; the request keeps waiting (and fails when the connection goes).
    if (key != m_waiting.front()) {
        ZK_LOGW("PublicNoticeService: notice result for \"%s\" while \"%s\" waits, dropped",
                key.c_str(), m_waiting.front().c_str());
        return;
    }
    m_waiting.pop_front();
    if (m_waiting.empty()) {
        stop();
    }
    if (m_pSink != nullptr) {
        m_pSink->onGPPublicNoticeResult(key, code, text.c_str());
    }
}

void PublicNoticeService::onEventTCPSocketShut() {
    CallMission::onEventTCPSocketShut();
    failWaiting();
}

void PublicNoticeService::onEventTCPSocketError(int code) {
    CallMission::onEventTCPSocketError(code);
    failWaiting();
}

void PublicNoticeService::failWaiting() {
    std::deque<std::string> failed;
    failed.swap(m_waiting);
    auto alive = m_alive;
    for (const std::string& key : failed) {
        // A receiver may drop its request object from inside its callback.
        if (!*alive || m_pSink == nullptr) {
            return;
        }
        m_pSink->onGPPublicNoticeResult(key, kConnectionFailed, "");
    }
}

}  // namespace framework
