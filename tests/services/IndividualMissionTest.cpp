/*
 * Drives the individual mission against a scripted peer and checks the request bytes, the events
 * its sink receives and the changes to the process-wide user info. A typical test scripts the
 * reply for a request sub, calls the mission, runs the loop until enough events have come in and
 * then compares state. The global user info outlives single calls, so looped tests put their
 * starting values back first. The later tests cover several requests waiting at once, stopping,
 * lost connections and noise, where the queue of outstanding requests decides who gets a reply and
 * when the connection closes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlazaMissionFixture.h"
#include "PlazaScript.h"
#include "StreamBodies.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/TextUtility.h"
#include "services/CGPIndividualMission.h"
#include "services/UserInfo.h"

namespace {

using framework::ByteWriter;
using svctest::Frame;
using svctest::itemsBody;
using svctest::operateResult;
using svctest::withItems;

std::vector<uint8_t> u32Body(uint32_t value) {
    return ByteWriter().u32(value).take();
}

// The result takes 4 bytes and the score 8, so a body needs 12 bytes before its text begins.
std::vector<uint8_t> spreaderBody(int32_t result, int64_t score, const std::string& text) {
    return ByteWriter().i32(result).i64(score).cText(text).take();
}

struct AccountBody {
    uint32_t userId = 10001;
    std::string nicknameGb = utility::utf8ToGb2312("张三");
};

// Writes the fields the client reads at fixed offsets over a noise background, so a field read
// from a wrong place does not come out as a harmless zero.
std::vector<uint8_t> accountInfoBody(const AccountBody& a) {
    std::vector<uint8_t> body(212, 0xEE);  // the bytes the client does not read are noise
    auto put = [&](std::size_t offset, const std::vector<uint8_t>& bytes) {
        std::memcpy(body.data() + offset, bytes.data(), bytes.size());
    };
    // The fields are packed without padding: the 16-bit value at 0, the user id at 2 and the game
    // id at 6.
    put(0, ByteWriter().u16(0x1234).u32(a.userId).u32(777).take());
    put(22, ByteWriter().u32(0xA1B2C3D4).take());
    put(30, ByteWriter().u32(1).take());
    put(67, ByteWriter().fixedText("oWx-accounts", 32).take());
    std::vector<uint8_t> nickname(64, 0);  // a field the text may fill to the last byte
    // Copied without a terminator: 64 bytes of text leave no zero in the field, while a shorter
    // text is followed by zeros.
    std::memcpy(nickname.data(), a.nicknameGb.data(),
                std::min<std::size_t>(a.nicknameGb.size(), 64));
    put(99, nickname);
    put(163, ByteWriter().fixedText("10.1.2.3", 32).take());
    // Score, insured amount and gender take 8 + 8 + 1 bytes from offset 195 and so end the record
    // at 212. The negative score shows that the value is read as signed.
    put(195, ByteWriter().i64(-25).i64(48).u8(1).take());
    return body;
}

// The own user's password field as a request header carries it.
std::vector<uint8_t> passwordField() {
    return ByteWriter().fixedText("PlazaSecretAbc", 33).take();
}

// Builds the 38 bytes in front of the items of a modify request: 1 for the gender, 4 for the user
// id and 33 for the password field.
std::vector<uint8_t> modifyHeader(uint8_t gender) {
    ByteWriter writer;
    writer.u8(gender).u32(10001).bytes(passwordField());
    return writer.take();
}

// Turns each callback into one line of text, so a single comparison covers which calls came, in
// what order and with what arguments. In success and failure lines the number is the kind: 3 for a
// modify, 4 for the spreader, 5 and 6 for the record queries, and 0 for a refused reply or a
// failed connection. In account and items lines it is the user id.
class RecordingSink : public IGPIndividualMissionSink {
public:
    void onGPIndividualInfo(int kind) override { note("info " + std::to_string(kind)); }
    void onGPAccountInfo(CMD_GP_UserAccountInfo* info) override {
        note("account " + std::to_string(info->dwUserID));
    }
    void onGPAccountInfoHttpIP(unsigned int userId, std::string ip, std::string head) override {
        note("items " + std::to_string(userId) + " [" + ip + "] [" + head + "]");
    }
    void onGPIndividualSuccess(int kind, const char* text) override {
        note("success " + std::to_string(kind) + " [" + text + "]");
    }
    void onGPIndividualFailure(int kind, const char* text) override {
        note("failure " + std::to_string(kind) + " [" + text + "]");
    }

    void note(const std::string& event) {
        events.push_back(event);
        if (onEvent) {
            onEvent(event);
        }
    }

    std::vector<std::string> events;
    std::function<void(const std::string&)> onEvent;
};

// Counts the notifications of the global user info, which tells one update of many fields apart
// from one update per field.
class ChangeCounter : public GlobalUserInfoSink {
public:
    virtual ~ChangeCounter() = default;
    void upPlayerInfo() override { ++changes; }
    void LoginSucess() override {}
    int changes = 0;
};

class IndividualMissionTest : public svctest::PlazaMissionTest {
protected:
    IndividualMissionTest() {
        mission.setMissionSink(&sink);
        GlobalUserInfo::getInstance()->setSink(&counter);
    }
    // The singleton holding the record history is deleted with the fixture, so its rows do not
    // stay behind for the next test.
    ~IndividualMissionTest() override { delete UserInfo::pInstance(); }

    // Points straight into the process-wide record: a test presets fields through it and later
    // reads what the mission stored there.
    tagGlobalUserData* user() { return GlobalUserInfo::getInstance()->GetGlobalUserData(); }
    // Waits for at least `count` events since the list was last cleared. More may have arrived by
    // then, so an exact check still has to compare the whole list.
    bool runUntilEvents(std::size_t count) {
        return loop.runUntil([&] { return sink.events.size() >= count; });
    }

    CGPIndividualMission mission{"127.0.0.1", plazaPort()};
    RecordingSink sink;
    ChangeCounter counter;
};

struct RequestCase {
    const char* what;
    std::function<void(CGPIndividualMission&)> call;
    uint16_t sub;
    std::vector<uint8_t> body;
};

TEST_F(IndividualMissionTest, EveryRequestByteForByte) {
    // A name change has no gender argument and takes the 1 set here for its header. A modify
    // record brings its own gender, which is 0 unless set.
    user()->cbGender = 1;
    tagModifyIndividual underWrite;
    // The request for this text is 38 header bytes + 4 bytes of item head + 20 bytes of text = 62,
    // so the text leaves as UTF-8 and without a terminator.
    setFieldText(underWrite.szUnderWrite, "湖南省·长沙市");  // 20 bytes
    tagModifyIndividual several;
    several.cbGender = 1;
    // The fields are filled in another order than they travel in: the items have to leave as types
    // 1, 3, 9, 10 and 12.
    setFieldText(several.szUserChannel, "ch");
    setFieldText(several.szHeadHttp, "http://h/0");
    setFieldText(several.szUnderWrite, "uw");
    setFieldText(several.szNickName, "小明");
    setFieldText(several.szItemText9, "nine");
    // An account query for -1 means the own user and goes out as 10001. The long name has eleven
    // characters of three UTF-8 bytes, 33 in all. Ten characters, 30 bytes, are sent, with no
    // piece of the eleventh behind them.
    const std::vector<RequestCase> cases = {
        {"individual items", [](auto& m) { m.query(77, false); }, 302, u32Body(77)},
        {"own account information", [](auto& m) { m.queryAccountInfo(-1); }, 304, u32Body(10001)},
        {"another's account information", [](auto& m) { m.queryAccountInfo(5); }, 304, u32Body(5)},
        {"modify of the under-write alone: 62 bytes", [&](auto& m) { m.modify(underWrite); }, 303,
         withItems(modifyHeader(0), {{3, "湖南省·长沙市"}})},
        {"an empty modify is the header alone", [](auto& m) { m.modify(tagModifyIndividual{}); },
         303, modifyHeader(0)},
        {"items in record order", [&](auto& m) { m.modify(several); }, 303,
         withItems(modifyHeader(1),
                   {{1, "小明"}, {3, "uw"}, {9, "nine"}, {10, "http://h/0"}, {12, "ch"}})},
        {"name change keeps the gender", [](auto& m) { m.modifyName("新名"); }, 303,
         withItems(modifyHeader(1), {{1, "新名"}})},
        {"gender change", [](auto& m) { m.modifyGender(0); }, 303, modifyHeader(0)},
        {"a long name is cut on a character boundary",
         [](auto& m) { m.modify("一二三四五六七八九十百", 1); }, 303,
         withItems(modifyHeader(1), {{1, "一二三四五六七八九十"}})},
        {"phone number", [](auto& m) { m.modifyPhoneNumber("13800000000"); }, 303,
         withItems(modifyHeader(0), {{7, "13800000000"}})},
        {"spreader", [](auto& m) { m.modifySpreader("SPR-1"); }, 105,
         ByteWriter().u32(10001).bytes(passwordField()).bytes("SPR-1", 5).zeros(27).take()},
        {"record history", [](auto& m) { m.queryAllRecord(); }, 306, u32Body(10001)},
        {"one record", [](auto& m) { m.queryRecord(9, "abc"); }, 307,
         ByteWriter().u32(9).fixedText("abc", 60).take()},
    };
    // These requests are only recorded. A reply would bring in events and closing, which this test
    // is not about.
    for (int sub : {302, 303, 304, 105, 306, 307}) {
        ignore(static_cast<uint16_t>(sub));
    }
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        plaza.clearReceived();
        // A new mission per case starts with no connection and no waiting requests. Together with
        // the cleared record of the peer this makes the one request seen the one the case made.
        CGPIndividualMission fresh("127.0.0.1", plazaPort());
        c.call(fresh);
        ASSERT_TRUE(loop.runUntil([&] { return requests().size() == 1; }));
        EXPECT_EQ(requests()[0].sub, c.sub);
        EXPECT_EQ(requests()[0].body, c.body);
    }
}

TEST_F(IndividualMissionTest, SpreaderTextFillsItsFieldWithoutTerminator) {
    ignore(105);
    mission.modifySpreader(std::string(40, 'S'));
    ASSERT_TRUE(loop.runUntil([&] { return bodiesOf(105).size() == 1; }));
    const std::vector<uint8_t> body = bodiesOf(105)[0];
    // 4 bytes of user id + 33 of password + 32 of spreader text make 69, so the text begins at
    // offset 37. The last 8 of the 40 letters are cut off.
    ASSERT_EQ(body.size(), 69u);
    EXPECT_EQ(std::string(body.begin() + 37, body.end()), std::string(32, 'S'));
}

struct ItemsCase {
    const char* what;
    std::vector<uint8_t> body;
    std::vector<std::string> events;
    std::string ip, head, channel;  // the global user info afterwards
};

TEST_F(IndividualMissionTest, IndividualItemsReply) {
    std::vector<uint8_t> pastTheEnd = itemsBody(10001, {{11, "1.2.3.4"}});
    pastTheEnd.push_back(0x10);  // an item head announcing 16 bytes of which none follow
    // With the byte before, this is a little-endian length of 16 followed by type 10. The walk has
    // to stop here and still keep the IP item it read earlier.
    pastTheEnd.insert(pastTheEnd.end(), {0x00, 0x0A, 0x00});
    // Only a reply for the own id is written to the global user info, but the sink is told the
    // texts of user 42 as well. Empty brackets in an event mean that the item was absent or passed
    // over, and the stored field then keeps its old text. When neither an IP nor a head address is
    // found, the items event is left out and `info 1` comes alone.
    const std::vector<ItemsCase> cases = {
        {"own user: every known item kept",
         itemsBody(10001, {{11, "1.2.3.4"}, {10, "http://h/0"}, {12, "chan"}, {5, "other"}}),
         {"items 10001 [1.2.3.4] [http://h/0]", "info 1"},
         "1.2.3.4",
         "http://h/0",
         "chan"},
        {"another user: reported, not stored",
         itemsBody(42, {{11, "9.9.9.9"}}),
         {"items 42 [9.9.9.9] []", "info 1"},
         "old-ip",
         "old-head",
         "old-chan"},
        {"an IP item of 40 bytes is passed over, the items behind it read",
         itemsBody(10001, {{11, std::string(40, '7')}, {10, "http://x/0"}}),
         {"items 10001 [] [http://x/0]", "info 1"},
         "old-ip",
         "http://x/0",
         "old-chan"},
        {"a later item of a type replaces an earlier one",
         itemsBody(10001, {{11, "1.1.1.1"}, {11, "2.2.2.2"}}),
         {"items 10001 [2.2.2.2] []", "info 1"},
         "2.2.2.2",
         "old-head",
         "old-chan"},
        {"no known item",
         itemsBody(10001, {{4, "x"}}),
         {"info 1"},
         "old-ip",
         "old-head",
         "old-chan"},
        {"an item of type 0 ends the walk",
         itemsBody(10001, {{0, ""}, {11, "1.2.3.4"}}),
         {"info 1"},
         "old-ip",
         "old-head",
         "old-chan"},
        {"an item running past the body ends the walk",
         pastTheEnd,
         {"items 10001 [1.2.3.4] []", "info 1"},
         "1.2.3.4",
         "old-head",
         "old-chan"},
        {"a user id alone", u32Body(10001), {"info 1"}, "old-ip", "old-head", "old-chan"},
    };
    for (const ItemsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset a text stored by the previous case could pass for the result of the
        // present one.
        setFieldText(user()->szLogonIp, "old-ip");
        setFieldText(user()->szHeadHttp, "old-head");
        setFieldText(user()->szUserChannel, "old-chan");
        sink.events.clear();
        answer(302, {{3, 301, c.body}});
        mission.query(10001, true);
        ASSERT_TRUE(runUntilEvents(c.events.size()));
        EXPECT_EQ(sink.events, c.events);
        EXPECT_STREQ(user()->szLogonIp, c.ip.c_str());
        EXPECT_STREQ(user()->szHeadHttp, c.head.c_str());
        EXPECT_STREQ(user()->szUserChannel, c.channel.c_str());
        ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10)) << "stop after reply";
    }
}

TEST_F(IndividualMissionTest, QueryWithoutStopKeepsTheConnectionForTheNextQuery) {
    answer(302, {{3, 301, itemsBody(42, {{10, "http://h/0"}})}});
    mission.query(42, false);
    // One reply makes two events, items and info, so the second query brings the total to four.
    ASSERT_TRUE(runUntilEvents(2));
    // Gives an unwanted close the time to happen before the connection is checked.
    loop.run(10);
    EXPECT_TRUE(mission.isAlive());
    mission.query(43, false);
    ASSERT_TRUE(runUntilEvents(4));
    // A count of one shows that the second query went over the connection left open by the first.
    EXPECT_EQ(plaza.sessionCount(), 1u);
}

TEST_F(IndividualMissionTest, AccountInformationOfTheOwnUserFillsTheGlobalUserInfo) {
    answer(304, {{3, 304, accountInfoBody({})}});
    mission.queryAccountInfo(-1);
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(sink.events, std::vector<std::string>{"account 10001"});
    EXPECT_EQ(user()->wValue16, 0x1234);
    EXPECT_EQ(user()->dwGameID, 777u);
    EXPECT_EQ(user()->dwValue32, 0xA1B2C3D4u);
    EXPECT_EQ(user()->dwSpreaderFlag, 1u);
    EXPECT_STREQ(user()->szAccounts, "oWx-accounts");
    EXPECT_STREQ(user()->szNickName, "张三");
    EXPECT_STREQ(user()->szLogonIp, "10.1.2.3");
    // Score and insured amount go to a separate insure record, not to the user data checked above.
    EXPECT_EQ(GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserScore, -25);
    EXPECT_EQ(GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserInsure, 48);
    EXPECT_EQ(user()->cbGender, 1);
    // One notification covers the whole record, however many fields changed.
    EXPECT_EQ(counter.changes, 1);
    ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
}

TEST_F(IndividualMissionTest, AccountInformationEdgeCases) {
    AccountBody other;
    other.userId = 42;
    AccountBody longName;  // 64 bytes of GB2312, no zero: 20 letters and 22 characters
    // On the wire this is 20 + 22 * 2 = 64 bytes, but 20 + 22 * 3 = 86 in UTF-8. The expected text
    // stops after three characters, at 29 bytes, because a fourth would take it to 32 and does not
    // fit in the field with its terminator.
    longName.nicknameGb = std::string(20, 'x') +
                          utility::utf8ToGb2312("一二三四五六七八九十一二三四五六七八九十一二");
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        std::vector<std::string> events;
        std::string nickname;
    };
    // The record takes 212 bytes, so 211 is the longest body that is still too short. It is
    // reported as kind 0 and leaves the stored nickname alone.
    const std::vector<Case> cases = {
        {"another user: nothing written", accountInfoBody(other), {"account 42"}, "old"},
        {"a nickname filling its field is cut on a character boundary",
         accountInfoBody(longName),
         {"account 10001"},
         std::string(20, 'x') + "一二三"},
        {"211 bytes are refused", std::vector<uint8_t>(211, 0), {"failure 0 []"}, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFieldText(user()->szNickName, "old");
        sink.events.clear();
        answer(304, {{3, 304, c.body}});
        mission.queryAccountInfo(-1);
        ASSERT_TRUE(runUntilEvents(c.events.size()));
        // Lets a surplus event arrive before the list is compared.
        loop.run(3);
        EXPECT_EQ(sink.events, c.events);
        EXPECT_STREQ(user()->szNickName, c.nickname.c_str());
        ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
    }
}

TEST_F(IndividualMissionTest, SpreaderResultFailingIsReportedAsFailure) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        std::string event;
        int64_t score;
    };
    // The score is stored only when the result is 0: the failing case carries 700, and the preset
    // 5 has to remain. The third body has no terminator, so its text must end with the body's last
    // byte. The refused body is one byte short of the 12 that result and score need.
    const std::vector<Case> cases = {
        {"result 0 sets the score", spreaderBody(0, 900, "ok"), "success 4 [ok]", 900},
        {"a failing result changes nothing", spreaderBody(3, 700, "bad code"),
         "failure 4 [bad code]", 5},
        {"a text that runs to the end of the body",
         ByteWriter().i32(0).i64(901).bytes("abc", 3).take(), "success 4 [abc]", 901},
        {"11 bytes are refused", std::vector<uint8_t>(11, 0), "failure 0 []", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserScore = 5;
        sink.events.clear();
        answer(105, {{3, 520, c.body}});
        mission.modifySpreader("S");
        ASSERT_TRUE(runUntilEvents(1));
        EXPECT_EQ(sink.events, std::vector<std::string>{c.event});
        EXPECT_EQ(GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserScore, c.score);
        ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
    }
}

TEST_F(IndividualMissionTest, ModifySuccessStoresTheRecordItSent) {
    setFieldText(user()->szNickName, "旧名");
    setFieldText(user()->szItemText8, "keep");
    user()->cbGender = 0;
    tagModifyIndividual record;
    record.cbGender = 1;
    setFieldText(record.szUnderWrite, "长沙");
    setFieldText(record.szHeadHttp, "http://h/0");
    setFieldText(record.szPhoneNumber, "138");
    setFieldText(record.szItemText9, "nine");
    // The reply holds a code and a text but none of the changed fields. What ends up in the user
    // info is therefore the record the mission kept from its request.
    answer(303, {{3, 900, operateResult(0, "修改成功")}});
    mission.modify(record);
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(sink.events,
              std::vector<std::string>{"success 3 [" + utility::utf8ToGb2312("修改成功") + "]"})
        << "the text as received, in the wire code page";
    EXPECT_EQ(user()->cbGender, 1) << "the gender byte travels in every modify";
    EXPECT_STREQ(user()->szNickName, "旧名") << "an empty field keeps the global text";
    EXPECT_STREQ(user()->szUnderWrite, "长沙");
    EXPECT_STREQ(user()->szHeadHttp, "http://h/0");
    EXPECT_STREQ(user()->szPhoneNumber, "138");
    EXPECT_STREQ(user()->szItemText8, "keep");
    EXPECT_EQ(counter.changes, 1);
    ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
}

TEST_F(IndividualMissionTest, ModifiedNicknameStaysTheUtf8TextThatWasSent) {
    // Each name differs from the one before it, so a nickname that was not stored cannot pass by
    // chance. The names also cover both multi-byte and plain ASCII text.
    const std::vector<std::string> names = {"张三", "Ann", "李四五"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        sink.events.clear();
        answer(303, {{3, 900, operateResult(0, "")}});
        mission.modify(name, 1);
        ASSERT_TRUE(runUntilEvents(1));
        EXPECT_STREQ(user()->szNickName, name.c_str());
        ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
    }
}

TEST_F(IndividualMissionTest, OperateRepliesOfEveryShape) {
    struct Case {
        const char* what;
        Frame reply;
        std::string event;
    };
    // Kind 3 means the frame was taken as the answer to the change, kind 0 that it was refused.
    // The 4-byte code is the least a result must hold, while its text may be missing. A refused
    // frame also ends the wait, so the connection closes in these cases too.
    const std::vector<Case> cases = {
        {"failure with its text",
         {3, 901, operateResult(7, "失败")},
         "failure 3 [" + utility::utf8ToGb2312("失败") + "]"},
        {"a code alone", {3, 901, ByteWriter().i32(7).take()}, "failure 3 []"},
        {"a success under 4 bytes is refused", {3, 900, {1, 2, 3}}, "failure 0 []"},
        {"a failure under 4 bytes is refused", {3, 901, {}}, "failure 0 []"},
        {"another main is refused", {4, 900, operateResult(0, "")}, "failure 0 []"},
        {"an unknown sub is refused", {3, 999, operateResult(0, "")}, "failure 0 []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        answer(303, {c.reply});
        mission.modifyGender(1);
        ASSERT_TRUE(runUntilEvents(1));
        // When the connection closes, the change must not be reported as failed a second time.
        // That would show up here as an extra event.
        loop.run(3);
        EXPECT_EQ(sink.events, std::vector<std::string>{c.event});
        ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
    }
}

TEST_F(IndividualMissionTest, RecordHistoryReachesTheUserSingletonAndKeepsTheConnection) {
    // The body is stored column by column with three entries per row in each list. Row 1 takes
    // entries 3 to 5, which gives it the game id 22 from the numbers and d, e, f from the last
    // texts.
    const std::vector<uint8_t> body = svctest::StreamBody()
                                          .i32s({11, 0, 0, 22, 0, 0})
                                          .texts({"t1", "", "", "t2", "", ""})
                                          .i64s({1, 2, 3, 4, 5, 6})
                                          .texts({"a", "b", "c", "d", "e", "f"})
                                          .take();
    answer(306, {{3, 306, body}, {3, 454, {9}}});
    mission.queryAllRecord();
    ASSERT_TRUE(runUntilEvents(1));
    loop.run(10);
    EXPECT_EQ(sink.events, std::vector<std::string>{"success 5 []"}) << "454 reaches no one";
    const UserInfo::SumRecords& rows = UserInfo::getInstance()->getSumRecord();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->iGameID, 22);
    EXPECT_EQ(rows[1]->kNickName, (std::vector<std::string>{"d", "e", "f"}));
    EXPECT_TRUE(mission.isAlive()) << "record replies do not close, whatever the stop flag";

    // The events are not cleared in between, so the new ones follow at index 1 and 2. The rows of
    // the first reply have to disappear although the second one brings none.
    answer(306, {{3, 306, {}}, {3, 307, {1, 2}}});
    mission.queryAllRecord();
    ASSERT_TRUE(runUntilEvents(3));
    EXPECT_EQ(sink.events[1], "success 5 []") << "an empty body: no rows, still success";
    EXPECT_EQ(sink.events[2], "success 6 []") << "an unasked single-record reply keeps its kind";
    EXPECT_TRUE(UserInfo::getInstance()->getSumRecord().empty());
}

TEST_F(IndividualMissionTest, TwoRequestsInFlightEachGetTheirOwnReply) {
    answer(302, {{3, 301, itemsBody(42, {{10, "http://h/0"}})}});
    answer(303, {{3, 900, operateResult(0, "done")}});
    // The query asks for a stop after its reply, but the modify is still waiting at that moment.
    // Closing right away would lose the second answer, so the stop has to wait until no request is
    // left.
    mission.query(42, true);
    ASSERT_TRUE(loop.runUntil([&] { return mission.isAlive(); }));
    tagModifyIndividual record;
    setFieldText(record.szUnderWrite, "长沙");
    mission.modify(record);
    ASSERT_TRUE(runUntilEvents(3));
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"items 42 [] [http://h/0]", "info 1", "success 3 [done]"}));
    EXPECT_STREQ(user()->szUnderWrite, "长沙") << "the success found its own modify record";
    ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10))
        << "closed once none is left";
    EXPECT_EQ(plaza.sessionCount(), 1u);
}

// A query and a modify in flight; the plaza refuses the modify before it answers the query.
// The failure belongs to the modify, and once the query is answered nothing is left waiting,
// so the connection closes.
TEST_F(IndividualMissionTest, AnOperateFailureAnswersTheOperationNotTheOldestRequest) {
    ignore(304);
    // The result code is 0 here, yet the event is a failure: the sub 901 decides that, not the
    // code.
    answer(303, {{3, 901, operateResult(0, "refused")}});
    mission.queryAccountInfo(7);
    tagModifyIndividual record;
    setFieldText(record.szUnderWrite, "长沙");
    mission.modify(record);
    ASSERT_TRUE(runUntilEvents(1));
    EXPECT_EQ(sink.events, std::vector<std::string>{"failure 3 [refused]"});
    EXPECT_EQ(mission.outstandingRequests(), 1u);
    EXPECT_TRUE(mission.isAlive());

    AccountBody other;
    other.userId = 7;
    // The script ignores 304, so the late reply is sent by hand over the session that is still
    // open. It has to find the older query, which the refusal left in the queue.
    plaza.lastSession()->send(3, 304, accountInfoBody(other));
    ASSERT_TRUE(runUntilEvents(2));
    EXPECT_EQ(sink.events[1], "account 7");
    EXPECT_EQ(mission.outstandingRequests(), 0u);
    ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
    EXPECT_STREQ(user()->szUnderWrite, "") << "the refused change was not applied";
}

// Stopped from outside with a query and a change waiting: the change is reported as failed,
// nothing stays queued, and a later request gets its own reply and closes the connection.
TEST_F(IndividualMissionTest, StoppingDropsTheWaitingRequestsAndFailsTheChange) {
    ignore(304);
    ignore(303);
    mission.queryAccountInfo(7);
    mission.modifyGender(1);
    // Both requests must have reached the peer first, so that the stop meets requests waiting for
    // a reply and not ones still waiting to be sent.
    ASSERT_TRUE(loop.runUntil([&] { return requests().size() == 2; }));
    mission.stop();
    // The loop does not run between the stop and this check, so the failure is reported from
    // within stop() itself. The dropped query causes no event.
    EXPECT_EQ(sink.events, std::vector<std::string>{"failure 3 []"});
    EXPECT_EQ(mission.outstandingRequests(), 0u);
    EXPECT_FALSE(mission.isAlive());

    AccountBody other;
    other.userId = 7;
    answer(304, {{3, 304, accountInfoBody(other)}});
    mission.queryAccountInfo(7);
    ASSERT_TRUE(runUntilEvents(2));
    EXPECT_EQ(sink.events[1], "account 7");
    EXPECT_EQ(mission.outstandingRequests(), 0u);
    ASSERT_TRUE(loop.runUntil([&] { return !mission.isAlive(); }, 10));
    EXPECT_EQ(sink.events.size(), 2u);
}

TEST_F(IndividualMissionTest, RequestsMadeWhileConnectingAllLeaveInOrder) {
    ignore(302);
    ignore(304);
    // The loop does not run between these calls, so all three are queued before the first one can
    // be seen at the peer.
    mission.query(1, true);
    mission.queryAccountInfo(2);
    mission.query(3, true);
    ASSERT_TRUE(loop.runUntil([&] { return requests().size() == 3; }));
    EXPECT_EQ(requests()[0].body, u32Body(1));
    EXPECT_EQ(requests()[1].sub, 304);
    EXPECT_EQ(requests()[2].body, u32Body(3));
    EXPECT_EQ(mission.outstandingRequests(), 3u);
}

TEST_F(IndividualMissionTest, LostConnectionWithRequestsWaitingReportsOneFailure) {
    plaza.on(3, 303,
             [](peers::PeerSession& session, const peers::ReceivedFrame&) { session.drop(); });
    // The peer drops the session when this change arrives, while the history request is waiting as
    // well. One failure of kind 0 stands for both, unlike stop(), which reports the change under
    // its own kind 3.
    mission.modifyGender(1);
    mission.queryAllRecord();
    ASSERT_TRUE(runUntilEvents(1));
    loop.run(5);
    EXPECT_EQ(sink.events, std::vector<std::string>{"failure 0 []"});
    EXPECT_EQ(mission.outstandingRequests(), 0u);

    answer(303, {{3, 900, operateResult(0, "")}});
    mission.modifyGender(1);
    ASSERT_TRUE(runUntilEvents(2));
    EXPECT_EQ(sink.events[1], "success 3 []") << "the next call connects again";
}

TEST_F(IndividualMissionTest, SocketErrorReportsFailureOfKindZero) {
    // With the peer stopped the connection attempt itself fails, and the caller still has to get
    // exactly one event.
    plaza.stop();
    mission.modifyGender(1);
    ASSERT_TRUE(loop.runUntil([&] { return !sink.events.empty(); }, 30));
    EXPECT_EQ(sink.events, std::vector<std::string>{"failure 0 []"});
}

TEST_F(IndividualMissionTest, WithoutASinkRepliesAreStillApplied) {
    mission.setMissionSink(nullptr);
    answer(304, {{3, 304, accountInfoBody({})}});
    mission.queryAccountInfo(-1);
    // Without a sink there are no events to wait for, so the change counter tells when the reply
    // has been applied.
    ASSERT_TRUE(loop.runUntil([&] { return counter.changes == 1; }));
    EXPECT_STREQ(user()->szNickName, "张三");
}

TEST_F(IndividualMissionTest, NoiseRepliesAreReadWithinTheirBodies) {
    const std::vector<int> subs = {301, 304, 306, 307, 454, 520, 900, 901};
    // The handler is called directly, with no connection and no waiting request. Lengths run from
    // 0 to 259, so bodies fall on both sides of the 212 bytes of an account record.
    for (uint32_t seed = 0; seed < 400; ++seed) {
        const int sub = subs[seed % subs.size()];
        std::vector<uint8_t> body = svctest::noiseBytes(seed % 260, seed);
        if (sub == 301 && body.size() >= 4) {
            std::memcpy(body.data(), &kOwnUserId, 4);  // the own user, so the texts are stored
        }
        mission.onEventTCPSocketRead(3, sub, body.data(), static_cast<int>(body.size()));
        // strnlen returns the field size when it finds no zero, so a smaller result proves that
        // the stored text ends inside its field.
        EXPECT_LT(strnlen(user()->szLogonIp, sizeof user()->szLogonIp), sizeof user()->szLogonIp);
        EXPECT_LT(strnlen(user()->szNickName, sizeof user()->szNickName),
                  sizeof user()->szNickName);
    }
    // A length of 0 comes with a null pointer here, so the handler must check the length before it
    // reads the user id.
    mission.onEventTCPSocketRead(3, 301, nullptr, 0);
    mission.onEventTCPSocketRead(3, 304, nullptr, 0);
    std::vector<uint8_t> longer = accountInfoBody({});
    // Adds 188 bytes of filler behind the 212-byte record. The length check is a minimum, not an
    // exact match.
    longer.resize(400, 0x55);
    // The noise replies have left events of their own, which would spoil the exact comparison
    // below.
    sink.events.clear();
    EXPECT_TRUE(
        mission.onEventTCPSocketRead(3, 304, longer.data(), static_cast<int>(longer.size())));
    EXPECT_EQ(sink.events, std::vector<std::string>{"account 10001"})
        << "a longer body reads its record";
}

}  // namespace
