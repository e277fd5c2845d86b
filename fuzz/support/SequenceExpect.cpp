#include "fuzz/support/SequenceExpect.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "seat/WeaveActionRecords.h"
#include "table/GameMessages.h"

namespace fuzzing::sequence {

namespace {

using framework::room::kMainFrame;
using framework::room::kMainGame;
using framework::room::kMainPrivate;
using framework::room::kMainUser;
using framework::room::kSubGameScene;
using framework::room::kSubUserLeave;
constexpr uint16_t kSubReady = framework::room::kSubUserReady;
constexpr uint16_t kSubRoomInfo = framework::room::kSubPrivateRoomInfo;
constexpr uint16_t kSubRoomEnd = framework::room::kSubPrivateEnd;
// The game end reveals a xing card every 2 s, lays the undrawn cards out 3 s after the last
// and shows the result 6 s after that.
constexpr double kXingSeconds = 2.0;
constexpr double kResultAfterXing = 9.0;
constexpr double kResultSlack = 0.5;

// The weave records the table applies: the seat library reads them by size, the table checks
// their chair and card.
bool weaveRecordApplies(uint16_t sub, const std::vector<uint8_t>& body) {
    CMD_S_UserTiCard ti;
    CMD_S_UserPaoCard pao;
    CMD_S_UserWeiCard wei;
    CMD_S_UserChiCard chi;
    switch (sub) {
        case game_cmd::SUB_S_USER_TI_CARD: return readUserTiCard(body.data(), body.size(), ti) && game_records::isChair(ti.wActionUser);
        case game_cmd::SUB_S_USER_PAO_CARD: return readUserPaoCard(body.data(), body.size(), pao) && game_records::isChair(pao.wActionUser);
        case game_cmd::SUB_S_USER_WEI_CARD:
        case game_cmd::SUB_S_USER_PENG_CARD: return readUserWeiCard(body.data(), body.size(), wei) && game_records::isChair(wei.wActionUser);
        case game_cmd::SUB_S_USER_CHI_CARD: return readUserChiCard(body.data(), body.size(), chi) && game_records::isChair(chi.wActionUser);
        default: return false;
    }
}

}  // namespace

// Requests ----------------------------------------------------------------------------------------

void Requests::ask(int) { requests_.push_back({}); }

void Requests::takeBackAll(int frame) {
    for (Request& request : requests_) {
        if (request.takenBackAt < 0) {
            request.takenBackAt = frame;
        }
    }
}

bool Requests::answer(int frame) {
    // Drop what can no longer be answered, so the list stays short.
    std::erase_if(requests_, [frame](const Request& request) {
        return request.answered || (request.takenBackAt >= 0 && request.takenBackAt + 1 < frame);
    });
    if (requests_.empty()) {
        return false;
    }
    requests_.front().answered = true;
    return true;
}

bool Requests::open() const {
    return std::any_of(requests_.begin(), requests_.end(),
                       [](const Request& request) { return !request.answered && request.takenBackAt < 0; });
}

// Records ---------------------------------------------------------------------------------------------

void Expectations::reset(double now) {
    // The room's games outlive a visit: the table shown again for the same room lists them,
    // unless its match ended during the visit (a new match starts a sheet of its own).
    const int games = matchEndedInVisit ? 0 : gameEnds;
    const uint32_t room = roomNumber;
    *this = Expectations();
    gameEnds = games;
    roomNumber = room;
    phaseSince = now;
    lastEventAt = now;
}

void Expectations::startPhase(Phase next, double now) {
    phase = next;
    phaseSince = now;
    timerStarted = false;
}

// Records after which the local player surely may not discard or go on: the table cancels
// both (a new offer, a discard, a card from the stock, the game end).
void Expectations::takeBackTurn(int frame) {
    discard.takeBackAll(frame);
    goOn.takeBackAll(frame);
}

void Expectations::observe(const ServerRecord& record, int frame, double now) {
    lastEventAt = now;
    passedLast = false;
    faceDownDraw = false;
    if (record.main == kMainUser) {
        userLeft = record.sub == kSubUserLeave;
    }
    if (record.main == kMainGame) {
        observeGame(record.sub, record.body, frame, now);
    } else if (record.main == kMainFrame && record.sub == kSubGameScene) {
        observeScene(record, frame, now);
    } else if (record.main == kMainPrivate && record.sub == kSubRoomInfo) {
        observeRoomInfo(record.body);
    } else if (record.main == kMainPrivate && record.sub == kSubRoomEnd) {
        roomEnded = true;
        matchEndedInVisit = true;
        // A public room shows no summary; a room info after the end does not change that.
        endedPublic = publicRoom;
    }
}

// Room info: u8; u8 room kind; u32 rules; u8; u32 games played; u32 room number; ...
void Expectations::observeRoomInfo(const std::vector<uint8_t>& body) {
    framework::ByteReader in(body.data(), body.size());
    in.skip(1);
    const uint8_t kind = in.u8();
    in.skip(9);
    const uint32_t number = in.u32();
    if (body.size() >= 2) {
        publicRoom = kind == 1;
    }
    if (in.ok() && number != roomNumber) {
        roomNumber = number;
        gameEnds = 0;  // another room: its record starts afresh
    }
}

void Expectations::observeGame(uint16_t sub, const std::vector<uint8_t>& body, int frame, double now) {
    switch (sub) {
        case game_cmd::SUB_S_GAME_START: {
            CMD_S_GameStart start;
            if (!readRecord(body, start)) {
                return;
            }
            startPhase(Phase::Playing, now);
            roomEnded = false;  // the server plays on: that was not the room's end
            dealAt = now;
            dealCut = false;
            offerPending = false;
            takeBackTurn(frame);
            ready.takeBackAll(frame);
            operate.takeBackAll(frame);
            dealFinished.takeBackAll(frame);
            dealFinished.ask(frame);
            centre = 0;
            return;
        }
        case game_cmd::SUB_S_OPERATE_NOTIFY: {
            CMD_S_OperateNotify offer;
            if (!readRecord(body, offer)) {
                return;
            }
            takeBackTurn(frame);
            operate.takeBackAll(frame);
            operate.ask(frame);
            offerPending = true;
            offerAt = now;
            timerStarted = true;
            return;
        }
        case game_cmd::SUB_S_OUT_CARD_NOTIFY: {
            CMD_S_OutCardNotify notice;
            if (!readRecord(body, notice)) {
                return;
            }
            goOn.takeBackAll(frame);
            timerStarted = true;
            offerPending = false;
            if (notice.wOutCardUser != kLocalChair) {
                return;
            }
            discard.takeBackAll(frame);
            (notice.bOutCard != 0 ? discard : goOn).ask(frame);
            return;
        }
        case game_cmd::SUB_S_SEND_CARD: {
            CMD_S_SendCard sent;
            if (readRecord(body, sent)) {
                takeBackTurn(frame);
                offerPending = false;
                timerStarted = true;
                centre = sent.cbOutCardData;
            }
            return;
        }
        case game_cmd::SUB_S_PUT_CARD: {
            CMD_S_PutCard put;
            if (readRecord(body, put)) {
                takeBackTurn(frame);
                offerPending = false;
                timerStarted = true;
                centre = put.cbShow != 0 ? put.cbCardData : 0;
                faceDownDraw = put.cbShow == 0;
            }
            return;
        }
        case game_cmd::SUB_S_OUT_FOUL_CARD: {
            CMD_S_OutFoulCard passed;
            if (readRecord(body, passed)) {
                passedLast = centre != 0 && passed.cbCardData == centre;
                passedAt = now;
            }
            return;
        }
        case game_cmd::SUB_S_GAME_END: {
            CMD_S_GameEnd end;
            if (!readRecord(body, end)) {
                return;
            }
            startPhase(Phase::Ended, now);
            int xing = 0;
            while (xing < static_cast<int>(CMD_S_GameEnd::kMaxXingCards) && end.cbXingCards[xing] != 0) {
                ++xing;
            }
            gameEndSeen = true;
            ++gameEnds;
            gameEndAt = now;
            resultDue = xing * kXingSeconds + kResultAfterXing + kResultSlack;
            takeBackTurn(frame);
            operate.takeBackAll(frame);
            ready.ask(frame);
            offerPending = false;
            centre = 0;
            return;
        }
        default:
            // A weave action may hide the offer (it takes the turn) without an answer.
            if (weaveRecordApplies(sub, body)) {
                offerPending = false;
            }
            return;
    }
}

void Expectations::observeScene(const ServerRecord& record, int frame, double now) {
    if (record.status == game_cmd::kStatusFree) {
        CMD_S_StatusFree free;
        if (!readRecord(record.body, free)) {
            return;
        }
        startPhase(Phase::Free, now);
        dealCut = true;
        offerPending = false;
        takeBackTurn(frame);
        operate.takeBackAll(frame);
        dealFinished.takeBackAll(frame);
        // A free table shows the ready button.
        ready.ask(frame);
        centre = 0;
        return;
    }
    CMD_S_StatusPlay play;
    if (record.status != game_cmd::kStatusPlay || !readRecord(record.body, play)) {
        return;
    }
    startPhase(Phase::Playing, now);
    roomEnded = false;
    dealCut = true;
    takeBackTurn(frame);
    ready.takeBackAll(frame);
    operate.takeBackAll(frame);
    dealFinished.takeBackAll(frame);
    // The restored table tells the server its hand is shown, and answers the turn and the
    // offer the record names.
    dealFinished.ask(frame);
    if (play.wCurrentUser == kLocalChair) {
        (play.cbMustOutCard != 0 ? discard : goOn).ask(frame);
    }
    offerPending = play.bResponse == 0 && static_cast<int32_t>(play.dwActionMask) > 0;
    if (offerPending) {
        operate.ask(frame);
        offerAt = now;
    }
    centre = play.cbOutCardData;
}

// Messages of the table -----------------------------------------------------------------------------

Verdict Expectations::judge(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body, int frame) {
    if (main == kMainFrame && sub == kSubReady) {
        return {"sent-ready", ready.answer(frame) ? "" : "a ready that no game end or free table asked for, or a second one"};
    }
    if (main != kMainGame) {
        return {};
    }
    switch (sub) {
        case game_cmd::SUB_C_OUT_CARD:
            return {"sent-discard", body.size() == 1 && discard.answer(frame)
                                        ? ""
                                        : "a discard that no turn asked for, or a second one in one turn"};
        case game_cmd::SUB_C_OPERATE_CARD:
            offerPending = false;
            return {"sent-operate", body.size() == CMD_C_OperateCard::kSize && operate.answer(frame)
                                        ? ""
                                        : "an operate answer that no offer asked for, or a second one to one offer"};
        case game_cmd::SUB_C_CONTINUE_CARD:
            return {"sent-go-on", goOn.answer(frame) ? "" : "a go-on that no turn without a discard asked for, or a second one"};
        case game_cmd::SUB_C_DEAL_FINISHED:
            return {"sent-deal-finished",
                    dealFinished.answer(frame) ? "" : "a deal-finished that no deal or restore asked for, or a second one"};
        default: return {"sent-other", "the table sent game message " + std::to_string(sub) + ", which it never sends"};
    }
}

}  // namespace fuzzing::sequence
