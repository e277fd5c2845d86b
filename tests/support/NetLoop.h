#pragma once

#include <functional>
#include <vector>

#include "support/EngineHarness.h"
#include "peers/LoopbackServer.h"

// Drives the engine's frames (whose hooks poll the client's connections) and the loopback
// peers on the test's thread. Waiting is always by frames, bounded, never by the wall clock.
namespace zktest {

// The plaza's singletons (global user info, server list, game description) back to empty,
// with no sinks. Part of testing_support::resetEngineState.
void resetNetworkServices();

class NetLoop {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit NetLoop(testing_support::EngineHarness& engine) : engine_(engine) {}

    void add(peers::LoopbackServer& peer) { peers_.push_back(&peer); }
    // One frame: the peers answer what arrived, the engine runs a frame (the client polls its
    // connections there), then the peers take what the client sent.
    void step(double dt = kFrame);
    void run(int frames, double dt = kFrame);
    void runFor(double seconds) { run(static_cast<int>(seconds / kFrame + 0.5)); }
    // A finger down at the first point, moved through the others and lifted at the last, with
    // a step after each, so the table sees every move in its own frame.
    void drag(const std::vector<engine::Vec2>& path, int id = 0);
    // Steps until the condition holds; false when it did not within the bound.
    bool runUntil(const std::function<bool()>& condition, int maxFrames = 600);

private:
    testing_support::EngineHarness& engine_;
    std::vector<peers::LoopbackServer*> peers_;
};

}  // namespace zktest
