#pragma once

// The server's weave-action messages (main 200, subs 101 to 105) as the seat views apply
// them. Packed little-endian records with no gaps; the structs are the in-memory form and are
// filled field by field from the wire (never by casting a buffer), so their sizes are fixed
// here. A body of another size is refused.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Sub 101: a ti.
struct CMD_S_UserTiCard {
    uint16_t wActionUser = 0;
    uint8_t cbActionCard = 0;
    uint8_t cbRemoveCount = 0;  // copies leaving the hand; the seat only logs it
    uint16_t wActionExtra = 0;  // copied into the weave's wExtra1
    uint8_t cbTurnFlag = 0;     // 0: the ti takes the turn (read by the table)
    uint8_t isHaveTwo = 0;      // non-zero: an existing wei or kan of the card becomes the ti
};

// Sub 102: a pao.
struct CMD_S_UserPaoCard {
    uint16_t wActionUser = 0;
    uint8_t cbActionCard = 0;
    uint8_t cbRemoveCount = 0;  // copies of the card that leave the hand
    uint16_t wActionExtra = 0;  // copied into the weave's wExtra1
};

// Sub 103 (wei or kan) and sub 104 (peng) share one shape.
struct CMD_S_UserWeiCard {
    uint16_t wActionUser = 0;
    uint8_t cbActionCard = 0;
    uint32_t wActionOperate = 0;  // weave kind: 0x04 wei, 0x10000 kan, 0x20 peng
    uint16_t wActionExtra = 0;    // copied into wExtra1 and wExtra2
};
using CMD_S_UserPengCard = CMD_S_UserWeiCard;

// Sub 105: a chi with its luo groups.
struct CMD_S_UserChiCard {
    uint16_t wActionUser = 0;
    uint8_t cbActionCard = 0;          // the eaten card
    uint8_t cbChiCount = 0;            // groups taken, 1 to 3
    uint8_t cbChiCardData[3][3] = {};  // the groups, three codes each
    uint16_t wActionExtra = 0;         // copied into wExtra1 and wExtra2 of every weave
};

#pragma pack(pop)

static_assert(sizeof(CMD_S_UserTiCard) == 8);
static_assert(sizeof(CMD_S_UserPaoCard) == 6);
static_assert(sizeof(CMD_S_UserWeiCard) == 9);
static_assert(sizeof(CMD_S_UserChiCard) == 15);

// Each fills the record from a body and answers true only for a body of exactly the record's
// size; otherwise the record is left as it was.
bool readUserTiCard(const void* data, std::size_t size, CMD_S_UserTiCard& record);
bool readUserPaoCard(const void* data, std::size_t size, CMD_S_UserPaoCard& record);
bool readUserWeiCard(const void* data, std::size_t size, CMD_S_UserWeiCard& record);
bool readUserChiCard(const void* data, std::size_t size, CMD_S_UserChiCard& record);
