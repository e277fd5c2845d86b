/*
 * Starts a connection for an exchange value that stays in `m_cbValue`; the socket events only log
 * and clear the loading overlay.
 */
#include "services/CGPExchangeMission.h"

#include "platform/engine/Log.h"
#include "platform/framework/LoadingOverlay.h"

CGPExchangeMission::CGPExchangeMission(const char* address, int port)
    : RequestMission(address, port) {}

void CGPExchangeMission::exchange(unsigned short value) {
    // Only the low 8 bits survive: 300 (0x12C) is kept as 44 (0x2C).
    m_cbValue = static_cast<uint8_t>(value & 0xFF);
    start();
}

void CGPExchangeMission::onEventTCPSocketShut() {
    LoadingOverlay::getInstance()->remove();
}

void CGPExchangeMission::onEventTCPSocketError(int code) {
    ZK_LOGW("CGPExchangeMission: connection error %d", code);
    LoadingOverlay::getInstance()->remove();
}

bool CGPExchangeMission::onEventTCPSocketRead(int main, int sub, void*, int) {
    ZK_LOGW("CGPExchangeMission: reply %d/%d refused", main, sub);
    return false;
}
