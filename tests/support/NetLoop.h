#pragma once

#include <functional>
#include <vector>

#include "support/LoopbackServer.h"

// Drives the client's network polls and the loopback peers frame by frame on the test's
// thread. Waiting is always by frames, bounded, never by the wall clock.
namespace zktest {

class NetLoop {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    void add(LoopbackServer& peer) { peers_.push_back(&peer); }
    // One frame: the peers answer what arrived, then the client polls its connections.
    void step(double dt = kFrame);
    void run(int frames, double dt = kFrame);
    void runFor(double seconds) { run(static_cast<int>(seconds / kFrame + 0.5)); }
    // Steps until the condition holds; false when it did not within the bound.
    bool runUntil(const std::function<bool()>& condition, int maxFrames = 600);

private:
    std::vector<LoopbackServer*> peers_;
};

}  // namespace zktest
