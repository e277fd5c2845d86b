#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzInput.h"

// The sequence harness's input: a list of events of a small grammar, each decoded from a few
// bytes, so that a mutated byte makes another plausible event rather than breaking the framing
// of everything after it. An event is a kind byte and three argument bytes; the raw records
// (the match scripts' exact bytes) carry their body after that, prefixed by its size.
//
//   kind byte: bit 7 set on a server record: it goes out in the same read as the next one
//              (a burst); the low seven bits, modulo kKindCount, are the kind.
//   a, b, c:   what the kind makes of them (SequenceGame.cpp and the harness say).
namespace fuzzing::sequence {

enum Kind : uint8_t {
    // Time: a < 120: a + 1 frames of 1/60 s; otherwise (a - 119) frames of 0.1 s.
    kTime = 0,
    // Server records, built from the harness's picture of the game (SequenceGame.h).
    kDeal,
    kTi,
    kPao,
    kWei,  // a wei, or a kan when c is odd
    kPeng,
    kChi,
    kOperateNotify,
    kOutCardNotify,
    kSendCard,
    kPutCard,
    kPassedCard,
    kSaoChuan,
    kScores,
    kTotals,
    kGameEnd,
    kStatusFree,
    kStatusPlay,
    kUserStatus,
    kUserLeave,
    kUserEnter,
    kRoomInfo,
    kDismissInfo,
    kRoomEnd,
    // The server drops the link and answers the reconnect with a status record: the free one
    // when b has bit 7 set, otherwise a play status of a, b and c as kStatusPlay.
    kReconnect,
    // Touches of the first finger on the hand: a drag starts on a hand card (the card of code
    // c when the hand holds one, otherwise a picks it), moves (a: a column and layer of the
    // hand, above the play line or below the screen), ends where it is (a odd: cancelled by the
    // system), or is dropped in one go (a and c pick the card, b the target).
    kDragStart,
    kDragMove,
    kDragEnd,
    kDrop,
    // A second finger goes down (or up again) anywhere on the screen.
    kSecondFinger,
    // A tap on one of the table's buttons, where it stands whether shown or not (TapTarget).
    kTapButton,
    // A tap on a row of the chi panel (a even) or of the luo panel (a odd); b picks the row.
    kTapRow,
    // The talk button held (a even) or let go (a odd).
    kTalk,
    // A tap anywhere: x = a * 5, y = b * 720 / 256.
    kTapAt,
    // The table shown again as for the next room of the session: a fresh scene, a free status.
    kNewVisit,
    // Records as they stand: a u16 size and the body follow the three bytes.
    kRawGame,   // main 200; sub = a + 100 (0 to 15), b, c unused
    kRawScene,  // main 100, sub 101 after the status message; status = a ? 101 : 0
    kRawRoom,   // main = a (3 or 10), sub = b | c << 8
    // A reconnect answered with this status record (status = a ? 101 : 0).
    kRawReconnect,
    kKindCount,
};

enum TapTarget : uint8_t {
    kTapChi = 0,
    kTapPeng,
    kTapHu,
    kTapPass,
    kTapResultOk,  // only while a result is shown
    kTapReady,
    kTapQuit,      // the quit or dismiss button
    kTapQuitConfirm,
    kTapDismissAgree,
    kTapDismissReject,
    kTapRecord,    // the result's per-game record, only while a result is shown
    kTapTargetCount,
};

// The first-finger targets of kDragMove and kDrop.
inline constexpr uint8_t kTargetAboveLine = 40;
inline constexpr uint8_t kTargetBelowScreen = 41;
inline constexpr uint8_t kTargetCount = 42;  // 0 to 39: column a % 10, layer a / 10

inline constexpr uint8_t kBurst = 0x80;

struct Event {
    Kind kind = kTime;
    bool burst = false;
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t c = 0;
    std::vector<uint8_t> body;  // raw records only
};

bool isServerRecord(Kind kind);
bool isRaw(Kind kind);

// The input's events, at most `limit` of them.
std::vector<Event> readEvents(InputReader& input, std::size_t limit);

// The other way round, for the seed corpus.
void appendEvent(std::vector<uint8_t>& out, Kind kind, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0,
                 bool burst = false);
void appendRaw(std::vector<uint8_t>& out, Kind kind, uint8_t a, uint8_t b, uint8_t c,
               const std::vector<uint8_t>& body, bool burst = false);
// Time as the fewest kTime events: seconds rounded to frames of 1/60 s below 2 s, to tenths
// above.
void appendSeconds(std::vector<uint8_t>& out, double seconds);

}  // namespace fuzzing::sequence
