#include <gtest/gtest.h>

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

}  // namespace
