#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "fuzz/support/SequenceInput.h"
#include "peers/FakeRoomServer.h"
#include "platform/engine/Log.h"
#include "rules/GameLogicDefine.h"
#include "table/GameMessages.h"

// The sequence harness's picture of the game as the room server plays it, and the records it
// builds from an event's bytes against that picture. The local player sits at chair 0 of table
// 4 with users 1002 and 1003 at chairs 1 and 2 (the harness seats them so). Fields are drawn
// mostly from what a real game holds at that point (chairs 0 to 2, cards the local hand holds,
// the next cards of the stock, counts that fit) and now and then from outside it.
namespace fuzzing::sequence {

inline constexpr uint32_t kOwnUserId = 1001;
inline constexpr uint16_t kTableId = 4;
inline constexpr uint16_t kLocalChair = 0;

// The table's readers log what they refuse; the harness reads the same records to know what
// the table was told, and says nothing of it.
class QuietLog {
public:
    QuietLog() : previous_(engine::setLogSink([](engine::LogLevel, std::string_view) {})) {}
    ~QuietLog() { engine::setLogSink(previous_); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    engine::LogSink previous_;
};

// A record as the table reads it, without the table's log lines.
template <class Record>
bool readRecord(const std::vector<uint8_t>& body, Record& out) {
    QuietLog quiet;
    return game_records::read(body.data(), static_cast<int>(body.size()), out);
}

// A user of table 4 as the room server describes it.
peers::FakeRoomUser roomUser(uint32_t id, uint16_t chair, uint8_t status);

// One message of the room server: main, sub and body. A game-status record is main 100 sub
// 101 with `status` (the server sends the status message 100/100 before it).
struct ServerRecord {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> body;
    uint8_t status = 0;
};

// What the server has told the local player so far, kept from the records as they go out
// (whoever built them: the builders below or a match script's raw bytes).
class GameView {
public:
    using Counts = std::array<uint8_t, kCardIndexCount>;

    // Reads a record that goes out and brings the picture up to date.
    void observe(const ServerRecord& record);
    // The table was shown afresh: no game, no hand.
    void reset();

    bool inGame() const { return inGame_; }
    const Counts& hand() const { return hand_; }
    int handSize() const;
    // Every record since the hand was given (a deal or a play status) is one the table shows
    // the same in its counts and its cards: the comparisons of the hand are meaningful.
    bool handComparable() const { return inGame_ && comparable_ && !seatMoved_; }
    // A card the local player discarded by a drag that the server has not yet confirmed.
    void discardSent(uint8_t card) { unconfirmed_.push_back(card); }
    // The table told the server its deal is shown: the server plays on only after it.
    void dealFinished() { dealShowing_ = false; }
    // The link was lost and the status record that answered it does not read: the table keeps
    // what the lost link left it, which the records no longer tell, until the next hand.
    void lostTrack() { comparable_ = false; }
    const std::vector<uint8_t>& unconfirmedDiscards() const { return unconfirmed_; }

    // Builders: the records an event stands for (none for a non-record event).
    std::vector<ServerRecord> build(const Event& event);

private:
    struct Weave {
        uint8_t card = 0;
        uint32_t kind = 0;
    };

    void observeGame(uint16_t sub, const std::vector<uint8_t>& body);
    void observeUser(const ServerRecord& record);
    void observeScene(const ServerRecord& record);
    void observeDeal(const std::vector<uint8_t>& body);
    void observeTi(const std::vector<uint8_t>& body);
    void observePao(const std::vector<uint8_t>& body);
    void observeWei(const std::vector<uint8_t>& body, bool peng);
    void observeChi(const std::vector<uint8_t>& body);
    void observeSendCard(const std::vector<uint8_t>& body);
    void observePutCard(const std::vector<uint8_t>& body);
    void observeSaoChuan(const std::vector<uint8_t>& body);
    void addWeave(uint8_t card, uint32_t kind);
    Weave* weaveOf(uint8_t card, std::initializer_list<uint32_t> kinds);

    // Picks from the event's bytes.
    uint16_t chairOf(uint8_t pick) const;
    uint8_t cardOf(uint8_t pick) const;
    uint8_t heldCardWith(uint8_t pick, int minimum, int maximum) const;
    uint8_t nextStockCard(uint8_t pick);

    std::vector<ServerRecord> deal(const Event& event);
    std::vector<ServerRecord> ti(const Event& event);
    std::vector<ServerRecord> pao(const Event& event);
    std::vector<ServerRecord> wei(const Event& event);
    std::vector<ServerRecord> peng(const Event& event);
    std::vector<ServerRecord> chi(const Event& event);
    std::vector<ServerRecord> operateNotify(const Event& event);
    std::vector<ServerRecord> outCardNotify(const Event& event);
    std::vector<ServerRecord> sendCard(const Event& event);
    std::vector<ServerRecord> putCard(const Event& event);
    std::vector<ServerRecord> gameEnd(const Event& event);
    std::vector<ServerRecord> statusPlay(const Event& event);
    std::vector<ServerRecord> roomRecord(const Event& event);

    bool inGame_ = false;
    bool comparable_ = false;
    // The server moved the local player off chair 0 of the table.
    bool seatMoved_ = false;
    // A deal whose end the table has not yet told the server.
    bool dealShowing_ = false;
    Counts hand_{};
    std::vector<Weave> weaves_;
    std::vector<uint8_t> stock_;
    std::vector<uint8_t> unconfirmed_;
    uint8_t centre_ = 0;
    uint16_t banker_ = 0;
};

}  // namespace fuzzing::sequence
