#include "support/NetLoop.h"

#include "platform/framework/NetworkDelegate.h"

namespace zktest {

void NetLoop::step(double dt) {
    for (LoopbackServer* peer : peers_) {
        peer->poll();
    }
    framework::NetworkDelegate::pollAll(dt);
    for (LoopbackServer* peer : peers_) {
        peer->poll();
    }
}

void NetLoop::run(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        step(dt);
    }
}

bool NetLoop::runUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) {
            return true;
        }
        step();
    }
    return condition();
}

}  // namespace zktest
