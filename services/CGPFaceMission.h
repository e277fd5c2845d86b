#pragma once

#include <array>
#include <cstdint>

#include "platform/framework/RequestMission.h"

// The receiver of a face change; the mission keeps it and never calls it.
class IGPFaceMissionSink {
public:
    virtual ~IGPFaceMissionSink() = default;
};

// Changes the account's face: a system face (nothing is sent) or a custom face of 48 x 48
// pixels of 32 bits (main 3, sub 122). A closed or failed connection takes the loading
// overlay away.
class CGPFaceMission : public framework::RequestMission {
public:
    static constexpr std::size_t kFaceSide = 48;
    static constexpr std::size_t kFacePixels = kFaceSide * kFaceSide;
    static constexpr std::size_t kRequestSize = 9286;

    enum class RequestKind : uint8_t { None = 0, SystemFace = 1, CustomFace = 2 };

    CGPFaceMission(const char* address, int port);

    void setMissionSink(IGPFaceMissionSink* sink) { m_pSink = sink; }
    void setToSystemFace(unsigned short faceId);
    // Copies 48 x 48 pixels.
    void setToCustomFace(const unsigned int* pixels);

    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int code) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    void sendCustomFace();

    IGPFaceMissionSink* m_pSink = nullptr;
    RequestKind m_cbKind = RequestKind::None;
    uint16_t m_wFaceID = 0;
    std::array<uint32_t, kFacePixels> m_kCustomFace{};
};
