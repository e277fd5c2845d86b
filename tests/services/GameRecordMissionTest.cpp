/*
 * Checks how game record replies are turned from a byte stream into lists, records and children,
 * and how the mission hands them on. The builder functions write a body in stream order and derive
 * its values from a tag, and the decode tests feed whole, cut-off and noise bodies straight to the
 * decoders. The mission tests send a request through an event loop to a scripted peer instead, and
 * look at the request bytes, at what the sink was given and at whether the connection is closed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlazaMissionFixture.h"
#include "StreamBodies.h"
#include "services/CGPGameRecordMission.h"

namespace {

using svctest::StreamBody;

// The bytes count up from `first`, wrapping past 255, so a block read even one byte off its place
// compares unequal.
RecordStream::Block blockOf(uint8_t first) {
    RecordStream::Block block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(first + i);
    }
    return block;
}

std::vector<uint8_t> blockBytes(uint8_t first) {
    const RecordStream::Block block = blockOf(first);
    return std::vector<uint8_t>(block.begin(), block.end());
}

// A child in stream order; `tag` makes its values its own.
void putChild(StreamBody& body, uint32_t tag) {
    // The third and fourth words open the stream and the first and second close it, so filling the
    // members in numeric order would fail. With tag 210 the child starts 213, 214 and the
    // one-number list {215}.
    body.word(tag + 3).word(tag + 4).i32s({static_cast<int32_t>(tag + 5)});
    body.word(2).bytes({static_cast<uint8_t>(tag), 0xAB});
    body.bytes(blockBytes(static_cast<uint8_t>(tag)));
    body.text("child" + std::to_string(tag)).word(tag + 1).word(tag + 2);
}

// One word, three lists and the block come before the child count, and the other words and the
// total text come after the children. A child that consumes too much or too little therefore
// spoils the record's own tail.
void putRecord(StreamBody& body, uint32_t tag, int children) {
    body.word(tag + 3)
        .i32s({static_cast<int32_t>(tag + 6), 66})
        .texts({"r" + std::to_string(tag), "x"});
    body.i32s({static_cast<int32_t>(tag + 5)}).bytes(blockBytes(static_cast<uint8_t>(tag + 8)));
    body.word(static_cast<uint32_t>(children));
    for (int c = 0; c < children; ++c) {
        // Child tags lie 100 apart: record 10 gets children 110 and 210, so their words differ
        // from the parent's and from each other's.
        putChild(body, tag + 100 * static_cast<uint32_t>(c + 1));
    }
    body.word(tag + 4).text("total" + std::to_string(tag)).word(tag + 1).word(tag + 2);
}

TEST(GameRecordDecodeTest, EveryFieldComesFromItsPlaceInTheStream) {
    StreamBody body;
    body.word(9).word(2);
    putRecord(body, 10, 2);
    putRecord(body, 20, 0);
    const std::vector<uint8_t> bytes = body.take();
    const tagPrivateRandTotalRecordList list =
        decodeGameRecordList(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(list.dwValue, 9u);
    ASSERT_EQ(list.kRecords.size(), 2u);
    const tagPrivateRandTotalRecord& r = list.kRecords[0];
    EXPECT_EQ(r.dwWord1, 11u);
    EXPECT_EQ(r.dwWord2, 12u);
    EXPECT_EQ(r.dwWord3, 13u);
    EXPECT_EQ(r.dwWord4, 14u);
    EXPECT_EQ(r.kNumbers1, std::vector<int32_t>{15});
    EXPECT_EQ(r.kNumbers2, (std::vector<int32_t>{16, 66}));
    EXPECT_EQ(r.kTexts, (std::vector<std::string>{"r10", "x"}));
    EXPECT_EQ(r.kBlock, blockOf(18));
    EXPECT_EQ(r.kText, "total10");
    ASSERT_EQ(r.kChildren.size(), 2u);
    // The second child is right only if the first consumed exactly its own bytes. Its tag is 10 +
    // 200 = 210.
    const tagPrivateRandRecordChild& c = r.kChildren[1];
    EXPECT_EQ(c.dwWord1, 211u);
    EXPECT_EQ(c.dwWord2, 212u);
    EXPECT_EQ(c.dwWord3, 213u);
    EXPECT_EQ(c.dwWord4, 214u);
    EXPECT_EQ(c.kNumbers, std::vector<int32_t>{215});
    EXPECT_EQ(c.kBytes, (std::vector<uint8_t>{210, 0xAB}));
    EXPECT_EQ(c.kBlock, blockOf(210));
    EXPECT_EQ(c.kText, "child210");
    EXPECT_EQ(list.kRecords[1].kText, "total20");
    EXPECT_TRUE(list.kRecords[1].kChildren.empty());
}

TEST(GameRecordDecodeTest, CountsOfNoneAndCountsPastTheBody) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        std::size_t records;
    };
    StreamBody oneOfMany;
    oneOfMany.word(1).word(1000);
    putRecord(oneOfMany, 0, 1);
    StreamBody negative;
    // 0xFFFFFFFD is -3 as a signed 32-bit count. A complete record follows, so an empty list shows
    // that the count was turned down, not that the bytes ran out.
    negative.word(1).word(0xFFFFFFFDu);
    putRecord(negative, 0, 0);
    const std::vector<Case> cases = {
        {"a count of 0", StreamBody().word(7).word(0).take(), 0},
        {"a negative count", negative.take(), 0},
        {"1000 announced, one there", oneOfMany.take(), 1},
        {"a count and nothing behind it", StreamBody().word(7).word(5).take(), 0},
        {"the value alone", StreamBody().word(7).take(), 0},
    };
    testing_support::LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tagPrivateRandTotalRecordList list =
            decodeGameRecordList(c.body.data(), static_cast<int>(c.body.size()));
        // The low byte comes first in the stream and the values used here are below 256, so byte 0
        // equals the whole value.
        EXPECT_EQ(list.dwValue, c.body.size() >= 4 ? c.body[0] : 0u);
        EXPECT_EQ(list.kRecords.size(), c.records);
    }
}

TEST(GameRecordDecodeTest, ShortBlocksAndLongByteListsConsumeNoMoreThanTheirRule) {
    testing_support::LogCapture quiet;
    // A child whose byte list announces more than is left keeps an empty list and reads its
    // block from the bytes behind the length.
    StreamBody child;
    child.word(1).word(1).word(1);  // value, record count, the record's first word
    child.i32s({}).texts({}).i32s({}).bytes(blockBytes(0)).word(1);
    // 5000 is the announced length of the byte list. If the reader jumped to the end of the body
    // on it, the block, the text and the closing words would be lost too.
    child.word(3).word(4).i32s({}).word(5000).bytes(blockBytes(40)).text("c").word(1).word(2);
    const std::vector<uint8_t> childBytes = child.take();
    const tagPrivateRandTotalRecordList list =
        decodeGameRecordList(childBytes.data(), static_cast<int>(childBytes.size()));
    ASSERT_EQ(list.kRecords.size(), 1u);
    ASSERT_EQ(list.kRecords[0].kChildren.size(), 1u);
    const tagPrivateRandRecordChild& c = list.kRecords[0].kChildren[0];
    EXPECT_TRUE(c.kBytes.empty());
    EXPECT_EQ(c.kBlock, blockOf(40));
    EXPECT_EQ(c.kText, "c");
    EXPECT_EQ(c.dwWord2, 2u);

    // Fewer than 16 bytes at the block: nothing is taken for it, the child count is next.
    const std::vector<uint8_t> shortBlock =
        StreamBody().word(7).i32s({}).texts({}).i32s({}).word(0).word(8).text("").take();
    // Behind the three empty lists, 0 is read as the child count and 8 as the fourth word. Both
    // would be gone if the short block had used up the remaining bytes.
    const tagPrivateRandTotalRecord record =
        decodeTotalRecord(shortBlock.data(), static_cast<int>(shortBlock.size()));
    EXPECT_EQ(record.dwWord3, 7u);
    EXPECT_EQ(record.kBlock, RecordStream::Block{});
    EXPECT_TRUE(record.kChildren.empty());
    EXPECT_EQ(record.dwWord4, 8u);
    EXPECT_EQ(record.dwWord1, 0u) << "the body ended: the rest of the record stays empty";
}

TEST(GameRecordDecodeTest, NoiseBodiesAddNoRecordsBeyondTheirBytes) {
    testing_support::LogCapture quiet;
    for (uint32_t seed = 0; seed < 300; ++seed) {
        std::vector<uint8_t> body = svctest::noiseBytes(8 + seed % 200, seed);
        body[4] = static_cast<uint8_t>(seed % 7);  // small counts now and then
        body[5] = body[6] = body[7] = 0;
        const tagPrivateRandTotalRecordList list =
            decodeGameRecordList(body.data(), static_cast<int>(body.size()));
        std::size_t entries = list.kRecords.size();
        for (const tagPrivateRandTotalRecord& r : list.kRecords) {
            entries +=
                r.kChildren.size() + r.kNumbers1.size() + r.kNumbers2.size() + r.kTexts.size();
        }
        // The bound allows one entry for every four bytes of input, so an 8-byte body may yield at
        // most 2. Reserving entries by an announced count would break it.
        EXPECT_LE(entries, body.size() / 4);
    }
}

class RecordingRecordSink : public CGGameRecordSink {
public:
    // Stores a copy of the pointed-to object, so the assertions do not depend on how long the
    // mission keeps it.
    void onGPBackGameRecordList(tagPrivateRandTotalRecordList* list) override {
        lists.push_back(*list);
    }
    void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* record) override {
        records.push_back(*record);
    }
    std::vector<tagPrivateRandTotalRecordList> lists;
    std::vector<tagPrivateRandTotalRecord> records;
};

class GameRecordMissionTest : public svctest::PlazaMissionTest {
protected:
    GameRecordMissionTest() { mission.setMissionSink(&sink); }

    CGPGameRecordMission mission{"127.0.0.1", plazaPort()};
    RecordingRecordSink sink;
};

TEST_F(GameRecordMissionTest, ListRequestAndReplyThenTheConnectionCloses) {
    StreamBody reply;
    reply.word(3).word(1);
    putRecord(reply, 10, 1);
    answer(550, {{3, 550, reply.take()}});
    mission.GetGameRecordList(42);
    ASSERT_TRUE(loop.runUntil([&] { return sink.lists.size() == 1; }));
    EXPECT_EQ(bodiesOf(550), std::vector<std::vector<uint8_t>>{StreamBody().word(42).take()});
    EXPECT_EQ(sink.lists[0].dwValue, 3u);
    ASSERT_EQ(sink.lists[0].kRecords.size(), 1u);
    EXPECT_EQ(sink.lists[0].kRecords[0].kChildren.size(), 1u);
    // The test never asks for a stop: the mission closes by itself once the reply is delivered.
    EXPECT_FALSE(mission.isAlive());
}

TEST_F(GameRecordMissionTest, TotalRecordWithAnEmptyBodyStillReachesTheSink) {
    // An empty body decodes to zeros and empty lists, and the sink is still called, so a caller
    // waiting for the reply gets an answer.
    answer(551, {{3, 551, {}}});
    mission.GetPrivateRandTotalRecord(5);
    ASSERT_TRUE(loop.runUntil([&] { return sink.records.size() == 1; }));
    EXPECT_EQ(bodiesOf(551),
              std::vector<std::vector<uint8_t>>{StreamBody().word(0).word(5).take()});
    EXPECT_EQ(sink.records[0].dwWord3, 0u);
    EXPECT_TRUE(sink.records[0].kChildren.empty());
    EXPECT_FALSE(mission.isAlive());

    answer(551, {{3, 551, StreamBody().word(77).take()}});
    mission.GetPrivateRandTotalRecord(6);
    ASSERT_TRUE(loop.runUntil([&] { return sink.records.size() == 2; }))
        << "a later call connects again";
    EXPECT_EQ(sink.records[1].dwWord3, 77u);
}

}  // namespace
