#pragma once

#include <cstdint>

#include "platform/framework/RequestMission.h"

// The receiver of an exchange; the mission keeps it and never calls it.
class IGPExchangeMissionSink {
public:
    virtual ~IGPExchangeMissionSink() = default;
};

// An exchange request that sends nothing on its link and refuses every reply; a closed or
// failed connection takes the loading overlay away.
class CGPExchangeMission : public framework::RequestMission {
public:
    CGPExchangeMission(const char* address, int port);

    void setMissionSink(IGPExchangeMissionSink* sink) { m_pSink = sink; }
    // Keeps the value's low byte and starts the mission.
    void exchange(unsigned short value);
    uint8_t pendingValue() const { return m_cbValue; }

    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int code) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    IGPExchangeMissionSink* m_pSink = nullptr;
    uint8_t m_cbValue = 0;
};
