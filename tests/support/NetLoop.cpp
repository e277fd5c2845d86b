#include "support/NetLoop.h"

#include "platform/framework/GameDescription.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/ServerList.h"

namespace zktest {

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
