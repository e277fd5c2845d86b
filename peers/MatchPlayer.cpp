/*
 * Steps a match script forward against the loopback room server and checks what the client sends
 * back. The logon, seat and game-option handlers bring the client to the table, while
 * `onClientFrame` only queues script messages in the inbox. The `update` call moves the script
 * through `run` and `runStep`, and `expectationMet` takes queued messages out in order. The cursor
 * `position_` is shared by everything: `model()` is derived from it, so the scene sent on a game
 * option reflects the steps already run. The script starts at the first game option after seating,
 * and a lost connection parks it until a new logon and game option arrive.
 */
#include "peers/MatchPlayer.h"

#include <algorithm>

#include "peers/FakeRoomServer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/framework/NetProtocol.h"

namespace peers {

namespace room = framework::room;

namespace {

constexpr uint8_t kStatusFreeUser = 1;
constexpr uint8_t kStatusSeated = 2;

// Looks at the command pair only. `expectationMet` also asks for an empty body before it treats
// the message as the one a restore owes.
bool isDealFinished(uint16_t main, uint16_t sub) {
    return main == room::kMainGame && sub == game::kSubDealFinished;
}

}  // namespace

bool isScriptFrame(uint16_t main, uint16_t sub) {
    return main == room::kMainGame || (main == room::kMainFrame && sub == room::kSubUserReady) ||
           (main == room::kMainPrivate && sub == room::kSubPrivateDismiss) ||
           (main == room::kMainUser && sub == room::kSubStandUp);
}

std::string MatchPlayer::Mismatch::text() const {
    return where + ": expected " + expected + ", got " + received;
}

MatchPlayer::MatchPlayer(FakeRoomServer& server, MatchScript script)
    : server_(server), script_(std::move(script)) {}

int MatchPlayer::currentGame() const {
    const auto& steps = script_.steps();
    // Returning here keeps `steps.size() - 1` below from wrapping round. With steps present, the
    // cursor is clamped to the last one: with 10 steps and the cursor at 10, step 9 names the
    // game.
    if (steps.empty()) {
        return 0;
    }
    return steps[std::min(position_, steps.size() - 1)].game;
}

std::string MatchPlayer::report() const {
    std::string text;
    for (const Mismatch& mismatch : mismatches_) {
        text += mismatch.text() + "\n";
    }
    const auto& steps = script_.steps();
    text += "match \"" + script_.name() + "\" at ";
    text += position_ < steps.size() ? steps[position_].text
                                     : "its end (" + std::to_string(steps.size()) + " steps)";
    return text;
}

std::optional<LocalMove> MatchPlayer::takeLocalMove() {
    if (moves_.empty()) {
        return std::nullopt;
    }
    std::optional<LocalMove> move = moves_.front();
    moves_.pop_front();
    return move;
}

void MatchPlayer::release() {
    if (held_) {
        held_ = false;
        // The wait starts afresh, so the frames spent held do not count against the frame limit of
        // the step that comes next.
        restartWait();
    }
}

void MatchPlayer::dropNow() {
    if (PeerSession* session = client()) {
        session->drop();
    }
    // The state changes at once instead of at the next `update`. A later call finds neither
    // Playing nor Seating, so the same drop is not handled twice.
    loseClient();
}

// Seating and reconnects ------------------------------------------------------------------------

void MatchPlayer::onLogon(PeerSession& session, const ReceivedFrame& frame) {
    const auto userId = parseRoomLogonUserId(frame.body);
    if (!userId || *userId != script_.localSeat().userId) {
        fail(nullptr, "the room logon of the local seat's user",
             userId ? "a logon of another user" : "a logon of " + std::to_string(frame.body.size()) +
                                                      " bytes");
        session.send(room::kMainLogon, room::kSubLogonFailure,
                     LoopbackServer::codeAndText(1, "用户不在此房间"));
        return;
    }
    if (PeerSession* previous = client(); previous != nullptr && previous != &session) {
        // A client that comes back before its old connection was seen to close: the old one is
        // stale, and this logon is a reconnect.
        previous->drop();
        // Moves a playing match to AwaitingReconnect, so that the game option following this logon
        // is counted as a reconnect. It has to run before `clientSession_` is pointed at the new
        // connection.
        loseClient();
    }
    clientSession_ = session.id();
    FakeRoomServer::sendLogonStart(session, script_.room().serverType);
    sendUsers(session, true);
    session.send(room::kMainLogon, room::kSubLogonFinish);
    if ((script_.room().serverType & 0x0008) != 0) {
        session.send(room::kMainPrivate, room::kSubPrivateInfo, FakeRoomServer::privateInfo());
    }
}

void MatchPlayer::sendUsers(PeerSession& session, bool includeOwn) {
    const MatchModel& state = model();
    const MatchRoom& matchRoom = script_.room();
    for (uint16_t k = 0; k < game::kChairCount; ++k) {
        // The own user comes first, as the room connection expects.
        const uint16_t chair = static_cast<uint16_t>((script_.localChair() + k) % game::kChairCount);
        const bool own = chair == script_.localChair();
        // Opponents stay out until the local user is seated, so the first logon brings the own
        // record alone. After that, an opponent whom the model marks as having left is skipped
        // too.
        if ((own && !includeOwn) || (!own && (!seated_ || !state.seat(chair).present))) {
            continue;
        }
        const MatchSeat& seat = script_.seat(chair);
        FakeRoomUser user;
        user.userId = seat.userId;
        user.gameId = seat.gameId;
        user.gender = seat.gender;
        user.faceId = seat.faceId;
        user.score = seat.score;
        user.nickname = seat.name;
        user.underWrite = seat.location;
        user.logonIp = seat.ip;
        user.headHttp = seat.headHttp;
        // The model's seat status counts only once the local user sits; before that the user is
        // sent as free. A status below `kStatusSeated` also leaves the table and chair fields at
        // their defaults.
        user.status = seated_ ? state.seat(chair).userStatus : kStatusFreeUser;
        if (user.status >= kStatusSeated) {
            user.table = matchRoom.table;
            user.chair = chair;
        }
        session.send(room::kMainUser, room::kSubUserEnter, FakeRoomServer::userRecord(user));
    }
}

void MatchPlayer::onSeatRequest(PeerSession& session, const ReceivedFrame& frame) {
    if (frame.main == room::kMainPrivate && frame.sub == room::kSubCreatePrivate) {
        createRequest_ = parseCreatePrivate(frame.body);
        session.send(room::kMainPrivate, room::kSubCreateSuccess,
                     std::vector<uint8_t>(room::kCreateSuccessSize, 0));
    } else if (frame.main == room::kMainPrivate && frame.sub == room::kSubJoinPrivate) {
        // A wrong or unreadable room number is answered with a failure and returns before seating.
        // No mismatch is recorded, so the client may ask again with another number.
        const auto number = parseJoinPrivate(frame.body);
        if (!number || static_cast<uint32_t>(*number) != script_.room().number) {
            session.send(room::kMainUser, room::kSubRequestFailure,
                         LoopbackServer::codeAndText(1, "房间不存在"));
            return;
        }
    }
    // Any seat request that gets this far seats the user, including one that is neither a create
    // nor a join. A repeated request does not send the seating records twice.
    if (!seated_) {
        seatLocalUser(session);
    }
}

void MatchPlayer::seatLocalUser(PeerSession& session) {
    // Must be set before `sendUsers` below, which skips the opponents while it is false.
    seated_ = true;
    const uint16_t chair = script_.localChair();
    session.send(room::kMainUser, room::kSubUserStatus,
                 FakeRoomServer::userStatus(script_.localSeat().userId, script_.room().table,
                                            chair, kStatusSeated));
    // The two scripted opponents join the table once the local user sits.
    sendUsers(session, false);
}

void MatchPlayer::onGameOption(PeerSession& session, const ReceivedFrame&) {
    const MatchModel& state = model();
    // This one value picks both the status byte and the kind of scene record, so the two agree. It
    // is also what decides below whether a deal-finished message is owed.
    const uint8_t status = state.sceneStatus();
    session.send(room::kMainFrame, room::kSubGameStatus, {status, 0});
    session.send(room::kMainFrame, room::kSubGameScene,
                 status == game::kStatusPlay ? encode(state.statusPlay())
                                             : encode(state.statusFree()));
    FakeRoomServer::PrivateRoomInfo info;
    const MatchRoom& matchRoom = script_.room();
    info.roomKind = matchRoom.gameType;
    info.playRule = matchRoom.rules;
    info.playedCount = static_cast<uint32_t>(state.gamesStarted());
    info.roomNumber = matchRoom.number;
    info.creatorUserId = matchRoom.creatorUserId;
    info.totalCount = matchRoom.games;
    session.send(room::kMainPrivate, room::kSubPrivateRoomInfo,
                 FakeRoomServer::privateRoomInfo(info));
    // A table restored from the scene shows no vote: a running one is told again.
    if (const DismissVote& vote = state.dismissVote(); vote.running) {
        session.send(room::kMainPrivate, room::kSubPrivateDismiss,
                     FakeRoomServer::dismissInfo(std::vector<uint32_t>(vote.agree.begin(), vote.agree.end()),
                                                 std::vector<uint32_t>(vote.reject.begin(), vote.reject.end()),
                                                 1));
    }
    clientSession_ = session.id();
    // The client answers a StatusPlay with a deal-finished message, whatever made it ask.
    restoreDealSessions_.erase(session.id());
    // The set holds a connection at most once, so repeated game options on one connection still
    // leave a single owed message. A later StatusFree answer clears the debt through the erase
    // above.
    if (status == game::kStatusPlay) {
        restoreDealSessions_.insert(session.id());
    }
    // The first game option starts the script and is not a reconnect, even if the client dropped
    // and logged on again while still seating. Restarting the wait keeps the seating time out of
    // the first step's limit.
    if (state_ == State::Seating) {
        state_ = State::Playing;
        restartWait();
        return;
    }
    if (state_ == State::AwaitingReconnect) {
        ++reconnects_;
        restorePositions_.push_back(position_);
        held_ = holdAfterReconnects_;
        restartWait();
        handOutDueMovesAgain();
        state_ = State::Playing;
        ZK_LOGI("MatchPlayer: the client is back at %s",
                position_ < script_.steps().size() ? script_.steps()[position_].text.c_str()
                                                   : "the end");
    }
}

void MatchPlayer::handOutDueMovesAgain() {
    // A move whose message has not come may have been made on the table before the drop, or
    // lost with the connection: the restored table needs it made again. A message that did
    // come waits in the inbox and answers the step; then the move is not handed out twice.
    moves_.clear();
    if (inboxAnswersAStep()) {
        return;
    }
    // Walks back over the unbroken run of Local steps just before the cursor. With Local at 4 and
    // 5 and an Expect at 6 where the script stands, `first` goes from 6 to 4 and moves 4 and 5 are
    // queued again in order. If the step before the cursor is of another kind, nothing is queued.
    std::size_t first = position_;
    while (first > 0 && script_.steps()[first - 1].kind == ScriptStep::Kind::Local) {
        --first;
    }
    for (std::size_t k = first; k < position_; ++k) {
        moves_.push_back(script_.steps()[k].move);
    }
}

bool MatchPlayer::inboxAnswersAStep() const {
    // The deal-finished message a restore owes is the restore's, not a move's.
    return std::any_of(inbox_.begin(), inbox_.end(), [this](const ReceivedFrame& frame) {
        return !(isDealFinished(frame.main, frame.sub) && restoreDealSessions_.count(frame.session) > 0);
    });
}

void MatchPlayer::onClientFrame(PeerSession&, const ReceivedFrame& frame) {
    if (!isScriptFrame(frame.main, frame.sub)) {
        return;
    }
    // In the other states the message is queued, even while a reconnect is awaited, and is judged
    // when the script runs again.
    if (state_ == State::Finished) {
        fail(nullptr, "nothing after the last step",
             describeClientFrame(frame.main, frame.sub, frame.body));
        return;
    }
    inbox_.push_back(frame);
}

PeerSession* MatchPlayer::client() const {
    return clientSession_ >= 0 ? server_.session(static_cast<std::size_t>(clientSession_))
                               : nullptr;
}

bool MatchPlayer::clientOpen() const {
    const PeerSession* session = client();
    return session != nullptr && session->isOpen();
}

// Only a playing match starts to await a reconnect; a drop while seating stays in Seating, and
// finished or failed matches are left alone.
void MatchPlayer::loseClient() {
    if (state_ == State::Playing || state_ == State::Seating) {
        state_ = state_ == State::Playing ? State::AwaitingReconnect : state_;
        // Remembers the count at the drop, so an earlier reconnect cannot satisfy a later
        // Reconnect step. With one reconnect so far the mark is 1, and the step passes once the
        // count reaches 2.
        reconnectMark_ = reconnects_;
        restartWait();
    }
}

uint64_t MatchPlayer::framesWaited() const {
    return engine::Director::getInstance()->getFrameCount() - waitSince_;
}

void MatchPlayer::restartWait() {
    waitSince_ = engine::Director::getInstance()->getFrameCount();
}

// Steps -----------------------------------------------------------------------------------------

void MatchPlayer::update() {
    // Catches a connection that the client closed itself, before any step could send into it.
    if (state_ == State::Playing && !clientOpen()) {
        loseClient();
    }
    if (state_ == State::AwaitingReconnect) {
        if (framesWaited() > MatchScript::kDefaultFrameLimit) {
            const std::size_t step = std::min(position_, script_.steps().size());
            fail(step < script_.steps().size() ? &script_.steps()[step] : nullptr,
                 "a reconnect within " + std::to_string(MatchScript::kDefaultFrameLimit) +
                     " frames",
                 "none");
        }
        return;
    }
    if (state_ == State::Playing && !held_) {
        run();
    }
}

// Runs as many steps as it can in one call. It stops when a step has to wait, the connection is
// dropped, a mismatch changes the state or the script ends.
void MatchPlayer::run() {
    const auto& steps = script_.steps();
    while (state_ == State::Playing) {
        if (position_ >= steps.size()) {
            if (!inbox_.empty()) {
                const ReceivedFrame& stray = inbox_.front();
                fail(nullptr, "nothing after the last step",
                     describeClientFrame(stray.main, stray.sub, stray.body));
                return;
            }
            state_ = State::Finished;
            return;
        }
        if (armedDrop_ && *armedDrop_ == position_) {
            // Disarmed before dropping, because the cursor stays on this step: after the reconnect
            // the script comes back here and would otherwise drop again.
            armedDrop_.reset();
            dropNow();
            return;
        }
        if (!runStep(steps[position_])) {
            return;
        }
    }
}

bool MatchPlayer::runStep(const ScriptStep& step) {
    switch (step.kind) {
        case ScriptStep::Kind::Send:
            send(step.frames);
            advance();
            return true;
        case ScriptStep::Kind::Local:
            // The script does not wait for the move to be made; a following Expect does the
            // waiting.
            moves_.push_back(step.move);
            advance();
            return true;
        case ScriptStep::Kind::Expect:
            if (!expectationMet(step)) {
                return false;
            }
            // The frames of an Expect are the server's reply, so they go out only after the
            // client's message has matched.
            send(step.frames);
            advance();
            return true;
        case ScriptStep::Kind::Drop:
            // The cursor moves on first, so that the reconnect resumes after the drop and does not
            // run it again.
            advance();
            dropNow();
            return false;
        case ScriptStep::Kind::Reconnect:
            if (reconnects_ > reconnectMark_) {
                reconnectMark_ = reconnects_;
                advance();
                return true;
            }
            if (framesWaited() > static_cast<uint64_t>(step.frameLimit)) {
                fail(&step, "a reconnect within " + std::to_string(step.frameLimit) + " frames",
                     "none");
            }
            return false;
        case ScriptStep::Kind::Pause:
            // The end is fixed on the first visit and kept until `advance` clears it. A pause of
            // 30 frames first reached at frame 100 ends at frame 130, even if the connection drops
            // in between.
            if (!pauseUntil_) {
                pauseUntil_ = engine::Director::getInstance()->getFrameCount() +
                              static_cast<uint64_t>(step.pauseFrames);
            }
            if (engine::Director::getInstance()->getFrameCount() < *pauseUntil_) {
                return false;
            }
            advance();
            return true;
    }
    return false;
}

bool MatchPlayer::expectationMet(const ScriptStep& step) {
    const ExpectedFrame& expected = step.expected;
    while (!inbox_.empty()) {
        const ReceivedFrame frame = inbox_.front();
        inbox_.pop_front();
        const bool dealFinished = isDealFinished(frame.main, frame.sub) && frame.body.empty();
        // Erasing settles the debt, so a second such message on that connection is compared like
        // any other. When the step itself expects deal-finished, the message goes on to the
        // comparison and can answer it.
        if (dealFinished && restoreDealSessions_.erase(frame.session) > 0) {
            // One deal-finished message belongs to the restore itself.
            if (!isDealFinished(expected.main, expected.sub)) {
                continue;
            }
        }
        if (frame.main == expected.main && frame.sub == expected.sub &&
            frame.body == expected.body) {
            // Takes one message per step; later ones stay queued for the steps that follow.
            return true;
        }
        fail(&step, expected.description,
             describeClientFrame(frame.main, frame.sub, frame.body));
        return false;
    }
    if (framesWaited() > static_cast<uint64_t>(step.frameLimit)) {
        fail(&step, expected.description,
             "nothing within " + std::to_string(step.frameLimit) + " frames");
    }
    return false;
}

void MatchPlayer::advance() {
    // The cursor moves before the observer is called, so an observer that asks for `model()` sees
    // the match after the step it is told about.
    const std::size_t done = position_++;
    restartWait();
    pauseUntil_.reset();
    if (observer_) {
        observer_(done, script_.steps()[done]);
    }
}

void MatchPlayer::send(const std::vector<OutgoingFrame>& frames) {
    PeerSession* session = client();
    if (session == nullptr) {
        return;
    }
    for (const OutgoingFrame& frame : frames) {
        session->send(frame.main, frame.sub, frame.body);
    }
}

void MatchPlayer::fail(const ScriptStep* step, const std::string& expected,
                       const std::string& received) {
    Mismatch mismatch;
    mismatch.step = position_;
    mismatch.where = step != nullptr ? step->text : "match \"" + script_.name() + "\"";
    mismatch.expected = expected;
    mismatch.received = received;
    ZK_LOGW("MatchPlayer: %s", mismatch.text().c_str());
    mismatches_.push_back(std::move(mismatch));
    // Failed is final: no handler leads out of it. A finished match keeps its state, but the
    // stored mismatch makes `finished()` false and `failed()` true.
    if (state_ != State::Finished) {
        state_ = State::Failed;
    }
}

}  // namespace peers
