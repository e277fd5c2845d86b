// The weave results of the server's action messages: the acting seat brings its weaves and hand
// counts up to date, takes the cards out of the local hand display, shows the action's picture,
// plays its voice and starts the weave display.
#include <algorithm>
#include <array>

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "rules/CGameLogic.h"
#include "seat/ZKMJPlayer.h"

namespace {

// Applies the server's ti, pao, wei, kan, peng and chi messages to one seat. actsOn first drops
// messages for another chair or with an invalid card; then the hand counts and the weave list
// change, and only after that do pictures, voices and the row follow. That order matters because
// the voice choice, the flying panel and the redraw read the weave list. Cards leave the local
// hand through takeFromHandDisplay, which holds them back while a deal is running.
constexpr uint8_t kPassedWeiVoice = 5;
// This matches the flight in showWeaveCardsAction, a pause of 0.2 and a move of 0.5, so the column
// appears as the panel arrives.
constexpr double kRedrawDelay = 0.7;

// A hand count never drops below 0.
void lower(uint8_t& count, int by) {
    // The subtraction is done in int: 1 less 2 gives -1 and is raised to 0, where a plain byte
    // would wrap to 255.
    count = static_cast<uint8_t>(std::max(0, count - by));
}

tagWeaveItem fourOf(uint8_t card, uint32_t kind, uint16_t extra) {
    // Zero initialisation matters because dwSecondKind and wExtra2 are not set afterwards and stay
    // 0.
    tagWeaveItem weave{};
    weave.dwWeaveKind = kind;
    weave.cbCardCount = 4;
    weave.cbCenterCard = card;
    std::fill(std::begin(weave.cbCardData), std::end(weave.cbCardData), card);
    weave.wExtra1 = extra;
    return weave;
}

// The centre is passed separately because in a chi the three cards differ and the eaten one has to
// be named.
tagWeaveItem threeOf(const uint8_t cards[3], uint8_t centre, uint32_t kind, uint16_t extra) {
    tagWeaveItem weave{};
    weave.dwWeaveKind = kind;
    weave.dwSecondKind = kind;
    weave.cbCardCount = 3;
    weave.cbCenterCard = centre;
    std::copy(cards, cards + 3, weave.cbCardData);
    weave.wExtra1 = extra;
    weave.wExtra2 = extra;
    return weave;
}

}  // namespace

bool ZKMJPlayer::actsOn(uint16_t chair, uint8_t card) const {
    // A message for another chair is an ordinary case and is refused without a log line; only an
    // invalid card is logged.
    if (GetChairID() != chair) {
        return false;
    }
    if (!CGameLogic::getInstance()->IsValidCard(card)) {
        ZK_LOGD("ZKMJPlayer: action card 0x%02x is no card", card);
        return false;
    }
    return true;
}

uint8_t& ZKMJPlayer::handCountOf(uint8_t card) {
    uint8_t& count = m_cbCardIndex[CGameLogic::getInstance()->SwitchToCardIndex(card)];
    // The server counts the banker's last card from the game start on: a weave laid while it
    // still flies (a ti of four dealt cards) takes it with the others.
    if (m_bDealRunning && !m_bLastCardCounted && m_cbLastCard != 0 && card == m_cbLastCard) {
        m_bLastCardCounted = 1;
        raiseCount(count);
    }
    return count;
}

// Seven weaves at most: the eighth is not kept, the rest of the action still happens.
void ZKMJPlayer::appendWeave(const tagWeaveItem& weave) {
    if (m_cbWeaveCount >= kMaxWeaveCount) {
        ZK_LOGW("ZKMJPlayer %d: an eighth weave is not kept", m_iIdex);
        return;
    }
    m_WeaveItemArray[m_cbWeaveCount++] = weave;
}

// The first weave of the card of one of the kinds, or none.
tagWeaveItem* ZKMJPlayer::weaveOfCard(uint8_t card, std::initializer_list<uint32_t> kinds) {
    const int held = std::min<int>(m_cbWeaveCount, kMaxWeaveCount);
    for (int i = 0; i < held; ++i) {
        tagWeaveItem& weave = m_WeaveItemArray[i];
        const uint32_t kind = weave.dwWeaveKind;  // a packed field: read by value
        if (weave.cbCenterCard == card &&
            std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
            // The pointer leads into m_WeaveItemArray, so turnWeave changes the stored record
            // rather than a copy.
            return &weave;
        }
    }
    return nullptr;
}

// Upgrades a three-card weave in place, so it keeps its column in the row. The centre card,
// dwSecondKind and wExtra2 keep their earlier values.
void ZKMJPlayer::turnWeave(tagWeaveItem& weave, uint8_t card, uint32_t kind, uint16_t extra) {
    weave.dwWeaveKind = kind;
    weave.cbCardCount = 4;
    std::fill(std::begin(weave.cbCardData), std::end(weave.cbCardData), card);
    weave.wExtra1 = extra;
}

void ZKMJPlayer::takeFromHandDisplay(uint8_t card, int copies) {
    if (m_iIdex != 0 || copies <= 0) {
        return;
    }
    const uint8_t index = CGameLogic::getInstance()->SwitchToCardIndex(card);
    updateHandCard(std::vector<uint8_t>(static_cast<std::size_t>(copies), index));
}

void ZKMJPlayer::redrawLater(double seconds, bool passed) {
    if (m_pSeatNode == nullptr) {
        return;
    }
    ++m_iWeaveRedrawsDue;
    m_bLastRedrawPassed = passed ? 1 : 0;
    runHandStep(seconds, [this, passed] {
        m_iWeaveRedrawsDue = std::max(0, m_iWeaveRedrawsDue - 1);
        updateShowWeaveCards(passed, false);
    });
}

// Pao
// ------------------------------------------------------------------------------------------------

void ZKMJPlayer::setPaoCardResoult(const CMD_S_UserPaoCard* message) {
    if (message == nullptr) {
        return;
    }
    const uint8_t card = message->cbActionCard;
    // Every seat: the card leaves its own passed cards.
    removeFoulCard(card);
    showFoulCards();
    if (!actsOn(message->wActionUser, card)) {
        return;
    }
    lower(handCountOf(card), message->cbRemoveCount);
    // Counted before the new pao enters the list, so the first ti or pao gives 0 and kaiDuo.png,
    // and any later one reDuo.png.
    const int tiPaoHeld = std::count_if(
        m_WeaveItemArray, m_WeaveItemArray + std::min<int>(m_cbWeaveCount, kMaxWeaveCount),
        [](const tagWeaveItem& weave) {
            return weave.dwWeaveKind == kActionTi || weave.dwWeaveKind == kActionPao;
        });
    if (tagWeaveItem* weave = weaveOfCard(card, {kActionWei, kActionKan, kActionPeng})) {
        // The three cards already lie in the row as a weave, so nothing is taken from the hand
        // display on this path.
        turnWeave(*weave, card, kActionPao, message->wActionExtra);
    } else {
        appendWeave(fourOf(card, kActionPao, message->wActionExtra));
        // With no weave to build on, three cards come from the hand and the fourth is the one
        // acted on.
        takeFromHandDisplay(card, 3);
    }
    showAnimation(tiPaoHeld >= 1 ? "kv_game_res/reDuo.png" : "kv_game_res/kaiDuo.png");
    playSound(kActionPao, false);
    updateShowWeaveCards(false, false);
}

// Ti
// -------------------------------------------------------------------------------------------------

void ZKMJPlayer::setTiCardResoult(const CMD_S_UserTiCard* message, bool) {
    if (message == nullptr || !actsOn(message->wActionUser, message->cbActionCard)) {
        return;
    }
    const uint8_t card = message->cbActionCard;
    ZK_LOGD("ZKMJPlayer::setTiCardResoult remove count %d", message->cbRemoveCount);
    // This is a reference to the hand count, so setting it to 0 below changes the hand itself.
    uint8_t& count = handCountOf(card);
    // Three in the hand and the arriving card make the ti, so only three leave the display.
    if (message->isHaveTwo == 0 && count == 3) {
        appendWeave(fourOf(card, kActionTi, message->wActionExtra));
        count = 0;
        takeFromHandDisplay(card, 3);
    } else if (tagWeaveItem* weave = weaveOfCard(card, {kActionWei, kActionKan})) {
        turnWeave(*weave, card, kActionTi, message->wActionExtra);
    } else if (message->isHaveTwo != 0) {
        appendWeave(fourOf(card, kActionTi, message->wActionExtra));
        count = 0;
        // All four cards come from the hand on this path, so four leave the display.
        takeFromHandDisplay(card, 4);
    } else if (m_iIdex != 0 || count == 4) {
        // Four of the card in the hand: four dealt to the local player, or the concealed hand
        // of another seat, which this client never knows.
        appendWeave(fourOf(card, kActionTi, message->wActionExtra));
        // The display has to be served before the count is cleared: count is a reference, and
        // after the reset it would ask for 0 copies and nothing would be taken.
        takeFromHandDisplay(card, count);
        count = 0;
    }
    playSound(kActionTi, false);
    updateShowWeaveCards(false, false);
}

// Wei and kan
// ------------------------------------------------------------------------------------------

void ZKMJPlayer::setWeiCardResoult(const CMD_S_UserWeiCard* message, bool isSelf, bool wasPassed) {
    if (message == nullptr || !actsOn(message->wActionUser, message->cbActionCard)) {
        return;
    }
    const uint8_t card = message->cbActionCard;
    const uint32_t kind = message->wActionOperate;
    handCountOf(card) = 0;
    const uint8_t three[3] = {card, card, card};
    appendWeave(threeOf(three, card, kind, message->wActionExtra));
    if (kind == kActionKan) {
        // The three cards are laid out as the kan's column: the hand shows them no more, or
        // they would show twice and could be played.
        takeFromHandDisplay(card, 3);
        updateShowWeaveCards(false, false);
        return;
    }
    if (isWeiFoul(card)) {
        showAnimation("kv_game_res/guoSao.png");
        playSound(kPassedWeiVoice, false);
    } else {
        playSound(kind, false);
        showAnimation("kv_game_res/sao.png");
    }
    if (kind == kActionWei) {
        takeFromHandDisplay(card, 2);
    }
    showWeaveCardsAction(three, 3, kActionWei, isSelf);
    redrawLater(kRedrawDelay, wasPassed);
}

// Peng
// -------------------------------------------------------------------------------------------------

void ZKMJPlayer::setPengCardResoult(const CMD_S_UserPengCard* message) {
    if (message == nullptr || !actsOn(message->wActionUser, message->cbActionCard)) {
        return;
    }
    const uint8_t card = message->cbActionCard;
    handCountOf(card) = 0;
    const uint8_t three[3] = {card, card, card};
    appendWeave(threeOf(three, card, message->wActionOperate, message->wActionExtra));
    showWeaveCardsAction(three, 3, kActionPeng, false);
    redrawLater(kRedrawDelay);
}

// Chi
// --------------------------------------------------------------------------------------------------

void ZKMJPlayer::setChiCardResoult(const CMD_S_UserChiCard* message) {
    if (message == nullptr || !actsOn(message->wActionUser, message->cbActionCard)) {
        return;
    }
    CGameLogic* logic = CGameLogic::getInstance();
    const uint8_t eaten = message->cbActionCard;
    const int groups = std::min<int>(message->cbChiCount, 3);
    bool eatenPassed = false;
    std::vector<std::array<uint8_t, 3>> panels;
    for (int g = 0; g < groups; ++g) {
        std::array<uint8_t, 3> group{};
        std::copy(message->cbChiCardData[g], message->cbChiCardData[g] + 3, group.begin());
        for (uint8_t card : group) {
            if (card == eaten && !eatenPassed) {
                eatenPassed = true;  // the eaten card never was in the hand
                continue;
            }
            // Every card of every group is checked before it indexes the hand counts.
            if (!logic->IsValidCard(card)) {
                ZK_LOGW("ZKMJPlayer: chi card 0x%02x is no card", card);
                continue;
            }
            lower(handCountOf(card), 1);
        }
        if (group[0] == eaten) {
            std::swap(group[0], group[2]);
        }
        if (group[1] == eaten) {
            std::swap(group[1], group[2]);
        }
        appendWeave(threeOf(group.data(), eaten, kActionChi, message->wActionExtra));
        panels.push_back(group);
    }
    for (const std::array<uint8_t, 3>& group : panels) {
        showWeaveCardsAction(group.data(), 3, kActionChi, false);
        redrawLater(kRedrawDelay);
    }
}
