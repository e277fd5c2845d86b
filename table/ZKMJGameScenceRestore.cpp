// The table scene rebuilt from the game-status record that the room server sends whenever it
// seats the local user, and again after a re-established connection: a free table waiting
// for ready, or a running game with its hands, weaves, passed cards, turn and offer.

#include <cstring>

#include "platform/engine/Log.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/ui/Button.h"
#include "rules/CGameLogic.h"
#include "seat/ZKMJPlayer.h"
#include "table/ZKMJGameScence.h"

namespace {

// Shorter than the wait of 3.0 that onOutCardNotify uses during play.
constexpr double kRestoredContinueDelay = 2.0;

}  // namespace

bool ZKMJGameScence::OnEventSceneMessage(uint8_t status, bool, void* data, int size) {
    // A record that does not read restores nothing (the table keeps what it shows and waits
    // for a good one), but the status the server named holds: the game is free, or in play.
    int state = m_iGameState;
    if (status == game_cmd::kStatusFree) {
        OnFreeScence(data, size);
        state = kStateFree;
    } else if (status == game_cmd::kStatusPlay) {
        OnPlayScence(data, size);
        state = kStatePlaying;
    } else {
        ZK_LOGW("ZKMJGameScence: scene of game status %u not handled", static_cast<unsigned>(status));
    }
    LoadingOverlay::getInstance()->remove();
    setGameState(state);
    updateCardInfo(false);
    return true;
}

bool ZKMJGameScence::OnFreeScence(void* data, int size) {
    CMD_S_StatusFree free;
    if (!game_records::read(data, size, free)) {
        return false;
    }
    // A record that reads ends what the table was in the middle of; one that does not leaves it.
    moveLife(GameLifeCycle::Event::StatusFree);
    m_wBankerUser = free.wBankerUser;
    m_bOutCardData = 0;
    if (m_pBtnQuit != nullptr) {
        m_pBtnQuit->setVisible(true);
    }
    showQuitRole();
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seat = getPlayerByChairID(chair);
        seat->reSetScore();
        seat->setFreeInfo();
    }
    if (m_isFirstGame != 0) {
        ZK_LOGD("m_isFirstGame=true");
        showReadyButton(true);
    } else {
        ZK_LOGD("m_isFirstGame=false");
    }
    return true;
}

bool ZKMJGameScence::OnPlayScence(void* data, int size) {
    ZK_LOGD("OnPlayScence");
    CMD_S_StatusPlay play;
    if (!game_records::read(data, size, play)) {
        return false;
    }
    moveLife(GameLifeCycle::Event::StatusPlay);
    std::memcpy(m_pSelfPlayer->m_cbCardIndex, play.cbCardIndex, sizeof(play.cbCardIndex));
    m_wBankerUser = play.wBankerUser;
    m_wCurrentUser = play.wCurrentUser;
    m_dwActionMask = play.dwActionMask;
    m_cbMustOutCard = play.cbMustOutCard;
    m_wOutCardUser = play.wOutCardUser;
    m_bOutCardData = play.cbOutCardData;
    m_iLeftCardCount = play.cbLeftCardCount;
    for (int chair = 0; chair < 3; ++chair) {
        restoreSeat(play, chair);
    }
    bindDismissButtonToVote();
    // The hand shows at once, without a deal.
    SendSocketData(game_cmd::SUB_C_DEAL_FINISHED);
    std::memcpy(m_pSelfPlayer->m_cbCardIndex, play.cbCardIndex, sizeof(play.cbCardIndex));
    m_pSelfPlayer->resetHandCards();
    if (m_pBtnSetting != nullptr) {
        m_pBtnSetting->setVisible(true);
    }
    if (m_pBtnQuit != nullptr) {
        m_pBtnQuit->setVisible(false);
    }
    showFangzhu();
    showQuitImages();
    if (play.bResponse == 0 && static_cast<int32_t>(m_dwActionMask) > 0) {
        operateNotifyShow(m_bOutCardData);
    }
    restoreTurn(play);
    setRootText("textFanxing", "");
    reSetDissMissScene();
    initChi();
    updateCardInfo(false);
    return true;
}

void ZKMJGameScence::restoreSeat(const CMD_S_StatusPlay& play, int chair) {
    CGameLogic* logic = CGameLogic::getInstance();
    ZKMJPlayer* seat = getPlayerByChairID(chair);
    seat->setWeaveItemArray(play.WeaveItemArray[chair], play.cbWeaveCount[chair], seat == m_pSelfPlayer);
    seat->reSetScore();
    seat->m_cbStartByte = play.cbChairValue[chair];
    seat->setBanker(chair == play.wBankerUser, m_dwPlayRule);
    seat->cleanAllFoul();
    // Every seat learns the passed cards of all three chairs, not just its own. The entries are
    // treated as flags: a 2 at some index still makes one call. The seat's own passed cards follow
    // separately in addFoulCards.
    for (const auto& passed : play.cbFoulCardIndex) {
        for (uint8_t index = 0; index < kCardIndexCount; ++index) {
            if (passed[index] != 0) {
                seat->addAllFoul(logic->SwitchToCardData(index));
            }
        }
    }
    seat->updateShowWeaveCards(false, false);
    setLocalMayDiscard(false);
    seat->addFoulCards(play.cbFoulCardIndex[chair]);
    seat->showFoulCards();
}

void ZKMJGameScence::restoreTurn(const CMD_S_StatusPlay& play) {
    // Uses the turn exactly as the record gave it. A chair worked out further down therefore
    // neither enables the discard nor starts a continue message.
    if (m_cbMustOutCard != 0 && isLocalChair(m_wCurrentUser)) {
        outCardNotify();
        setLocalMayDiscard(true);
    } else if (m_cbMustOutCard == 0 && isLocalChair(m_wCurrentUser)) {
        sendContinueAfter(kRestoredContinueDelay);
    }
    // Without a current chair the turn is derived from the last one, by a step back round the
    // table: last chair 0 gives 2, 1 gives 0 and 2 gives 1. If the last chair is unknown too, the
    // turn stays at kNoChair.
    if (m_wCurrentUser == game_cmd::kNoChair) {
        if (play.wLastUser != game_cmd::kNoChair) {
            m_wCurrentUser = (play.wLastUser + 2) % 3;
        }
        // A card on the table that has no owner in the record is credited to the chair just
        // derived.
        if (m_bOutCardData != 0 && m_wOutCardUser == game_cmd::kNoChair) {
            m_wOutCardUser = static_cast<uint16_t>(m_wCurrentUser);
        }
    }
}
