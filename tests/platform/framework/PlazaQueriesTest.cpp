/*
 * Checks two small query services against a fake plaza server: one fetches notices by key or the
 * system notice, the other asks which game server a user is in. Each connects on demand, matches
 * replies to what is waiting, passes results to a sink and closes once nothing waits. The
 * receivers store what the sink gets, so the tests compare results, errors and their order. Much
 * of the checking concerns requests that get no usable answer, which must end in exactly one
 * failure and leave nothing waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "platform/framework/InGameServerQuery.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/PublicNoticeService.h"
#include "platform/framework/TextUtility.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "support/NetLoop.h"

namespace {

using peers::FakePlazaServer;
using zktest::NetLoop;
using peers::PeerSession;
using peers::ReceivedFrame;

// One sink call. The system notice has an empty key; code 0 is a success, a positive code comes
// from the server, and -1 means the connection went before an answer came.
struct NoticeResult {
    std::string key;
    int code;
    std::string text;  // converted to UTF-8 for the comparison
    bool operator==(const NoticeResult&) const = default;
};

class NoticeReceiver : public CGPublicNoticMissionSink {
public:
    void onGPPublicNoticeResult(const std::string& key, int code, const char* text) override {
        results.push_back({key, code, utility::gb2312ToUtf8(text)});
        // The result is stored before the hook runs, so a request made from inside the hook can
        // only add its result behind this one. The test for emptiness is needed because calling an
        // empty std::function throws.
        if (onResult) {
            onResult(key);
        }
    }
    std::vector<NoticeResult> results;
    std::function<void(const std::string&)> onResult;
};

class InGameReceiver : public ICGUserInGameServerInfoSink {
public:
    void onUserInGameServerID(CMD_GP_InGameSeverID* info) override {
        // Copies the id out, so nothing depends on how long the record behind the pointer lives.
        answers.push_back(info->dwServerID);
    }
    void onUserInGameServerError(int code) override { errors.push_back(code); }
    std::vector<uint32_t> answers;
    std::vector<int> errors;
};

class PlazaQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plaza.start());
        loop.add(plaza);
    }

    testing_support::EngineHarness engine;
    FakePlazaServer plaza;
    NetLoop loop{engine};
};

TEST_F(PlazaQueriesTest, NoticesByKeyAndTheSystemNoticeAreAnsweredInOrderThenTheConnectionCloses) {
    plaza.setNotice("DownloadHttp", 0, "http://download.example/app");
    plaza.setSystemNotice(0, "系统公告");
    // The receiver is declared before the service, so it outlives the service that holds a pointer
    // to it.
    NoticeReceiver receiver;
    framework::PublicNoticeService notices("127.0.0.1", plaza.port());
    notices.setMissionSink(&receiver);
    // All three requests are made before any frame has run, so they wait together and share one
    // connection. An unknown key is still an answer: it arrives with the server's code 1 and empty
    // text, in its turn.
    notices.requestNotice("DownloadHttp");
    notices.requestSystemNotice();
    notices.requestNotice("NoSuchKey");
    ASSERT_TRUE(loop.runUntil([&] { return receiver.results.size() == 3; }));
    const std::vector<NoticeResult> expected = {{"DownloadHttp", 0, "http://download.example/app"},
                                                {"", 0, "系统公告"},
                                                {"NoSuchKey", 1, ""}};
    EXPECT_EQ(receiver.results, expected);
    const auto keyed =
        plaza.receivedOf(framework::plaza::kMainUserService, framework::plaza::kSubNoticeByKey);
    // Two, not three, because the system notice travels under a sub of its own. The key field has
    // a fixed width: "DownloadHttp" has 12 characters and the body is still 32 bytes.
    ASSERT_EQ(keyed.size(), 2u);
    EXPECT_EQ(keyed[0].body.size(), 32u);
    EXPECT_EQ(plaza.sessionCount(), 1u);
    ASSERT_TRUE(loop.runUntil([&] { return plaza.openSessions() == 0; }, 10))
        << "closed with nothing waiting";
}

TEST_F(PlazaQueriesTest, ANoticeAskedFromInsideAResultIsAnsweredToo) {
    plaza.setNotice("DownloadHttp", 0, "http://d");
    plaza.setNotice("AndroidVersion", 0, "1.2.3");
    NoticeReceiver receiver;
    framework::PublicNoticeService notices("127.0.0.1", plaza.port());
    notices.setMissionSink(&receiver);
    receiver.onResult = [&](const std::string& key) {
        // Only the first key asks again. Without this condition the result for "AndroidVersion"
        // would trigger the same request over and over.
        if (key == "DownloadHttp") {
            notices.requestNotice("AndroidVersion");
        }
    };
    // This is the only request waiting when its result is delivered, the very point at which the
    // service would close. The one added from the hook must still be sent and answered.
    notices.requestNotice("DownloadHttp");
    ASSERT_TRUE(loop.runUntil([&] { return receiver.results.size() == 2; }));
    EXPECT_EQ(receiver.results[1], (NoticeResult{"AndroidVersion", 0, "1.2.3"}));
}

// A result under another key than the waiting request's is no answer to it: the request keeps
// waiting for its own result, or fails when the connection goes.
TEST_F(PlazaQueriesTest, ANoticeResultUnderAnotherKeyDoesNotAnswerTheWaitingRequest) {
    std::vector<std::pair<std::string, std::string>> answers;  // key and text, in order
    bool closeAfter = false;
    // The handler refers to the two locals above, so one registration serves both cases; each
    // round only changes their values before it sends its request.
    plaza.on(3, framework::plaza::kSubNoticeByKey, [&](PeerSession& session, const ReceivedFrame&) {
        for (const auto& [key, text] : answers) {
            framework::ByteWriter body;
            // A notice result is laid out as a 32-bit code, the key in a fixed-width field, then
            // the text.
            body.i32(0).fixedText(key, framework::plaza::kNoticeKeySize).cText(text);
            session.send(3, framework::plaza::kSubNoticeResult, body.take());
        }
        if (closeAfter) {
            session.drop();
        }
    });
    // The first case shows that a foreign result is skipped without using up the request. In the
    // second, "Notic" is the waiting key less its last letter, so a comparison that stops at the
    // shorter length would wrongly accept it; the request has to fail with -1 once the server
    // closes.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> answers;
        bool closeAfter;
        std::vector<NoticeResult> expected;
    } cases[] = {
        {"the wrong key, then the right one",
         {{"DownloadHttp", "http://d"}, {"Notice", "welcome"}},
         false,
         {{"Notice", 0, "welcome"}}},
        {"only the wrong key, then the close",
         {{"Notic", "welcome"}},
         true,
         {{"Notice", -1, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers = c.answers;
        closeAfter = c.closeAfter;
        NoticeReceiver receiver;
        framework::PublicNoticeService notices("127.0.0.1", plaza.port());
        notices.setMissionSink(&receiver);
        notices.requestNotice("Notice");
        ASSERT_TRUE(loop.runUntil([&] { return !receiver.results.empty(); }));
        // Keeps running after the first result so that a second one for the same request would
        // show up in the comparison.
        loop.run(5);
        EXPECT_EQ(receiver.results, c.expected);
        EXPECT_EQ(notices.waitingRequests(), 0u);
    }
}

TEST_F(PlazaQueriesTest, EveryWaitingNoticeFailsWhenTheConnectionGoes) {
    plaza.holdNotices(true);
    NoticeReceiver receiver;
    framework::PublicNoticeService notices("127.0.0.1", plaza.port());
    notices.setMissionSink(&receiver);
    notices.requestNotice("Notice");
    notices.requestSystemNotice();
    // The system notice was requested last, so once it has arrived the keyed request has gone out
    // as well and both are waiting when the connection drops.
    ASSERT_TRUE(
        loop.runUntil([&] { return plaza.countOf(3, framework::plaza::kSubSystemNotice) == 1; }));
    plaza.dropAll();
    ASSERT_TRUE(loop.runUntil([&] { return receiver.results.size() == 2; }));
    // The failures come in the order of the requests, each under its own key.
    EXPECT_EQ(receiver.results, (std::vector<NoticeResult>{{"Notice", -1, ""}, {"", -1, ""}}));
    EXPECT_EQ(notices.waitingRequests(), 0u);

    plaza.stop();
    notices.requestNotice("Notice");  // refused connect: one failure for the one request
    ASSERT_TRUE(loop.runUntil([&] { return receiver.results.size() == 3; }, 10));
    EXPECT_EQ(receiver.results.back(), (NoticeResult{"Notice", -1, ""}));
}

TEST_F(PlazaQueriesTest, InGameQueryAnswersTheServerIdOrZeroAndCloses) {
    // 65538 is 0x10002, so an id cut to 16 bits would come out as 2.
    plaza.setInGameServer(4242, 65538);
    InGameReceiver receiver;
    framework::InGameServerQuery query("127.0.0.1", plaza.port());
    query.setMissionSink(&receiver);
    query.query(4242);
    ASSERT_TRUE(loop.runUntil([&] { return receiver.answers.size() == 1; }));
    EXPECT_EQ(receiver.answers[0], 65538u) << "the full 32-bit id";
    const auto asked =
        plaza.receivedOf(framework::plaza::kMainUserService, framework::plaza::kSubInGameServer);
    ASSERT_EQ(asked.size(), 1u);
    // The body is the user id alone as four little-endian bytes: 4242 is 0x1092, giving 92 10 00
    // 00.
    EXPECT_EQ(asked[0].body, (std::vector<uint8_t>{0x92, 0x10, 0, 0}));
    // No server was set for user 99, and the reply to that is an answer of 0, not an error.
    query.query(99);
    ASSERT_TRUE(loop.runUntil([&] { return receiver.answers.size() == 2; }));
    EXPECT_EQ(receiver.answers[1], 0u);
    ASSERT_TRUE(loop.runUntil([&] { return plaza.openSessions() == 0; }, 10));
    EXPECT_TRUE(receiver.errors.empty()) << "its own close after the answer reports nothing";
}

TEST_F(PlazaQueriesTest, InGameAnswerOfAnotherSizeIsDroppedAndTheQueryKeepsWaiting) {
    plaza.on(framework::plaza::kMainUserService, framework::plaza::kSubInGameServer,
             [](PeerSession& session, const ReceivedFrame&) {
                 // Seven bytes is not the size of an answer. Unlike the login service, which
                 // closes on a bad size, the query ignores the frame and keeps the connection.
                 session.send(framework::plaza::kMainUserService,
                              framework::plaza::kSubInGameServer, {1, 0, 0, 0, 2, 0, 0});
             });
    InGameReceiver receiver;
    framework::InGameServerQuery query("127.0.0.1", plaza.port());
    query.setMissionSink(&receiver);
    query.query(1);
    ASSERT_TRUE(
        loop.runUntil([&] { return plaza.countOf(3, framework::plaza::kSubInGameServer) == 1; }));
    loop.run(5);
    EXPECT_TRUE(receiver.answers.empty());
    EXPECT_TRUE(query.isWaiting());
    // The peer now closes while the query waits: reported as error 0.
    plaza.dropAll();
    ASSERT_TRUE(loop.runUntil([&] { return !receiver.errors.empty(); }, 10));
    // 0 marks a connection that was closed while the query waited; a failed connect carries the
    // system's error number instead.
    EXPECT_EQ(receiver.errors, std::vector<int>{0});
    EXPECT_FALSE(query.isWaiting());
}

TEST_F(PlazaQueriesTest, InGameQueryConnectionErrorIsReportedWithItsCode) {
    plaza.stop();
    InGameReceiver receiver;
    framework::InGameServerQuery query("127.0.0.1", plaza.port());
    query.setMissionSink(&receiver);
    query.query(1);
    ASSERT_TRUE(loop.runUntil([&] { return !receiver.errors.empty(); }, 10));
    // ECONNREFUSED on Linux, reported exactly once for the one query.
    EXPECT_EQ(receiver.errors, std::vector<int>{111});
}

}  // namespace
