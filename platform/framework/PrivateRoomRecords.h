#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The private-room records of room main 10 that the room server connection hands to the
// private-room receiver and to the table (docs/protocol.md). They are read field by field
// from the body; nothing is cast.

// Sub 401: stored whole, no field read.
struct CMD_GR_Private_Info {
    uint8_t cbData[294] = {};
};

// Sub 403: exactly 12 bytes, no field read.
struct CMD_GR_Create_Private_Sucess {
    uint8_t cbData[12] = {};
};

// Sub 405.
struct CMD_GF_Private_Room_Info {
    uint8_t cbReserved0 = 0;
    uint8_t cbRoomType = 0;  // 1: a public room
    uint32_t dwPlayRule = 0;
    uint8_t cbReserved6 = 0;
    uint32_t dwPlayedCount = 0;
    uint32_t dwRoomNumber = 0;
    uint32_t dwCreatorUserID = 0;
    uint32_t dwTotalCount = 0;
    std::vector<uint32_t> kValues;
};

// Sub 406: exactly 809 bytes.
struct CMD_GF_Private_Dismiss_Info {
    static constexpr std::size_t kMaxChairs = 100;
    uint32_t dwAgreeCount = 0;
    uint32_t dwAgreeChairs[kMaxChairs] = {};
    uint32_t dwRejectCount = 0;
    uint32_t dwRejectChairs[kMaxChairs] = {};
    uint8_t cbRunning = 0;  // 0: no vote is running
};

// Sub 407.
struct CMD_GF_Private_End_Info {
    std::vector<int64_t> kValues;
    std::vector<uint8_t> kBytes;
};

namespace framework {

void readPrivateInfo(const uint8_t* data, std::size_t size, CMD_GR_Private_Info& out);
bool readCreatePrivateSuccess(const uint8_t* data, std::size_t size,
                              CMD_GR_Create_Private_Sucess& out);
// A field the body does not reach stays 0; the list holds what the body holds.
void readPrivateRoomInfo(const uint8_t* data, std::size_t size, CMD_GF_Private_Room_Info& out);
bool readPrivateDismissInfo(const uint8_t* data, std::size_t size,
                            CMD_GF_Private_Dismiss_Info& out);
// Counts larger than the body holds are cut to what it holds.
void readPrivateEndInfo(const uint8_t* data, std::size_t size, CMD_GF_Private_End_Info& out);

}  // namespace framework
