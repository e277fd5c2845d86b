#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "peers/GameRecords.h"
#include "peers/LoopbackServer.h"
#include "peers/MatchScript.h"

// Plays a match script on the loopback room server, once a frame (`update`, from the server's
// poll): seats the local user when the client asks for a seat (a create, a join or a quick
// sit-down) and lets the two scripted opponents join; answers every game option with the
// game scene of the match as it stands and the room info; then runs the steps. A Send goes out
// at once; an Expect waits, a bounded number of frames, for the client's next game message and
// compares it byte for byte; a Local step hands the move to whoever drives the client. A
// mismatch (what was expected, what came) stops the match and is kept for the test to print.
//
// A connection that drops, by a script step, by the test or by the client, is answered when
// the client logs on again: the logon brings the seated users, the game option the scene
// record of the match at that step (StatusPlay in a game, StatusFree between games), and the
// script goes on where it was. The client's one deal-finished message that a StatusPlay
// restore makes it send is taken without a step.
namespace peers {

class FakeRoomServer;

// The client messages a script speaks about: the game messages, ready, the dismiss vote and
// standing up. The room logon, the seat requests, the game option and the voice messages are
// the server's own business.
bool isScriptFrame(uint16_t main, uint16_t sub);

class MatchPlayer {
public:
    enum class State {
        Seating,            // waiting for the client's first game option
        Playing,
        AwaitingReconnect,  // the connection dropped; waiting for a logon and a game option
        Finished,           // every step ran
        Failed,             // a mismatch stopped the match
    };

    struct Mismatch {
        std::size_t step = 0;
        std::string where;
        std::string expected;
        std::string received;

        std::string text() const;
    };

    MatchPlayer(FakeRoomServer& server, MatchScript script);

    const MatchScript& script() const { return script_; }
    State state() const { return state_; }
    bool finished() const { return state_ == State::Finished && mismatches_.empty(); }
    bool failed() const { return !mismatches_.empty(); }
    // The next step to run (steps().size() after the last).
    std::size_t position() const { return position_; }
    // The game of the next step, 1-based.
    int currentGame() const;
    // The match as the server stands now.
    const MatchModel& model() const { return script_.stateBefore(position_); }
    const std::vector<Mismatch>& mismatches() const { return mismatches_; }
    // The mismatches, one a line, and where the script stands: for a test's failure message.
    std::string report() const;

    // The local moves that fell due, oldest first; a driver takes and makes them. After a
    // reconnect the moves whose message has not come are handed out again (a driver drops a
    // move it is still making): the restored table needs them made once more.
    bool hasLocalMove() const { return !moves_.empty(); }
    std::optional<LocalMove> takeLocalMove();

    // Drops the client's connection when the script reaches `step` (a drop point), or now.
    void dropBefore(std::size_t step) { armedDrop_ = step; }
    void dropNow();
    // Logons answered after the local user was first seated.
    int reconnects() const { return reconnects_; }
    // Where the script stood at each of those reconnects: the scene the client was restored to
    // is the model before that step.
    const std::vector<std::size_t>& restorePositions() const { return restorePositions_; }
    // While set, the script stays where a reconnect found it until `release()`, so that a test
    // can look at the restored table before the server goes on.
    void holdAfterReconnects(bool hold) { holdAfterReconnects_ = hold; }
    bool held() const { return held_; }
    void release();
    // The create request the client sent, when it sent one.
    const std::optional<CreatePrivateRequest>& createRequest() const { return createRequest_; }
    // Called with each step that has run, in order.
    void setStepObserver(std::function<void(std::size_t, const ScriptStep&)> observer) {
        observer_ = std::move(observer);
    }

    // The server hands these on.
    void onLogon(PeerSession& session, const ReceivedFrame& frame);
    void onSeatRequest(PeerSession& session, const ReceivedFrame& frame);
    void onGameOption(PeerSession& session, const ReceivedFrame& frame);
    void onClientFrame(PeerSession& session, const ReceivedFrame& frame);
    void update();

private:
    void run();
    bool runStep(const ScriptStep& step);
    bool expectationMet(const ScriptStep& step);
    void advance();
    void send(const std::vector<OutgoingFrame>& frames);
    void seatLocalUser(PeerSession& session);
    void sendUsers(PeerSession& session, bool includeOwn);
    PeerSession* client() const;
    bool clientOpen() const;
    void fail(const ScriptStep* step, const std::string& expected, const std::string& received);
    void loseClient();
    void handOutDueMovesAgain();
    bool inboxAnswersAStep() const;
    uint64_t framesWaited() const;
    void restartWait();

    FakeRoomServer& server_;
    MatchScript script_;
    State state_ = State::Seating;
    std::size_t position_ = 0;
    int clientSession_ = -1;
    bool seated_ = false;
    // Waits count the engine's frames, however often the server is polled in one.
    uint64_t waitSince_ = 0;
    std::optional<uint64_t> pauseUntil_;
    int reconnects_ = 0;
    int reconnectMark_ = 0;
    std::vector<std::size_t> restorePositions_;
    bool holdAfterReconnects_ = false;
    bool held_ = false;
    // The connections on which a StatusPlay restore is still to be answered with the client's
    // one deal-finished message (a connection that drops takes its answer with it).
    std::set<int> restoreDealSessions_;
    std::optional<std::size_t> armedDrop_;
    std::deque<ReceivedFrame> inbox_;
    std::deque<LocalMove> moves_;
    std::vector<Mismatch> mismatches_;
    std::optional<CreatePrivateRequest> createRequest_;
    std::function<void(std::size_t, const ScriptStep&)> observer_;
};

}  // namespace peers
