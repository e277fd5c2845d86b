#pragma once

#include <cstdint>

// The table harness's events, in the message layout of FuzzInput.h (`u16 main; u16 sub; u16
// size; size bytes`): what the room server tells the table, the time that passes and what the
// player touches. The seed maker writes them from the match scripts.
namespace fuzzing::table_input {

// main 200: a game message, sub as on the wire, the body as it came.
inline constexpr uint16_t kMainGame = 200;
// main 100: a game-status record; sub is the status byte (0 free, 101 playing).
inline constexpr uint16_t kMainScene = 100;
// main 0: time; sub frames of 1/60 s (at most kMaxFramesPerStep).
inline constexpr uint16_t kMainTime = 0;
// main 1: a touch; the low byte of sub says which, the high byte is its argument.
inline constexpr uint16_t kMainTouch = 1;

inline constexpr uint16_t kMaxFramesPerStep = 180;

enum Touch : uint8_t {
    kTapPeng = 0,
    kTapChi = 1,
    kTapHu = 2,
    kTapPass = 3,
    kTapChiRow = 4,  // argument: the row
    kTapLuoRow = 5,  // argument: the row
    kDragCard = 6,   // argument: a card code held in the hand, else the hand's card of that index
    kTapReady = 7,   // the result's ok while it is shown, else the table's ready button
    kTouchKinds = 8,
};

inline constexpr uint16_t touch(Touch kind, uint8_t argument = 0) {
    return static_cast<uint16_t>(kind | (argument << 8));
}

}  // namespace fuzzing::table_input
