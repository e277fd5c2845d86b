/*
 * Builds one sample of each record the peers send, encodes it, and compares chosen bytes with
 * offsets and values written out by hand. The three case lists hold the encoded bytes next to the
 * expected size and fields, and a single parameterised test walks them through readAt. The
 * remaining tests cover the variant that wraps the game records, the parsers for what the client
 * sends, and the text that describes a client frame. The tests share no state, so a case can be
 * added or dropped without touching the others.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "peers/FakeRoomServer.h"
#include "peers/GameRecords.h"
#include "platform/framework/ByteStream.h"

// The builders of the server's records, checked byte for byte against the sizes and offsets the
// table reads them at. Each case fills every field with a value of its own, so a field written
// at the wrong offset or width shows as a wrong value somewhere.
namespace {

using namespace peers;

// One expected value at a byte offset counted from the start of the record. A case lists chosen
// fields, often the first and last element of an array, because a wrong element count or width
// moves whatever follows.
struct Field {
    std::size_t offset;
    int width;  // 1, 2 or 4 bytes, little-endian; -4 reads a signed 32-bit value
    // Wide enough for both signs: 0xAABBCCDD read with width 4 stays positive, while -50 read with
    // width -4 stays negative.
    int64_t value;
};

// The bytes are encoded while the case list is built, so the test itself only compares. The name
// is used in failure messages and, through caseName, in the test's own name.
struct RecordCase {
    std::string name;
    std::vector<uint8_t> bytes;
    // Written as a number worked out by hand, not taken from sizeof or from the encoder, so that a
    // changed layout shows as a difference.
    std::size_t size;
    std::vector<Field> fields;
};

// Starts a new reader for each field, so fields may be listed in any order and may overlap. Widths
// 1, 2 and 4 are read unsigned; any other width, not just -4, falls to the signed 32-bit read, so
// a mistyped width is not reported as such.
int64_t readAt(const std::vector<uint8_t>& bytes, const Field& field) {
    framework::ByteReader reader(bytes.data(), bytes.size());
    reader.skip(field.offset);
    switch (field.width) {
        case 1:
            return reader.u8();
        case 2:
            return reader.u16();
        case 4:
            return reader.u32();
        default:
            return reader.i32();
    }
}

// Fills a weave of three equal cards. In the encoded records a weave takes 23 bytes: the kind at
// 0, the card count at 4, the centre card as two bytes at 5, the cards from 7, and the two extra
// words at 15 and 17. Both extras get the same value, so swapping them would not show.
tagWeaveItem weaveOf(uint32_t kind, uint8_t card) {
    tagWeaveItem weave{};
    weave.dwWeaveKind = kind;
    weave.cbCardCount = 3;
    weave.cbCenterCard = card;
    weave.cbCardData[0] = weave.cbCardData[1] = weave.cbCardData[2] = card;
    weave.wExtra1 = weave.wExtra2 = 0x0BCD;
    return weave;
}

// Covers the small records, from 3 to 42 bytes. Many two-byte values have different halves, as in
// 0x0102, so a swapped byte order or a lost high byte changes what is read back.
std::vector<RecordCase> gameRecordCases() {
    GameStartRecord start;
    start.banker = 2;
    start.current = 0x0102;
    // Gives each of the 21 cards its own value: the first, at offset 4, is 0x30 and the last, at
    // offset 24, is 0x30 + 20 = 0x44. The chair values must then start at 25, which ends the
    // record at 28 bytes.
    for (std::size_t i = 0; i < start.cards.size(); ++i) {
        start.cards[i] = static_cast<uint8_t>(0x30 + i);
    }
    start.chairValues = {7, 8, 9};

    ChiCardRecord chi;
    chi.chair = 1;
    chi.card = 0x03;
    chi.groupCount = 3;
    // Three groups of three cards fill offsets 4 to 12, so copyValue lands at 13 and the record is
    // 15 bytes long.
    chi.groups = {{{0x03, 0x04, 0x05}, {0x13, 0x13, 0x03}, {0x01, 0x02, 0x03}}};
    chi.copyValue = 0xBEEF;

    // Mixes four-byte and one-byte columns for three chairs: totals at 0, three byte columns from
    // 12, xing as signed 32-bit values at 21, then three more byte columns from 33 to 41.
    UpdateDataRecord data;
    data.totals = {100, -50, -50};
    data.pinghu = {1, 2, 3};
    data.zimo = {4, 5, 6};
    data.dianpao = {7, 8, 9};
    data.xing = {10, 11, -12};
    data.tianhu = {13, 14, 15};
    data.dihu = {16, 17, 18};
    data.sanLongWuKan = {19, 20, 21};

    return {
        {"game start", encode(start), 28,
         {{0, 2, 2}, {2, 2, 0x0102}, {4, 1, 0x30}, {24, 1, 0x44}, {25, 1, 7}, {27, 1, 9}}},
        {"ti", encode(TiCardRecord{2, 0x1A, 3, 0x1234, 1, 1}), 8,
         {{0, 2, 2}, {2, 1, 0x1A}, {3, 1, 3}, {4, 2, 0x1234}, {6, 1, 1}, {7, 1, 1}}},
        {"pao", encode(PaoCardRecord{1, 0x05, 3, 0x4321}), 6,
         {{0, 2, 1}, {2, 1, 0x05}, {3, 1, 3}, {4, 2, 0x4321}}},
        {"kan", encode(WeiCardRecord{2, 0x17, kActionKan, 0x0102}), 9,
         {{0, 2, 2}, {2, 1, 0x17}, {3, 4, 0x10000}, {7, 2, 0x0102}}},
        {"peng", encode(PengCardRecord{1, 0x08, kActionPeng, 0x0A0B}), 9,
         {{0, 2, 1}, {2, 1, 0x08}, {3, 4, 0x20}, {7, 2, 0x0A0B}}},
        {"chi", encode(chi), 15,
         {{0, 2, 1}, {2, 1, 0x03}, {3, 1, 3}, {4, 1, 0x03}, {6, 1, 0x05}, {7, 1, 0x13},
          {12, 1, 0x03}, {13, 2, 0xBEEF}}},
        {"operate offer", encode(OperateNotifyRecord{0x0201, 0x13, 0x10028}), 7,
         {{0, 2, 0x0201}, {2, 1, 0x13}, {3, 4, 0x10028}}},
        {"turn notice", encode(OutCardNotifyRecord{1, 0x0102}), 3, {{0, 1, 1}, {1, 2, 0x0102}}},
        {"discard", encode(SendCardRecord{0x0201, 0x19}), 3, {{0, 2, 0x0201}, {2, 1, 0x19}}},
        {"card from the stock", encode(PutCardRecord{0x1A, 0x0102, 1}), 4,
         {{0, 1, 0x1A}, {1, 2, 0x0102}, {3, 1, 1}}},
        {"passed card", encode(OutFoulCardRecord{0x0102, 0x07}), 3, {{0, 2, 0x0102}, {2, 1, 7}}},
        {"sao chuan card", encode(TwoSaoChuanRecord{0x12, 2, 9}), 3,
         {{0, 1, 0x12}, {1, 1, 2}, {2, 1, 9}}},
        {"game scores", encode(UpdateScoreRecord{{30, -15, -16}}), 12,
         {{0, -4, 30}, {4, -4, -15}, {8, -4, -16}}},
        {"match totals", encode(data), 42,
         {{0, -4, 100}, {8, -4, -50}, {12, 1, 1}, {14, 1, 3}, {15, 1, 4}, {18, 1, 7},
          {21, -4, 10}, {29, -4, -12}, {33, 1, 13}, {36, 1, 16}, {39, 1, 19}, {41, 1, 21}}},
        {"peng answer", encode(OperateCardRequest{0, kActionPeng, 0}), 6,
         {{0, 1, 0}, {1, 4, 0x20}, {5, 1, 0}}},
        {"chi answer", encode(OperateCardRequest{0x20, kActionChiBi, 0x04}), 6,
         {{0, 1, 0x20}, {1, 4, 0x10}, {5, 1, 0x04}}},
    };
}

// Covers the records with long arrays. The first and last elements are set to nonzero values, so
// the checks pin both ends of an array and with them its length.
std::vector<RecordCase> largeRecordCases() {
    GameEndRecord end;
    end.head = 0xEE;
    end.huKind = 0x4000;
    end.huCard = 0x15;
    end.huUser = 1;
    end.unread8 = 0xAAAA;
    end.dianPaoUser = 2;
    end.leftCards[0] = 0x01;
    end.leftCards[66] = 0x1A;
    end.scores = {-10, 40, -30};
    end.handCounts = {20, 21, 22};
    end.handCards[0] = 0x02;
    end.handCards[62] = 0x19;
    end.leftCount = 0x0113;
    end.xingCards[0] = 0x13;
    end.xingCards[18] = 0x14;
    end.xingValues[0] = 5;
    end.xingValues[18] = -7;
    end.huXi = 20;
    end.totalHuXi = 35;
    // The weaves start at 262 and the last of seven starts at 262 + 6 * 23 = 400. They end at 423,
    // exactly where weaveCount is expected, which makes 424 bytes.
    end.weaves[0] = weaveOf(kActionPeng, 0x18);
    end.weaves[6] = weaveOf(kActionWei, 0x1A);
    end.weaveCount = 7;

    StatusPlayRecord play;
    play.head = {0xE1, 0xE2, 0xE3, 0xE4};
    play.banker = 2;
    play.current = 0xFFFF;
    play.lastActed = 1;
    play.mustDiscard = 1;
    play.provider = 0x0102;
    play.centreCard = 0x16;
    play.leftCount = 17;
    play.hand[0] = 3;
    play.hand[19] = 4;
    play.passed[0][0] = 1;
    play.passed[1][0] = 2;
    play.passed[2][19] = 3;
    play.weaveCounts = {1, 7, 8};
    // Each chair has room for eight weaves, 8 * 23 = 184 bytes, whatever its weave count says.
    // Chair 2's last weave therefore starts at 101 + 2 * 184 + 7 * 23 = 630, and operateAnswered
    // follows all 24 slots at 653.
    play.weaves[0][0] = weaveOf(kActionPeng, 0x08);
    play.weaves[0][7] = weaveOf(kActionKan, 0x09);
    play.weaves[1][0] = weaveOf(kActionWei, 0x11);
    play.weaves[2][7] = weaveOf(kActionTi, 0x1A);
    play.operateAnswered = 1;
    play.actionMask = 0x10048;
    play.chairValues = {4, 5, 6};

    StatusFreeRecord free;
    free.head = {1, 2, 3, 4};
    free.banker = 0x0102;

    return {
        {"game end", encode(end), 424,
         {{0, 1, 0xEE}, {1, 4, 0x4000}, {5, 1, 0x15}, {6, 2, 1}, {8, 2, 0xAAAA}, {10, 2, 2},
          {12, 1, 0x01}, {78, 1, 0x1A}, {79, -4, -10}, {87, -4, -30}, {91, 1, 20}, {93, 1, 22},
          {94, 1, 0x02}, {156, 1, 0x19}, {157, 2, 0x0113}, {159, 1, 0x13}, {177, 1, 0x14},
          {178, -4, 5}, {250, -4, -7}, {254, -4, 20}, {258, -4, 35}, {262, 4, 0x20},
          {266, 1, 3}, {267, 2, 0x18}, {269, 1, 0x18}, {277, 2, 0x0BCD}, {279, 2, 0x0BCD},
          {262 + 6 * 23, 4, 0x04}, {262 + 6 * 23 + 5, 2, 0x1A}, {423, 1, 7}}},
        {"scene, playing", encode(play), 661,
         {{0, 1, 0xE1}, {3, 1, 0xE4}, {4, 2, 2}, {6, 2, 0xFFFF}, {8, 2, 1}, {10, 1, 1},
          {11, 2, 0x0102}, {13, 1, 0x16}, {14, 1, 17}, {15, 1, 3}, {34, 1, 4}, {35, 1, 0},
          {38, 1, 1}, {58, 1, 2}, {97, 1, 3}, {98, 1, 1}, {99, 1, 7}, {100, 1, 8},
          {101, 4, 0x20}, {106, 2, 0x08}, {101 + 7 * 23, 4, 0x10000}, {101 + 184, 4, 0x04},
          {101 + 184 + 7, 1, 0x11}, {101 + 2 * 184 + 7 * 23, 4, 0x01},
          {101 + 2 * 184 + 7 * 23 + 7, 1, 0x1A}, {653, 1, 1}, {654, 4, 0x10048},
          {658, 1, 4}, {660, 1, 6}}},
        {"scene, free", encode(free), 6, {{0, 1, 1}, {3, 1, 4}, {4, 2, 0x0102}}},
    };
}

// Covers the room records that FakeRoomServer builds. The room info and room end grow with their
// lists: two values make the info 27 + 2 * 4 = 35 bytes. The dismiss info always reserves 100
// four-byte slots per list, so its second count sits at 4 + 400 = 404 and its last byte at 808.
// Room end scores take eight bytes each, of which the checks read the low four.
std::vector<RecordCase> privateRoomCases() {
    FakeRoomServer::PrivateRoomInfo info;
    info.roomKind = 1;
    info.playRule = 0x1C5;
    info.playedCount = 3;
    info.roomNumber = 123456;
    info.creatorUserId = 1001;
    info.totalCount = 8;
    info.values = {0xAABBCCDD, 7};
    std::vector<uint32_t> agree(3, 0);
    agree = {1, 0, 2};
    return {
        {"room info", FakeRoomServer::privateRoomInfo(info), 35,
         {{1, 1, 1}, {2, 4, 0x1C5}, {6, 1, 0}, {7, 4, 3}, {11, 4, 123456}, {15, 4, 1001},
          {19, 4, 8}, {23, 4, 2}, {27, 4, 0xAABBCCDD}, {31, 4, 7}}},
        {"dismiss info", FakeRoomServer::dismissInfo(agree, {2}, 1), 809,
         {{0, 4, 3}, {4, 4, 1}, {8, 4, 0}, {12, 4, 2}, {16, 4, 0}, {404, 4, 1}, {408, 4, 2},
          {808, 1, 1}}},
        {"room end", FakeRoomServer::privateEnd({30, -15, -15}, {9, 8}), 4 + 24 + 4 + 2,
         {{0, 4, 3}, {4, -4, 30}, {12, -4, -15}, {28, 4, 2}, {32, 1, 9}, {33, 1, 8}}},
        {"private info", FakeRoomServer::privateInfo(), 294, {{0, 1, 0}, {293, 1, 0}}},
    };
}

class RecordLayout : public ::testing::TestWithParam<RecordCase> {};

// The size check is fatal on purpose: when the length is wrong, the case ends before readAt can
// run past the end. Field checks are not fatal, so one run reports each wrong offset.
TEST_P(RecordLayout, HasItsSizeAndEveryFieldAtItsOffset) {
    const RecordCase& record = GetParam();
    ASSERT_EQ(record.bytes.size(), record.size) << record.name;
    for (const Field& field : record.fields) {
        EXPECT_EQ(readAt(record.bytes, field), field.value)
            << record.name << ", offset " << field.offset;
    }
}

// GoogleTest refuses spaces and commas in a parameter name, so "scene, playing" becomes
// scene__playing. Two cases of one list must still differ after this replacement, since duplicate
// names are refused too. The cast matters because isalnum is undefined for a negative char.
std::string caseName(const ::testing::TestParamInfo<RecordCase>& info) {
    std::string name;
    for (char c : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(GameMessages, RecordLayout, ::testing::ValuesIn(gameRecordCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(LargeRecords, RecordLayout, ::testing::ValuesIn(largeRecordCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(PrivateRooms, RecordLayout, ::testing::ValuesIn(privateRoomCases()),
                         caseName);

// Pins the number each record travels under, 100 to 115 with no record at 111. Default-built
// records are enough here, since only the type held by the variant decides the number.
TEST(GameRecordsTest, TheMessageVariantCarriesEachRecordUnderItsSubCommand) {
    const std::vector<std::pair<GameMessage, uint16_t>> cases = {
        {GameStartRecord{}, 100},     {TiCardRecord{}, 101},      {PaoCardRecord{}, 102},
        {WeiCardRecord{}, 103},       {PengCardRecord{}, 104},    {ChiCardRecord{}, 105},
        {OperateNotifyRecord{}, 106}, {OutCardNotifyRecord{}, 107}, {SendCardRecord{}, 108},
        {PutCardRecord{}, 109},       {GameEndRecord{}, 110},     {OutFoulCardRecord{}, 112},
        {TwoSaoChuanRecord{}, 113},   {UpdateScoreRecord{}, 114}, {UpdateDataRecord{}, 115},
    };
    for (const auto& [message, sub] : cases) {
        EXPECT_EQ(subCommandOf(message), sub) << nameOf(message);
        // Encoding through the variant must give the same bytes as encoding the record held in it,
        // with nothing added in front such as a type tag.
        EXPECT_EQ(encode(message), std::visit([](const auto& r) { return encode(r); }, message));
    }
}

// Each size check tries a body one byte short, one byte long, or both, because a parser that
// accepted a longer body would hide a wrong layout on the client's side.
TEST(GameRecordsTest, ClientMessagesParseOnlyAtTheirOwnSize) {
    EXPECT_EQ(parseOutCard(std::vector<uint8_t>{0x13}), std::optional<uint8_t>(0x13));
    EXPECT_FALSE(parseOutCard(std::vector<uint8_t>{}));
    EXPECT_FALSE(parseOutCard(std::vector<uint8_t>{1, 2}));

    const auto chi = parseOperateCard(std::vector<uint8_t>{0x20, 0x10, 0, 0, 0, 0x04});
    ASSERT_TRUE(chi);
    EXPECT_EQ(*chi, (OperateCardRequest{0x20, 0x10, 0x04}));
    EXPECT_FALSE(parseOperateCard(std::vector<uint8_t>(5, 0)));
    EXPECT_FALSE(parseOperateCard(std::vector<uint8_t>(7, 0)));

    std::vector<uint8_t> create(39, 0);
    create[0] = 0;
    create[1] = 2;
    // The rules are read little-endian from byte 3: 0x55 followed by 0x01 gives 0x155. The game
    // count index comes from byte 1.
    create[3] = 0x55;
    create[4] = 0x01;
    const auto request = parseCreatePrivate(create);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->gameCountIndex, 2);
    EXPECT_EQ(request->rules, 0x155u);
    EXPECT_FALSE(parseCreatePrivate(std::vector<uint8_t>(38, 0)));
    // The room number is four little-endian bytes: 0x0001E240 is 123456.
    EXPECT_EQ(parseJoinPrivate(std::vector<uint8_t>{0x40, 0xE2, 0x01, 0x00}),
              std::optional<int32_t>(123456));
    EXPECT_EQ(parseDismissVote(std::vector<uint8_t>{0}), std::optional<uint8_t>(0));
    EXPECT_FALSE(parseDismissVote(std::vector<uint8_t>{}));
}

// The description is chosen by main command, sub command and body together. In a card byte the
// high digit is the suit and the low one the rank, so 0x19 reads as b9; in an operate body the
// mask starts at the second byte, where 0x20 means peng and zero means pass.
TEST(GameRecordsTest, ClientFramesReadAsTheirMeaning) {
    EXPECT_EQ(describeClientFrame(200, 1, std::vector<uint8_t>{0x19}), "outCard b9");
    EXPECT_EQ(describeClientFrame(200, 2, std::vector<uint8_t>{0, 0x20, 0, 0, 0, 0}),
              "operate peng [00 20 00 00 00 00]");
    EXPECT_EQ(describeClientFrame(200, 2, std::vector<uint8_t>(6, 0)),
              "operate pass [00 00 00 00 00 00]");
    EXPECT_EQ(describeClientFrame(200, 3, {}), "continue (sub 3)");
    EXPECT_EQ(describeClientFrame(100, 2, {}), "ready");
    EXPECT_EQ(describeClientFrame(10, 406, std::vector<uint8_t>{0}), "dismissVote refuse");
    // A discard must be one byte long. With two bytes the text falls back to the sub command and
    // the raw bytes instead of naming a card.
    EXPECT_EQ(describeClientFrame(200, 1, std::vector<uint8_t>{1, 2}), "game sub 1 [01 02]");
}

}  // namespace
