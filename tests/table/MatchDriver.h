#pragma once

// Whole matches at the real table: the loopback room server plays a match script, and the
// local player's moves of the script are made with touches on the screen, as a player makes
// them: dragging a card over the line, tapping the operate buttons, the chi and luo rows, the
// ready button or the result's ok, the dismiss panel and the summary's out button.

#include <functional>
#include <optional>
#include <string>

#include "peers/MatchPlayer.h"
#include "peers/MatchScript.h"
#include "tests/table/TableWorld.h"

namespace tabletest {

inline peers::MatchScript shippedMatch(const std::string& name) {
    std::string error;
    auto script = peers::MatchScript::load(std::string(ZK_ASSET_DIR) + "/matches/" + name, error);
    EXPECT_TRUE(script.has_value()) << error;
    return script ? std::move(*script) : peers::MatchScript{};
}

class MatchFixture : public TableFixture {
protected:
    // The script's room server is the one the table connects to.
    peers::MatchPlayer& start(peers::MatchScript script) {
        match = &server.playMatch(std::move(script));
        EXPECT_TRUE(manager->connectGameServer(entry));
        return *match;
    }

    // Frames until the script ends or fails, making each local move as it falls due.
    bool playToEnd(int maxFrames = 60 * 600) {
        playUntil([] { return false; }, maxFrames);
        return match->finished();
    }

    // The same, stopping early when the condition holds (checked after each frame, before the
    // moves that fell due in it are made); true when it did.
    bool playUntil(const std::function<bool()>& condition, int maxFrames = 60 * 600) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (match->finished() || match->failed()) {
                break;
            }
            loop->step();
            if (condition()) {
                return true;
            }
            // A move can run frames of its own; the condition is looked at again before the
            // next one (a reconnect inside a move hands the moves out again).
            while (!condition()) {
                auto move = match->takeLocalMove();
                if (!move) {
                    break;
                }
                if (!make(*move)) {
                    ADD_FAILURE() << "could not make the move: " << move->describe() << "\n"
                                  << match->report() << "\n" << tableState();
                    return false;
                }
            }
        }
        return condition();
    }

    // Runs frames until the condition holds with nothing over the screen that blocks touches;
    // false when it did not, or when the connection came back meanwhile (the move is over).
    bool waitFor(const std::function<bool()>& ready, int frames = 60 * 30) {
        const bool met = runUntil(
            [&] { return interrupted() || (!LoadingOverlay::getInstance()->isShown() && ready()); }, frames);
        return met && !interrupted();
    }
    // The move being made was cut off by a reconnect: the server hands it out again, and the
    // player makes it anew on the restored table.
    bool interrupted() const { return match != nullptr && match->reconnects() != reconnectsAtMove; }
    // The table shows what the current move needs: the player is about to touch. False when
    // the connection came back meanwhile (the move is over).
    bool moveReady() {
        if (whenReady && !readyReported) {
            readyReported = true;
            whenReady(currentMove);
        }
        return !interrupted();
    }
    bool visible(engine::Node* node) const { return node != nullptr && utility::isNodeVisible(node); }

    // True when the move was made, or given up because a reconnect cut it off.
    bool make(const peers::LocalMove& move) {
        reconnectsAtMove = match->reconnects();
        currentMove = move;
        readyReported = false;
        const bool made = touchFor(move);
        if (interrupted()) {
            moves.push_back(move.describe() + " (cut off)");
            return true;
        }
        moves.push_back(move.describe());
        return made;
    }

    bool touchFor(const peers::LocalMove& move) {
        if (beforeMove) {
            beforeMove(move);
        }
        using Kind = peers::LocalMove::Kind;
        switch (move.kind) {
            case Kind::Discard: return discard(move.card);
            case Kind::PressChi: return tap("btnChi");
            case Kind::ChooseChi: return chooseChi(move.chiRow, move.luoRow);
            case Kind::Peng: return tap("btnPeng");
            case Kind::Hu: return tap("btnHu");
            case Kind::Pass: return tap("btnGuo");
            case Kind::Ready: return ready();
            case Kind::AskDismiss: return tap("btnDismiss");
            case Kind::AgreeDismiss: return tapNode([this] { return table().m_pBtnAgree; });
            case Kind::RefuseDismiss: return tapNode([this] { return table().m_pBtnReject; });
            case Kind::Leave:
                return tapNode([this]() -> engine::Node* {
                    engine::Node* summary = table().getChildByTag(ZKMJGameScence::kMatchSummaryTag);
                    return summary ? ui::seekByName(summary, "btnOut") : nullptr;
                });
        }
        return false;
    }

    // What the table shows, for a failure message.
    std::string tableState() const {
        std::string hand;
        for (const auto& card : seat(0).m_HandCards) {
            hand += " " + std::to_string(card->m_cbCardData);
        }
        return "hand:" + hand + "; current " + std::to_string(table().m_wCurrentUser) + ", may discard " +
               std::to_string(seat(0).m_bCanOutCard) + ", hand locked " + std::to_string(seat(0).m_bHandLocked) +
               ", touching " + std::to_string(seat(0).m_bTouching) + ", pending " + std::to_string(seat(0).m_iPendingMoves) + ", state " + std::to_string(table().getGameState()) +
               ", overlay " + (LoadingOverlay::getInstance()->isShown() ? "shown" : "gone");
    }

    bool tapNode(const std::function<engine::Node*()>& find) {
        if (!waitFor([&] { return visible(find()); })) {
            return false;
        }
        if (!moveReady()) {
            return false;
        }
        click(find());
        return true;
    }
    bool tap(const char* name) {
        return tapNode([this, name] { return node(name); });
    }

    bool ready() {
        auto target = [this]() -> engine::Node* {
            engine::Node* result = table().getChildByName(ZKMJGameScence::kWinLayerName);
            engine::Node* ok = result ? ui::seekByName(result, "ok") : nullptr;
            return visible(ok) ? ok : node("ready_btn");
        };
        return tapNode(target);
    }

    // Drags the card over the line; a hand that is still moving is given time, and a drop the
    // table refused is tried again.
    bool discard(uint8_t code) {
        const std::size_t before = sentGame(game_cmd::SUB_C_OUT_CARD).size();
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (!waitFor([&] { return handCard(code) != nullptr && seat(0).m_bCanOutCard != 0; })) {
                return false;
            }
            if (!moveReady()) {
                return false;
            }
            const engine::Vec2 from = centreOf(handCard(code));
            loop->drag({from, {from.x, 420.0f}, {from.x, 540.0f}});
            if (sentGame(game_cmd::SUB_C_OUT_CARD).size() > before) {
                return true;
            }
            runFor(0.5);
        }
        return false;
    }

    bool tapRow(engine::Node* panel, int index) {
        if (!waitFor([&] { return visible(panel) && static_cast<int>(choiceRows(panel).size()) > index; })) {
            return false;
        }
        if (!moveReady()) {
            return false;
        }
        harness->tap(centreOf(choiceRows(panel)[static_cast<std::size_t>(index)]));
        loop->step();
        return true;
    }
    bool chooseChi(int row, int luo) {
        if (!tapRow(table().m_pSelectChiBg, row)) {
            return false;
        }
        return luo < 0 || tapRow(table().m_pSelectLuoBg.get(), luo);
    }

    peers::MatchPlayer* match = nullptr;
    std::vector<std::string> moves;
    // Called before each local move is made, to look at the screen the player sees then.
    std::function<void(const peers::LocalMove&)> beforeMove;
    // Called once per move when the table shows what the move needs, right before the touch.
    std::function<void(const peers::LocalMove&)> whenReady;

private:
    int reconnectsAtMove = 0;
    peers::LocalMove currentMove;
    bool readyReported = false;
};

}  // namespace tabletest
