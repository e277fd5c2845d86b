/*
 * Runs engine frames together with the loopback peers on one thread, so a test controls when each
 * side gets its turn, and clears the network singletons between tests.
 */
#include "support/NetLoop.h"

#include "platform/framework/GameDescription.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/ServerList.h"

namespace zktest {

// Each sink is set to null as well, so no singleton keeps pointing at a listener from the finished
// test.
void resetNetworkServices() {
    if (GlobalUserInfo* global = GlobalUserInfo::pInstance()) {
        global->clear();
        global->setSink(nullptr);
    }
    if (ServerList* list = ServerList::pInstance()) {
        list->clear();
        list->setSink(nullptr);
    }
    if (GameDescription* description = GameDescription::pInstance()) {
        description->clear();
    }
}

void NetLoop::step(double dt) {
    // Polling before the frame lets it see the peers' latest answers; polling again afterwards
    // picks up what the frame has just sent.
    for (peers::LoopbackServer* peer : peers_) {
        peer->poll();
    }
    engine_.frameOf(dt);
    for (peers::LoopbackServer* peer : peers_) {
        peer->poll();
    }
}

void NetLoop::run(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        step(dt);
    }
}

void NetLoop::drag(const std::vector<engine::Vec2>& path, int id) {
    if (path.empty()) {
        return;
    }
    engine_.touchDown(path.front(), id);
    step();
    for (std::size_t i = 1; i < path.size(); ++i) {
        engine_.touchMove(path[i], id);
        step();
    }
    engine_.touchUp(path.back(), id);
    step();
}

// Tests the condition before each step and once more after the last, so a limit of 0 still checks
// it once.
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
