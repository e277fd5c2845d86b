/*
 * Turns one scripted move into touches and reports whether the table allowed it. make() picks the
 * touches by the kind of move; taps, row choices and drags first go through waitUntilUsable(),
 * which lets the FrameWaiter run frames until the wanted node can be touched. Nodes are looked up
 * again on each check, because the table and its panels can come and go between frames. A tap
 * counts as made once it is sent, while discard() also needs the room server's count of discards
 * to rise.
 */
#include "host/MatchPilot.h"

#include "platform/framework/NetProtocol.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WidgetFind.h"
#include "peers/FakeRoomServer.h"
#include "peers/GameRecords.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"
#include "host/Screens.h"
#include "table/ZKMJGameScence.h"

namespace host {
namespace {

// A drag ends this high on the screen: well over the table's discard line.
constexpr float kDropHeight = 540.0f;
// The drag stops here for one frame on its way up, so the table sees two moves instead of one
// jump.
constexpr float kHalfwayHeight = 420.0f;
// A drop the table refused (a hand still closing a gap) is tried again after this long.
constexpr double kRetrySeconds = 0.5;
// With kRetrySeconds after each refused drop, 20 tries spend about 10 seconds in pauses, besides
// the waits for the hand to be ready.
constexpr int kDiscardAttempts = 20;

}  // namespace

MatchPilot::MatchPilot(FrameWaiter& waiter, const peers::FakeRoomServer& room) : waiter_(waiter), room_(room) {}

ZKMJGameScence* MatchPilot::table() const { return screens::shownTable(); }

std::vector<engine::Node*> MatchPilot::choiceRows(const engine::Node* panel) {
    std::vector<engine::Node*> rows;
    if (panel != nullptr) {
        for (engine::Node* child : panel->getChildren()) {
            // Rows keep the panel's child order, so the row index of a move counts only the
            // children of this name, starting at 0.
            if (child->getName() == "selectChiItem") {
                rows.push_back(child);
            }
        }
    }
    return rows;
}

bool MatchPilot::make(const peers::LocalMove& move, std::string& error) {
    using Kind = peers::LocalMove::Kind;
    bool made = false;
    switch (move.kind) {
        case Kind::Discard: made = discard(move.card); break;
        case Kind::PressChi: made = tapButton("btnChi"); break;
        case Kind::ChooseChi: made = chooseChi(move.chiRow, move.luoRow); break;
        case Kind::Peng: made = tapButton("btnPeng"); break;
        case Kind::Hu: made = tapButton("btnHu"); break;
        case Kind::Pass: made = tapButton("btnGuo"); break;
        case Kind::Ready: made = ready(); break;
        case Kind::AskDismiss: made = tapButton("btnDismiss"); break;
        case Kind::AgreeDismiss:
            made = tapWhenShown([this]() -> engine::Node* { return table() ? table()->m_pBtnAgree : nullptr; });
            break;
        case Kind::RefuseDismiss:
            made = tapWhenShown([this]() -> engine::Node* { return table() ? table()->m_pBtnReject : nullptr; });
            break;
        case Kind::Leave:
            made = tapWhenShown([this]() -> engine::Node* {
                engine::Node* summary = table() ? table()->getChildByTag(ZKMJGameScence::kMatchSummaryTag) : nullptr;
                return summary ? ui::seekByName(summary, "btnOut") : nullptr;
            });
            break;
    }
    if (!made) {
        error = "the table did not let the player " + move.describe();
    }
    return made;
}

// Nothing over the screen that swallows touches (the loading overlay), and the thing ready.
bool MatchPilot::waitUntilUsable(const std::function<bool()>& ready) {
    return waiter_.waitFor([&] { return !screens::overlayShown() && ready(); }, kMoveWaitSeconds);
}

bool MatchPilot::tapWhenShown(const std::function<engine::Node*()>& find) {
    if (!waitUntilUsable([&] { return screens::visible(find()); })) {
        return false;
    }
    // The wait ends without running another frame once its condition holds, so this second find()
    // still gives the node just seen visible.
    screens::tapNode(find());
    waiter_.frame();
    return true;
}

bool MatchPilot::tapButton(const char* name) {
    return tapWhenShown([this, name]() -> engine::Node* {
        return table() ? ui::seekByName(table()->m_pRootNode, name) : nullptr;
    });
}

// The result layer's ok while a result is shown, else the table's ready button.
bool MatchPilot::ready() {
    return tapWhenShown([this]() -> engine::Node* {
        if (table() == nullptr) {
            return nullptr;
        }
        engine::Node* result = table()->getChildByName(ZKMJGameScence::kWinLayerName);
        engine::Node* ok = result ? ui::seekByName(result, "ok") : nullptr;
        // seekByName works under the result layer first; a missing or hidden ok falls back to the
        // table's own button, whose visibility tapWhenShown() then checks.
        return screens::visible(ok) ? ok : ui::seekByName(table()->m_pRootNode, "ready_btn");
    });
}

Card* MatchPilot::handCard(uint8_t code) const {
    ZKMJPlayer* own = table() ? table()->getSeatByViewIndex(0) : nullptr;
    if (own == nullptr) {
        return nullptr;
    }
    // Equal cards share a code, and the first match is taken. The seat keeps ownership, so the
    // pointer is fetched again for each use and not held across frames.
    for (const auto& card : own->m_HandCards) {
        if (card->m_cbCardData == code) {
            return card.get();
        }
    }
    return nullptr;
}

bool MatchPilot::mayDiscard() const {
    ZKMJPlayer* own = table() ? table()->getSeatByViewIndex(0) : nullptr;
    return own != nullptr && own->m_bCanOutCard != 0;
}

// Drags the card over the line; a hand still moving is given time, and a drop the table
// refused is tried again.
bool MatchPilot::discard(uint8_t code) {
    // The count before the drag is the baseline: with 4 discards already counted, a fifth shows
    // that this drop was taken.
    const std::size_t before = room_.countOf(framework::room::kMainGame, peers::game::kSubOutCard);
    for (int attempt = 0; attempt < kDiscardAttempts; ++attempt) {
        if (!waitUntilUsable([&] { return handCard(code) != nullptr && mayDiscard(); })) {
            return false;
        }
        const engine::Vec2 from = screens::centreOf(handCard(code));
        screens::touchDown(from);
        waiter_.frame();
        screens::touchMove({from.x, kHalfwayHeight});
        waiter_.frame();
        screens::touchMove({from.x, kDropHeight});
        waiter_.frame();
        screens::touchUp({from.x, kDropHeight});
        waiter_.frame();
        if (room_.countOf(framework::room::kMainGame, peers::game::kSubOutCard) > before) {
            return true;
        }
        // The condition never holds, so this just lets half a second of frames run before the next
        // try.
        waiter_.waitFor([] { return false; }, kRetrySeconds);
    }
    return false;
}

// The index must be 0 or more. A panel with two rows can serve index 1, while index 2 keeps
// waiting until a third row appears or the time is up.
bool MatchPilot::tapRow(const std::function<engine::Node*()>& panel, int index) {
    const auto row = [&]() -> engine::Node* {
        const std::vector<engine::Node*> rows = choiceRows(panel());
        return screens::visible(panel()) && static_cast<int>(rows.size()) > index
                   ? rows[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    if (!waitUntilUsable([&] { return row() != nullptr; })) {
        return false;
    }
    screens::tap(screens::centreOf(row()));
    waiter_.frame();
    return true;
}

bool MatchPilot::chooseChi(int row, int luo) {
    if (!tapRow([this]() -> engine::Node* { return table() ? table()->m_pSelectChiBg : nullptr; }, row)) {
        return false;
    }
    // A negative luo means the chi needs no second choice, so the move ends with the chi row;
    // otherwise the luo panel gets a wait of its own.
    return luo < 0 ||
           tapRow([this]() -> engine::Node* { return table() ? table()->m_pSelectLuoBg.get() : nullptr; }, luo);
}

}  // namespace host
