#pragma once

#include <cstdint>

// The table's requests that go to the room server connection itself rather than through the
// table base: the dismiss vote and the stand-up.
namespace room_requests {

inline constexpr int kMainPrivate = 10;
inline constexpr int kSubDismissVote = 406;

// Main 10, sub 406, one byte: 1 agrees (or asks for a dismissal), 0 rejects. False without a
// room connection.
bool sendDismissVote(uint8_t vote);
// The room connection's stand-up request; false without a room connection.
bool standUp();
bool hasRoomConnection();
// A room connection that is logged on and in service.
bool roomInService();

}  // namespace room_requests
