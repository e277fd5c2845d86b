/*
 * Checks the private room requests byte for byte, and the parsing that turns typed digits into a
 * room number and that number into a server id.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "services/PrivateRoomMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pads with zeros up to the total, so a test spells out only the leading bytes.
Bytes withZeroTail(Bytes head, std::size_t total) {
    head.resize(total, 0);
    return head;
}

// The rules fill bytes 3 to 6, lowest byte first: 0x01020304 becomes 04 03 02 01. The remaining 32
// bytes are zero.
TEST(PrivateRoomRequests, CreateAndPublicRequestsAreThirtyNineBytesWithTheRulesAtByteThree) {
    // 20 games with 15 hu, 5 hu each, self-draw doubled and the middle xing: rules 0x9A.
    CMD_GR_Create_Private create;
    create.cbGameCountIdex = 2;
    create.dwPlayRule = 0x9A;
    EXPECT_EQ(private_room::encodeCreatePrivate(create),
              withZeroTail({0x00, 0x02, 0x00, 0x9A, 0x00, 0x00, 0x00}, 39));

    CMD_GR_Create_Private pub = create;
    pub.cbRequestType = CMD_GR_Create_Private::kRequestPublic;
    pub.cbPublic = 1;
    pub.dwPlayRule = 0x01020304;
    EXPECT_EQ(private_room::encodeCreatePrivate(pub),
              withZeroTail({0x01, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01}, 39));
}

// The number is a 32-bit little-endian value: 123456 is 0x0001E240, sent as 40 E2 01 00.
TEST(PrivateRoomRequests, JoinCarriesTheRoomNumberAndTheVoteOneByte) {
    EXPECT_EQ(private_room::encodeJoinPrivate(123456), (Bytes{0x40, 0xE2, 0x01, 0x00}));
    EXPECT_EQ(private_room::encodeJoinPrivate(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(private_room::encodeDismissVote(private_room::kVoteAgree), (Bytes{0x01}));
    EXPECT_EQ(private_room::encodeDismissVote(private_room::kVoteReject), (Bytes{0x00}));
}

// Leading blanks and a sign are accepted. Other trailing characters or a value beyond 32 bits give
// 0, the same result as "000000".
TEST(PrivateRoomRequests, TypedDigitsParseAsADecimalFollowedOnlyByBlanks) {
    const struct {
        const char* digits;
        int32_t number;
    } cases[] = {
        {"123456", 123456},
        {"012345", 12345},
        {"000000", 0},
        {"  42", 42},
        {"+7", 7},
        {"-5", -5},
        {"12 \t", 12},
        {"12a", 0},
        {"", 0},
        {"abc", 0},
        {"1 2", 0},
        {"-", 0},
        {"99999999999", 0},
        {"2147483647", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(private_room::parseRoomNumber(c.digits), c.number) << '"' << c.digits << '"';
    }
    EXPECT_EQ(private_room::parseRoomNumber(nullptr), 0);
}

// The id is the number divided by 10000, minus 10: 123456 gives 12 - 10 = 2. Division truncates
// toward zero, so -123456 gives -12 - 10 = -22. Numbers below 100000 give negative ids.
TEST(PrivateRoomRequests, TheRoomNumberNamesItsServer) {
    const struct {
        int32_t room;
        int server;
    } cases[] = {{123456, 2}, {12345, -9},  {0, -10},      {100000, 0},
                 {109999, 0}, {999999, 89}, {-123456, -22}};
    for (const auto& c : cases) {
        EXPECT_EQ(private_room::serverIdOfRoomNumber(c.room), c.server) << c.room;
    }
}

}  // namespace
