/*
 * Runs the app on the real clock against a given plaza until a signal asks it to close or a stage
 * fails. The overlay is installed before the launch, and the loop then steps the driver and
 * updates the watcher, going on after both stages are reached.
 */
#include "host/PlazaRun.h"

#include <csignal>

#include "host/FrameDriver.h"
#include "host/OpeningStages.h"
#include "host/ScriptOverlay.h"
#include "host/StageWatcher.h"
#include "shell/AppDelegate.h"

namespace host {
namespace {

// The handler does nothing but set this flag, a type that a signal handler may write; the loop
// reads it between frames.
volatile std::sig_atomic_t g_closeAsked = 0;

void askToClose(int) { g_closeAsked = 1; }

void catchCloseSignals() {
    struct sigaction action {};
    action.sa_handler = askToClose;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

constexpr double kStartTimeout = 60.0;

}  // namespace

int runAgainstPlaza(const HostOptions& options, const std::function<void(const std::string&)>& print,
                    std::string& error) {
    catchCloseSignals();
    ScriptOverlay overlay;
    if (!overlay.install(options.plazaHost, options.plazaPort, error)) {
        error = "stage \"launched\" failed: " + error;
        return 1;
    }
    FrameDriver driver(true);
    StageWatcher watcher(options.outFolder, print);
    watcher.add(launchedStage(kStartTimeout));
    watcher.add(loginSceneStage(kStartTimeout));
    if (!appEntry().launch()) {
        error = "stage \"launched\" failed: the app did not launch";
        return 1;
    }
    // A close request before the login scene is reached still ends the run with 0, as only a
    // failed stage gives 1.
    while (g_closeAsked == 0 && !watcher.failed()) {
        driver.step();
        watcher.update(driver.elapsed());
    }
    watcher.writeIndex("zkclient against " + options.plazaHost + ":" + std::to_string(options.plazaPort));
    if (watcher.failed()) {
        error = watcher.failure();
        return 1;
    }
    print("closed");
    return 0;
}

}  // namespace host
