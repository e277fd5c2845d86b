/*
 * Drives four small plaza missions over a loopback connection and checks both the bytes they send
 * and how they treat the replies. A test scripts the plaza, starts a mission on plazaPort() and
 * then runs the shared loop, which connecting, sending and receiving depend on. Tests that push a
 * reply by hand wait for isAlive() first, so that lastSession() is that mission's connection.
 * Results arrive through sinks that copy what they hear, while isAlive() and the loading overlay
 * show how a connection ended. The exchange list decoder is also called directly, without a
 * connection.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlazaMissionFixture.h"
#include "StreamBodies.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/ServerList.h"
#include "services/CGMatchMission.h"
#include "services/CGPExchangeHuaFeiMission.h"
#include "services/CGPExchangeMission.h"
#include "services/CGPFaceMission.h"

namespace {

using framework::ByteWriter;
using svctest::StreamBody;

// The 33-byte password field that follows the user id in a request. Its text has to stay equal to
// the fixture's kPassword, which the constructor puts into the global user info.
std::vector<uint8_t> passwordField() {
    return ByteWriter().fixedText("PlazaSecretAbc", 33).take();
}

class SideMissionsTest : public svctest::PlazaMissionTest {
protected:
    // Gives a mission some frames in which it could still send, then returns what arrived. An
    // empty result therefore means silence over that time; frames of main 0 do not count, since
    // requests() leaves them out.
    std::vector<peers::ReceivedFrame> requestsAfter(int frames) {
        loop.run(frames);
        return requests();
    }
};

class ListSink : public CGExchangeHuaFeiMissionSink {
public:
    // Stores a copy, so the test can examine the list after the callback has returned and the
    // mission has closed.
    void onGPExchangeHuaFeiListResult(CMD_GP_BackExchangeHuaFei* list) override {
        lists.push_back(*list);
    }
    std::vector<CMD_GP_BackExchangeHuaFei> lists;
};

// The reply holds five number vectors, three text vectors and a last number vector, in that order.
// Their lengths and values differ, and two are empty, so a decoder that skips or swaps a vector
// shifts the later ones and fails. The request is 37 bytes: the u32 user id and the 33-byte
// password. The mission closes its connection once the list is delivered.
TEST_F(SideMissionsTest, ExchangeListRequestAndItsNineVectors) {
    CGPExchangeHuaFeiMission mission("127.0.0.1", plazaPort());
    ListSink sink;
    mission.setMissionSink(&sink);
    StreamBody reply;
    reply.i32s({1}).i32s({2, 2}).i32s({}).i32s({4}).i32s({5});
    reply.texts({"a"}).texts({}).texts({"c1", "c2"}).i32s({9});
    answer(1000, {{3, 1001, reply.take()}});
    mission.GetExchangeList();
    ASSERT_TRUE(loop.runUntil([&] { return sink.lists.size() == 1; }));
    std::vector<uint8_t> expected = ByteWriter().u32(kOwnUserId).take();
    const std::vector<uint8_t> password = passwordField();
    expected.insert(expected.end(), password.begin(), password.end());
    EXPECT_EQ(bodiesOf(1000), std::vector<std::vector<uint8_t>>{expected});
    const CMD_GP_BackExchangeHuaFei& list = sink.lists[0];
    EXPECT_EQ(list.kNumbers2, (std::vector<int32_t>{2, 2}));
    EXPECT_TRUE(list.kNumbers3.empty());
    EXPECT_EQ(list.kNumbers5, std::vector<int32_t>{5});
    EXPECT_EQ(list.kTexts3, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(list.kNumbers6, std::vector<int32_t>{9});
    EXPECT_FALSE(mission.isAlive());
}

// The exchange list from a hostile plaza: no element is made up and nothing is read past the
// body, whatever its counts and lengths claim.
TEST(ExchangeListDecodeTest, ShortLongAndHostileBodiesStayWithinTheirBytes) {
    // Each case names the expected first number vector, first text vector and last number vector.
    // In "the largest count" the claimed count is 0xFFFFFFFF but eight bytes follow, the count 1
    // and the value 7 of the next vector, so the first vector takes exactly {1, 7}. In "a text
    // longer than the body" one text claims 99 bytes where none are left, and no text is added.
    // Extra bytes after the ninth vector change nothing.
    const struct {
        const char* what;
        std::vector<uint8_t> body;
        std::vector<int32_t> first;
        std::vector<std::string> texts1;
        std::vector<int32_t> last;
    } cases[] = {
        {"empty", {}, {}, {}, {}},
        {"cut inside the first count", {1, 0}, {}, {}, {}},
        {"the largest count", StreamBody().word(0xFFFFFFFFu).i32s({7}).take(), {1, 7}, {}, {}},
        {"a text longer than the body",
         StreamBody().i32s({1}).i32s({}).i32s({}).i32s({}).i32s({}).word(1).word(99).take(),
         {1},
         {},
         {}},
        {"bytes behind the last vector",
         StreamBody()
             .i32s({1})
             .i32s({})
             .i32s({})
             .i32s({})
             .i32s({})
             .texts({"a"})
             .texts({})
             .texts({})
             .i32s({9})
             .bytes({5, 5, 5})
             .take(),
         {1},
         {"a"},
         {9}},
    };
    testing_support::LogCapture quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CMD_GP_BackExchangeHuaFei list =
            decodeExchangeHuaFeiList(c.body.data(), static_cast<int>(c.body.size()));
        EXPECT_EQ(list.kNumbers1, c.first);
        EXPECT_EQ(list.kTexts1, c.texts1);
        EXPECT_EQ(list.kNumbers6, c.last);
    }
    // Noise bodies of 0 to 60 bytes, repeatable because the seed decides both length and content.
    for (uint32_t seed = 0; seed < 200; ++seed) {
        const std::vector<uint8_t> body = svctest::noiseBytes(seed % 61, seed);
        const CMD_GP_BackExchangeHuaFei list =
            decodeExchangeHuaFeiList(body.data(), static_cast<int>(body.size()));
        const std::size_t numbers = list.kNumbers1.size() + list.kNumbers2.size() +
                                    list.kNumbers3.size() + list.kNumbers4.size() +
                                    list.kNumbers5.size() + list.kNumbers6.size();
        const std::size_t texts = list.kTexts1.size() + list.kTexts2.size() + list.kTexts3.size();
        // A number takes four bytes and a text at least its four-byte length, so the elements
        // can't outnumber the body's words: 60 bytes allow at most 15. The vector counts take
        // space too, which makes this an upper bound and not an exact figure.
        EXPECT_LE(4 * (numbers + texts), body.size()) << seed;
    }
}

// The value is cut to its low byte, 0x1234 becoming 0x34, and stays pending: the mission connects
// but sends no request. Even a well-formed success (3, 900) counts as unexpected here and closes
// the connection.
TEST_F(SideMissionsTest, ExchangeSendsNothingAndRefusesEveryReply) {
    CGPExchangeMission mission("127.0.0.1", plazaPort());
    mission.exchange(0x1234);
    EXPECT_EQ(mission.pendingValue(), 0x34);
    ASSERT_TRUE(loop.runUntil([&] { return mission.isAlive(); }));
    EXPECT_TRUE(requestsAfter(5).empty());
    // Put up by the test itself, so that its disappearance can be traced to the refused reply.
    LoadingOverlay::getInstance()->show();
    plaza.lastSession()->send(3, 900, ByteWriter().i32(0).take());
    ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown()) << "the closed connection removes it";
}

TEST_F(SideMissionsTest, SystemFaceConnectsAndSendsNothing) {
    CGPFaceMission mission("127.0.0.1", plazaPort());
    mission.setToSystemFace(12);
    ASSERT_TRUE(loop.runUntil([&] { return mission.isAlive(); }));
    EXPECT_TRUE(requestsAfter(5).empty());
}

// The body is the u32 user id, the password field, 33 zeros and 48 * 48 pixels of four bytes: 4 +
// 33 + 33 + 9216 = 9286 bytes.
TEST_F(SideMissionsTest, CustomFaceByteForByte) {
    CGPFaceMission mission("127.0.0.1", plazaPort());
    std::vector<unsigned int> pixels(48 * 48);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The index in the low bits makes each of the 2304 pixels different, so a swapped,
        // repeated or missing pixel shows in the comparison.
        pixels[i] = 0xFF000000u | static_cast<unsigned int>(i);
    }
    ignore(122);
    mission.setToCustomFace(pixels.data());
    ASSERT_TRUE(loop.runUntil([&] { return bodiesOf(122).size() == 1; }));
    ByteWriter expected;
    expected.u32(kOwnUserId).bytes(passwordField()).zeros(33);
    for (unsigned int pixel : pixels) {
        expected.u32(pixel);
    }
    ASSERT_EQ(bodiesOf(122)[0].size(), 9286u);
    EXPECT_EQ(bodiesOf(122)[0], expected.data());
}

// Two flags tell three outcomes apart. An accepted reply leaves the connection open and the
// overlay up. A refused one closes the connection and takes the overlay down. A success or failure
// result also closes the connection, but the mission does this itself and the overlay stays.
TEST_F(SideMissionsTest, FaceRepliesBySize) {
    struct Case {
        const char* what;
        uint16_t main, sub;
        std::size_t size;
        bool stillOpen;
        bool overlayRemoved;
    };
    const std::vector<Case> cases = {
        {"face info of 6 bytes is accepted", 3, 120, 6, true, false},
        {"face info of 5 bytes is refused", 3, 120, 5, false, true},
        {"face info of 7 bytes is refused", 3, 120, 7, false, true},
        {"success closes the connection itself", 3, 900, 4, false, false},
        {"failure closes the connection itself", 3, 901, 9, false, false},
        {"a success under 4 bytes is refused", 3, 900, 3, false, true},
        {"another main is refused", 2, 120, 6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mission for each case, because most replies end the connection.
        CGPFaceMission mission("127.0.0.1", plazaPort());
        mission.setToSystemFace(1);
        ASSERT_TRUE(loop.runUntil([&] { return mission.isAlive(); }));
        LoadingOverlay::getInstance()->show();
        plaza.lastSession()->send(c.main, c.sub, std::vector<uint8_t>(c.size, 0));
        loop.run(5);
        EXPECT_EQ(mission.isAlive(), c.stillOpen);
        EXPECT_EQ(LoadingOverlay::getInstance()->isShown(), !c.overlayRemoved);
        // The overlay is shared between cases, so one that survived must be taken down before the
        // next case starts.
        LoadingOverlay::getInstance()->remove();
    }
}

// Writes each result as one line of server id, changed, state and text, for example "31 1 0 abc",
// with the flags as 1 or 0.
class SignUpSink : public ICGMatchMissionSink {
public:
    void onSignUpResoult(tagGameMatch& match, bool changed, bool state, const char* text) override {
        events.push_back(std::to_string(match.wServerID) + " " + std::to_string(changed) + " " +
                         std::to_string(state) + " " + text);
        // Runs last, after the match and the text have been read, because the callback may destroy
        // the mission that called this sink.
        if (onResult) {
            onResult();
        }
    }
    std::vector<std::string> events;
    std::function<void()> onResult;
};

// The body is a state byte, a changed byte and a text whose closing zero may be absent: {0, 1,
// "abc"} is heard as changed 1, state 0. An unknown server or a body of one byte reaches no sink
// and leaves the connection open.
TEST_F(SideMissionsTest, MatchSignUpReply) {
    tagGameServer entry;
    entry.wServerID = 31;
    entry.wKindID = 407;
    GameServerItem* server = ServerList::getInstance()->insertOrUpdate(entry);
    struct Case {
        const char* what;
        uint16_t serverId;
        std::vector<uint8_t> body;
        uint8_t stateAfter;
        std::vector<std::string> events;
        bool stillOpen;
    };
    // The order matters, since all cases share one server entry. The first sets its state to 1,
    // the second must leave that 1 alone although its state byte is 0, and the third sets it back
    // to 0, which the last two must not alter.
    const std::vector<Case> cases = {
        {"changed: the entry takes the state",
         31,
         ByteWriter().u8(1).u8(1).cText("ok").take(),
         1,
         {"31 1 1 ok"},
         false},
        {"unchanged: the entry stays, the sink still hears",
         31,
         ByteWriter().u8(0).u8(0).cText("no").take(),
         1,
         {"31 0 0 no"},
         false},
        {"a text running to the end of the body",
         31,
         ByteWriter().u8(0).u8(1).bytes("abc", 3).take(),
         0,
         {"31 1 0 abc"},
         false},
        {"a server the list does not know",
         99,
         ByteWriter().u8(1).u8(1).cText("x").take(),
         0,
         {},
         true},
        {"one byte is dropped", 31, {1}, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGMatchMission mission("127.0.0.1", plazaPort());
        SignUpSink sink;
        mission.setMissionSink(&sink);
        mission.setGameMatch({c.serverId});
        mission.start();
        ASSERT_TRUE(loop.runUntil([&] { return mission.isAlive(); }));
        plaza.lastSession()->send(3, 202, c.body);
        loop.run(5);
        EXPECT_EQ(server->m_cbSignUpState, c.stateAfter);
        EXPECT_EQ(sink.events, c.events);
        EXPECT_EQ(mission.isAlive(), c.stillOpen);
    }
}

// A screen that owns the mission may close, and so destroy the mission, when it hears the
// result: the mission is done with its connection before it tells the sink.
TEST_F(SideMissionsTest, AMissionDestroyedByItsSinkIsNotTouchedAfterwards) {
    tagGameServer entry;
    entry.wServerID = 31;
    ServerList::getInstance()->insertOrUpdate(entry);
    auto mission = std::make_unique<CGMatchMission>("127.0.0.1", plazaPort());
    SignUpSink sink;
    // Destroys the mission from inside its own callback, while the mission's reply handling is
    // still on the call stack.
    sink.onResult = [&] { mission.reset(); };
    mission->setMissionSink(&sink);
    mission->setGameMatch({31});
    mission->start();
    ASSERT_TRUE(loop.runUntil([&] { return mission->isAlive(); }));
    plaza.lastSession()->send(3, 202, ByteWriter().u8(1).u8(1).cText("ok").take());
    ASSERT_TRUE(loop.runUntil([&] { return mission == nullptr; }, 30));
    // Further frames give leftover work of the destroyed mission a chance to run; the single event
    // shows that the sink was not called again.
    loop.run(5);
    EXPECT_EQ(sink.events, std::vector<std::string>{"31 1 1 ok"});
}

}  // namespace
