// The connection lost at every boundary of the shipped matches, at the real table: dropped by
// the room server before a step, timed out for want of heartbeats, or closed by the phone's
// background in the middle of a turn (also with a card held up by the finger). The watch brings
// it back; the room server answers with the scene of the match as it stands, and holds there
// while the test looks at the restored table. The table must show the hand, weaves, passed
// cards, turn and offer of the server's game, then play on exactly as in a run without the loss
// (the same screen at every later move), and the client must send every message once.

#include <algorithm>
#include <cctype>
#include <map>

#include "peers/CardNames.h"
#include "platform/engine/Director.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "tests/peers/ScriptMessages.h"
#include "tests/table/MatchDriver.h"

namespace {

using namespace tabletest;
using peers::LocalMove;
using peers::ScriptStep;

// How the connection is lost.
enum class Loss {
    Drop,                     // the room server closes it before the step
    HeartbeatTimeout,         // the server stops answering keep-alives while a move is due
    Background,               // the app goes to the background while a move is due
    BackgroundWhileDragging,  // the same with the card to discard held above the hand
};

struct Boundary {
    std::string script;  // under assets/matches
    std::size_t step = 0;
    Loss loss = Loss::Drop;
    std::string name;
};

// The cards as names, sorted: an order-free picture of a set of cards.
std::string sortedNames(std::vector<uint8_t> cards) {
    std::sort(cards.begin(), cards.end());
    return peers::cardListName(cards);
}

std::vector<uint8_t> cardsOfCounts(const uint8_t* counts) {
    std::vector<uint8_t> cards;
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        cards.insert(cards.end(), counts[index], CGameLogic::getInstance()->SwitchToCardData(index));
    }
    return cards;
}

// A weave as the player sees it: its kind and its cards (the order inside a chi's column is
// the server's when restored, the table's own when played: not compared).
std::string weaveText(const tagWeaveItem& weave) {
    const uint8_t count = std::min<uint8_t>(weave.cbCardCount, 4);
    return peers::actionMaskName(weave.dwWeaveKind) + " " +
           sortedNames(std::vector<uint8_t>(weave.cbCardData, weave.cbCardData + count));
}

// The pictures a node shows: every visible image and card under it.
void picturesUnder(engine::Node* node, std::vector<std::string>& out) {
    if (!node->isVisible()) {
        return;
    }
    if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        out.push_back(image->getImageName());
    } else if (auto* card = dynamic_cast<Card*>(node)) {
        out.push_back(card->getPictureName());
    }
    for (engine::Node* child : node->getChildren()) {
        picturesUnder(child, out);
    }
}

std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

// Time for the flights of the last records to land before the screen is looked at.
constexpr double kSettleSeconds = 1.0;

class ReconnectTest : public MatchFixture, public ::testing::WithParamInterface<Boundary> {
protected:
    // What the player sees of the game, seat by seat (by chair) and in the middle: what a run
    // without the loss must show alike at the same move.
    std::string tableShown() const {
        const bool playing = table().getGameState() == ZKMJGameScence::kStatePlaying;
        std::string text = playing ? "playing\n" : "between games\n";
        for (int chair = 0; chair < 3; ++chair) {
            const ZKMJPlayer& seat = *table().getPlayerByChairID(chair);
            text += "chair " + std::to_string(chair) + "\n";
            if (&seat == table().getSelfPlayer()) {
                text += "  hand " + handShown(playing) + "\n";
            }
            std::vector<std::string> weaves;
            for (int i = 0; i < std::min<int>(seat.m_cbWeaveCount, ZKMJPlayer::kMaxWeaveCount); ++i) {
                weaves.push_back(weaveText(seat.m_WeaveItemArray[i]));
            }
            text += "  weaves " + join(weaves, ", ") + "\n";
            std::vector<std::string> columns;
            for (engine::Node* column : seat.m_pWeaveNode->getChildren()) {
                std::vector<std::string> pictures;
                picturesUnder(column, pictures);
                std::sort(pictures.begin(), pictures.end());
                columns.push_back("[" + join(pictures, " ") + "]");
            }
            text += "  weave columns " + join(columns, " ") + "\n";
            std::vector<std::string> cells;
            picturesUnder(seat.m_pFoulNode, cells);
            std::sort(cells.begin(), cells.end());
            text += "  passed " + sortedNames(seat.m_FoulCards) + " shown as " + join(cells, " ") + "\n";
        }
        text += "turn " + turnShown() + "\n";
        text += "offer " + offerShown() + "\n";
        const bool result = table().getChildByName(ZKMJGameScence::kWinLayerName) != nullptr;
        text += std::string("result ") + (result ? "shown" : "none") + ", summary " +
                (visible(table().getChildByTag(ZKMJGameScence::kMatchSummaryTag)) ? "shown" : "none") + "\n";
        return text;
    }

    // The hand: the cards in it and, in a game, the counts the seat keeps when they differ.
    std::string handShown(bool withCounts = true) const {
        std::vector<uint8_t> shown;
        for (const auto& card : seat(0).m_HandCards) {
            if (card->getParent() == seat(0).m_pHandNode && card->isVisible()) {
                shown.push_back(card->m_cbCardData);
            }
        }
        const std::string cards = sortedNames(shown);
        const std::string counts = sortedNames(cardsOfCounts(seat(0).m_cbCardIndex));
        return cards == counts || !withCounts ? cards : cards + " but counts " + counts;
    }

    std::string turnShown() const {
        if (seat(0).m_bCanOutCard == 0) {
            return "not the local player's to discard";
        }
        // The ring blinks: it points while it is shown or blinking.
        engine::ProgressTimer* ring = table().m_pDirection;
        const bool pointed = ring != nullptr && (ring->isVisible() || ring->getNumberOfRunningActions() > 0);
        return "the local player's to discard, the ring " +
               (pointed ? "at " + std::to_string(static_cast<int>(ring->getRotation())) : std::string("hidden"));
    }

    std::string offerShown() const {
        if (!visible(table().m_pOperateNode)) {
            return "none";
        }
        std::vector<std::string> buttons;
        const std::pair<const char*, ui::Button*> named[] = {
            {"chi", table().m_pBtnChi}, {"peng", table().m_pBtnPeng}, {"hu", table().m_pBtnHu}, {"guo", table().m_pBtnGuo}};
        for (const auto& [name, button] : named) {
            if (visible(button)) {
                buttons.push_back(std::string(name) + (button->isEnabled() ? "" : " (off)"));
            }
        }
        std::string text = join(buttons, " ");
        if (visible(table().m_pSelectChiBg)) {
            text += "; chi rows " + std::to_string(choiceRows(table().m_pSelectChiBg).size());
        }
        if (visible(table().m_pSelectLuoBg.get())) {
            text += "; luo rows " + std::to_string(choiceRows(table().m_pSelectLuoBg.get()).size());
        }
        return text;
    }

    // How the restored table differs from the server's game before `step`; empty when not.
    std::vector<std::string> differencesFromServer(std::size_t step) const {
        const peers::MatchModel& game = match->script().stateBefore(step);
        std::vector<std::string> found;
        const auto expect = [&](bool holds, const std::string& what) {
            if (!holds) {
                found.push_back(what);
            }
        };
        const bool playing = game.phase() == peers::MatchPhase::Playing;
        expect(table().getGameState() == (playing ? ZKMJGameScence::kStatePlaying : ZKMJGameScence::kStateFree),
               "game state " + std::to_string(table().getGameState()));
        const uint16_t local = game.localChair();
        // Between games the table may still show the last game's end; only play is excluded.
        for (uint16_t chair = 0; playing && chair < 3; ++chair) {
            const ZKMJPlayer& shown = *table().getPlayerByChairID(chair);
            const peers::SeatModel& held = game.seat(chair);
            const std::string who = "chair " + std::to_string(chair) + " ";
            std::vector<std::string> weaves;
            for (const tagWeaveItem& weave : held.weaves) {
                weaves.push_back(weaveText(weave));
            }
            std::vector<std::string> seen;
            for (int i = 0; i < shown.m_cbWeaveCount; ++i) {
                seen.push_back(weaveText(shown.m_WeaveItemArray[i]));
            }
            expect(seen == weaves, who + "weaves " + join(seen, ", ") + ", the server's " + join(weaves, ", "));
            expect(shown.m_pWeaveNode->getChildrenCount() == weaves.size(),
                   who + "shows " + std::to_string(shown.m_pWeaveNode->getChildrenCount()) + " weave columns");
            const std::string passed = sortedNames(cardsOfCounts(held.passed.data()));
            expect(sortedNames(shown.m_FoulCards) == passed,
                   who + "passed " + sortedNames(shown.m_FoulCards) + ", the server's " + passed);
            expect(shown.m_pFoulNode->getChildrenCount() == shown.m_FoulCards.size(),
                   who + "shows " + std::to_string(shown.m_pFoulNode->getChildrenCount()) + " passed cards");
            if (chair == local) {
                const std::string hand = sortedNames(cardsOfCounts(held.hand.data()));
                expect(handShown() == hand, "hand " + handShown() + ", the server's " + hand);
            }
        }
        const bool mustDiscard = playing && game.turnDue() && game.mustDiscard() && game.current() == local;
        expect((seat(0).m_bCanOutCard != 0) == mustDiscard, "turn: " + turnShown());
        if (mustDiscard) {
            expect(table().m_wCurrentUser == local, "the turn on chair " + std::to_string(table().m_wCurrentUser));
        }
        const bool offered = playing && game.offer() && !game.offer()->answered &&
                             static_cast<int32_t>(game.offer()->mask) > 0;
        expect(visible(table().m_pOperateNode) == offered, "offer: " + offerShown());
        if (offered) {
            expect(table().m_dwActionMask == game.offer()->mask,
                   "offer of " + peers::actionMaskName(table().m_dwActionMask) + ", the server's " +
                       peers::actionMaskName(game.offer()->mask));
        }
        for (const std::string& fault : cardsUnaccounted()) {
            found.push_back(fault);
        }
        return found;
    }

    // In a game the hand shows the cards its counts hold, and no card shows more often than
    // the deck holds it.
    std::vector<std::string> cardsUnaccounted() const {
        std::vector<std::string> found;
        if (table().getGameState() == ZKMJGameScence::kStatePlaying &&
            handShown() != handShown(/*withCounts=*/false)) {
            found.push_back("hand " + handShown());
        }
        if (!noCardTwice()) {
            found.push_back("a card shows more often than the deck holds it");
        }
        return found;
    }

    // No card shows more than four times across the hand, the weaves and the passed cards.
    bool noCardTwice() const {
        std::map<uint8_t, int> seen;
        for (const auto& card : seat(0).m_HandCards) {
            ++seen[card->m_cbCardData];
        }
        for (int view = 0; view < 3; ++view) {
            const ZKMJPlayer& shown = seat(view);
            for (int i = 0; i < shown.m_cbWeaveCount; ++i) {
                const tagWeaveItem& weave = shown.m_WeaveItemArray[i];
                for (int k = 0; k < std::min<int>(weave.cbCardCount, 4); ++k) {
                    ++seen[weave.cbCardData[k]];
                }
            }
            for (uint8_t card : shown.m_FoulCards) {
                ++seen[card];
            }
        }
        return std::all_of(seen.begin(), seen.end(), [](const auto& seenCard) { return seenCard.second <= 4; });
    }

    // Plays the whole script, writing down the screen at every move (by the move's step) and
    // the differences from the server's game at every restore.
    struct Run {
        std::map<std::size_t, std::string> screens;
        // What the restores left unlike the server's game, and cards shown twice or lost.
        std::vector<std::string> faults;
        bool finished = false;
        std::string report;
        std::vector<std::size_t> restores;
        std::vector<std::string> messages;
        std::vector<std::string> expectedMessages;
    };

    // `loss` none: the run without a loss.
    Run play(peers::MatchScript script, const Boundary* loss = nullptr) {
        Run run;
        const std::size_t firstFrame = server.received().size();
        start(std::move(script));
        match->holdAfterReconnects(true);
        if (loss != nullptr && loss->loss == Loss::Drop) {
            match->dropBefore(loss->step);
        }
        whenReady = [&](const LocalMove& move) {
            // The cards in flight land first.
            loop->runFor(kSettleSeconds);
            const std::size_t step = stepOfMove(move);
            run.screens[step] = tableShown();
            for (const std::string& fault : cardsUnaccounted()) {
                run.faults.push_back("at " + match->script().steps()[step].text + ": " + fault);
            }
            if (loss != nullptr) {
                loseAt(*loss, move);
            }
        };
        std::size_t restoresSeen = 0;
        const auto restored = [&] { return match->held() || match->restorePositions().size() > restoresSeen; };
        while (!match->finished() && !match->failed()) {
            if (!playUntil(restored)) {
                break;
            }
            // The restored table, before the server goes on.
            while (restoresSeen < match->restorePositions().size()) {
                loop->runFor(kSettleSeconds);
                const std::size_t at = match->restorePositions()[restoresSeen++];
                for (const std::string& fault : differencesFromServer(at)) {
                    run.faults.push_back("restored before " + match->script().steps()[at].text + ": " + fault);
                }
            }
            match->release();
        }
        run.finished = match->finished();
        run.report = match->report() + "\nmoves: " + join(moves, ", ") + "\n" + tableState();
        run.restores = match->restorePositions();
        run.messages = peertest::scriptMessagesReceived(server, firstFrame);
        run.expectedMessages = peertest::expectedAfterRestores(match->script(), run.restores, true);
        whenReady = nullptr;
        return run;
    }

    // The step of a move that is due: the server stands at the first expect after it, and
    // steps of one kind do not follow each other there.
    std::size_t stepOfMove(const LocalMove& move) const {
        const auto& steps = match->script().steps();
        for (std::size_t i = std::min(match->position(), steps.size()); i-- > 0;) {
            if (steps[i].kind == ScriptStep::Kind::Local && steps[i].move.kind == move.kind) {
                return i;
            }
        }
        return steps.size();
    }

    // A world of its own for the run without the loss.
    void restartWorld() {
        TearDown();
        moves.clear();
        match = nullptr;
        SetUp();
    }

    // Loses the connection as the boundary says while the move of its step is due, and runs
    // frames until the client is back.
    void loseAt(const Boundary& boundary, const LocalMove& move) {
        if (lost || stepOfMove(move) != boundary.step) {
            return;
        }
        lost = true;
        const std::size_t restores = match->restorePositions().size();
        const auto back = [&] { return match->restorePositions().size() > restores; };
        engine::Director* director = engine::Director::getInstance();
        switch (boundary.loss) {
            case Loss::Drop:
                return;
            case Loss::HeartbeatTimeout:
                server.setAnswerKeepAlive(false);
                ASSERT_TRUE(runUntil([&] { return match->state() == peers::MatchPlayer::State::AwaitingReconnect; },
                                     60 * 15))
                    << "the watch noticed no missing heartbeat";
                server.setAnswerKeepAlive(true);
                break;
            case Loss::BackgroundWhileDragging: {
                Card* card = handCard(move.card);
                ASSERT_NE(card, nullptr);
                const engine::Vec2 from = centreOf(card);
                harness->touchDown(from);
                run(1);
                harness->touchMove({from.x, 480.0f});
                run(1);
                // The system takes the touch away as the app leaves the screen.
                harness->touchCancel({from.x, 480.0f});
                [[fallthrough]];
            }
            case Loss::Background:
                director->stopAnimation();
                manager->applicationDidEnterBackground();
                run(60 * 5);  // no frame runs in the background
                director->startAnimation();
                manager->applicationWillEnterForeground();
                break;
        }
        ASSERT_TRUE(runUntil(back, 60 * 30)) << "the connection did not come back";
    }

    bool lost = false;
};

TEST_P(ReconnectTest, TheTableComesBackAsTheServerHoldsItAndPlaysOnAsWithoutTheLoss) {
    const Boundary& boundary = GetParam();
    const Run reference = play(shippedMatch(boundary.script));
    ASSERT_TRUE(reference.finished) << reference.report;
    EXPECT_TRUE(reference.faults.empty()) << join(reference.faults, "\n");

    restartWorld();
    const Run lossy = play(shippedMatch(boundary.script), &boundary);
    const std::string where = "lost before " + match->script().steps()[boundary.step].text;
    ASSERT_TRUE(lossy.finished) << where << "\n" << lossy.report;
    EXPECT_TRUE(lossy.faults.empty()) << where << "\n" << join(lossy.faults, "\n");
    EXPECT_EQ(lossy.restores.size(), reference.restores.size() + 1) << where;
    // Nothing sent twice: every message the script expects once, and one deal-finished
    // message per restore into a running game.
    EXPECT_EQ(lossy.messages, lossy.expectedMessages) << where;
    // Every move shows the screen of the run without the loss.
    EXPECT_EQ(lossy.screens.size(), reference.screens.size()) << where;
    for (const auto& [step, screen] : lossy.screens) {
        const auto same = reference.screens.find(step);
        ASSERT_NE(same, reference.screens.end()) << where << ": a move at " << match->script().steps()[step].text;
        EXPECT_EQ(screen, same->second) << where << ", at " << match->script().steps()[step].text;
    }
}

// Camel case of a step's text: "game 1 step 10 (expect outCard)" -> "Game1Step10ExpectOutCard".
std::string camel(const std::string& text) {
    std::string name;
    bool upper = true;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

bool isTurnMove(LocalMove::Kind kind) {
    using Kind = LocalMove::Kind;
    return kind == Kind::Discard || kind == Kind::PressChi || kind == Kind::Peng || kind == Kind::Hu ||
           kind == Kind::Pass;
}

// Every drop point of the script; and every move of a turn for the losses that the client
// notices by itself.
std::vector<Boundary> boundariesOf(const std::string& file) {
    const peers::MatchScript script = shippedMatch(file);
    const std::string prefix = camel(file.substr(0, file.find('.')));
    std::vector<Boundary> boundaries;
    const auto add = [&](std::size_t step, Loss loss, const char* lossName) {
        boundaries.push_back({file, step, loss, prefix + "_" + camel(script.steps()[step].text) + "_" + lossName});
    };
    for (std::size_t point : script.dropPoints()) {
        add(point, Loss::Drop, "Drop");
    }
    for (std::size_t step = 0; step < script.steps().size(); ++step) {
        const ScriptStep& local = script.steps()[step];
        if (local.kind != ScriptStep::Kind::Local || !isTurnMove(local.move.kind)) {
            continue;
        }
        add(step, Loss::HeartbeatTimeout, "HeartbeatTimeout");
        add(step, Loss::Background, "Background");
        if (local.move.kind == LocalMove::Kind::Discard) {
            add(step, Loss::BackgroundWhileDragging, "BackgroundWhileDragging");
        }
    }
    return boundaries;
}

std::string boundaryName(const ::testing::TestParamInfo<Boundary>& info) { return info.param.name; }

void PrintTo(const Boundary& boundary, std::ostream* out) { *out << boundary.name; }

INSTANTIATE_TEST_SUITE_P(OneGame, ReconnectTest, ::testing::ValuesIn(boundariesOf("one-game.json")), boundaryName);
INSTANTIATE_TEST_SUITE_P(FullMatch, ReconnectTest, ::testing::ValuesIn(boundariesOf("full-match.json")),
                         boundaryName);

}  // namespace
