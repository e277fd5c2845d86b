// The table scene's side of the game messages during play (main 200, subs 100 to 115 but the
// game end): each handler checks its record, then updates the table state, the seats and the
// screen, with voices, delays and what it sends back.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "rules/CGameLogic.h"
#include "seat/WeaveActionRecords.h"
#include "seat/ZKMJPlayer.h"
#include "table/ZKMJGameScence.h"
#include "table/ZKSetScence.h"

namespace {

// Seconds added to the length of the deal animation before afterDeal runs.
constexpr double kAfterDealDelay = 0.7;
// Seconds the local player's client waits before it sends the continue message when there is
// nothing to discard.
constexpr double kContinueDelay = 3.0;

CGameLogic& logic() { return *CGameLogic::getInstance(); }

using game_records::refuse;

// The seat records are read by the seat library by size; the table checks what indexes.
bool actionInRange(const char* record, uint16_t chair, uint8_t card) {
    // The chair is used to pick a seat and the card is turned into an index of the hand table, so
    // both are checked before a handler touches any state. The record name only serves the report.
    if (!game_records::isChair(chair)) {
        return refuse(record, "wActionUser", chair);
    }
    if (!logic().IsValidCard(card)) {
        return refuse(record, "cbActionCard", card);
    }
    return true;
}

bool chiInRange(const CMD_S_UserChiCard& chi) {
    if (!actionInRange("CMD_S_UserChiCard", chi.wActionUser, chi.cbActionCard)) {
        return false;
    }
    // The count bounds the loops over cbChiCardData here and in chiCardsFromHand, so it is checked
    // before the first group is read. Zero is refused too, as a chi has at least the group with
    // the eaten card.
    if (chi.cbChiCount < 1 || chi.cbChiCount > 3) {
        return refuse("CMD_S_UserChiCard", "cbChiCount", chi.cbChiCount);
    }
    // Only the groups within the count are checked; the handlers do not read those after it.
    for (int group = 0; group < chi.cbChiCount; ++group) {
        for (uint8_t card : chi.cbChiCardData[group]) {
            if (!logic().IsValidCard(card)) {
                return refuse("CMD_S_UserChiCard", "group card", card);
            }
        }
    }
    return true;
}

// Shared front of the ti, pao, wei, peng and chi handlers: the reader decides whether the bytes
// fit its record, and a record that does not is logged and dropped. The size is tested for a
// negative value first, because -1 cast to std::size_t would become a huge length.
template <class Record>
bool readSeatRecord(const char* name, bool (*reader)(const void*, std::size_t, Record&),
                    const void* data, int size, Record& out) {
    if (size >= 0 && reader(data, static_cast<std::size_t>(size), out)) {
        return true;
    }
    ZK_LOGW("ZKMJGameScence: %s of %d bytes dropped", name, size);
    return false;
}

}  // namespace

void ZKMJGameScence::initNet() {
    // One message of the table: its sub id, the member function that takes it, and the name it is
    // registered under.
    struct Entry {
        int sub;
        void (ZKMJGameScence::*handler)(void*, int);
        const char* name;
    };
    static constexpr Entry kHandlers[] = {
        {game_cmd::SUB_S_GAME_START, &ZKMJGameScence::OnSubGameStart, "ZKMJGameScence::OnSubGameStart"},
        {game_cmd::SUB_S_USER_TI_CARD, &ZKMJGameScence::OnSubTiCard, "ZKMJGameScence::OnSubTiCard"},
        {game_cmd::SUB_S_USER_PAO_CARD, &ZKMJGameScence::OnPaoCardCard, "ZKMJGameScence::OnPaoCardCard"},
        {game_cmd::SUB_S_USER_WEI_CARD, &ZKMJGameScence::OnWeiCardCard, "ZKMJGameScence::OnWeiCardCard"},
        {game_cmd::SUB_S_USER_PENG_CARD, &ZKMJGameScence::OnPengCardCard, "ZKMJGameScence::OnPengCardCard"},
        {game_cmd::SUB_S_USER_CHI_CARD, &ZKMJGameScence::OnChiCardCard, "ZKMJGameScence::OnChiCardCard"},
        {game_cmd::SUB_S_OPERATE_NOTIFY, &ZKMJGameScence::OnSubOperateNotify, "ZKMJGameScence::OnSubOperateNotify"},
        {game_cmd::SUB_S_OUT_CARD_NOTIFY, &ZKMJGameScence::onOutCardNotify, "ZKMJGameScence::onOutCardNotify"},
        {game_cmd::SUB_S_SEND_CARD, &ZKMJGameScence::OnSubSendCard, "ZKMJGameScence::OnSubSendCard"},
        {game_cmd::SUB_S_PUT_CARD, &ZKMJGameScence::OnPutCardSendCard, "ZKMJGameScence::OnPutCardSendCard"},
        {game_cmd::SUB_S_GAME_END, &ZKMJGameScence::OnSubGameEnd, "ZKMJGameScence::OnSubGameEnd"},
        {game_cmd::SUB_S_OUT_FOUL_CARD, &ZKMJGameScence::OnOutFoulCard, "ZKMJGameScence::OnOutFoulCard"},
        {game_cmd::SUB_S_TWO_SAO_CHUAN, &ZKMJGameScence::OnTwoSaoChuan, "ZKMJGameScence::OnTwoSaoChuan"},
        {game_cmd::SUB_S_UPDATE_SCORE, &ZKMJGameScence::onSubUpdateSocre, "ZKMJGameScence::onSubUpdateSocre"},
        {game_cmd::SUB_S_UPDATE_DATA, &ZKMJGameScence::onSubUpdateData, "ZKMJGameScence::onSubUpdateData"},
    };
    // A new message needs only a row in the list above. Registration goes through the same
    // addNetCB call for all of them.
    for (const Entry& entry : kHandlers) {
        addNetCB(entry.sub, this, entry.handler, entry.name);
    }
}

// Helpers -------------------------------------------------------------------------------------

void ZKMJGameScence::setLocalMayDiscard(bool may) { m_pSelfPlayer->m_bCanOutCard = may ? 1 : 0; }

// Common end of a weave action: the centre card is used up, the turn goes to the acting chair, and
// an open offer is void. It takes the right to discard away even when the local player acted;
// onOutCardNotify gives it back when the server asks for a card.
void ZKMJGameScence::turnReset(int actingChair) {
    m_bOutCardData = 0;
    m_wCurrentUser = actingChair;
    m_wOutCardUser = game_cmd::kNoChair;
    setLocalMayDiscard(false);
    if (m_pOperateNode != nullptr) {
        m_pOperateNode->setVisible(false);
    }
    m_dwActionMask = 0;
    cancelContinue();
}

// Handlers call this when a newer message makes a waiting continue obsolete; without it the client
// would send a continue for a situation that has passed.
void ZKMJGameScence::cancelContinue() { m_kLife.cancel(kContinueTag); }

void ZKMJGameScence::sendContinueAfter(double seconds) {
    m_kLife.after(seconds, kContinueTag, [this] { SendSocketData(game_cmd::SUB_C_CONTINUE_CARD); });
}

// False for any chair as long as the local seat has no user, since its chair number means nothing
// until then.
bool ZKMJGameScence::isLocalChair(int chair) const {
    return m_pSelfPlayer->getUserItem() != nullptr && m_pSelfPlayer->GetChairID() == chair;
}

// Returns null for a chair out of range or without a player, so the score handlers can skip empty
// chairs. The cast turns a negative chair into a large number, which isChair refuses.
ZKMJPlayer* ZKMJGameScence::seatOfChair(int chair) const {
    if (!game_records::isChair(static_cast<unsigned>(chair)) ||
        GameBase::getPlayerByChairID(static_cast<uint16_t>(chair)) == nullptr) {
        return nullptr;
    }
    return getPlayerByChairID(chair);
}

// The first digit is 0 for gender 0 and 1 for any other, the second is 2 for Mandarin and 1
// otherwise. Gender 1 with the setting never stored gives sound/12/, because the setting defaults
// to Mandarin; gender 0 with it off gives sound/01/.
std::string ZKMJGameScence::voiceFolderOf(const ZKMJPlayer* seat) {
    const bool mandarin =
        engine::SettingsStore::getInstance()->getInt(ZKSetScence::kMandarinKey, 1) != 0;
    char folder[32];
    std::snprintf(folder, sizeof(folder), "sound/%d%d/", seat->GetGender() == 0 ? 0 : 1,
                  mandarin ? 2 : 1);
    return folder;
}

// The voice is that of m_wCurrentUser, so that field must name the right chair before the call.
// The file is named by the card's decimal value: card 0x12 plays 18.mp3.
void ZKMJGameScence::playCardVoice(uint8_t card) {
    const std::string file = voiceFolderOf(getPlayerByChairID(m_wCurrentUser)) +
                             std::to_string(static_cast<unsigned>(card)) + ".mp3";
    engine::AudioPlayer::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

std::string ZKMJGameScence::getSoundName() const { return voiceFolderOf(m_pSelfPlayer); }

// Takes two copies of the card out of the local hand. The third card of the peng came from the
// table and was never in it.
void ZKMJGameScence::peng(uint8_t card) {
    const uint8_t index = logic().SwitchToCardIndex(card);
    const uint8_t indexes[2] = {index, index};
    m_pSelfPlayer->updateHandCard(indexes, 2);
}

// The deal ------------------------------------------------------------------------------------

void ZKMJGameScence::OnSubGameStart(void* data, int size) {
    // A game start means a game is on, even one whose record is broken: the entry's ready
    // button and the fanxing text go, and the dismiss button asks for a vote. Nothing else
    // changes before the record has read, so a broken deal never half-resets the table.
    m_isFirstGame = 0;
    ZK_LOGD("OnSubGameStart");
    setRootText("textFanxing", "");
    bindDismissButtonToVote();
    CMD_S_GameStart start;
    if (!game_records::read(data, size, start)) {
        return;
    }

    // A new game: whatever the last one still had running (its end, its result, its
    // automatic ready) ends here.
    moveLife(GameLifeCycle::Event::Deal);
    defaultState();
    if (m_pBtnSetting != nullptr) {
        m_pBtnSetting->setVisible(true);
    }
    if (m_pBtnQuit != nullptr) {
        m_pBtnQuit->setVisible(false);
    }
    setGameState(kStatePlaying);
    // Each seat gets its own byte of the record and its banker state here. The hand size and
    // afterDeal read the banker state back from the seat's image, so this loop has to come before
    // them.
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seat = getPlayerByChairID(chair);
        seat->reSetScore();
        seat->m_cbStartByte = start.cbChairValue[chair];
        seat->setBanker(chair == start.wBankerUser, m_dwPlayRule);
    }
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->cleanAllFoul();
        seat->hideImage();
    }
    showFangzhu();
    // The banker is dealt one card more than the others. The test looks at the image on the local
    // seat rather than at the record.
    const int handSize = isBankerMarkShown(m_pSelfPlayer) ? kMaxHandCardCount : kMaxHandCardCount - 1;
    logic().SwitchToCardIndex(start.cbCardData, kMaxHandCardCount, m_pSelfPlayer->m_cbCardIndex);
    m_wBankerUser = start.wBankerUser;
    m_wCurrentUser = start.wCurrentUser;
    handDealPositionsToSeats();
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->cleanDeskInfo();
    }

    // The place the cards are dealt from, in world coordinates; without the card info node it
    // falls back to a default point.
    const engine::Vec2 origin =
        m_pCardInfo ? m_pRootNode->convertToWorldSpace(m_pCardInfo->getPosition()) : engine::Vec2{};
    // startGame returns how long its animation takes, and afterDeal waits for that plus
    // kAfterDealDelay: a deal of 2.0 seconds gives 2.7.
    const float deal = m_pSelfPlayer->startGame(start.cbCardData, this, handSize, origin);
    // The last card of the record is the banker's extra one. It is copied out because the record
    // is a local variable that is gone when the timer fires.
    const uint8_t extraCard = start.cbCardData[kMaxHandCardCount - 1];
    m_kLife.after(deal + kAfterDealDelay, kAfterDealTag, [this, extraCard] { afterDeal(extraCard); });

    // OnPutCardSendCard counts down from here, one for each card turned from the stock.
    m_iLeftCardCount = 19;
    setLocalMayDiscard(false);
    m_wOutCardUser = game_cmd::kNoChair;
    if (m_pOperateNode != nullptr) {
        m_pOperateNode->setVisible(false);
    }
    m_dwActionMask = 0;
    updateCardInfo(false);
}

// Stands for "is the banker" in the deal code. A seat without the image counts as not the banker.
bool ZKMJGameScence::isBankerMarkShown(const ZKMJPlayer* seat) {
    return seat->m_pBankerImg != nullptr && seat->m_pBankerImg->isVisible();
}

void ZKMJGameScence::handDealPositionsToSeats() {
    auto* bigCard = cardInfoChild<ui::ImageView>("bigCard");
    const engine::Vec2 backPos = worldPositionOf(cardInfoChild<engine::Node>("bigCardBack"));
    engine::Node* sendPos = cardInfoChild<engine::Node>("sendCardPos");
    // The marker may sit in the card info node or directly under the root, so both are tried. If
    // neither has it, worldPositionOf returns a default point.
    if (sendPos == nullptr) {
        sendPos = ui::childByName(m_pRootNode, "sendCardPos");
    }
    const engine::Vec2 sendCardPos = worldPositionOf(sendPos);
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->m_BigCardBackPos = backPos;
        seat->m_SendCardPos = sendCardPos;
        // A seat keeps the big card it already has when the layout offers none.
        if (bigCard != nullptr) {
            seat->m_pBigCard = bigCard;
        }
    }
}

// A node's position is in the space of its parent, so the parent does the conversion. A null node
// or one without a parent gives a default point instead of a crash.
engine::Vec2 ZKMJGameScence::worldPositionOf(const engine::Node* node) {
    if (node == nullptr || node->getParent() == nullptr) {
        return {};
    }
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

void ZKMJGameScence::afterDeal(uint8_t extraCard) {
    // The position is taken again because the layout may have moved since handDealPositionsToSeats
    // read it before the deal.
    const engine::Vec2 backPos = worldPositionOf(cardInfoChild<engine::Node>("bigCardBack"));
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->m_BigCardBackPos = backPos;
        if (!isBankerMarkShown(seat)) {
            seat->hideDangdi();
            continue;
        }
        // The local banker already has the extra card in the dealt hand, so it is shown only at
        // another player's seat.
        if (seat != m_pSelfPlayer) {
            seat->showLastCard(extraCard);
        }
        seat->showAnimation("kv_game_res/dangdiImg.png");
    }
}

// Weave actions -------------------------------------------------------------------------------

void ZKMJGameScence::OnSubTiCard(void* data, int size) {
    CMD_S_UserTiCard ti;
    if (!readSeatRecord("CMD_S_UserTiCard", &readUserTiCard, data, size, ti) ||
        !actionInRange("CMD_S_UserTiCard", ti.wActionUser, ti.cbActionCard)) {
        return;
    }
    ZK_LOGD("OnSubTiCard");
    ZK_LOGD("ti operation");
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seat = getPlayerByChairID(chair);
        // A seat that already has this ti means the message is a repeat: the centre card is
        // cleared and nothing is added twice. The test comes before the seat takes the record, so
        // it sees only weaves from earlier messages.
        if (seat->isExistWeave(ti.cbActionCard, kActionTi)) {
            m_bOutCardData = 0;
            return;
        }
        seat->setTiCardResoult(&ti, false);
        if (seat->GetChairID() == ti.wActionUser) {
            seat->showAnimation("kv_game_res/saoChuan.png");
        }
    }
    // Only a flag of 0 hands the turn over. With any other value the current user, the centre card
    // and an open offer stay as they were.
    if (ti.cbTurnFlag == 0) {
        turnReset(ti.wActionUser);
        updateCardInfo(false);
    }
    m_pSelfPlayer->removeHideCard();
    updateCardInfo(false);
}

void ZKMJGameScence::OnPaoCardCard(void* data, int size) {
    CMD_S_UserPaoCard pao;
    if (!readSeatRecord("CMD_S_UserPaoCard", &readUserPaoCard, data, size, pao) ||
        !actionInRange("CMD_S_UserPaoCard", pao.wActionUser, pao.cbActionCard)) {
        return;
    }
    ZK_LOGD("OnPaoCardCard");
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seat = getPlayerByChairID(chair);
        // The same guard against a repeated message as for ti, here with the pao weave. Unlike a
        // ti, a pao that gets past it resets the turn without looking at a flag.
        if (seat->isExistWeave(pao.cbActionCard, kActionPao)) {
            m_bOutCardData = 0;
            return;
        }
        seat->setPaoCardResoult(&pao);
    }
    turnReset(pao.wActionUser);
    updateCardInfo(false);
}

void ZKMJGameScence::OnWeiCardCard(void* data, int size) {
    CMD_S_UserWeiCard wei;
    if (!readSeatRecord("CMD_S_UserWeiCard", &readUserWeiCard, data, size, wei) ||
        !actionInRange("CMD_S_UserWeiCard", wei.wActionUser, wei.cbActionCard)) {
        return;
    }
    ZK_LOGD("OnWeiCardCard");
    bool wasPassed = false;
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seat = getPlayerByChairID(chair);
        // The kind comes from the record and is not fixed, because this message carries a kan as
        // well as a wei; a repeat is recognised only by the same card with the same kind.
        if (seat->isExistWeave(wei.cbActionCard, wei.wActionOperate)) {
            m_bOutCardData = 0;
            return;
        }
        wasPassed = wasPassed || seat->isWeiFoul(wei.cbActionCard);
        seat->setWeiCardResoult(&wei, seat == m_pSelfPlayer, wasPassed);
        if (seat->GetChairID() == wei.wActionUser) {
            ZK_LOGD("pGameData->wActionOperate:%u", wei.wActionOperate);
        }
    }
    // A kan does not change the turn.
    if (wei.wActionOperate != kActionKan) {
        ZK_LOGD("!= KAN");
        turnReset(wei.wActionUser);
        updateCardInfo(false);
    }
    m_pSelfPlayer->removeHideCard();
    updateCardInfo(false);
}

void ZKMJGameScence::OnPengCardCard(void* data, int size) {
    CMD_S_UserPengCard pengRecord;
    // The wei reader serves here too: a peng is likewise described by the acting chair, the
    // operation and the card.
    if (!readSeatRecord("CMD_S_UserPengCard", &readUserWeiCard, data, size, pengRecord) ||
        !actionInRange("CMD_S_UserPengCard", pengRecord.wActionUser, pengRecord.cbActionCard)) {
        return;
    }
    ZK_LOGD("OnPengCardCard");
    ZKMJPlayer* acting = getPlayerByChairID(pengRecord.wActionUser);
    for (int chair = 0; chair < 3; ++chair) {
        getPlayerByChairID(chair)->setPengCardResoult(&pengRecord);
    }
    acting->showAnimation("kv_game_res/peng.png");
    if (pengRecord.wActionOperate == kActionPeng) {
        acting->playSound(kActionPeng, false);
    }
    // Only the local hand is kept card by card on this client, so just the local player's own peng
    // takes cards out of it.
    if (isLocalChair(pengRecord.wActionUser)) {
        peng(pengRecord.cbActionCard);
    }
    turnReset(pengRecord.wActionUser);
    updateCardInfo(false);
}

void ZKMJGameScence::OnChiCardCard(void* data, int size) {
    CMD_S_UserChiCard chi;
    if (!readSeatRecord("CMD_S_UserChiCard", &readUserChiCard, data, size, chi) ||
        !chiInRange(chi)) {
        return;
    }
    ZK_LOGD("OnChiCardCard");
    ZKMJPlayer* acting = getPlayerByChairID(chi.wActionUser);
    for (int chair = 0; chair < 3; ++chair) {
        getPlayerByChairID(chair)->setChiCardResoult(&chi);
    }
    acting->showAnimation("kv_game_res/chi.png");
    if (isLocalChair(chi.wActionUser)) {
        // The hand is reduced before turnReset, and the eaten card is left out of the list because
        // it came from the centre.
        m_pSelfPlayer->updateHandCard(chiCardsFromHand(chi));
    }
    turnReset(chi.wActionUser);
    // One group is a plain chi; two or three groups mean bi groups were laid down with it, which
    // has a voice of its own.
    acting->playSound(chi.cbChiCount == 1 ? kActionChi : kActionChiBi, false);
    updateCardInfo(false);
}

// Lists the hand indexes that a local chi uses up. Eating 5 with the groups {4, 5, 6} and {5, 6,
// 7} skips the 5 of the first group and returns the indexes of 4, 6, 5, 6 and 7. The 5 of the
// second group stays in the list, because that one was in the hand.
std::vector<uint8_t> ZKMJGameScence::chiCardsFromHand(const CMD_S_UserChiCard& chi) {
    // Every card of the groups but one copy of the eaten card in the first group, which came
    // from the table.
    std::vector<uint8_t> indexes;
    bool tableCardSkipped = false;
    for (int group = 0; group < chi.cbChiCount; ++group) {
        for (uint8_t card : chi.cbChiCardData[group]) {
            if (group == 0 && !tableCardSkipped && card == chi.cbActionCard) {
                tableCardSkipped = true;
                continue;
            }
            ZK_LOGD("chipaiCardRemove[%zu] :%x", indexes.size(), card);
            indexes.push_back(logic().SwitchToCardIndex(card));
        }
    }
    return indexes;
}

// Offers, turns, discards and draws ---------------------------------------------------------

void ZKMJGameScence::OnSubOperateNotify(void* data, int size) {
    CMD_S_OperateNotify offer;
    if (!game_records::read(data, size, offer)) {
        return;
    }
    ZK_LOGD("OnSubOperateNotify");
    hideDiscardHint();
    // The mask must be stored before operateNotifyShow, which reads it to decide on the buttons
    // or, when it is 0, on the automatic pass.
    m_dwActionMask = offer.dwActionMask;
    setLocalMayDiscard(false);
    m_pSelfPlayer->m_bOperateWait = 1;
    cancelContinue();
    ZK_LOGD("GameRuleIdx:%u", m_dwPlayRule);
    operateNotifyShow(offer.cbActionCard);
    setLocalMayDiscard(false);
    resetTime();
}

void ZKMJGameScence::onOutCardNotify(void* data, int size) {
    CMD_S_OutCardNotify notice;
    if (!game_records::read(data, size, notice)) {
        return;
    }
    const uint16_t chair = notice.wOutCardUser;
    ZK_LOGD("onOutCardNotify");
    m_pSelfPlayer->m_bOperateWait = 0;
    // Comes before the branch below, so a repeated notice starts the wait anew and does not leave
    // two continue messages pending.
    cancelContinue();
    if (isLocalChair(chair)) {
        if (notice.bOutCard != 0) {
            // The server names the chair that must discard: a table restored from a scene that
            // named none would otherwise refuse to send the card the player plays.
            m_wCurrentUser = chair;
            outCardNotify();
            setLocalMayDiscard(true);
        } else {
            // The local player has the turn but nothing to discard, so the client answers by
            // itself after the delay. An offer, a discard or a drawn card that arrives first
            // cancels it.
            sendContinueAfter(kContinueDelay);
        }
    }
    updateCardInfo(false);
    resetTime();
}

void ZKMJGameScence::OnSubSendCard(void* data, int size) {
    CMD_S_SendCard discard;
    if (!game_records::read(data, size, discard)) {
        return;
    }
    ZK_LOGD("OnSubSendCard = %d", discard.cbOutCardData);
    m_bOutCardData = discard.cbOutCardData;
    m_wOutCardUser = discard.wOutCardUser;
    setLocalMayDiscard(false);
    cancelContinue();
    // The discard leaves the local hand table only when the server confirms it here; the discards
    // of other chairs do not concern that table.
    if (isLocalChair(discard.wOutCardUser)) {
        logic().RemoveCard(m_pSelfPlayer->m_cbCardIndex, discard.cbOutCardData);
    }
    playCardVoice(discard.cbOutCardData);
    m_bCardFromStock = 0;
    updateCardInfo(true);
    resetTime();
}

void ZKMJGameScence::OnPutCardSendCard(void* data, int size) {
    CMD_S_PutCard put;
    if (!game_records::read(data, size, put)) {
        return;
    }
    ZK_LOGD("OnPutCardSendCard");
    // Set before playCardVoice, which takes the speaker's voice from this field.
    m_wCurrentUser = put.wCurrentUser;
    m_bOutCardData = put.cbCardData;
    m_wOutCardUser = put.wCurrentUser;
    setLocalMayDiscard(false);
    m_pSelfPlayer->m_bOperateWait = 0;
    cancelContinue();
    // A card that is not shown must not count as the centre card, or it could be offered for
    // eating. It also gets no voice, as the voice would speak its value.
    if (put.cbShow == 0) {
        m_bOutCardData = 0;
        m_pSelfPlayer->showHideCard(put.cbCardData, isLocalChair(put.wCurrentUser));
    } else {
        playCardVoice(put.cbCardData);
    }
    // Marks the centre card as drawn from the stock; OnSubSendCard sets 0 for one played from a
    // hand.
    m_bCardFromStock = 1;
    // A server that turns more cards than the stock holds does not make the count negative.
    m_iLeftCardCount = std::max(0, m_iLeftCardCount - 1);
    updateCardInfo(true);
    resetTime();
}

void ZKMJGameScence::OnOutFoulCard(void* data, int size) {
    CMD_S_OutFoulCard passed;
    if (!game_records::read(data, size, passed)) {
        return;
    }
    // The record's chair picks the seat that receives the passed card; the loop at the end then
    // tells all seats about it.
    ZKMJPlayer* seat = getPlayerByChairID(passed.wChairID);
    seat->addFoulCard(passed.cbCardData);
    // The passed card leaves the centre: a refresh or a flight still to come for it must not
    // bring it back (the discard and its pass may arrive in one read).
    m_kLife.cancel(kCardInfoTag);
    m_kLife.cancel(kCentreFlightTag);
    m_bCardInfoAnimate = false;
    // Cleared only if the centre still holds the passed card, so a different card that has taken
    // its place is kept.
    if (m_bOutCardData == passed.cbCardData) {
        m_bOutCardData = 0;
    }
    if (auto* bigCard = cardInfoChild<ui::ImageView>("bigCard")) {
        // What flies into the passed cards is the card passed, whatever the centre showed last.
        bigCard->loadTexture(largeFaceOf(passed.cbCardData), ui::ImageSource::Frame);
        // The face is loaded first and the image then hidden in the centre; the seat gets it
        // together with its world position as the start of the flight. Without the image only the
        // flight is left out, and the lists are still updated.
        bigCard->setVisible(false);
        seat->bigCardMoveToFoul(bigCard, worldPositionOf(bigCard));
    }
    for (ZKMJPlayer* each : m_pPlayers) {
        each->addAllFoul(passed.cbCardData);
    }
}

void ZKMJGameScence::OnTwoSaoChuan(void* data, int size) {
    CMD_S_TwoSaoChuan second;
    if (!game_records::read(data, size, second)) {
        return;
    }
    // The card goes to the seat of the chair the record names, whether or not that is the local
    // player.
    getPlayerByChairID(second.cbChairID)->addHandCard(second.cbCardData);
}

void ZKMJGameScence::onSubUpdateSocre(void* data, int size) {
    CMD_S_UpdateScore scores;
    if (!game_records::read(data, size, scores)) {
        return;
    }
    for (int chair = 0; chair < 3; ++chair) {
        // Scores are indexed by chair, and a chair without a player is skipped, so the message may
        // arrive before the table is full.
        if (ZKMJPlayer* seat = seatOfChair(chair)) {
            seat->setScoreValue(scores.lScore[chair]);
        }
    }
}

void ZKMJGameScence::onSubUpdateData(void* data, int size) {
    CMD_S_UpdateData totals;
    if (!game_records::read(data, size, totals)) {
        return;
    }
    // The raw bytes are kept next to the parsed totals because summaryRowOfChair reads them by
    // offset at the end of the match; chair 2's total, for example, is at bytes 8 to 11. The copy
    // must stay after the read, which is what checks the size of the data.
    std::memcpy(m_pUpdateData, data, sizeof(m_pUpdateData));
    for (int chair = 0; chair < 3; ++chair) {
        if (ZKMJPlayer* seat = seatOfChair(chair)) {
            seat->setTotalScore(totals.lTotalScore[chair]);
        }
    }
}
