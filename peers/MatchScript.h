#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "peers/GameRecords.h"
#include "peers/MatchModel.h"

// A whole match as data: the room, the three seats and, per game, the deal and the steps of
// both sides in order (what the server sends, what the local player does, what the client
// must send). docs/match-scripts.md gives the file format. Loading plays the script through
// the match model, so a script that contradicts the cards or the rules engine does not load,
// and every record it will send is built, byte for byte, at load time.
namespace peers {

struct MatchRoom {
    uint32_t rules = 0;         // the room's rule bits
    uint32_t games = 0;         // games of the room
    uint32_t number = 0;        // the six-digit room number
    uint32_t creatorUserId = 0;
    uint8_t gameType = 0;       // 1: a public room
    uint16_t table = 0;
    uint16_t serverType = 8;    // bit 3: a server of private rooms
};

struct MatchSeat {
    uint16_t chair = 0;
    uint32_t userId = 0;
    uint32_t gameId = 0;
    std::string name;           // UTF-8
    uint8_t gender = 0;
    uint16_t faceId = 0;
    int64_t score = 0;
    std::string location;       // the room record's under-write
    std::string ip;
    std::string headHttp;
    bool local = false;
};

struct OutgoingFrame {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> body;
};

struct ExpectedFrame {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> body;
    std::string description;
};

// A move of the local player, for whoever drives the client: the table tests and the host
// program make it with touches; a test's own client sends `message` directly.
struct LocalMove {
    enum class Kind {
        Discard,        // drag `card` up over the line
        PressChi,       // the chi button: opens the chi rows
        ChooseChi,      // tap chi row `chiRow`, then luo row `luoRow` when it is not -1
        Peng,
        Hu,
        Pass,
        Ready,          // the ready button, or the result layer's ok
        AskDismiss,     // the dismiss button: opens the asking panel
        AgreeDismiss,   // the panel's agree button (also sends the request to dismiss)
        RefuseDismiss,  // the panel's refuse button
        Leave,          // the match summary's out button: the user stands up
    };

    Kind kind = Kind::Ready;
    uint8_t card = 0;
    int chiRow = -1;
    int luoRow = -1;
    // What the move makes the client send; the buttons that only open a panel send nothing.
    bool sendsMessage = false;
    OutgoingFrame message;

    std::string describe() const;
};

struct ScriptStep {
    enum class Kind {
        Send,       // `frames` go to the client
        Expect,     // wait for `expected` from the client, then send `frames`
        Local,      // `move` is due: the driver makes it
        Drop,       // the server closes the client's connection
        Reconnect,  // wait until the client has logged on again and had its scene
        Pause,      // `pauseFrames` frames without a step
    };

    Kind kind = Kind::Send;
    int game = 0;   // 1-based
    int index = 0;  // 1-based within its game
    std::string text;
    std::vector<OutgoingFrame> frames;
    std::optional<GameMessage> message;  // the game message a Send carries, if any
    ExpectedFrame expected;
    LocalMove move;
    int frameLimit = 0;
    int pauseFrames = 0;
};

class MatchScript {
public:
    // Frames an expectation or a reconnect waits at most unless the step says otherwise:
    // a minute at 60 frames a second covers the longest game end with 19 xing cards and the
    // result's 8-second time-out.
    static constexpr int kDefaultFrameLimit = 3600;
    static constexpr int kFramesPerSecond = 60;

    static std::optional<MatchScript> load(const std::string& path, std::string& error);
    static std::optional<MatchScript> parse(std::string_view json, std::string& error);

    const std::string& name() const { return name_; }
    const MatchRoom& room() const { return room_; }
    const MatchSeat& seat(uint16_t chair) const { return seats_[chair % game::kChairCount]; }
    const MatchSeat& localSeat() const { return seats_[localChair_]; }
    uint16_t localChair() const { return localChair_; }
    int gameCount() const { return gameCount_; }
    // The head-image address the room server's user record gives the seat (a world that
    // serves the pictures itself knows it only once it listens).
    void setHeadAddress(uint16_t chair, std::string address) {
        seats_[chair % game::kChairCount].headHttp = std::move(address);
    }

    const std::vector<ScriptStep>& steps() const { return steps_; }
    // The match before step `step` runs (steps().size(): after the last step).
    const MatchModel& stateBefore(std::size_t step) const;
    // The steps before which the connection can be dropped: every step but a Send that directly
    // answers an Expect (it goes out in the same poll as the client message it answers, so the
    // server has no moment between the two).
    std::vector<std::size_t> dropPoints() const;
    // The first step of game `game` (1-based); steps().size() when there is none.
    std::size_t firstStepOfGame(int game) const;

private:
    friend class ScriptParser;

    std::string name_;
    MatchRoom room_;
    std::array<MatchSeat, game::kChairCount> seats_{};
    uint16_t localChair_ = 0;
    int gameCount_ = 0;
    std::vector<ScriptStep> steps_;
    std::vector<MatchModel> states_;
};

}  // namespace peers
