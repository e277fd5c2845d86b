/*
 * Turns the raw bodies of private-room messages into the record structs. Two readers insist on an
 * exact size and return false otherwise, leaving the target untouched; the other three take a body
 * of any length, reset the target first and keep what fits. Counts that come from the wire are
 * limited by the bytes still unread before they drive a loop.
 */
#include "platform/framework/PrivateRoomRecords.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"

namespace framework {

// A body over 294 bytes is cut; a shorter one leaves the tail zero.
void readPrivateInfo(const uint8_t* data, std::size_t size, CMD_GR_Private_Info& out) {
    out = CMD_GR_Private_Info{};
    const std::size_t count = std::min(size, sizeof(out.cbData));
    if (count > 0) {
        std::memcpy(out.cbData, data, count);
    }
}

bool readCreatePrivateSuccess(const uint8_t* data, std::size_t size,
                              CMD_GR_Create_Private_Sucess& out) {
    if (size != room::kCreateSuccessSize) {
        return false;
    }
    std::memcpy(out.cbData, data, size);
    return true;
}

void readPrivateRoomInfo(const uint8_t* data, std::size_t size, CMD_GF_Private_Room_Info& out) {
    out = CMD_GF_Private_Room_Info{};
    ByteReader reader(data, size);
    out.cbReserved0 = reader.u8();
    out.cbRoomType = reader.u8();
    out.dwPlayRule = reader.u32();
    out.cbReserved6 = reader.u8();
    out.dwPlayedCount = reader.u32();
    out.dwRoomNumber = reader.u32();
    out.dwCreatorUserID = reader.u32();
    out.dwTotalCount = reader.u32();
    const uint32_t count = reader.u32();
    // Each value takes 4 bytes, so a 35-byte body, 27 of them fixed fields, yields 2 values even
    // if it claims 5. This also keeps reserve() from asking for memory on the word of the sender.
    const std::size_t fits = std::min<std::size_t>(count, reader.remaining() / 4);
    out.kValues.reserve(fits);
    for (std::size_t i = 0; i < fits; ++i) {
        out.kValues.push_back(reader.u32());
    }
}

bool readPrivateDismissInfo(const uint8_t* data, std::size_t size,
                            CMD_GF_Private_Dismiss_Info& out) {
    if (size != room::kDismissInfoSize) {
        return false;
    }
    ByteReader reader(data, size);
    out.dwAgreeCount = reader.u32();
    // The chair slots are filled whatever the count before them says, as the layout is fixed: 4 +
    // 400 + 4 + 400 + 1 = 809 bytes.
    for (uint32_t& chair : out.dwAgreeChairs) {
        chair = reader.u32();
    }
    out.dwRejectCount = reader.u32();
    for (uint32_t& chair : out.dwRejectChairs) {
        chair = reader.u32();
    }
    out.cbRunning = reader.u8();
    return reader.ok();
}

void readPrivateEndInfo(const uint8_t* data, std::size_t size, CMD_GF_Private_End_Info& out) {
    out = CMD_GF_Private_End_Info{};
    ByteReader reader(data, size);
    const uint32_t valueCount = reader.u32();
    // Values are 8 bytes wide: 16 unread bytes give at most 2, whatever the count claims.
    const std::size_t values = std::min<std::size_t>(valueCount, reader.remaining() / 8);
    for (std::size_t i = 0; i < values; ++i) {
        out.kValues.push_back(reader.i64());
    }
    const uint32_t byteCount = reader.u32();
    out.kBytes = reader.bytes(std::min<std::size_t>(byteCount, reader.remaining()));
}

}  // namespace framework
