/*
 * Drives one connection on behalf of a derived mission: start() connects or reuses the live
 * connection, and the nested listener passes network events to the mission's virtual methods.
 * Failures to start take the same error path as a connect that fails later, so a mission handles
 * them in one place.
 */
#include "platform/framework/RequestMission.h"

#include <cerrno>

#include "platform/engine/Log.h"

namespace framework {

RequestMission::RequestMission(const char* address, int port)
    : address_(address != nullptr ? address : ""), port_(port) {}

RequestMission::~RequestMission() = default;

// On a live connection the link event runs inside this call, so the caller must have its request
// ready before it starts the mission.
void RequestMission::start() {
    if (connection_.isConnected()) {
        onEventTCPSocketLink();
        return;
    }
    if (connection_.isBusy()) {
        return;
    }
    // The range check keeps the cast below lossless; 65536 would otherwise turn into port 0.
    if (port_ <= 0 || port_ > 65535) {
        ZK_LOGW("RequestMission: no plaza port configured");
        connection_.failOnNextPoll(EHOSTUNREACH);
        return;
    }
    if (!connection_.connect(address_, static_cast<uint16_t>(port_))) {
        connection_.failOnNextPoll(connection_.lastError());
    }
}

void RequestMission::stop() {
    connection_.close();
}

// Commands are 16 bits on the wire, so larger values are refused rather than wrapped to another
// command.
bool RequestMission::send(int main, int sub, const void* data, int size) {
    if (main < 0 || main > 0xFFFF || sub < 0 || sub > 0xFFFF || size < 0) {
        ZK_LOGE("RequestMission: bad message %d/%d", main, sub);
        return false;
    }
    return connection_.send(static_cast<uint16_t>(main), static_cast<uint16_t>(sub), data,
                            static_cast<std::size_t>(size));
}

bool RequestMission::onEventTCPSocketRead(int main, int sub, void*, int) {
    ZK_LOGW("RequestMission: reply %d/%d not handled", main, sub);
    return false;
}

bool RequestMission::Events::onNetMessage(uint16_t main, uint16_t sub, uint8_t* data,
                                          std::size_t size) {
    return mission_.onEventTCPSocketRead(main, sub, data, static_cast<int>(size));
}

}  // namespace framework
