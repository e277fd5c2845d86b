#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/framework/CallMission.h"

// The receiver of public-notice results: the key asked for (empty for the system notice),
// a result code (0 success; -1 when the connection failed or closed first) and the text in
// the wire code page (GB2312), empty on failure.
class CGPublicNoticMissionSink {
public:
    virtual ~CGPublicNoticMissionSink() = default;
    virtual void onGPPublicNoticeResult(const std::string& key, int code, const char* text) {
        (void)key;
        (void)code;
        (void)text;
    }
};

namespace framework {

// Fetches texts the plaza keeps under a key, or the system notice. Each request object has
// one receiver; requests go out in call order and each is answered once. The connection is
// closed when no request is left waiting.
class PublicNoticeService : public CallMission {
public:
    static constexpr int kConnectionFailed = -1;

    PublicNoticeService(const char* address, int port);
    ~PublicNoticeService() override;

    void setMissionSink(CGPublicNoticMissionSink* sink) { m_pSink = sink; }
    CGPublicNoticMissionSink* getMissionSink() const { return m_pSink; }

    // The text under the key (at most 31 bytes of it travel).
    void requestNotice(const std::string& key);
    void requestSystemNotice();
    std::size_t waitingRequests() const { return m_waiting.size(); }

    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int code) override;

private:
    void onNoticeResult(void* data, int size);
    void failWaiting();

    CGPublicNoticMissionSink* m_pSink = nullptr;
    std::deque<std::string> m_waiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace framework
