/*
 * Sets up a face change and drives it through the socket events. The setters store the request and
 * call `start()`; the link event then looks at `m_cbKind` to decide whether anything is sent. An
 * operate success or failure ends the exchange with `stop()`.
 */
#include "services/CGPFaceMission.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "services/PlazaUserService.h"

namespace {

using plaza_user_service::kMainUserService;
using plaza_user_service::kPasswordSize;
using plaza_user_service::kSubOperateFailure;
using plaza_user_service::kSubOperateSuccess;

constexpr int kSubCustomFace = 122;
constexpr int kSubFaceInfo = 120;
constexpr int kFaceInfoSize = 6;
constexpr int kOperateHeadSize = 4;
constexpr std::size_t kZeroBlock = 33;

}  // namespace

CGPFaceMission::CGPFaceMission(const char* address, int port) : RequestMission(address, port) {}

void CGPFaceMission::setToSystemFace(unsigned short faceId) {
    // The kind is set before `start()`, as the link event reads it; for this kind it sends nothing
    // and the id just stays in `m_wFaceID`.
    m_cbKind = RequestKind::SystemFace;
    m_wFaceID = faceId;
    start();
}

void CGPFaceMission::setToCustomFace(const unsigned int* pixels) {
    if (pixels == nullptr) {
        ZK_LOGE("CGPFaceMission: no face pixels");
        return;
    }
    m_cbKind = RequestKind::CustomFace;
    // Copied before the start, so the caller's buffer need not outlive this call. It must hold at
    // least 2304 pixels.
    std::copy(pixels, pixels + kFacePixels, m_kCustomFace.begin());
    start();
}

void CGPFaceMission::onEventTCPSocketLink() {
    if (m_cbKind == RequestKind::CustomFace) {
        sendCustomFace();
    }
}

void CGPFaceMission::sendCustomFace() {
    const tagGlobalUserData* user = GlobalUserInfo::getInstance()->GetGlobalUserData();
    // The body adds up to `kRequestSize`: 4 + 33 + 33 + 2304 * 4 = 9286 bytes.
    framework::ByteWriter writer(kRequestSize);
    writer.u32(user->dwUserID).bytes(user->szPassword, kPasswordSize).zeros(kZeroBlock);
    for (uint32_t pixel : m_kCustomFace) {
        writer.u32(pixel);
    }
    send(kMainUserService, kSubCustomFace, writer.data().data(), static_cast<int>(writer.size()));
}

void CGPFaceMission::onEventTCPSocketShut() {
    LoadingOverlay::getInstance()->remove();
}

void CGPFaceMission::onEventTCPSocketError(int code) {
    ZK_LOGW("CGPFaceMission: connection error %d", code);
    LoadingOverlay::getInstance()->remove();
}

bool CGPFaceMission::onEventTCPSocketRead(int main, int sub, void*, int size) {
    if (main != kMainUserService) {
        ZK_LOGW("CGPFaceMission: reply on main %d refused", main);
        return false;
    }
    if (sub == kSubFaceInfo) {
        // Accepted by its exact length alone; the content is not read and the connection stays
        // open.
        return size == kFaceInfoSize;
    }
    // Both outcomes are handled alike: the length is checked, the result is not read, and the
    // connection is stopped.
    if (sub == kSubOperateSuccess || sub == kSubOperateFailure) {
        if (size < kOperateHeadSize) {
            ZK_LOGW("CGPFaceMission: reply %d of %d bytes refused", sub, size);
            return false;
        }
        stop();
        return true;
    }
    ZK_LOGW("CGPFaceMission: reply %d refused", sub);
    return false;
}
