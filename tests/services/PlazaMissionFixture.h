#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "support/EngineHarness.h"
#include "peers/LoopbackServer.h"
#include "support/NetLoop.h"

// A plaza on loopback, scripted per request, driven by the virtual clock; the own user in the
// global user info. Missions are made in the test with plazaPort().
namespace svctest {

struct Frame {
    uint16_t main;
    uint16_t sub;
    std::vector<uint8_t> body;
};

class PlazaMissionTest : public ::testing::Test {
protected:
    static constexpr uint32_t kOwnUserId = 10001;
    static constexpr const char* kPassword = "PlazaSecretAbc";

    PlazaMissionTest() {
        loop.add(plaza);
        tagGlobalUserData* user = GlobalUserInfo::getInstance()->GetGlobalUserData();
        user->dwUserID = kOwnUserId;
        framework::setFixedText(user->szPassword, kPassword);
    }

    int plazaPort() const { return plaza.port(); }

    // Answers every request of main 3 with this sub by the frames, in order.
    void answer(uint16_t requestSub, std::vector<Frame> frames) {
        plaza.on(3, requestSub,
                 [frames](peers::PeerSession& session, const peers::ReceivedFrame&) {
                     for (const Frame& f : frames) {
                         session.send(f.main, f.sub, f.body);
                     }
                 });
    }
    // Requests of main 3 with this sub go unanswered.
    void ignore(uint16_t requestSub) {
        plaza.on(3, requestSub, [](peers::PeerSession&, const peers::ReceivedFrame&) {});
    }
    // The bodies the plaza received on main 3 with this sub.
    std::vector<std::vector<uint8_t>> bodiesOf(uint16_t sub) const {
        std::vector<std::vector<uint8_t>> out;
        for (const peers::ReceivedFrame& frame : plaza.receivedOf(3, sub)) {
            out.push_back(frame.body);
        }
        return out;
    }
    // Every request frame (keep-alive left out), in arrival order.
    std::vector<peers::ReceivedFrame> requests() const {
        std::vector<peers::ReceivedFrame> out;
        for (const peers::ReceivedFrame& frame : plaza.received()) {
            if (frame.main != 0) {
                out.push_back(frame);
            }
        }
        return out;
    }

    testing_support::EngineHarness engine;
    testing_support::LogCapture log;
    peers::LoopbackServer plaza;
    bool plazaStarted = plaza.start();
    zktest::NetLoop loop{engine};
};

}  // namespace svctest
