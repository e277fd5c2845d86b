// Whole matches played at the real table against the loopback room server's match scripts,
// the local player's moves made with touches; and a dropped connection in a turn.

#include "platform/ui/Layout.h"
#include "seat/WinLayer.h"
#include "tests/table/MatchDriver.h"

namespace {

using namespace tabletest;

std::array<uint8_t, 20> handOf(const peers::MatchModel& model) {
    std::array<uint8_t, 20> counts{};
    const auto& hand = model.seat(model.localChair()).hand;
    std::copy(hand.begin(), hand.end(), counts.begin());
    return counts;
}

TEST_F(MatchFixture, TheOneGameMatchPlaysFromSeatingToTheSummary) {
    start(shippedMatch("one-game.json"));
    ASSERT_TRUE(playToEnd()) << match->report();
    EXPECT_EQ(moves, (std::vector<std::string>{"press ready", "discard s9", "press peng", "discard s7",
                                                "press hu", "press ready", "leave the table"}));
    // The summary's out button stood the player up, and the room server's answer took him
    // back to the lobby.
    EXPECT_EQ(server.receivedOf(3, 2).size(), 1u);
    EXPECT_TRUE(runUntil([] { return engine::Director::getInstance()->getRunningScene()->getName() == "lobbyRoot"; }));
}

TEST_F(MatchFixture, TheFullMatchPlaysEveryGameThroughItsDropAndVotesToTheSummary) {
    // The chi of game 1 comes right after the local discard, while a hand card still slides into
    // the gap: the hand must unlock all the same.
    start(shippedMatch("full-match.json"));
    int gamesSeen = 0;
    match->setStepObserver([&](std::size_t, const peers::ScriptStep&) {
        gamesSeen = std::max(gamesSeen, match->currentGame());
    });
    // The player leaves from the match summary: look at it first.
    bool summaryShown = false;
    beforeMove = [&](const peers::LocalMove& move) {
        if (move.kind != peers::LocalMove::Kind::Leave) {
            return;
        }
        summaryShown = waitFor([this] { return visible(table().getChildByTag(ZKMJGameScence::kMatchSummaryTag)); });
        runFor(1.0);
        EXPECT_TRUE(harness->capturePng(capturePath("table-full-match-summary.png")));
    };
    ASSERT_TRUE(playToEnd()) << match->report();
    EXPECT_TRUE(summaryShown);
    EXPECT_EQ(gamesSeen, 3);
    EXPECT_GE(match->reconnects(), 1) << "the dropped connection came back";
    EXPECT_EQ(moves.back(), "leave the table");
    EXPECT_TRUE(runUntil([] { return engine::Director::getInstance()->getRunningScene()->getName() == "lobbyRoot"; }));
}

// Game 1 of the full match, won by chair 2 on the local player's s8: its ti of s10 and kan of
// b7, then the groups of its hand.
std::string textOf(engine::Node* parent, const std::string& name) {
    auto* label = parent != nullptr ? ui::findWidget<ui::Text>(parent, name) : nullptr;
    return label != nullptr ? label->getString() : "<none>";
}

void expectFirstResult(const WinLayer& result) {
    engine::Node* columns = ui::seekByName(result.m_pRootNode, "weaveLayout");
    ASSERT_NE(columns, nullptr);
    std::vector<std::string> huXi;
    engine::Node* ringed = nullptr;
    for (engine::Node* column : columns->getChildren()) {
        huXi.push_back(textOf(column, "score"));
        if (column->getChildByName("huCircle") != nullptr) {
            ringed = column;
        }
    }
    EXPECT_EQ(huXi, (std::vector<std::string>{"9", "6", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(textOf(ui::seekByName(result.m_pRootNode, "accountLayout"), "textTotal"), "15");
    EXPECT_EQ(textOf(ui::seekByName(result.m_pRootNode, "huLayout"), "textHuduo"), "+15");
    ASSERT_NE(ringed, nullptr) << "the winning card is ringed";
    EXPECT_TRUE(ringed->getChildByName("huCircle")->isVisible());
}

TEST_F(MatchFixture, TheResultOfAWonGameShowsHuXiThatAddUpAndRingsTheWinningCard) {
    start(shippedMatch("full-match.json"));
    // The second ready is the ok of game 1's result: look at the result before it goes.
    int readies = 0;
    bool seen = false;
    beforeMove = [&](const peers::LocalMove& move) {
        if (move.kind != peers::LocalMove::Kind::Ready || ++readies != 2) {
            return;
        }
        WinLayer* result = nullptr;
        seen = waitFor([&] {
            result = dynamic_cast<WinLayer*>(table().getChildByName(ZKMJGameScence::kWinLayerName));
            return result != nullptr && result->m_pRootNode != nullptr;
        });
        if (seen) {
            expectFirstResult(*result);
            EXPECT_TRUE(harness->capturePng(capturePath("table-full-match-first-result.png")));
        }
    };
    ASSERT_TRUE(playToEnd()) << match->report();
    EXPECT_TRUE(seen);
}

TEST_F(MatchFixture, AnOpponentsDealtTiIsLaidAtHisSeat) {
    start(shippedMatch("full-match.json"));
    // Game 1: chair 2 was dealt four s10 and three b7; look when the local player first
    // discards.
    bool looked = false;
    beforeMove = [&](const peers::LocalMove& move) {
        if (move.kind != peers::LocalMove::Kind::Discard || looked) {
            return;
        }
        looked = true;
        const ZKMJPlayer& west = *table().getPlayerByChairID(2);
        ASSERT_EQ(west.m_cbWeaveCount, 2);
        EXPECT_EQ(uint32_t{west.m_WeaveItemArray[0].dwWeaveKind}, kActionTi);
        EXPECT_EQ(uint16_t{west.m_WeaveItemArray[0].cbCenterCard}, 0x0A);
        EXPECT_EQ(uint32_t{west.m_WeaveItemArray[1].dwWeaveKind}, kActionKan);
        int cardsShown = 0;
        for (engine::Node* column : west.m_pWeaveNode->getChildren()) {
            for (engine::Node* place : column->getChildren()) {
                cardsShown += place->getName().starts_with("card_") && place->isVisible() ? 1 : 0;
            }
        }
        EXPECT_EQ(cardsShown, 4 + 3) << "a column of four backs and one of three";
        EXPECT_TRUE(harness->capturePng(capturePath("table-full-match-dealt-ti.png")));
    };
    ASSERT_TRUE(playToEnd()) << match->report();
    EXPECT_TRUE(looked);
}

TEST_F(MatchFixture, AConnectionDroppedAtTheLocalTurnRestoresTheTableAsItWas) {
    peers::MatchScript script = shippedMatch("one-game.json");
    // The second discard of the local player: the drop comes right before its turn notice.
    std::size_t turn = 0;
    int notices = 0;
    for (std::size_t i = 0; i < script.steps().size(); ++i) {
        const peers::ScriptStep& step = script.steps()[i];
        if (step.kind == peers::ScriptStep::Kind::Local && step.move.kind == peers::LocalMove::Kind::Discard &&
            ++notices == 2) {
            turn = i;
            break;
        }
    }
    ASSERT_GT(turn, 0u);
    const std::array<uint8_t, 20> handAtTurn = handOf(script.stateBefore(turn));
    start(std::move(script));
    match->dropBefore(turn);
    ASSERT_TRUE(playUntil([&] { return match->reconnects() == 1 && match->hasLocalMove(); }, 60 * 60))
        << match->report();
    runFor(0.5);
    // The hand, the turn and the duty to discard are back as the server holds them.
    EXPECT_EQ(handCounts(), handAtTurn);
    EXPECT_EQ(table().m_wCurrentUser, 0);
    EXPECT_EQ(seat(0).m_bCanOutCard, 1);
    EXPECT_EQ(table().getPlayerByChairID(1)->m_cbWeaveCount, 1) << "the wei of chair 1";
    ASSERT_TRUE(harness->capturePng(capturePath("table-restored-turn.png")));
    ASSERT_TRUE(playToEnd()) << match->report();
    // Every discard went out once: nothing was sent twice across the drop.
    EXPECT_EQ(sentGame(game_cmd::SUB_C_OUT_CARD).size(), 2u);
    EXPECT_EQ(server.countOf(100, 2), 2u) << "two readies: before the game and after it";
}

}  // namespace
