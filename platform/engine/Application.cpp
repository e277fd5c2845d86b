/*
 * Passes lifecycle calls on to the app's delegate and keeps one global pointer to the newest
 * application. The main loop starts only after a successful launch.
 */
#include "platform/engine/Application.h"

#include "platform/engine/Log.h"
#include "platform/engine/RealTimeDriver.h"

namespace engine {
namespace {

Application* g_application = nullptr;

}  // namespace

Application::Application() {
    if (g_application != nullptr) {
        ZK_LOGW("Application: a second application replaces the first");
    }
    g_application = this;
}

Application::~Application() {
    // An application that has been replaced must not clear the pointer to its successor.
    if (g_application == this) {
        g_application = nullptr;
    }
}

Application* Application::getInstance() { return g_application; }

bool Application::launch() {
    if (launched_) {
        ZK_LOGW("Application: already launched");
        return true;
    }
    initSurfaceAttributes();
    // A failed launch leaves the flag false, so another call runs both hooks again; after a
    // success, run() goes straight to the loop.
    launched_ = applicationDidFinishLaunching();
    if (!launched_) {
        ZK_LOGE("Application: the launch failed");
    }
    return launched_;
}

void Application::enterBackground() { applicationDidEnterBackground(); }

void Application::enterForeground() { applicationWillEnterForeground(); }

int Application::run(double maxSeconds) {
    if (!launch()) {
        return 1;
    }
    RealTimeDriver().run(maxSeconds);
    return 0;
}

}  // namespace engine
