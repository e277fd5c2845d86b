#pragma once

// The records the table exchanges with the game room server about the game itself: the
// server's game messages (main 200, subs 100 to 115), the client's game messages (main 200,
// subs 1, 2, 3, 5) and the two game-status records of main 100 from which a table is
// restored. Every record is packed little-endian with one fixed size. They are read field by
// field with the bounds-checked reader, never by casting a buffer.
//
// A reader checks the size first and then every field that indexes something or bounds a
// loop (chairs, card codes, counts); a body of another size, or one whose field is out of
// range, is refused with a log line and the record is left as it was. The game end and the
// play status are read as far as they can be instead: what cannot be shown is left out or
// held to its list, with a log line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/GameLogicDefine.h"

namespace game_cmd {

inline constexpr int kMainGame = 200;
inline constexpr int kGamePlayers = 3;
inline constexpr uint16_t kNoChair = 0xFFFF;

// Server game messages.
inline constexpr int SUB_S_GAME_START = 100;
inline constexpr int SUB_S_USER_TI_CARD = 101;
inline constexpr int SUB_S_USER_PAO_CARD = 102;
inline constexpr int SUB_S_USER_WEI_CARD = 103;
inline constexpr int SUB_S_USER_PENG_CARD = 104;
inline constexpr int SUB_S_USER_CHI_CARD = 105;
inline constexpr int SUB_S_OPERATE_NOTIFY = 106;
inline constexpr int SUB_S_OUT_CARD_NOTIFY = 107;
inline constexpr int SUB_S_SEND_CARD = 108;
inline constexpr int SUB_S_PUT_CARD = 109;
inline constexpr int SUB_S_GAME_END = 110;
inline constexpr int SUB_S_OUT_FOUL_CARD = 112;
inline constexpr int SUB_S_TWO_SAO_CHUAN = 113;
inline constexpr int SUB_S_UPDATE_SCORE = 114;
inline constexpr int SUB_S_UPDATE_DATA = 115;

// Client game messages.
inline constexpr int SUB_C_OUT_CARD = 1;
inline constexpr int SUB_C_OPERATE_CARD = 2;
inline constexpr int SUB_C_CONTINUE_CARD = 3;
inline constexpr int SUB_C_DEAL_FINISHED = 5;

// Game-status values of the scene message (main 100).
inline constexpr uint8_t kStatusFree = 0;
inline constexpr uint8_t kStatusPlay = 101;

// Hu kinds of the game end, compared for equality.
inline constexpr uint32_t kHuSanLongWuKan = 0x100;
inline constexpr uint32_t kHuZimo = 0x200;
inline constexpr uint32_t kHuDiHu = 0x4000;
inline constexpr uint32_t kHuTianHu = 0x8000;

}  // namespace game_cmd

// Sub 100, 28 bytes: the deal of a new game.
struct CMD_S_GameStart {
    static constexpr std::size_t kSize = 28;
    uint16_t wBankerUser = 0;
    uint16_t wCurrentUser = 0;
    // The local player's cards; the 21st only for the banker. A byte that is no card code
    // is skipped where the hand is counted.
    uint8_t cbCardData[kMaxHandCardCount] = {};
    uint8_t cbChairValue[3] = {};  // stored in each chair's seat, not shown
};

// Sub 106, 7 bytes: the actions offered to the local player.
struct CMD_S_OperateNotify {
    static constexpr std::size_t kSize = 7;
    uint16_t wReserved = 0;
    uint8_t cbActionCard = 0;  // passed on, not shown
    uint32_t dwActionMask = 0;
};

// Sub 107, 3 bytes: whose turn it is to discard.
struct CMD_S_OutCardNotify {
    static constexpr std::size_t kSize = 3;
    uint8_t bOutCard = 0;  // non-zero: the chair must discard now
    uint16_t wOutCardUser = 0;
};

// Sub 108, 3 bytes: a card a player discarded.
struct CMD_S_SendCard {
    static constexpr std::size_t kSize = 3;
    uint16_t wOutCardUser = 0;
    uint8_t cbOutCardData = 0;
};

// Sub 109, 4 bytes: a card turned from the stock.
struct CMD_S_PutCard {
    static constexpr std::size_t kSize = 4;
    uint8_t cbCardData = 0;
    uint16_t wCurrentUser = 0;
    uint8_t cbShow = 0;  // non-zero: face up, it becomes the centre card
};

// Sub 112, 3 bytes: a card that goes to a chair's passed cards.
struct CMD_S_OutFoulCard {
    static constexpr std::size_t kSize = 3;
    uint16_t wChairID = 0;
    uint8_t cbCardData = 0;
};

// Sub 113, 3 bytes: the second card of a sao chuan added to a hand.
struct CMD_S_TwoSaoChuan {
    static constexpr std::size_t kSize = 3;
    uint8_t cbCardData = 0;
    uint8_t cbChairID = 0;
    uint8_t cbReserved = 0;
};

// Sub 114, 12 bytes: the current game's score of each chair.
struct CMD_S_UpdateScore {
    static constexpr std::size_t kSize = 12;
    int32_t lScore[3] = {};
};

// Sub 115, 42 bytes: the match totals; the table keeps the body whole.
struct CMD_S_UpdateData {
    static constexpr std::size_t kSize = 42;
    int32_t lTotalScore[3] = {};
    uint8_t cbPingHu[3] = {};
    uint8_t cbZimo[3] = {};
    uint8_t cbDianPao[3] = {};
    int32_t lFanXing[3] = {};
    uint8_t cbTianHu[3] = {};
    uint8_t cbDiHu[3] = {};
    uint8_t cbSanLongWuKan[3] = {};
};

// Sub 110, 424 bytes: the end of a game.
struct CMD_S_GameEnd {
    static constexpr std::size_t kSize = 424;
    static constexpr std::size_t kMaxLeftCards = 67;
    static constexpr std::size_t kMaxHandCards = 63;
    static constexpr std::size_t kMaxXingCards = 19;
    static constexpr std::size_t kMaxWeaves = 7;
    uint32_t dwHuKind = 0;
    uint8_t cbHuCard = 0;
    uint16_t wHuUser = 0;      // 0xFFFF: a drawn game
    uint16_t wDianPaoUser = 0;  // 0xFFFF: nobody discarded the winning card
    uint8_t cbLeftCards[kMaxLeftCards] = {};
    int32_t lScore[3] = {};
    uint8_t cbHandCount[3] = {};
    uint8_t cbHandCards[kMaxHandCards] = {};
    uint16_t wLeftCount = 0;
    uint8_t cbXingCards[kMaxXingCards] = {};
    int32_t lXingValues[kMaxXingCards] = {};
    int32_t lHuDuo = 0;
    int32_t lTotalHuDuo = 0;
    tagWeaveItem WeaveItems[kMaxWeaves] = {};
    uint8_t cbWeaveCount = 0;
};

// Main 100, status 0, 6 bytes.
struct CMD_S_StatusFree {
    static constexpr std::size_t kSize = 6;
    uint16_t wBankerUser = 0;
};

// Main 100, status 101, 661 bytes: a running game.
struct CMD_S_StatusPlay {
    static constexpr std::size_t kSize = 661;
    static constexpr std::size_t kWeaveSlots = 8;
    uint16_t wBankerUser = 0;
    uint16_t wCurrentUser = 0;  // 0xFFFF: none
    uint16_t wLastUser = 0;     // read only when there is no current chair
    uint8_t cbMustOutCard = 0;
    uint16_t wOutCardUser = 0;  // 0xFFFF: none
    uint8_t cbOutCardData = 0;  // 0: none
    uint8_t cbLeftCardCount = 0;
    uint8_t cbCardIndex[kCardIndexCount] = {};
    uint8_t cbFoulCardIndex[3][kCardIndexCount] = {};
    uint8_t cbWeaveCount[3] = {};
    tagWeaveItem WeaveItemArray[3][kWeaveSlots] = {};
    uint8_t bResponse = 0;  // 0 with a pending mask: the offer is shown again
    uint32_t dwActionMask = 0;
    uint8_t cbChairValue[3] = {};
};

// Sub 2 from the client, 6 bytes: the answer to an operate offer.
struct CMD_C_OperateCard {
    static constexpr std::size_t kSize = 6;
    uint8_t cbChiKind = 0;
    uint32_t dwOperateCode = 0;
    uint8_t cbLuoKind = 0;
};

namespace game_records {

// Each reader: true and `out` filled when the body has the record's size and its fields are
// in range (for the game end and the play status: once its out-of-range fields are tidied);
// otherwise false with a log line naming the record, and `out` unchanged.
bool read(const void* data, int size, CMD_S_GameStart& out);
bool read(const void* data, int size, CMD_S_OperateNotify& out);
bool read(const void* data, int size, CMD_S_OutCardNotify& out);
bool read(const void* data, int size, CMD_S_SendCard& out);
bool read(const void* data, int size, CMD_S_PutCard& out);
bool read(const void* data, int size, CMD_S_OutFoulCard& out);
bool read(const void* data, int size, CMD_S_TwoSaoChuan& out);
bool read(const void* data, int size, CMD_S_UpdateScore& out);
bool read(const void* data, int size, CMD_S_UpdateData& out);
bool read(const void* data, int size, CMD_S_GameEnd& out);
bool read(const void* data, int size, CMD_S_StatusFree& out);
bool read(const void* data, int size, CMD_S_StatusPlay& out);

// The 6 bytes of an operate answer.
std::array<uint8_t, CMD_C_OperateCard::kSize> write(const CMD_C_OperateCard& answer);
CMD_C_OperateCard readOperateCard(const uint8_t (&bytes)[CMD_C_OperateCard::kSize]);

// Logs that `record` was dropped for `field` holding `value`; always false, for returning.
bool refuse(const char* record, const char* field, unsigned value);

// A chair that names a seat.
inline bool isChair(unsigned chair) { return chair < game_cmd::kGamePlayers; }
// A chair that names a seat, or none.
inline bool isChairOrNone(unsigned chair) { return isChair(chair) || chair == game_cmd::kNoChair; }

}  // namespace game_records
