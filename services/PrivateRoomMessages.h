#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The private-room requests that the client sends to a room server (room main 10). The
// records the server sends come with the room connection (platform/framework/PrivateRoomRecords.h).

// Sub 402: create a private room, or ask for a seat in a public one. 39 bytes on the wire.
struct CMD_GR_Create_Private {
    static constexpr std::size_t kWireSize = 39;
    static constexpr uint8_t kRequestCreate = 0;
    static constexpr uint8_t kRequestPublic = 1;

    uint8_t cbRequestType = kRequestCreate;  // 0 create a private room, 1 join a public room
    uint8_t cbGameCountIdex = 0;             // 0 to 5: 5, 10, 20, 30, 40, 50 games
    uint8_t cbPublic = 0;                    // 0 with a create, 1 with a public request
    uint32_t dwPlayRule = 0;                 // the room rule bits
    uint8_t cbReserved[32] = {};             // zero in every request
};

namespace private_room {

inline constexpr std::size_t kJoinRequestSize = 4;
inline constexpr std::size_t kDismissVoteSize = 1;
inline constexpr uint8_t kVoteAgree = 1;  // also the request to dismiss
inline constexpr uint8_t kVoteReject = 0;
inline constexpr int kRoomNumberDigits = 6;

std::vector<uint8_t> encodeCreatePrivate(const CMD_GR_Create_Private& request);
// Sub 404: the room number as a signed 32-bit value.
std::vector<uint8_t> encodeJoinPrivate(int32_t roomNumber);
// Sub 406: one byte, 1 agree, 0 reject.
std::vector<uint8_t> encodeDismissVote(uint8_t vote);

// The typed room number as a decimal integer: blanks before it are skipped, a sign is
// allowed, and only spaces or tabs may follow the digits. Anything else, no number at all, or
// a number past the 32-bit range gives 0.
int32_t parseRoomNumber(const char* digits);

// The room server that a room number names: number / 10000 - 10 (integer division that
// truncates). The server list is searched with the low 16 bits of it.
int serverIdOfRoomNumber(int32_t roomNumber);

}  // namespace private_room
