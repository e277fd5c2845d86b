#include "platform/engine/RealTimeDriver.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"

namespace engine {
namespace {

// A frame after a long stall (a debugger, a suspended machine) counts as this long at most,
// so that timers do not fire in a burst.
constexpr double kLongestFrame = 0.25;

}  // namespace

void RealTimeDriver::run(double maxSeconds) {
    Director* director = Director::getInstance();
    stopRequested_ = false;
    const double begin = monotonicSeconds();
    double last = begin;
    while (!director->hasEnded() && !stopRequested_) {
        const double interval = director->getAnimationInterval();
        const double now = monotonicSeconds();
        const double dt = std::min(now - last, kLongestFrame);
        last = now;
        director->mainLoop(dt);
        if (maxSeconds > 0.0 && now - begin >= maxSeconds) {
            break;
        }
        const double spent = monotonicSeconds() - now;
        if (spent < interval) {
            std::this_thread::sleep_for(std::chrono::duration<double>(interval - spent));
        }
    }
}

}  // namespace engine
