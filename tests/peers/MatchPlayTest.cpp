/*
 * Plays scripted matches between an in-process room server and a scripted client, then checks what
 * each side saw. A test gives a script, shipped or written inline, to the server, which hands back
 * the player that follows it; the client connects to the server's port, and the loop and the
 * client are stepped by turns. The player's state, mismatches and reconnect count are compared
 * with the messages, scenes and moves the client recorded. Drop tests cut the connection before a
 * chosen step, then compare the restored scene with the script model's state at that step and
 * check that nothing was sent twice. Settings that affect the logon or seating must be made before
 * the client connects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "peers/FakeRoomServer.h"
#include "peers/MatchPlayer.h"
#include "peers/MatchScript.h"
#include "platform/engine/Director.h"
#include "platform/framework/NetProtocol.h"
#include "rules/CGameLogic.h"
#include "tests/peers/ScriptMessages.h"
#include "tests/peers/ScriptText.h"
#include "tests/peers/ScriptedRoomClient.h"

namespace {

using peers::MatchPlayer;
using peers::MatchScript;
using peertest::ScriptedRoomClient;
using peertest::expectedAfterRestores;
using peertest::scriptedRestores;
using peertest::scriptMessagesReceived;

// A load failure is recorded with EXPECT because the ASSERT macros need a void function. The empty
// script returned in that case avoids reading an optional without a value.
MatchScript shipped(const std::string& name) {
    std::string error;
    auto script = MatchScript::load(std::string(ZK_ASSET_DIR) + "/matches/" + name, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script ? std::move(*script) : MatchScript{};
}

class MatchPlayTest : public ::testing::Test {
protected:
    // The order matters: the loop is built on the harness, and the server must have started before
    // it joins the loop and before play() asks for its port. A failed start is fatal, so the test
    // body does not run.
    void SetUp() override {
        harness = std::make_unique<testing_support::EngineHarness>();
        loop = std::make_unique<zktest::NetLoop>(*harness);
        ASSERT_TRUE(server.start());
        loop->add(server);
    }
    // Takes things down against the order of use: the client goes first because it was built on
    // the server's player, and the harness last because the loop was built on it.
    void TearDown() override {
        client.reset();
        loop.reset();
        server.stop();
        harness.reset();
    }

    MatchPlayer& play(const std::string& name) { return play(shipped(name)); }
    // Pass connect as false when the test must change the user or the client's options before the
    // logon; the test then calls connect() itself. The reference returned comes from the server,
    // so it is not to be used after TearDown.
    MatchPlayer& play(MatchScript script, bool connect = true) {
        MatchPlayer& player = server.playMatch(std::move(script));
        client = std::make_unique<ScriptedRoomClient>(player, server.port());
        if (connect) {
            EXPECT_TRUE(client->connect());
        }
        return player;
    }
    // Parse errors are reported here, and an empty script is then played, so a later failure in
    // the same test may only follow from the first one.
    MatchPlayer& playText(const std::string& json) {
        std::string error;
        auto script = MatchScript::parse(json, error);
        EXPECT_TRUE(script.has_value()) << error;
        return play(script ? std::move(*script) : MatchScript{});
    }
    // Frames with the client making its moves, until the condition holds (at most `frames`).
    bool runUntil(const std::function<bool()>& condition, int frames = 600) {
        // The condition is read before each step, so one that already holds costs no frame. The
        // loop steps before the client, which lets the client react to what that step delivered.
        for (int i = 0; i < frames; ++i) {
            if (condition()) {
                return true;
            }
            loop->step();
            client->frame();
        }
        // One more reading after the last frame, so a condition met by exactly that frame still
        // counts.
        return condition();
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

using State = MatchPlayer::State;

TEST_F(MatchPlayTest, OneGameMatchPlaysToItsEndOverLoopback) {
    MatchPlayer& player = play("one-game.json");
    ASSERT_TRUE(client->playToEnd(*loop)) << player.report();

    // The whole list is compared in order, so a missing, extra or swapped message fails the test,
    // not just a wrong one.
    EXPECT_EQ(gameSubsSeen(), (std::vector<int>{100, 107, 108, 112, 109, 103, 107, 108, 106, 104,
                                                107, 108, 112, 109, 112, 109, 106, 110, 114, 115}));
    EXPECT_EQ(client->moves,
              (std::vector<std::string>{"press ready", "discard s9", "press peng", "discard s7",
                                        "press hu", "press ready", "leave the table"}));
    // One scene means the table was sent once, at seating; each restore would add another.
    ASSERT_EQ(client->scenes.size(), 1u);
    EXPECT_EQ(client->scenes[0].status, peers::game::kStatusFree);
    EXPECT_EQ(player.reconnects(), 0);
}

TEST_F(MatchPlayTest, AWrongAnswerStopsTheMatchAndSaysWhatWasExpectedAndWhatCame) {
    MatchPlayer& player = play("one-game.json");
    // Only the body of the s9 discard is replaced. The kind and card of the move stay as they
    // were, so the client still believes it discarded s9 while the server reads 0x07, reported
    // below as s7.
    client->alterMove = [](peers::LocalMove& move) {
        if (move.kind == peers::LocalMove::Kind::Discard && move.card == 0x09) {
            move.message.body = {0x07};
        }
    };
    EXPECT_FALSE(client->playToEnd(*loop));
    EXPECT_EQ(player.state(), State::Failed);
    // Fatal, because the next line takes element 0.
    ASSERT_EQ(player.mismatches().size(), 1u);
    const MatchPlayer::Mismatch& mismatch = player.mismatches()[0];
    EXPECT_EQ(mismatch.where, "game 1 step 10 (expect outCard)");
    EXPECT_EQ(mismatch.expected, "outCard s9");
    EXPECT_EQ(mismatch.received, "outCard s7");
    EXPECT_NE(player.report().find("game 1 step 10 (expect outCard): expected outCard s9, got "
                                   "outCard s7"),
              std::string::npos);
    // The server stops there: the discard it would have answered with never comes.
    loop->run(60);
    // Counts over the whole match, so it also shows that no such message came before the failure.
    EXPECT_EQ(std::count_if(client->gameMessages.begin(), client->gameMessages.end(),
                            [](const auto& m) { return m.sub == peers::game::kSubSendCard; }),
              0);
}

TEST_F(MatchPlayTest, AClientThatDoesNotAnswerFailsAfterTheBoundedWait) {
    MatchPlayer& player = play("one-game.json");
    // The client still connects and sits down, but makes no move, so the wait that runs out is the
    // one for its first answer.
    client->makesMoves = false;
    ASSERT_TRUE(runUntil([&] { return player.state() == State::Playing; }));
    // The two runs put the checks ten frames short of the limit and ten frames past it, counted
    // from when Playing was seen. The margin absorbs a wait that began a few frames earlier.
    loop->run(MatchScript::kDefaultFrameLimit - 10);
    EXPECT_FALSE(player.failed());
    loop->run(20);
    ASSERT_TRUE(player.failed());
    EXPECT_EQ(player.mismatches()[0].where, "game 1 step 2 (expect ready)");
    EXPECT_EQ(player.mismatches()[0].received, "nothing within 3600 frames");
}

TEST_F(MatchPlayTest, ALogonOfAnotherUserIsRefused) {
    MatchPlayer& player = play(shipped("one-game.json"), false);
    // Set between building the client and connecting, so that the logon carries an ID the script
    // does not have.
    GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID = 4242;
    ASSERT_TRUE(client->connect());
    ASSERT_TRUE(runUntil([&] { return !client->logonFailures.empty(); }));
    EXPECT_EQ(client->logonFailures[0], "用户不在此房间");
    ASSERT_TRUE(player.failed());
    EXPECT_EQ(player.mismatches()[0].received, "a logon of another user");
}

TEST_F(MatchPlayTest, ACreateRequestSeatsTheLocalUserAndTheOpponentsJoinTheTable) {
    MatchPlayer& player = play(shipped("one-game.json"), false);
    client->seatBy = ScriptedRoomClient::SeatBy::Create;
    ASSERT_TRUE(client->connect());
    ASSERT_TRUE(runUntil([&] { return !client->scenes.empty(); }));
    // Fatal, because the next lines read through the optional.
    ASSERT_TRUE(player.createRequest().has_value());
    EXPECT_EQ(player.createRequest()->gameCountIndex, 2);
    EXPECT_EQ(player.createRequest()->rules, 0x55u);
    // The loop relies on the client's user list being in chair order: index 0 is user 1001 in
    // chair 0, and index 2 is user 1003 in chair 2.
    for (int index = 0; index < 3; ++index) {
        IClientUserItem* user = client->connection().GetUserItemByIndex(index);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetUserID(), 1001u + static_cast<uint32_t>(index));
        EXPECT_EQ(user->GetTableID(), 4);
        EXPECT_EQ(user->GetChairID(), index);
        EXPECT_TRUE(user->IsSeated());
    }
    EXPECT_EQ(server.countOf(10, 402), 1u);
}

TEST_F(MatchPlayTest, AJoinOfAnotherRoomNumberSeatsNobody) {
    MatchPlayer& player = play(shipped("one-game.json"), false);
    client->seatBy = ScriptedRoomClient::SeatBy::Join;
    client->joinNumber = 654321;
    ASSERT_TRUE(client->connect());
    ASSERT_TRUE(runUntil([&] { return !client->requestFailures.empty(); }));
    EXPECT_EQ(client->requestFailures[0], "房间不存在");
    // Extra frames after the refusal, so that a seating which came late would still be caught.
    loop->run(30);
    EXPECT_EQ(player.state(), State::Seating);
    ASSERT_NE(client->connection().GetMeUserItem(), nullptr);
    EXPECT_FALSE(client->connection().GetMeUserItem()->IsSeated());
}

TEST_F(MatchPlayTest, AReconnectLogonBringsTheThreeUsersSeatedAsTheyPlay) {
    // The script is kept and a copy is played, because the test needs it to work out the step
    // index. Indices count from zero and step names from one, hence 9 for step 10.
    const MatchScript script = shipped("one-game.json");
    MatchPlayer& player = play(script);
    const std::size_t discard = script.firstStepOfGame(1) + 9;  // game 1 step 10, expect outCard
    player.dropBefore(discard);
    ASSERT_TRUE(runUntil([&] { return player.reconnects() == 1; }, 2000)) << player.report();
    // The first scene came at seating, the second is the restored table.
    ASSERT_TRUE(runUntil([&] { return client->scenes.size() == 2; }));
    for (int index = 0; index < 3; ++index) {
        IClientUserItem* user = client->connection().GetUserItemByIndex(index);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetChairID(), index);
        EXPECT_EQ(user->GetUserStatus(), 5) << "chair " << index;
    }
    // The discard that the drop cut off is made again on the restored table.
    ASSERT_TRUE(client->playToEnd(*loop)) << player.report();
    // The client records s9 twice, but the server received only two discards in all, s9 and s7.
    // The first s9 was therefore lost with the connection and not counted twice.
    EXPECT_EQ(std::count(client->moves.begin(), client->moves.end(), "discard s9"), 2);
    EXPECT_EQ(server.receivedOf(200, 1).size(), 2u);  // s9 once, s7 once
}

TEST_F(MatchPlayTest, AClientThatComesBackAtOnceIsRestoredAsAfterADrop) {
    const MatchScript script = shipped("one-game.json");
    MatchPlayer& player = play(script);
    const std::size_t peng = script.firstStepOfGame(1) + 18;  // game 1 step 19, expect operate
    ASSERT_TRUE(runUntil([&] { return player.position() == peng; })) << player.report();
    // The client closes and logs on again while the server is not polled: the server reads the
    // close and the new logon in one poll.
    client->connection().CloseConnect(10);
    ASSERT_TRUE(client->connect());
    // These frames go through the harness and not the loop, so the client's side advances while
    // the server stays unpolled.
    harness->frames(3);
    ASSERT_TRUE(client->playToEnd(*loop)) << player.report();
    EXPECT_EQ(player.reconnects(), 1);
    EXPECT_EQ(server.receivedOf(200, 2).size(), 2u);  // the peng once, the hu once
}

TEST_F(MatchPlayTest, AReconnectDuringADismissVoteIsToldTheVoteAgain) {
    // The restored table knows nothing of the vote: the server tells it again with the scene.
    MatchPlayer& player = playText(peertest::scriptWith(
        R"({"send": "dismissInfo", "agree": [1]}, {"drop": true}, {"reconnect": true},
           {"local": "refuseDismiss"}, {"expect": "dismissVote", "agree": false},
           {"send": "dismissInfo", "running": false})"));
    ASSERT_TRUE(client->playToEnd(*loop)) << player.report();
    // Three messages: the vote as first announced, the same vote told again after the reconnect,
    // and its end. The first two must be alike.
    ASSERT_EQ(client->dismissInfos.size(), 3u);
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(client->dismissInfos[i].cbRunning, 1);
        EXPECT_EQ(client->dismissInfos[i].dwAgreeCount, 1u);
        EXPECT_EQ(client->dismissInfos[i].dwAgreeChairs[0], 1u);
    }
    EXPECT_EQ(client->dismissInfos[2].cbRunning, 0);
    EXPECT_EQ(server.receivedOf(10, 406).size(), 1u) << "the client voted once";
}

TEST_F(MatchPlayTest, TheClientsTimedAnswersAreExpectedLikeAnyMove) {
    // A turn without a discard is answered with the go-on message, an empty offer with a pass.
    MatchPlayer& player = playText(peertest::scriptWith(
        R"({"send": "outCardNotify", "chair": 0, "must": false}, {"expect": "continue"},
           {"send": "putCard", "chair": 1}, {"send": "operateNotify", "mask": 0},
           {"expect": "operate", "action": "pass"}, {"send": "outFoulCard"})"));
    ASSERT_TRUE(client->playToEnd(*loop)) << player.report();
    // The go-on answer arrives as sub 3 and the pass as sub 2 with six zero bytes, each exactly
    // once.
    EXPECT_EQ(server.receivedOf(200, 3).size(), 1u);
    ASSERT_EQ(server.receivedOf(200, 2).size(), 1u);
    EXPECT_EQ(server.receivedOf(200, 2)[0].body, std::vector<uint8_t>(6, 0));
    // After the go-on nothing is due from the local player any more.
    EXPECT_FALSE(player.script().stateBefore(6).turnDue());
    // Seat tables are indexed by card index, so the raw value 0x0A has to be converted first.
    EXPECT_EQ(player.model().seat(1).passed[CGameLogic::getInstance()->SwitchToCardIndex(0x0A)],
              1);
}

TEST_F(MatchPlayTest, RawScenePauseAndObserverStepsDoWhatTheySay) {
    MatchPlayer& player = playText(peertest::scriptWith(
        R"({"send": "raw", "main": 200, "sub": 109, "body": "0a 01 00"},
           {"send": "statusPlay"}, {"expect": "dealFinished"}, {"pause": 0.5},
           {"send": "putCard", "chair": 1})"));
    std::vector<std::string> observed;
    std::vector<uint64_t> frameOf;
    // Installed before the loop steps, since the size check below needs every step to be observed.
    // Both vectors grow together, so frameOf[i] is the frame of observed[i].
    player.setStepObserver([&](std::size_t, const peers::ScriptStep& step) {
        observed.push_back(step.text);
        frameOf.push_back(engine::Director::getInstance()->getFrameCount());
    });
    ASSERT_TRUE(client->playToEnd(*loop)) << player.report();
    loop->run(5);  // the last record on its way

    ASSERT_EQ(observed.size(), player.script().steps().size());
    // Step 9 is index 8. The pause is index 7, so the time from index 6 to index 8 spans it: 0.5
    // seconds at 60 frames a second is 30 frames.
    EXPECT_EQ(observed.back(), "game 1 step 9 (send putCard)");
    // Half a second of frames between the pause's start and the step after it.
    EXPECT_GE(frameOf[8] - frameOf[6], 30u);
    // The raw bytes arrive as they are; the model never saw them, so the card from the stock
    // that follows is still the stock's first.
    const auto raw = std::find_if(client->gameMessages.begin(), client->gameMessages.end(),
                                  [](const auto& m) { return m.sub == 109; });
    ASSERT_NE(raw, client->gameMessages.end());
    EXPECT_EQ(raw->body, (std::vector<uint8_t>{0x0A, 0x01, 0x00}));
    EXPECT_EQ(client->gameMessages.back().body, (std::vector<uint8_t>{0x0A, 0x01, 0x00, 0x01}));
    // The scene sent in the middle of the game is the model's at that step; the client answers
    // it as it answers every StatusPlay, with a deal-finished message the script expects.
    ASSERT_EQ(client->scenes.size(), 2u);
    // Index 5 is the statusPlay step, which comes right after the raw step at index 4.
    EXPECT_EQ(client->scenes[1].body, peers::encode(player.script().stateBefore(5).statusPlay()));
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
    // The search has no end check: it relies on the script containing a reconnect step.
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
    // EXPECT_EQ takes its arguments by reference; the braces make a temporary copy, so no
    // reference is bound to the struct's field itself.
    EXPECT_EQ(uint32_t{atDrop.seat(0).weaves[0].dwWeaveKind}, kActionPeng);
    EXPECT_EQ(uint32_t{atDrop.seat(0).weaves[1].dwWeaveKind}, kActionWei);

    // Every message once: the restore adds only its own deal-finished message.
    EXPECT_EQ(scriptMessagesReceived(server), expectedAfterRestores(script, {reconnect}));
    // The totals balance: 10 - 20 + 10 is 0.
    EXPECT_EQ(player.model().totals().totals, (peers::ChairInts{10, -20, 10}));
    EXPECT_EQ(player.model().phase(), peers::MatchPhase::MatchOver);
}

// A drop before every step of a match: the client comes back to the scene of that step, the
// match goes on to its end, and the client sends nothing twice.
struct DropCase {
    std::string script;
    // Zero-based index into the whole script, as dropBefore() and stateBefore() take it, not a
    // step number within a game.
    std::size_t point;
};

class DropPointTest : public MatchPlayTest, public ::testing::WithParamInterface<DropCase> {};

// Runs while the parameters are generated, before a fixture exists, so it may use only free
// functions such as shipped().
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
    // The script may hold reconnects of its own, so the forced drop is merged with them. Sorting
    // puts the restores in the order they happen, which lets restores[k] match scenes[k + 1];
    // scene 0 is the first seating. With one scripted reconnect there are two restores and three
    // scenes.
    std::vector<std::size_t> restores = scriptedRestores(script);
    restores.push_back(drop.point);
    std::sort(restores.begin(), restores.end());
    EXPECT_EQ(player.reconnects(), static_cast<int>(restores.size()));
    ASSERT_EQ(client->scenes.size(), restores.size() + 1);
    for (std::size_t k = 0; k < restores.size(); ++k) {
        const peers::MatchModel& state = script.stateBefore(restores[k]);
        EXPECT_EQ(client->scenes[k + 1].status, state.sceneStatus());
        // The two scene kinds have different bodies, so the model's status at the restore decides
        // which one to encode.
        EXPECT_EQ(client->scenes[k + 1].body, state.sceneStatus() == peers::game::kStatusPlay
                                                  ? peers::encode(state.statusPlay())
                                                  : peers::encode(state.statusFree()))
            << "restore at step " << restores[k];
    }
    EXPECT_EQ(scriptMessagesReceived(server), expectedAfterRestores(script, restores))
        << "drop before step " << drop.point;
}

// Test names may hold only letters, digits and underscores, so the extension is cut and hyphens
// are replaced: one-game.json with point 12 gives one_game_before_step_12. The point keeps names
// unique within a suite.
std::string dropCaseName(const ::testing::TestParamInfo<DropCase>& info) {
    std::string name = info.param.script.substr(0, info.param.script.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name + "_before_step_" + std::to_string(info.param.point);
}

// Each script gets its own prefix, which must differ between instantiations of the same suite.
INSTANTIATE_TEST_SUITE_P(OneGame, DropPointTest, ::testing::ValuesIn(dropCases("one-game.json")),
                         dropCaseName);
INSTANTIATE_TEST_SUITE_P(FullMatch, DropPointTest,
                         ::testing::ValuesIn(dropCases("full-match.json")), dropCaseName);

}  // namespace
