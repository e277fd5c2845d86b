/*
 * Checks how the bytes of a record reply become vectors and then rows of three players. The
 * RoomRecordsTest cases build a body, decode it into one record of parallel vectors and hand that
 * to the UserInfo singleton, whose getters return the regrouped rows. The RecordStreamTest cases
 * leave the singleton out and feed the decoders, and RecordStream itself, bodies that are cut
 * short, announce too much or hold noise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StreamBodies.h"
#include "services/RecordStream.h"
#include "services/RoomUserRecords.h"
#include "services/UserInfo.h"
#include "support/EngineHarness.h"

namespace {

using svctest::labelled;
using svctest::numbered;
using svctest::numbered64;
using svctest::StreamBody;

// The user singleton for one test, gone afterwards.
class RoomRecordsTest : public ::testing::Test {
protected:
    // The rows belong to the singleton, so a reference returned by sumRowsOf must not be used
    // after this.
    void TearDown() override { delete UserInfo::pInstance(); }

    // Sends a body the whole way: decode, regroup, read back. The result refers to the singleton's
    // current rows, so read it before the next call replaces them. For an empty body the decoder
    // gets size 0 and a data pointer that may be null.
    const UserInfo::SumRecords& sumRowsOf(const std::vector<uint8_t>& body) {
        UserInfo::getInstance()->initSumRecord(
            decodeRoomUserSumRecord(body.data(), static_cast<int>(body.size())));
        return UserInfo::getInstance()->getSumRecord();
    }
};

// Writes the four vectors in the order the decoder reads them: ids, times, scores, names. The
// counts are separate so that the vectors can disagree: sumBody(6, 6, 4, 6) holds ids 500 to 505
// and times t0 to t5, but scores 100 to 103 only.
std::vector<uint8_t> sumBody(int ids, int times, int scores, int names) {
    return StreamBody()
        .i32s(numbered(ids, 500))
        .texts(labelled(times, "t"))
        .i64s(numbered64(scores, 100))
        .texts(labelled(names, "n"))
        .take();
}

// One expected room: id and time come from the first entry of its group, while scores and names
// hold up to three entries.
struct Row {
    int32_t id;
    std::string time;
    std::vector<int64_t> scores;
    std::vector<std::string> names;
};

struct SumCase {
    const char* what;
    std::vector<uint8_t> body;
    std::vector<Row> rows;
};

// The number of ids decides the number of rooms, whole groups of three only: 7 / 3 gives 2. Room r
// takes id and time at index 3 * r, and scores and names from 3 * r up to 3 * r + 2 as far as
// these exist. So with four scores, room 1 gets just index 3, which is 103.
TEST_F(RoomRecordsTest, SumReplyIsRegroupedIntoRoomsOfThreePlayers) {
    const std::vector<SumCase> cases = {
        {"six entries make two rooms",
         sumBody(6, 6, 6, 6),
         {{500, "t0", {100, 101, 102}, {"n0", "n1", "n2"}},
          {503, "t3", {103, 104, 105}, {"n3", "n4", "n5"}}}},
        {"a seventh id is dropped",
         sumBody(7, 7, 7, 7),
         {{500, "t0", {100, 101, 102}, {"n0", "n1", "n2"}},
          {503, "t3", {103, 104, 105}, {"n3", "n4", "n5"}}}},
        {"four scores: three, then one",
         sumBody(6, 6, 4, 6),
         {{500, "t0", {100, 101, 102}, {"n0", "n1", "n2"}},
          {503, "t3", {103}, {"n3", "n4", "n5"}}}},
        {"a missing time is empty",
         sumBody(6, 1, 6, 0),
         {{500, "t0", {100, 101, 102}, {}}, {503, "", {103, 104, 105}, {}}}},
        {"two ids make no room", sumBody(2, 2, 2, 2), {}},
        {"an empty body makes no room", {}, {}},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.what);
        const UserInfo::SumRecords& rows = sumRowsOf(c.body);
        // Stops the test on a wrong row count, since the loop below indexes c.rows by the position
        // in rows.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r]->iGameID, c.rows[r].id);
            EXPECT_EQ(rows[r]->kTime, c.rows[r].time);
            EXPECT_EQ(rows[r]->kScore, c.rows[r].scores);
            EXPECT_EQ(rows[r]->kNickName, c.rows[r].names);
            // Stays 3 even where the row has fewer scores or no names.
            EXPECT_EQ(rows[r]->iPlayerCount, 3);
        }
    }
}

// Three ids after six must give one row, not the three that appending would leave, and an empty
// reply clears the list.
TEST_F(RoomRecordsTest, EachReplyReplacesTheRows) {
    sumRowsOf(sumBody(6, 6, 6, 6));
    EXPECT_EQ(sumRowsOf(sumBody(3, 3, 3, 3)).size(), 1u);
    EXPECT_TRUE(sumRowsOf({}).empty());
}

// Here the vectors differ in length on purpose. Row 1 reads from index 3: value 10, id 40 + 3 = 43
// and text a3. The five scores run from -3 to 1, so indexes 3 and 4 leave it {0, 1}.
TEST_F(RoomRecordsTest, SingleReplyRowsTakeTheFirstEntryOfEachGroup) {
    const std::vector<uint8_t> body = StreamBody()
                                          .u16s({7, 8, 9, 10})
                                          .i32s(numbered(6, 40))
                                          .texts(labelled(6, "a"))
                                          .texts(labelled(2, "b"))
                                          .i64s(numbered64(5, -3))
                                          .texts(labelled(6, "n"))
                                          .take();
    UserInfo::getInstance()->initSingleRecord(
        decodeRoomUserSingleRecord(body.data(), static_cast<int>(body.size())));
    const UserInfo::SingleRecords& rows = UserInfo::getInstance()->getSingleRecord();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->wValue, 7);
    EXPECT_EQ(rows[1]->wValue, 10);
    EXPECT_EQ(rows[0]->iID, 40);
    EXPECT_EQ(rows[1]->iID, 43);
    EXPECT_EQ(rows[0]->kText1, "a0");
    EXPECT_EQ(rows[1]->kText1, "a3");
    EXPECT_EQ(rows[0]->kText2, "b0");
    EXPECT_EQ(rows[1]->kText2, "") << "the second texts vector has no entry 3";
    EXPECT_EQ(rows[0]->kScore, (std::vector<int64_t>{-3, -2, -1}));
    EXPECT_EQ(rows[1]->kScore, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(rows[1]->kNickName, (std::vector<std::string>{"n3", "n4", "n5"}));
}

// What the decoder makes of bodies that do not hold what they announce.
struct HostileCase {
    const char* what;
    std::vector<uint8_t> body;
    std::vector<int32_t> ids;
    std::vector<std::string> times;
    std::vector<int64_t> scores;
    std::vector<std::string> names;
};

// Elements that are complete before the cut are kept, and whatever can no longer be read stays
// empty. In the last case the second score has 5 of its 8 bytes, so only the first score survives
// and the names are empty.
TEST(RecordStreamTest, SumReplyDecodesOnlyWhatTheBodyHolds) {
    const std::vector<HostileCase> cases = {
        {"a zero-length text takes only its length",
         StreamBody().i32s({1}).texts({"", "x"}).i64s({5}).texts({""}).take(),
         {1},
         {"", "x"},
         {5},
         {""}},
        {"bytes behind the last vector change nothing",
         StreamBody()
             .i32s({1})
             .texts({"t"})
             .i64s({2})
             .texts({"n"})
             .bytes({9, 9, 9, 9, 9, 9, 9})
             .take(),
         {1},
         {"t"},
         {2},
         {"n"}},
        {"a count past the body keeps the elements that are there",
         StreamBody().word(1000).bytes({1, 0, 0, 0, 2, 0, 0, 0}).take(),
         {1, 2},
         {},
         {},
         {}},
        {"the largest count on an empty rest",
         StreamBody().word(0xFFFFFFFFu).take(),
         {},
         {},
         {},
         {}},
        {"a text running past the body ends the decoding",
         StreamBody().i32s({3}).word(2).text("ok").word(50).bytes({'a', 'b'}).take(),
         {3},
         {"ok"},
         {},
         {}},
        {"the largest text length",
         StreamBody().i32s({3}).word(1).word(0xFFFFFFFFu).bytes({'a'}).take(),
         {3},
         {},
         {},
         {}},
        {"a count cut in half", StreamBody().i32s({4}).bytes({2, 0}).take(), {4}, {}, {}, {}},
        {"a score cut short",
         StreamBody()
             .i32s({4})
             .texts({})
             .word(2)
             .bytes({1, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7})
             .take(),
         {4},
         {},
         {1},
         {}},
    };
    testing_support::LogCapture log;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DBO_GP_RoomUserSumRecord record =
            decodeRoomUserSumRecord(c.body.data(), static_cast<int>(c.body.size()));
        EXPECT_EQ(record.kGameID, c.ids);
        EXPECT_EQ(record.kTime, c.times);
        EXPECT_EQ(record.kScore, c.scores);
        EXPECT_EQ(record.kNickName, c.names);
    }
}

TEST(RecordStreamTest, NoiseBodiesStayWithinTheirBytes) {
    testing_support::LogCapture quiet;
    // Lengths run from 0 to 96, and 300 seeds reach each of them at least three times.
    for (uint32_t seed = 0; seed < 300; ++seed) {
        std::vector<uint8_t> body = svctest::noiseBytes(seed % 97, seed);
        // Small counts now and then, so that decoding gets past the first vector.
        if (body.size() >= 4 && seed % 3 == 0) {
            // The first four bytes are the count of the first vector, low byte first, so this
            // announces 0 to 4 elements.
            body[0] = static_cast<uint8_t>(seed % 5);
            body[1] = body[2] = body[3] = 0;
        }
        const int size = static_cast<int>(body.size());
        const DBO_GP_RoomUserSumRecord sum = decodeRoomUserSumRecord(body.data(), size);
        // An id takes 4 bytes, a text at least its 4-byte length and a score 8, so the decoded
        // elements can't need more than the body holds. A larger sum would mean that elements were
        // made up or read from beyond the end.
        EXPECT_LE(4 * (sum.kGameID.size() + sum.kTime.size() + sum.kNickName.size()) +
                      8 * sum.kScore.size(),
                  body.size());
        const DBO_GP_RoomUserSingleRecord single = decodeRoomUserSingleRecord(body.data(), size);
        // The same bound for the single reply, whose leading values take 2 bytes each.
        EXPECT_LE(2 * single.kValue.size() +
                      4 * (single.kID.size() + single.kText1.size() + single.kText2.size() +
                           single.kNickName.size()) +
                      8 * single.kScore.size(),
                  body.size());
    }
    // A null body with a positive size, and a negative size on a real pointer, both have to decode
    // as empty.
    EXPECT_TRUE(decodeRoomUserSumRecord(nullptr, 12).kGameID.empty());
    EXPECT_TRUE(decodeRoomUserSumRecord("\x01\x00\x00\x00", -4).kGameID.empty());
}

TEST(RecordStreamTest, BlocksAndByteListsAreTakenOnlyWhole) {
    std::vector<uint8_t> bytes = StreamBody().word(3).bytes({1, 2, 3}).word(9).bytes({4}).take();
    RecordStream stream(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(stream.byteList(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(stream.byteList().empty()) << "nine bytes announced, one left";
    EXPECT_EQ(stream.remaining(), 1u) << "only the length was consumed";
    EXPECT_EQ(stream.block(), RecordStream::Block{}) << "a short block consumes nothing";
    EXPECT_EQ(stream.remaining(), 1u);
    EXPECT_FALSE(stream.dry());
    // One byte is left where a word needs four, so the read yields 0. Only now does dry() turn
    // true; the short byte list and the short block above did not set it.
    EXPECT_EQ(stream.word(), 0u);
    EXPECT_TRUE(stream.dry());
}

}  // namespace
