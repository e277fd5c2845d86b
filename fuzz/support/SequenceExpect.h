#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/SequenceGame.h"

// What the sequence harness expects of the table, kept from the records the table has read:
// the phase of the game, when the last thing happened, and for each message the table may
// send (ready, discard, operate answer, go-on, deal-finished) the requests of the server that
// asked for one and have not had it.
namespace fuzzing::sequence {

// The requests for one kind of message. Each asks for one message; a later record may take
// the request back (a new deal takes back the ready of the game before). A message that went
// out in the frame the record was read, or the frame after, still answers it: the table may
// have sent it before it read the record.
class Requests {
public:
    void ask(int frame);
    void takeBackAll(int frame);
    // The oldest request that may still be answered at `frame` is answered; false when none.
    bool answer(int frame);
    // A request not yet answered nor taken back.
    bool open() const;

private:
    struct Request {
        int takenBackAt = -1;
        bool answered = false;
    };
    std::vector<Request> requests_;
};

enum class Phase { Free, Playing, Ended };

// What the harness makes of a message of the table: the check it belongs to, and what is wrong
// with it (empty when nothing is).
struct Verdict {
    const char* check = "";
    std::string wrong;
};

struct Expectations {
    // A fresh visit of the table: no game, no request; the room's games are kept.
    void reset(double now);
    // The table has read the record (in the frame `frame`, at `now`).
    void observe(const ServerRecord& record, int frame, double now);
    // A message the table sent, read by the server in `frame`.
    Verdict judge(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body, int frame);

    Phase phase = Phase::Free;
    double phaseSince = 0.0;
    // The last record, touch or reconnect.
    double lastEventAt = 0.0;
    // The last deal, and whether a status record has ended it since.
    double dealAt = -1e9;
    bool dealCut = true;
    // An offer shown to the local player that nothing has answered or ended.
    bool offerPending = false;
    double offerAt = 0.0;
    // Since the phase began, a record that starts the turn timer came (an offer, a turn, a
    // discard, a card from the stock).
    bool timerStarted = false;
    // The card in the centre as the records put it there.
    uint8_t centre = 0;
    // The last record was a passed card of the card in the centre.
    bool passedLast = false;
    double passedAt = 0.0;

    // A user left the table and no user record came since.
    bool userLeft = false;
    // The last record was a card turned face down from the stock.
    bool faceDownDraw = false;
    // The room is a public one (which shows no summary); the room's end came, and whether
    // the room was public then.
    bool publicRoom = false;
    bool roomEnded = false;
    // A room end came since the table was shown (a deal after it does not undo this).
    bool matchEndedInVisit = false;
    bool endedPublic = false;
    // The game ends of this room the table has read (the per-game record lists them).
    int gameEnds = 0;
    uint32_t roomNumber = 0;
    // The last game end, and how long after it its result shows at the latest.
    bool gameEndSeen = false;
    double gameEndAt = 0.0;
    double resultDue = 0.0;

    Requests ready;
    Requests discard;
    Requests operate;
    Requests goOn;
    Requests dealFinished;

private:
    void observeGame(uint16_t sub, const std::vector<uint8_t>& body, int frame, double now);
    void observeScene(const ServerRecord& record, int frame, double now);
    void observeRoomInfo(const std::vector<uint8_t>& body);
    void startPhase(Phase next, double now);
    void takeBackTurn(int frame);
};

}  // namespace fuzzing::sequence
