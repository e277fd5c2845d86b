/*
 * Holds two process-wide pointers, one choosing where calls to the Java part go and one naming who
 * receives the login outcome. Neither is owned or locked, so an installed object must outlive its
 * installation and be swapped on the main thread.
 */
#include "platform/bridge/JavaBridge.h"

#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/engine/Log.h"

namespace bridge {
namespace {

// Returns a reference to the pointer itself, so the setter can assign through it.
JavaBridge*& installedBridge() {
    static JavaBridge* bridge = nullptr;
    return bridge;
}

JavaBridgeCallbacks*& installedCallbacks() {
    static JavaBridgeCallbacks* callbacks = nullptr;
    return callbacks;
}

}  // namespace

JavaBridge& javaBridge() {
    if (installedBridge() != nullptr) {
        return *installedBridge();
    }
    // Built on the first call that finds no bridge installed, then kept. Its recorded calls and
    // chosen login answer therefore survive a spell with another bridge in place.
    static DesktopJavaBridge desktop;
    return desktop;
}

void setJavaBridge(JavaBridge* bridge) {
    installedBridge() = bridge;
}

void setJavaBridgeCallbacks(JavaBridgeCallbacks* callbacks) {
    installedCallbacks() = callbacks;
}

JavaBridgeCallbacks* javaBridgeCallbacks() {
    return installedCallbacks();
}

void WxLoginGetAccessToken(const std::string& text) {
    if (installedCallbacks() == nullptr) {
        ZK_LOGW("JavaBridge: WxLoginGetAccessToken arrived with no receiver; dropped");
        return;
    }
    installedCallbacks()->WxLoginGetAccessToken(text);
}

void WxLoginGetFailToken(const std::string& text) {
    if (installedCallbacks() == nullptr) {
        ZK_LOGW("JavaBridge: WxLoginGetFailToken arrived with no receiver; dropped");
        return;
    }
    installedCallbacks()->WxLoginGetFailToken(text);
}

}  // namespace bridge
