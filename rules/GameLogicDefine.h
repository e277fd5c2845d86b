#pragma once

// Card vocabulary and the records of the rules engine. Records that cross a border (weaves in the
// game messages, chi options kept by the table) are packed; their sizes are checked here so that a
// changed field shows at compile time.

#include <cstddef>
#include <cstdint>

// A hand is 20 counts by card index; the deck holds 80 cards; a hand holds at most 21.
inline constexpr uint8_t kCardIndexCount = 20;
inline constexpr uint8_t kDeckCardCount = 80;
inline constexpr uint8_t kMaxHandCardCount = 21;

// Seven chi options at most, each with at most seven luo options of up to three groups.
inline constexpr uint8_t kMaxChiCount = 7;
inline constexpr uint8_t kMaxLuoCount = 7;
inline constexpr uint8_t kMaxLuoGroupCount = 3;

// Weaves a hand analysis keeps.
inline constexpr uint8_t kMaxAnalyseWeaveCount = 8;

// The action code space shared by operate codes, action masks and weave kinds.
inline constexpr uint32_t kActionTi = 0x01;
inline constexpr uint32_t kActionPao = 0x02;
inline constexpr uint32_t kActionWei = 0x04;
inline constexpr uint32_t kActionChi = 0x08;
inline constexpr uint32_t kActionChiBi = 0x10;
inline constexpr uint32_t kActionPeng = 0x20;
inline constexpr uint32_t kActionHu = 0x40;
inline constexpr uint32_t kActionKan = 0x10000;

// Chi kinds: the way a group of three holds the eaten card.
inline constexpr uint32_t kChiTwoSmallOneBig = 0x01;
inline constexpr uint32_t kChiOneSmallTwoBig = 0x02;
inline constexpr uint32_t kChiTwoSevenTen = 0x04;
inline constexpr uint32_t kChiRunLowest = 0x10;
inline constexpr uint32_t kChiRunMiddle = 0x20;
inline constexpr uint32_t kChiRunHighest = 0x40;

// The right a winning check adds when the hand reaches the hu xi threshold.
inline constexpr uint32_t kChiHuRightHu = 0x2000000;

// The room's rule bits, as a private room is created with them and the table reads them: one
// of each pair, and the free xing options.
inline constexpr uint32_t kRoomRuleHu10 = 0x001;
inline constexpr uint32_t kRoomRuleHu15 = 0x002;
inline constexpr uint32_t kRoomRule3HuEach = 0x004;
inline constexpr uint32_t kRoomRule5HuEach = 0x008;
inline constexpr uint32_t kRoomRuleZimoDouble = 0x010;
inline constexpr uint32_t kRoomRuleZimoAdd1 = 0x020;
inline constexpr uint32_t kRoomRuleXingTop = 0x040;
inline constexpr uint32_t kRoomRuleXingMiddle = 0x080;
inline constexpr uint32_t kRoomRuleXingBottom = 0x100;

// Face size of a card image. A fixed underlying type, so any value a caller passes is a valid
// enum value and simply names no image.
enum CARD_SIZE : int {
    CARD_SIZE_SMALL = 0,
    CARD_SIZE_NORMAL = 1,
    CARD_SIZE_LARGE = 2,
};

#pragma pack(push, 1)

// One luo option: the obligatory groups that lay down the further copies of the eaten card.
struct tagLuoItem {
    uint8_t cbLuoCard[kMaxLuoGroupCount][3];  // group 0 is the luo group, 1 and 2 chained
    uint8_t cbGroupCount;
    uint32_t dwLuoKind;  // chi kind of group 0; its low byte goes to the server
    uint8_t cbReserved[9];
};

// One chi option for an offered card.
struct tagChiCardInfo {
    uint32_t dwChiKind;  // its low byte goes to the server
    uint8_t cbChiCard;
    uint8_t cbLuoCount;
    uint8_t cbCardData[3];
    tagLuoItem LuoItemArray[kMaxLuoCount];
};

// A weave laid on the table, or a display group of a hand (dwWeaveKind 0 when no weave).
struct tagWeaveItem {
    uint32_t dwWeaveKind;
    uint8_t cbCardCount;
    uint16_t cbCenterCard;
    uint8_t cbCardData[4];
    uint32_t dwSecondKind;
    uint16_t wExtra1;
    uint16_t wExtra2;
    uint8_t cbExtra3;
    uint8_t cbWeaveHuXi;
    uint8_t cbHasHuCard;
    uint8_t cbHuCard;
};

// One result of the hand analysis.
struct tagAnalyseItem {
    uint8_t cbCardEye;
    uint32_t dwHuXiCount;
    uint8_t cbWeaveCount;
    tagWeaveItem WeaveItemArray[kMaxAnalyseWeaveCount];
};

// What a winning check found.
struct tagHuCardInfo {
    uint8_t cbCardEye;
    uint32_t dwHuXiCount;
    uint8_t cbWeaveCount;
    tagWeaveItem WeaveItemArray[kMaxAnalyseWeaveCount];
    uint8_t cbReserved;
};

#pragma pack(pop)

static_assert(sizeof(tagLuoItem) == 23);
static_assert(offsetof(tagLuoItem, cbGroupCount) == 9);
static_assert(offsetof(tagLuoItem, dwLuoKind) == 10);
static_assert(sizeof(tagChiCardInfo) == 170);
static_assert(offsetof(tagChiCardInfo, cbCardData) == 6);
static_assert(offsetof(tagChiCardInfo, LuoItemArray) == 9);
static_assert(sizeof(tagWeaveItem) == 23);
static_assert(offsetof(tagWeaveItem, cbCenterCard) == 5);
static_assert(offsetof(tagWeaveItem, cbCardData) == 7);
static_assert(offsetof(tagWeaveItem, dwSecondKind) == 11);
static_assert(offsetof(tagWeaveItem, wExtra1) == 15);
static_assert(offsetof(tagWeaveItem, cbWeaveHuXi) == 20);
static_assert(offsetof(tagWeaveItem, cbHuCard) == 22);
static_assert(sizeof(tagAnalyseItem) == 190);
static_assert(sizeof(tagHuCardInfo) == 191);
