#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "peers/FakeRoomServer.h"
#include "peers/MatchPlayer.h"
#include "peers/MatchScript.h"
#include "platform/framework/NetProtocol.h"
#include "tests/peers/ScriptedRoomClient.h"

namespace {

using peers::MatchPlayer;
using peers::MatchScript;
using peertest::ScriptedRoomClient;

MatchScript shipped(const std::string& name) {
    std::string error;
    auto script = MatchScript::load(std::string(ZK_ASSET_DIR) + "/matches/" + name, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script ? std::move(*script) : MatchScript{};
}

class MatchPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<testing_support::EngineHarness>();
        loop = std::make_unique<zktest::NetLoop>(*harness);
        ASSERT_TRUE(server.start());
        loop->add(server);
    }
    void TearDown() override {
        client.reset();
        loop.reset();
        server.stop();
        harness.reset();
    }

    MatchPlayer& play(const std::string& name) {
        MatchPlayer& player = server.playMatch(shipped(name));
        client = std::make_unique<ScriptedRoomClient>(player, server.port());
        EXPECT_TRUE(client->connect());
        return player;
    }

    std::vector<int> gameSubsSeen() const {
        std::vector<int> subs;
        for (const auto& message : client->gameMessages) {
            subs.push_back(message.sub);
        }
        return subs;
    }

    std::unique_ptr<testing_support::EngineHarness> harness;
    std::unique_ptr<zktest::NetLoop> loop;
    peers::FakeRoomServer server;
    std::unique_ptr<ScriptedRoomClient> client;
};

TEST_F(MatchPlayTest, OneGameMatchPlaysToItsEndOverLoopback) {
    MatchPlayer& player = play("one-game.json");
    ASSERT_TRUE(client->playToEnd(*loop)) << player.report();

    EXPECT_EQ(gameSubsSeen(), (std::vector<int>{100, 107, 108, 112, 109, 103, 107, 108, 106, 104,
                                                107, 108, 112, 109, 112, 109, 106, 110, 114, 115}));
    EXPECT_EQ(client->moves,
              (std::vector<std::string>{"press ready", "discard s9", "press peng", "discard s7",
                                        "press hu", "press ready", "leave the table"}));
    ASSERT_EQ(client->scenes.size(), 1u);
    EXPECT_EQ(client->scenes[0].status, peers::game::kStatusFree);
    EXPECT_EQ(player.reconnects(), 0);
}

// What the client sent of the messages a script speaks about, in order, as the server got them.
std::vector<std::string> scriptMessagesReceived(const peers::FakeRoomServer& server) {
    std::vector<std::string> sent;
    for (const auto& frame : server.received()) {
        const bool scripted = frame.main == 200 || (frame.main == 100 && frame.sub == 2) ||
                              (frame.main == 10 && frame.sub == 406) ||
                              (frame.main == 3 && frame.sub == 2);
        if (scripted) {
            sent.push_back(peers::describeClientFrame(frame.main, frame.sub, frame.body));
        }
    }
    return sent;
}

// The positions at which the client was restored after the drops the script itself makes.
std::vector<std::size_t> scriptedRestores(const MatchScript& script) {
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
// the script waits for anything, that message goes down with it.
std::vector<std::string> expectedAfterRestores(const MatchScript& script,
                                               std::vector<std::size_t> restores) {
    std::sort(restores.begin(), restores.end());
    const auto& steps = script.steps();
    const auto isExpect = [&](std::size_t i) {
        return i < steps.size() && steps[i].kind == peers::ScriptStep::Kind::Expect;
    };
    std::vector<std::size_t> sending;
    for (std::size_t k = 0; k < restores.size(); ++k) {
        bool reached = k + 1 == restores.size();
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

TEST_F(MatchPlayTest, FullMatchPlaysEveryGameAndRecoversTheDroppedConnection) {
    MatchPlayer& player = play("full-match.json");
    ASSERT_TRUE(client->playToEnd(*loop, 40000)) << player.report();

    EXPECT_EQ(player.reconnects(), 1);
    ASSERT_EQ(client->scenes.size(), 2u);
    EXPECT_EQ(client->scenes[0].status, peers::game::kStatusFree);
    // After the drop the client is told the game as it stood: its turn to discard, after its
    // peng and its wei.
    const MatchScript& script = player.script();
    std::size_t reconnect = 0;
    while (script.steps()[reconnect].kind != peers::ScriptStep::Kind::Reconnect) {
        ++reconnect;
    }
    const peers::MatchModel& atDrop = script.stateBefore(reconnect);
    EXPECT_EQ(client->scenes[1].status, peers::game::kStatusPlay);
    EXPECT_EQ(client->scenes[1].body, peers::encode(atDrop.statusPlay()));
    EXPECT_EQ(atDrop.current(), 0);
    EXPECT_TRUE(atDrop.mustDiscard());
    ASSERT_EQ(atDrop.seat(0).weaves.size(), 2u);
    EXPECT_EQ(atDrop.seat(0).weaves[0].dwWeaveKind, kActionPeng);
    EXPECT_EQ(atDrop.seat(0).weaves[1].dwWeaveKind, kActionWei);

    // Every message once: the restore adds only its own deal-finished message.
    EXPECT_EQ(scriptMessagesReceived(server), expectedAfterRestores(script, {reconnect}));
    EXPECT_EQ(player.model().totals().totals, (peers::ChairInts{10, -20, 10}));
    EXPECT_EQ(player.model().phase(), peers::MatchPhase::MatchOver);
}

// A drop before every step of a match: the client comes back to the scene of that step, the
// match goes on to its end, and the client sends nothing twice.
struct DropCase {
    std::string script;
    std::size_t point;
};

class DropPointTest : public MatchPlayTest, public ::testing::WithParamInterface<DropCase> {};

std::vector<DropCase> dropCases(const std::string& name) {
    std::vector<DropCase> cases;
    for (std::size_t point : shipped(name).dropPoints()) {
        cases.push_back({name, point});
    }
    return cases;
}

TEST_P(DropPointTest, TheClientIsRestoredAndTheMatchGoesOn) {
    const DropCase& drop = GetParam();
    MatchPlayer& player = play(drop.script);
    player.dropBefore(drop.point);
    ASSERT_TRUE(client->playToEnd(*loop, 40000)) << "drop before step " << drop.point << "\n"
                                                 << player.report();

    const MatchScript& script = player.script();
    std::vector<std::size_t> restores = scriptedRestores(script);
    restores.push_back(drop.point);
    std::sort(restores.begin(), restores.end());
    EXPECT_EQ(player.reconnects(), static_cast<int>(restores.size()));
    ASSERT_EQ(client->scenes.size(), restores.size() + 1);
    for (std::size_t k = 0; k < restores.size(); ++k) {
        const peers::MatchModel& state = script.stateBefore(restores[k]);
        EXPECT_EQ(client->scenes[k + 1].status, state.sceneStatus());
        EXPECT_EQ(client->scenes[k + 1].body, state.sceneStatus() == peers::game::kStatusPlay
                                                  ? peers::encode(state.statusPlay())
                                                  : peers::encode(state.statusFree()))
            << "restore at step " << restores[k];
    }
    EXPECT_EQ(scriptMessagesReceived(server), expectedAfterRestores(script, restores))
        << "drop before step " << drop.point;
}

std::string dropCaseName(const ::testing::TestParamInfo<DropCase>& info) {
    std::string name = info.param.script.substr(0, info.param.script.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name + "_before_step_" + std::to_string(info.param.point);
}

INSTANTIATE_TEST_SUITE_P(OneGame, DropPointTest, ::testing::ValuesIn(dropCases("one-game.json")),
                         dropCaseName);
INSTANTIATE_TEST_SUITE_P(FullMatch, DropPointTest,
                         ::testing::ValuesIn(dropCases("full-match.json")), dropCaseName);

}  // namespace
