#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "rules/GameLogicDefine.h"

// The records of the game's own messages as the room server writes them (room main 200, subs
// 100 to 115, and the two status records of the game scene, main 100 sub 101), and the
// client's game messages as the server reads them (subs 1, 2, 3 and 5). Every record is
// written field by field with the platform's byte writer; nothing is cast. The peer keeps its
// own copy of the layouts so that the table's decoders are checked against an independent
// writer. Layouts: docs/protocol.md, "Main 200: game messages".
namespace peers {

namespace game {

inline constexpr uint16_t kChairCount = 3;
inline constexpr uint16_t kNoChair = 0xFFFF;

// Server sub-commands.
inline constexpr uint16_t kSubGameStart = 100;
inline constexpr uint16_t kSubTiCard = 101;
inline constexpr uint16_t kSubPaoCard = 102;
inline constexpr uint16_t kSubWeiCard = 103;
inline constexpr uint16_t kSubPengCard = 104;
inline constexpr uint16_t kSubChiCard = 105;
inline constexpr uint16_t kSubOperateNotify = 106;
inline constexpr uint16_t kSubOutCardNotify = 107;
inline constexpr uint16_t kSubSendCard = 108;
inline constexpr uint16_t kSubPutCard = 109;
inline constexpr uint16_t kSubGameEnd = 110;
inline constexpr uint16_t kSubOutFoulCard = 112;
inline constexpr uint16_t kSubTwoSaoChuan = 113;
inline constexpr uint16_t kSubUpdateScore = 114;
inline constexpr uint16_t kSubUpdateData = 115;

// Client sub-commands.
inline constexpr uint16_t kSubOutCard = 1;
inline constexpr uint16_t kSubOperateCard = 2;
inline constexpr uint16_t kSubContinue = 3;
inline constexpr uint16_t kSubDealFinished = 5;

// Game status of the scene (room main 100, subs 100 and 101).
inline constexpr uint8_t kStatusFree = 0;
inline constexpr uint8_t kStatusPlay = 101;

// Record sizes.
inline constexpr std::size_t kGameStartSize = 28;
inline constexpr std::size_t kTiCardSize = 8;
inline constexpr std::size_t kPaoCardSize = 6;
inline constexpr std::size_t kWeiCardSize = 9;
inline constexpr std::size_t kPengCardSize = 9;
inline constexpr std::size_t kChiCardSize = 15;
inline constexpr std::size_t kOperateNotifySize = 7;
inline constexpr std::size_t kOutCardNotifySize = 3;
inline constexpr std::size_t kSendCardSize = 3;
inline constexpr std::size_t kPutCardSize = 4;
inline constexpr std::size_t kGameEndSize = 424;
inline constexpr std::size_t kOutFoulCardSize = 3;
inline constexpr std::size_t kTwoSaoChuanSize = 3;
inline constexpr std::size_t kUpdateScoreSize = 12;
inline constexpr std::size_t kUpdateDataSize = 42;
inline constexpr std::size_t kStatusFreeSize = 6;
inline constexpr std::size_t kStatusPlaySize = 661;
inline constexpr std::size_t kOutCardSize = 1;
inline constexpr std::size_t kOperateCardSize = 6;

// Array bounds inside the records.
inline constexpr std::size_t kDealtCards = 21;
inline constexpr std::size_t kChiGroups = 3;
inline constexpr std::size_t kLeftCardSlots = 67;
inline constexpr std::size_t kHandCardSlots = 63;
inline constexpr std::size_t kXingSlots = 19;
inline constexpr std::size_t kEndWeaveSlots = 7;
inline constexpr std::size_t kSceneWeaveSlots = 8;

}  // namespace game

using CardGroup = std::array<uint8_t, 3>;
using ChairBytes = std::array<uint8_t, game::kChairCount>;
using ChairInts = std::array<int32_t, game::kChairCount>;
using IndexCounts = std::array<uint8_t, kCardIndexCount>;

// Sub 100, 28 bytes: the deal of a new game.
struct GameStartRecord {
    uint16_t banker = 0;
    uint16_t current = 0;
    std::array<uint8_t, game::kDealtCards> cards{};  // the local player's dealt cards
    ChairBytes chairValues{};
};

// Sub 101, 8 bytes.
struct TiCardRecord {
    uint16_t chair = 0;
    uint8_t card = 0;
    uint8_t removed = 0;       // cards taken out of the acting hand
    uint16_t copyValue = 0;    // into the new weave's two copy fields
    uint8_t keepsTurn = 0;     // 0: the ti takes the turn
    // Non-zero when all four are the chair's own, an existing wei or kan of the card or four
    // in the hand; zero when the fourth was turned from the stock. The seats lay a ti of four
    // held cards only when it is set.
    uint8_t ownFour = 0;
};

// Sub 102, 6 bytes.
struct PaoCardRecord {
    uint16_t chair = 0;
    uint8_t card = 0;
    uint8_t removed = 0;
    uint16_t copyValue = 0;
};

// Sub 103, 9 bytes: a wei (0x04) or a kan (0x10000).
struct WeiCardRecord {
    uint16_t chair = 0;
    uint8_t card = 0;
    uint32_t kind = kActionWei;
    uint16_t copyValue = 0;
};

// Sub 104, 9 bytes.
struct PengCardRecord {
    uint16_t chair = 0;
    uint8_t card = 0;
    uint32_t kind = kActionPeng;
    uint16_t copyValue = 0;
};

// Sub 105, 15 bytes: the chi group and its luo groups.
struct ChiCardRecord {
    uint16_t chair = 0;
    uint8_t card = 0;
    uint8_t groupCount = 1;
    std::array<CardGroup, game::kChiGroups> groups{};
    uint16_t copyValue = 0;
};

// Sub 106, 7 bytes: the actions offered to the local player.
struct OperateNotifyRecord {
    uint16_t unread = 0;
    uint8_t card = 0;
    uint32_t mask = 0;
};

// Sub 107, 3 bytes.
struct OutCardNotifyRecord {
    uint8_t mustDiscard = 0;
    uint16_t chair = 0;
};

// Sub 108, 3 bytes: a discard.
struct SendCardRecord {
    uint16_t chair = 0;
    uint8_t card = 0;
};

// Sub 109, 4 bytes: a card turned from the stock.
struct PutCardRecord {
    uint8_t card = 0;
    uint16_t chair = 0;
    uint8_t shown = 1;
};

// Sub 110, 424 bytes.
struct GameEndRecord {
    uint8_t head = 0;
    uint32_t huKind = 0;
    uint8_t huCard = 0;
    uint16_t huUser = game::kNoChair;
    uint16_t unread8 = 0;
    uint16_t dianPaoUser = game::kNoChair;
    std::array<uint8_t, game::kLeftCardSlots> leftCards{};
    ChairInts scores{};
    ChairBytes handCounts{};
    std::array<uint8_t, game::kHandCardSlots> handCards{};
    uint16_t leftCount = 0;
    std::array<uint8_t, game::kXingSlots> xingCards{};
    std::array<int32_t, game::kXingSlots> xingValues{};
    int32_t huXi = 0;
    int32_t totalHuXi = 0;
    std::array<tagWeaveItem, game::kEndWeaveSlots> weaves{};
    uint8_t weaveCount = 0;
};

// Sub 112, 3 bytes: a card to a chair's passed cards.
struct OutFoulCardRecord {
    uint16_t chair = 0;
    uint8_t card = 0;
};

// Sub 113, 3 bytes: the second card of a sao chuan.
struct TwoSaoChuanRecord {
    uint8_t card = 0;
    uint8_t chair = 0;
    uint8_t unread = 0;
};

// Sub 114, 12 bytes.
struct UpdateScoreRecord {
    ChairInts scores{};
};

// Sub 115, 42 bytes: the match totals.
struct UpdateDataRecord {
    ChairInts totals{};
    ChairBytes pinghu{};
    ChairBytes zimo{};
    ChairBytes dianpao{};
    ChairInts xing{};
    ChairBytes tianhu{};
    ChairBytes dihu{};
    ChairBytes sanLongWuKan{};
};

// Scene status 0, 6 bytes.
struct StatusFreeRecord {
    std::array<uint8_t, 4> head{};
    uint16_t banker = 0;
};

// Scene status 101, 661 bytes: a running game as the local player may see it.
struct StatusPlayRecord {
    std::array<uint8_t, 4> head{};
    uint16_t banker = 0;
    uint16_t current = game::kNoChair;
    uint16_t lastActed = game::kNoChair;
    uint8_t mustDiscard = 0;
    uint16_t provider = game::kNoChair;
    uint8_t centreCard = 0;
    uint8_t leftCount = 0;
    IndexCounts hand{};
    std::array<uint8_t, 3> unread35{};
    std::array<IndexCounts, game::kChairCount> passed{};
    ChairBytes weaveCounts{};
    std::array<std::array<tagWeaveItem, game::kSceneWeaveSlots>, game::kChairCount> weaves{};
    uint8_t operateAnswered = 0;
    uint32_t actionMask = 0;
    ChairBytes chairValues{};
};

// One game message of the server, main 200.
using GameMessage =
    std::variant<GameStartRecord, TiCardRecord, PaoCardRecord, WeiCardRecord, PengCardRecord,
                 ChiCardRecord, OperateNotifyRecord, OutCardNotifyRecord, SendCardRecord,
                 PutCardRecord, GameEndRecord, OutFoulCardRecord, TwoSaoChuanRecord,
                 UpdateScoreRecord, UpdateDataRecord>;

std::vector<uint8_t> encode(const GameStartRecord& record);
std::vector<uint8_t> encode(const TiCardRecord& record);
std::vector<uint8_t> encode(const PaoCardRecord& record);
std::vector<uint8_t> encode(const WeiCardRecord& record);
std::vector<uint8_t> encode(const PengCardRecord& record);
std::vector<uint8_t> encode(const ChiCardRecord& record);
std::vector<uint8_t> encode(const OperateNotifyRecord& record);
std::vector<uint8_t> encode(const OutCardNotifyRecord& record);
std::vector<uint8_t> encode(const SendCardRecord& record);
std::vector<uint8_t> encode(const PutCardRecord& record);
std::vector<uint8_t> encode(const GameEndRecord& record);
std::vector<uint8_t> encode(const OutFoulCardRecord& record);
std::vector<uint8_t> encode(const TwoSaoChuanRecord& record);
std::vector<uint8_t> encode(const UpdateScoreRecord& record);
std::vector<uint8_t> encode(const UpdateDataRecord& record);
std::vector<uint8_t> encode(const StatusFreeRecord& record);
std::vector<uint8_t> encode(const StatusPlayRecord& record);
std::vector<uint8_t> encode(const GameMessage& message);

// The sub-command of main 200 that carries the message, and its name in match scripts.
uint16_t subCommandOf(const GameMessage& message);
const char* nameOf(const GameMessage& message);

// The client's answer to an operate offer (sub 2, 6 bytes).
struct OperateCardRequest {
    uint8_t chiKind = 0;
    uint32_t code = 0;
    uint8_t luoKind = 0;

    bool operator==(const OperateCardRequest&) const = default;
};

std::vector<uint8_t> encode(const OperateCardRequest& request);

// What the client sends, read by the server. Each parser takes the whole body and answers none
// when its size is not the record's.
std::optional<uint8_t> parseOutCard(std::span<const uint8_t> body);
std::optional<OperateCardRequest> parseOperateCard(std::span<const uint8_t> body);

// The private-room create request (room main 10, sub 402, 39 bytes).
struct CreatePrivateRequest {
    uint8_t requestType = 0;
    uint8_t gameCountIndex = 0;
    uint8_t publicFlag = 0;
    uint32_t rules = 0;
};
std::optional<CreatePrivateRequest> parseCreatePrivate(std::span<const uint8_t> body);
// Join (10/404, 4 bytes): the room number.
std::optional<int32_t> parseJoinPrivate(std::span<const uint8_t> body);
// Dismiss vote (10/406, 1 byte): 1 agrees or asks, 0 refuses.
std::optional<uint8_t> parseDismissVote(std::span<const uint8_t> body);
// The user id of a room logon (1/1, 47 bytes). The password field is not read.
std::optional<uint32_t> parseRoomLogonUserId(std::span<const uint8_t> body);

// A readable line for a client frame, for mismatch reports: "outCard s3",
// "operate peng [00 20 00 00 00 00]", "ready", or main/sub and the bytes in hex.
std::string describeClientFrame(uint16_t main, uint16_t sub, std::span<const uint8_t> body);
std::string hexBytes(std::span<const uint8_t> bytes);

}  // namespace peers
