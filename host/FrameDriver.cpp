#include "host/FrameDriver.h"

#include <algorithm>
#include <thread>

#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "peers/LoopbackServer.h"

namespace host {
namespace {

// A frame after a long stall (a debugger, a suspended machine) counts as this long at most,
// as the platform's own real-time driver has it.
constexpr double kLongestFrame = 0.25;
constexpr std::chrono::microseconds kOutsideWorkNap{200};

double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

FrameDriver::FrameDriver(bool realTime) : realTime_(realTime), lastFrame_(std::chrono::steady_clock::now()) {
    if (!realTime_) {
        // The virtual day starts now, so the clock texts read as the player's own.
        clock_ = std::make_shared<engine::ManualClock>(std::chrono::system_clock::now());
        engine::setClock(clock_);
    }
}

FrameDriver::~FrameDriver() {
    if (clock_) {
        engine::setClock(nullptr);
    }
}

void FrameDriver::pollPeers() {
    for (peers::LoopbackServer* peer : peers_) {
        peer->poll();
    }
}

// How long the next frame is, after waiting for its turn: a real frame comes when its
// interval has passed; a virtual one at once, unless outside work makes it keep real pace.
double FrameDriver::nextDelta() {
    auto now = std::chrono::steady_clock::now();
    if (realTime_) {
        const double waited = secondsBetween(lastFrame_, now);
        if (waited < kFrameSeconds) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kFrameSeconds - waited));
            now = std::chrono::steady_clock::now();
        }
    } else {
        // Outside work gets at most a frame's worth of real time, in short naps, so the frame
        // comes as soon as the work is done.
        while (outsideWork_ && outsideWork_() && secondsBetween(lastFrame_, now) < kFrameSeconds) {
            std::this_thread::sleep_for(kOutsideWorkNap);
            now = std::chrono::steady_clock::now();
        }
    }
    const double real = secondsBetween(lastFrame_, now);
    lastFrame_ = now;
    return realTime_ ? std::min(real, kLongestFrame) : kFrameSeconds;
}

void FrameDriver::step() {
    const double dt = nextDelta();
    pollPeers();
    if (clock_) {
        clock_->advance(dt);
    }
    const auto begin = std::chrono::steady_clock::now();
    engine::Director::getInstance()->mainLoop(dt);
    const double spent = secondsBetween(begin, std::chrono::steady_clock::now());
    pollPeers();
    ++frames_;
    elapsed_ += dt;
    if (spent > busiest_) {
        busiest_ = spent;
        busiestFrame_ = frames_;
        busiestPlace_ = place_;
    }
}

}  // namespace host
