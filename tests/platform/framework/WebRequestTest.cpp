/*
 * Checks a web client that fetches on worker threads and hands each answer to a queue, so that
 * callbacks run on the thread that drains it. Most tests use a local FakeWebServer and a MainQueue
 * that plays the main loop: getJson starts a request, runPending or runUntil delivers the reply,
 * and a recorder copies it into a Seen. Further tests cover certificate checks, redirects,
 * delivery in engine frames, the building of query addresses and the base addresses read from
 * settings.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "platform/engine/Director.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/MainQueue.h"
#include "platform/framework/WebRequest.h"
#include "platform/framework/WebServices.h"
#include "support/EngineHarness.h"
#include "peers/FakeWebServer.h"

namespace {

using framework::WebFailure;
using framework::WebReply;
using framework::WebRequestClient;
using framework::WebRequestOwner;
using peers::FakeWebServer;

// Receives what a callback saw. The failure starts as None, so it means something only once calls
// is above zero; calls is a counter so that a second delivery would show.
struct Seen {
    int calls = 0;
    WebFailure failure = WebFailure::None;
    long status = 0;
    std::string json;  // a member "value" when present
    std::thread::id thread;
};

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // The poster ties the client to the fixture's queue, so nothing is delivered until a test
    // drains that queue. A client made in a test body is destroyed before the queue and server it
    // uses.
    std::unique_ptr<WebRequestClient> makeClient(long timeoutMs = 10000) {
        WebRequestClient::Options options;
        options.timeoutMs = timeoutMs;
        return std::make_unique<WebRequestClient>(queue.poster(), options);
    }

    // Keeps a reference to seen, which must therefore live until the request is answered or
    // cancelled. The document is read only after ok(): replies whose top level is not an object
    // are reported as BadJson, so the member lookup always has an object to work on.
    framework::WebJsonCallback record(Seen& seen) {
        return [&seen](WebReply& reply) {
            ++seen.calls;
            seen.failure = reply.failure;
            seen.status = reply.httpStatus;
            seen.thread = std::this_thread::get_id();
            if (reply.ok() && reply.document.HasMember("value") &&
                reply.document["value"].IsString()) {
                seen.json = reply.document["value"].GetString();
            }
        };
    }

    std::string address(const std::string& path) { return server.baseAddress() + path; }

    zktest::MainQueue queue;
    FakeWebServer server;
};

// Separates arrival from delivery: the answer has to sit in the queue without any callback, and
// then run exactly once on the draining thread.
TEST_F(WebRequestTest, GoodJsonArrivesOnTheMainThreadOnlyWhenTheLoopRuns) {
    server.setJson("/sns/userinfo", R"({"value":"ok","sex":1})");
    auto client = makeClient();
    Seen seen;
    client->getJson(address("/sns/userinfo?openid=o1"), record(seen));

    // The answer waits in the hand-over queue until the main loop takes it.
    ASSERT_TRUE(server.waitForRequests(1));
    // The loop watches the queue without running it. The deadline turns a lost answer into a
    // failed assertion below and keeps the test from hanging.
    const auto posted = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.queued() == 0 && std::chrono::steady_clock::now() < posted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(queue.queued(), 1u);
    EXPECT_EQ(seen.calls, 0);

    queue.runPending();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.failure, WebFailure::None);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.json, "ok");
    // The worker did the transfer, but the callback must see the test's own thread, so callers
    // need no locking.
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(client->pendingCount(), 0u);
    // Requests are filed under the path alone; the query arrives as separate parameters.
    EXPECT_EQ(server.requestsTo("/sns/userinfo").at(0).param("openid"), "o1");
}

// A bad status wins over a good body: the 500 reply carries valid JSON and is still refused. Valid
// JSON is not enough either, since an array or text behind the object counts as BadJson. The
// dropped reply keeps status 200, because the headers had arrived before the connection broke, so
// the status alone does not prove success.
TEST_F(WebRequestTest, FailuresAreReportedWithTheirKind) {
    struct Case {
        const char* name;
        FakeWebServer::Reply reply;
        WebFailure failure;
        long status;
    };
    const Case cases[] = {
        {"not-json", {200, "<html>hello</html>", "text/html"}, WebFailure::BadJson, 200},
        {"truncated", {200, R"({"value":"o)"}, WebFailure::BadJson, 200},
        {"trailing", {200, R"({"value":"ok"} x)"}, WebFailure::BadJson, 200},
        {"array", {200, "[1,2,3]"}, WebFailure::BadJson, 200},
        {"empty", {200, ""}, WebFailure::BadJson, 200},
        {"server-error", {500, R"({"value":"ok"})"}, WebFailure::HttpStatus, 500},
        {"not-found", {404, "{}"}, WebFailure::HttpStatus, 404},
        {"dropped",
         {200, R"({"value":"ok"})", "application/json", 0, true},
         WebFailure::Network,
         200},
    };
    auto client = makeClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("/case/") + c.name;
        server.setReply(path, c.reply);
        // A new record for every row, so the wait below cannot be satisfied by the row before.
        Seen seen;
        client->getJson(address(path), record(seen));
        ASSERT_TRUE(queue.runUntil([&] { return seen.calls > 0; }));
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.failure, c.failure);
        EXPECT_EQ(seen.status, c.status);
        // The recorder reads the document of good replies only, so this stays empty even where the
        // body held a value.
        EXPECT_EQ(seen.json, "");
    }
}

// Starting and then stopping a server yields a well-formed address with a port on which nobody
// listens any more.
TEST_F(WebRequestTest, RefusedConnectionIsANetworkFailure) {
    FakeWebServer gone;
    ASSERT_TRUE(gone.start());
    const std::string deadAddress = gone.baseAddress() + "/sns/userinfo";
    gone.stop();

    auto client = makeClient();
    Seen seen;
    client->getJson(deadAddress, record(seen));
    ASSERT_TRUE(queue.runUntil([&] { return seen.calls > 0; }));
    EXPECT_EQ(seen.failure, WebFailure::Network);
}

TEST_F(WebRequestTest, SlowAnswerTimesOut) {
    FakeWebServer::Reply slow;
    slow.body = R"({"value":"late"})";
    slow.delaySeconds = 30;
    server.setReply("/slow", slow);
    // The limit of 300 ms is far below the server's delay of 30 seconds, so the client has to give
    // up by itself.
    auto client = makeClient(300);
    Seen seen;
    client->getJson(address("/slow"), record(seen));
    ASSERT_TRUE(queue.runUntil([&] { return seen.calls > 0; }));
    EXPECT_EQ(seen.failure, WebFailure::Timeout);
    EXPECT_EQ(seen.json, "");
    server.stop();  // ends the server's wait at once
}

// Four requests go out for the same path and differ only in how their requester ends: its owner is
// destroyed, its owner cancels, it is cancelled by id, or it stays. Only the last may be called.
TEST_F(WebRequestTest, NoCallbackRunsForAGoneRequester) {
    server.setJson("/ws/location/v1/ip", R"({"value":"city"})");
    auto client = makeClient();

    Seen goneSeen;
    Seen cancelledSeen;
    Seen byIdSeen;
    Seen keptSeen;
    WebRequestOwner kept;
    WebRequestOwner cancelled;
    {
        // Destroyed at the end of this block, which withdraws its request. The queue is not
        // drained inside the block, so no callback can have run before that.
        WebRequestOwner gone;
        client->getJson(address("/ws/location/v1/ip"), record(goneSeen), &gone);
        client->getJson(address("/ws/location/v1/ip"), record(cancelledSeen), &cancelled);
        // This request has no owner, so its id is the only handle for cancelling it.
        const int id = client->getJson(address("/ws/location/v1/ip"), record(byIdSeen));
        client->getJson(address("/ws/location/v1/ip"), record(keptSeen), &kept);
        cancelled.cancelAll();
        client->cancel(id);
    }
    // Waits for the withdrawn requests as well: cancelling takes away the callback, while the
    // request itself still reaches the server.
    ASSERT_TRUE(server.waitForRequests(4));
    ASSERT_TRUE(queue.runUntil([&] { return keptSeen.calls > 0; }));
    // Every answer has been handed over once the kept one has and the queue is drained.
    ASSERT_TRUE(queue.runUntil([&] { return queue.queued() == 0 && client->pendingCount() == 0; }));
    EXPECT_EQ(goneSeen.calls, 0);
    EXPECT_EQ(cancelledSeen.calls, 0);
    EXPECT_EQ(byIdSeen.calls, 0);
    EXPECT_EQ(keptSeen.calls, 1);
    EXPECT_EQ(keptSeen.json, "city");
}

// Covers both states a request can be in when its client goes: answered and waiting in the queue,
// or still in transfer.
TEST_F(WebRequestTest, ClientGoneBeforeTheAnswersAreHandedOver) {
    server.setJson("/fast", R"({"value":"ok"})");
    FakeWebServer::Reply slow;
    slow.body = R"({"value":"late"})";
    slow.delaySeconds = 30;
    server.setReply("/slow", slow);

    Seen fastSeen;
    Seen slowSeen;
    auto client = makeClient();
    client->getJson(address("/fast"), record(fastSeen));
    client->getJson(address("/slow"), record(slowSeen));
    // Both requests must have reached the server first, or the client might go before the slow
    // transfer has begun.
    ASSERT_TRUE(server.waitForRequests(2));
    const auto posted = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.queued() == 0 && std::chrono::steady_clock::now() < posted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Shutting down aborts the slow transfer and joins its worker; the fast answer already in
    // the queue finds no client and runs nothing.
    client.reset();
    // The queued entry runs after its client is gone, so it has to notice that by itself and must
    // not touch the client.
    queue.runPending();
    EXPECT_EQ(fastSeen.calls, 0);
    EXPECT_EQ(slowSeen.calls, 0);
    EXPECT_EQ(queue.queued(), 0u);
}

// The first value contains "&secret=", which would add a second secret parameter if it were not
// encoded. The others cover reserved characters, text outside ASCII and an empty value, which must
// still arrive as a parameter.
TEST_F(WebRequestTest, QueryValuesReachTheServerUnchanged) {
    server.setJson("/sns/oauth2/access_token", R"({"value":"ok"})");
    auto client = makeClient();
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"appid", "wx&secret=stolen"},
        {"secret", "a b+c/d?e#f"},
        {"code", "中文"},
        {"grant_type", ""},
    };
    Seen seen;
    client->getJson(
        framework::makeQueryAddress(server.baseAddress(), "/sns/oauth2/access_token", pairs),
        record(seen));
    ASSERT_TRUE(queue.runUntil([&] { return seen.calls > 0; }));
    ASSERT_EQ(seen.failure, WebFailure::None);

    const auto seenRequests = server.requestsTo("/sns/oauth2/access_token");
    ASSERT_EQ(seenRequests.size(), 1u);
    const auto& request = seenRequests[0];
    // Four pairs went in, so four must come out; a value that split at a separator would raise the
    // count.
    EXPECT_EQ(request.params.size(), 4u);
    for (const auto& [key, value] : pairs) {
        EXPECT_EQ(request.param(key), value) << key;
    }
    EXPECT_EQ(request.params.count("secret"), 1u);
}

// TLS: the peer's certificate must chain to a trusted root and name the host asked for.
TEST(WebRequestTlsTest, CertificateIsCheckedForTrustAndHost) {
    struct Case {
        const char* name;
        const char* altName;
        bool trustIt;
        WebFailure failure;
    };
    const Case cases[] = {
        {"untrusted self-signed", "IP:127.0.0.1", false, WebFailure::Network},
        {"trusted but for another host", "DNS:elsewhere.test", true, WebFailure::Network},
        {"trusted and for this host", "IP:127.0.0.1", true, WebFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts its own server because the certificate is issued for the name given
        // here.
        FakeWebServer tls;
        ASSERT_TRUE(tls.startTls(c.altName));
        tls.setJson("/sns/userinfo", R"({"value":"secure"})");
        zktest::MainQueue queue;
        WebRequestClient::Options options;
        // Without this the client has only its default roots, which do not include the certificate
        // made for this test.
        if (c.trustIt) {
            options.caBundlePath = tls.certificatePath();
        }
        WebRequestClient client(queue.poster(), options);
        int calls = 0;
        // Starts at a value that no row expects, so a callback that left it unset could not pass.
        WebFailure failure = WebFailure::Aborted;
        client.getJson(tls.baseAddress() + "/sns/userinfo", [&](WebReply& reply) {
            ++calls;
            failure = reply.failure;
        });
        ASSERT_TRUE(queue.runUntil([&] { return calls > 0; }));
        // A refused certificate is reported as Network, the same kind as a refused connection, so
        // callers cannot tell the two apart by kind.
        EXPECT_EQ(failure, c.failure);
    }
}

// Head-image addresses come from the server and image hosts answer through redirects: an https
// address is followed to https only, never down to plain http; a plain one may go either way.
TEST(WebRequestTlsTest, ARedirectFromHttpsNeverGoesDownToHttp) {
    // Both servers offer the picture and the same two redirect paths, so the four rows cover each
    // combination of starting and target scheme.
    FakeWebServer tls;
    ASSERT_TRUE(tls.startTls("IP:127.0.0.1"));
    FakeWebServer plain;
    ASSERT_TRUE(plain.start());
    for (FakeWebServer* server : {&tls, &plain}) {
        FakeWebServer::Reply picture;
        picture.body = "PICTURE";
        picture.contentType = "image/png";
        server->setReply("/pic", picture);
    }
    tls.setRedirect("/to-plain", plain.baseAddress() + "/pic");
    tls.setRedirect("/to-tls", tls.baseAddress() + "/pic");
    plain.setRedirect("/to-tls", tls.baseAddress() + "/pic");
    plain.setRedirect("/to-plain", plain.baseAddress() + "/pic");
    const struct {
        const char* name;
        std::string address;
        bool delivered;
    } cases[] = {
        {"https to http", tls.baseAddress() + "/to-plain", false},
        {"https to https", tls.baseAddress() + "/to-tls", true},
        {"http to https", plain.baseAddress() + "/to-tls", true},
        {"http to http", plain.baseAddress() + "/to-plain", true},
    };
    zktest::MainQueue queue;
    WebRequestClient::Options options;
    // The test certificate is trusted here so that a failing row can only be due to the redirect
    // rule.
    options.caBundlePath = tls.certificatePath();
    WebRequestClient client(queue.poster(), options);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before each row, since the plain server's list keeps growing over the loop.
        const std::size_t plainPictures = plain.requestsTo("/pic").size();
        int calls = 0;
        framework::WebBytesReply seen;
        // getBytes passes the body on as it is; the picture's text would fail as JSON.
        client.getBytes(c.address, [&](framework::WebBytesReply& reply) {
            ++calls;
            seen = reply;
        });
        ASSERT_TRUE(queue.runUntil([&] { return calls > 0; }));
        EXPECT_EQ(seen.ok(), c.delivered) << seen.reason;
        EXPECT_EQ(seen.body, c.delivered ? "PICTURE" : "");
        if (!c.delivered) {
            // It is not enough to withhold the body: the client must stop before it contacts the
            // plain address at all.
            EXPECT_EQ(plain.requestsTo("/pic").size(), plainPictures) << "no request left TLS";
        }
    }
}

// Without a poster of its own the answer goes through the director's hand-over queue and is
// delivered inside a frame of the main loop.
TEST(WebRequestLoopTest, AnswersArriveInAFrameOfTheMainLoop) {
    testing_support::EngineHarness engine;
    FakeWebServer server;
    ASSERT_TRUE(server.start());
    server.setJson("/sns/userinfo", R"({"value":"framed"})");
    // Built without a poster, so delivery depends on the director; only the engine.frame calls
    // below can bring the answer.
    WebRequestClient client;
    int calls = 0;
    std::uint64_t frame = 0;
    client.getJson(server.baseAddress() + "/sns/userinfo", [&](WebReply& reply) {
        ++calls;
        EXPECT_TRUE(reply.ok());
        // Read inside the callback, so a count above zero shows that delivery happened once frames
        // were running.
        frame = engine::Director::getInstance()->getFrameCount();
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls == 0 && std::chrono::steady_clock::now() < end) {
        engine.frame();
        // Gives the worker thread time between frames, which would otherwise spin through the
        // deadline without pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(calls, 1);
    EXPECT_GT(frame, 0u);
}

// Letters, digits and - . _ ~ stay as they are. Everything else is encoded byte by byte with
// upper-case hex digits, so one Chinese character becomes three groups. The last row gives its
// length explicitly so that the zero byte is part of the text and must be encoded too.
TEST(PercentEncodingTest, KeepsOnlyTheUnreservedSet) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"/?#[]@!$'()*,;:%", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A%25"},
        {"中", "%E4%B8%AD"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framework::percentEncode(c.text), c.encoded) << c.text;
    }
}

TEST(PercentEncodingTest, QueryAddressesJoinPairsInOrder) {
    EXPECT_EQ(framework::makeQueryAddress("https://h", "/sns/userinfo",
                                          {{"access_token", "t 1"}, {"openid", "o&2"}}),
              "https://h/sns/userinfo?access_token=t%201&openid=o%262");
    // The question mark is written even when there are no pairs.
    EXPECT_EQ(framework::makeQueryAddress("https://h", "/p", {}), "https://h/p?");

    std::string address = "https://h/p";
    // The pair is joined with & and no question mark is put in, so the caller must have supplied
    // one for the result to be a proper query.
    framework::appendQueryPair(address, "a", "1");
    EXPECT_EQ(address, "https://h/p&a=1");

    // Queries carry tokens and secrets, so the address is cut at the question mark before it may
    // appear in a log. A fragment is cut as well.
    EXPECT_EQ(framework::addressForLog("https://h/sns/userinfo?access_token=secret"),
              "https://h/sns/userinfo");
    EXPECT_EQ(framework::addressForLog("https://h/p#frag"), "https://h/p");
}

TEST(WebServicesTest, BaseAddressesComeFromSettingsWithHttpsDefaults) {
    using framework::WebService;
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char folder[] = "/tmp/zk-webservices-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    engine::SettingsStore* settings = engine::SettingsStore::getInstance();
    ASSERT_TRUE(settings->open(folder));

    // Unconfigured, both services are reached over TLS only.
    EXPECT_EQ(framework::webServiceAddress(WebService::WeiXinApi).rfind("https://", 0), 0u);
    // rfind with position 0 can match only at the start, so a result of 0 means the address begins
    // with https.
    EXPECT_EQ(framework::webServiceAddress(WebService::IpLocation).rfind("https://", 0), 0u);

    // The trailing slash is dropped on reading, because the paths begin with one and would
    // otherwise get two.
    settings->setString(framework::kWeiXinApiAddressKey, "http://127.0.0.1:8080/");
    EXPECT_EQ(framework::webServiceAddress(WebService::WeiXinApi), "http://127.0.0.1:8080");
    // Each service has a key of its own, so configuring one leaves the other at its default.
    EXPECT_EQ(framework::webServiceAddress(WebService::IpLocation),
              framework::kDefaultIpLocationAddress);
    settings->setString(framework::kIpLocationAddressKey, "http://127.0.0.1:9090");
    EXPECT_EQ(framework::webServiceAddress(WebService::IpLocation), "http://127.0.0.1:9090");

    // The store is a singleton that outlives this test, so it lets go of the settings before their
    // folder is deleted.
    settings->reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
