#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "peers/FakeRoomServer.h"
#include "peers/GameRecords.h"
#include "peers/MatchPlayer.h"
#include "peers/MatchScript.h"

// What a client sends over a whole match script, as the room server got it, and what it must
// have sent when it was restored at given steps: every scripted message once, and one
// deal-finished message per restore into a running game.
namespace peertest {

// What the client sent of the messages a script speaks about, in order, as the server got them
// (from its `from`th frame on).
inline std::vector<std::string> scriptMessagesReceived(const peers::FakeRoomServer& server,
                                                       std::size_t from = 0) {
    std::vector<std::string> sent;
    const auto& received = server.received();
    for (std::size_t i = std::min(from, received.size()); i < received.size(); ++i) {
        const auto& frame = received[i];
        if (peers::isScriptFrame(frame.main, frame.sub)) {
            sent.push_back(peers::describeClientFrame(frame.main, frame.sub, frame.body));
        }
    }
    return sent;
}

// The positions at which the client was restored after the drops the script itself makes.
inline std::vector<std::size_t> scriptedRestores(const peers::MatchScript& script) {
    std::vector<std::size_t> restores;
    for (std::size_t i = 0; i < script.steps().size(); ++i) {
        if (script.steps()[i].kind == peers::ScriptStep::Kind::Drop) {
            restores.push_back(i + 1);
        }
    }
    return restores;
}

// The expected messages when the client was restored at each of `restores` (step positions, in
// order). A StatusPlay restore makes the client send one deal-finished message at once, unless
// that is the very message the script waits for there; when the connection drops again before
// the script waits for anything, that message goes down with it, unless the server `held` after
// each restore (then every one arrives).
inline std::vector<std::string> expectedAfterRestores(const peers::MatchScript& script,
                                                      std::vector<std::size_t> restores,
                                                      bool held = false) {
    std::sort(restores.begin(), restores.end());
    const auto& steps = script.steps();
    const auto isExpect = [&](std::size_t i) {
        return i < steps.size() && steps[i].kind == peers::ScriptStep::Kind::Expect;
    };
    std::vector<std::size_t> sending;
    for (std::size_t k = 0; k < restores.size(); ++k) {
        bool reached = held || k + 1 == restores.size();
        for (std::size_t i = restores[k]; !reached && i < restores[k + 1]; ++i) {
            reached = isExpect(i);
        }
        if (reached && script.stateBefore(restores[k]).sceneStatus() == peers::game::kStatusPlay) {
            sending.push_back(restores[k]);
        }
    }
    const std::string dealFinished = "dealFinished (sub 5)";
    std::vector<std::string> expected;
    std::size_t next = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!isExpect(i)) {
            continue;
        }
        const std::string message =
            peers::describeClientFrame(steps[i].expected.main, steps[i].expected.sub,
                                       steps[i].expected.body);
        for (; next < sending.size() && sending[next] <= i; ++next) {
            if (message != dealFinished) {
                expected.push_back(dealFinished);
            }
        }
        expected.push_back(message);
    }
    return expected;
}

}  // namespace peertest
