/*
 * Encodes the private-room requests as byte vectors and interprets the room number a player types.
 * A typed number goes through parseRoomNumber, and the result serves both encodeJoinPrivate and
 * serverIdOfRoomNumber.
 */
#include "services/PrivateRoomMessages.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/framework/ByteStream.h"

namespace private_room {

std::vector<uint8_t> encodeCreatePrivate(const CMD_GR_Create_Private& request) {
    framework::ByteWriter writer(CMD_GR_Create_Private::kWireSize);
    // 1 + 1 + 1 + 4 + 32 bytes make 39. Copying the struct whole would normally add a padding byte
    // before dwPlayRule.
    writer.u8(request.cbRequestType)
        .u8(request.cbGameCountIdex)
        .u8(request.cbPublic)
        .u32(request.dwPlayRule)
        .bytes(request.cbReserved, sizeof(request.cbReserved));
    return writer.take();
}

std::vector<uint8_t> encodeJoinPrivate(int32_t roomNumber) {
    framework::ByteWriter writer(kJoinRequestSize);
    writer.i32(roomNumber);
    return writer.take();
}

std::vector<uint8_t> encodeDismissVote(uint8_t vote) {
    framework::ByteWriter writer(kDismissVoteSize);
    writer.u8(vote);
    return writer.take();
}

int32_t parseRoomNumber(const char* digits) {
    if (digits == nullptr) {
        return 0;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    if (end == digits || errno == ERANGE || value > INT32_MAX || value < INT32_MIN) {
        return 0;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    return *end == '\0' ? static_cast<int32_t>(value) : 0;
}

int serverIdOfRoomNumber(int32_t roomNumber) {
    // 123456 / 10000 is 12, which gives server 2; numbers below 100000 give a negative id.
    return roomNumber / 10000 - 10;
}

}  // namespace private_room
