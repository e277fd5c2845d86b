/*
 * Tests the game connection end to end: a NetworkDelegate on one side, a loopback peer on the
 * other, and a NetLoop that moves both forward frame by frame. Bytes sent by the peer are read
 * during a frame, cut into messages and passed to the listener, which records each callback as a
 * short text. Tests compare that list of events, and so check order and absence as well as
 * arrival. The cases cover splitting and joining of messages, limits, keep-alive, the ways a
 * connection can end, and delegates destroyed inside their own callbacks.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <numeric>
#include <string>

#include "platform/framework/NetProtocol.h"
#include "platform/framework/NetworkDelegate.h"
#include "support/EngineHarness.h"
#include "peers/LoopbackServer.h"
#include "support/NetLoop.h"

namespace {

using framework::NetworkDelegate;
using peers::LoopbackServer;
using zktest::NetLoop;

struct Message {
    uint16_t main;
    uint16_t sub;
    std::vector<uint8_t> body;
};

// Writes each callback down in order, so a test can compare a whole history such as link, read
// 1/100, error 1001. Heartbeats are just counted, since they would clutter that list.
class RecordingListener : public framework::NetworkListener {
public:
    void onNetLink() override { events.push_back("link"); }
    bool onNetMessage(uint16_t main, uint16_t sub, uint8_t* data, std::size_t size) override {
        // Copies the body, so the tests can compare it after the callback has returned.
        messages.push_back({main, sub, std::vector<uint8_t>(data, data + size)});
        events.push_back("read " + std::to_string(main) + "/" + std::to_string(sub));
        // False refuses the message. With refuseSub at -1 nothing is refused, as no uint16_t value
        // equals it.
        return refuseSub != sub;
    }
    void onNetShut() override { events.push_back("shut"); }
    void onNetError(int code) override { events.push_back("error " + std::to_string(code)); }
    void onNetHeartbeat() override { ++heartbeats; }

    bool has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<std::string> events;
    std::vector<Message> messages;
    int heartbeats = 0;
    int refuseSub = -1;
};

// Counts up from the seed and wraps after 255, so a block out of place or from another message
// doesn't match.
std::vector<uint8_t> pattern(std::size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

// The connection holds a pointer to the listener and the loop one to the engine, so the order of
// the members matters: the connection is declared last and is destroyed first.
class NetworkDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.start());
        loop.add(peer);
    }

    // A connect that returns true has merely started. This waits for both ends, since the client
    // can report its link before the peer has accepted the session that the tests then send
    // through.
    void link() {
        ASSERT_TRUE(connection.connect("127.0.0.1", peer.port()));
        ASSERT_TRUE(
            loop.runUntil([&] { return listener.has("link") && peer.lastSession() != nullptr; }));
    }

    testing_support::EngineHarness engine;
    LoopbackServer peer;
    NetLoop loop{engine};
    RecordingListener listener;
    NetworkDelegate connection{&listener};
};

TEST_F(NetworkDelegateTest, MessageSplitAcrossReadsArrivesOnceWhole) {
    link();
    const auto payload = pattern(1000, 3);
    const auto bytes = framework::encodeFrame(3, 301, payload.data(), payload.size());
    // Cuts the 1008 bytes into pieces of 3, 5, 1, 491 and 508: inside the header, exactly at its
    // end, after one body byte and in mid-body. Nothing may be delivered before the last piece.
    const std::size_t cuts[] = {0, 3, 8, 9, 500, bytes.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        EXPECT_TRUE(listener.messages.empty()) << "before piece " << i;
        peer.lastSession()->sendRaw({bytes.begin() + cuts[i], bytes.begin() + cuts[i + 1]});
        loop.step();
    }
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].body, payload);
}

TEST_F(NetworkDelegateTest, SeveralMessagesInOneReadArriveInOrder) {
    link();
    std::vector<uint8_t> burst;
    // Bodies of 100 to 109 bytes, each with its sub code as length and seed, so a message given
    // the wrong body is noticed.
    for (uint16_t sub = 100; sub < 110; ++sub) {
        const auto payload = pattern(sub, static_cast<uint8_t>(sub));
        const auto bytes = framework::encodeFrame(200, sub, payload.data(), payload.size());
        burst.insert(burst.end(), bytes.begin(), bytes.end());
    }
    peer.lastSession()->sendRaw(burst);
    loop.step();
    ASSERT_EQ(listener.messages.size(), 10u);
    for (uint16_t sub = 100; sub < 110; ++sub) {
        EXPECT_EQ(listener.messages[sub - 100].sub, sub);
        EXPECT_EQ(listener.messages[sub - 100].body, pattern(sub, static_cast<uint8_t>(sub)));
    }
}

TEST_F(NetworkDelegateTest, PartialWriteIsResumedOnLaterFramesInOrder) {
    link();
    // A small send buffer makes the socket take only part of the burst; the peer keeps
    // reading, so the rest leaves frame by frame as the buffer drains.
    const int small = 4096;
    ASSERT_EQ(::setsockopt(connection.descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)),
              0);
    // Eight messages of 60,000 bytes make far more than the small buffer holds. send() still
    // returns true for each, because it queues what the socket doesn't take.
    for (uint16_t sub = 1; sub <= 8; ++sub) {
        const auto payload = pattern(60000, static_cast<uint8_t>(sub));
        ASSERT_TRUE(connection.send(200, sub, payload.data(), payload.size()));
    }
    EXPECT_GT(connection.queuedBytes(), 0u)
        << "the socket took everything; nothing was left to resume";
    // Waiting for the last message is enough, as the bytes leave in order; the loop below then
    // checks that the earlier ones came once and undamaged.
    ASSERT_TRUE(loop.runUntil([&] { return peer.countOf(200, 8) == 1; }));
    EXPECT_EQ(connection.queuedBytes(), 0u);
    for (uint16_t sub = 1; sub <= 8; ++sub) {
        const auto received = peer.receivedOf(200, sub);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].body, pattern(60000, static_cast<uint8_t>(sub)));
    }
    EXPECT_TRUE(connection.isConnected());
}

TEST_F(NetworkDelegateTest, OverlongLengthClosesWithErrorAndReadsNothingBehindIt) {
    link();
    const uint32_t over = framework::kMaxFrameBody + 1;
    // One stream with a good frame 1/100, a header 1/101 that announces too long a body, and a
    // good frame 1/102. The first must be delivered, the second ends the connection with error
    // 1001, and the third must never be seen.
    std::vector<uint8_t> stream = framework::encodeFrame(1, 100, nullptr, 0);
    // The top length byte is written as a plain 0, which holds as long as kMaxFrameBody + 1 stays
    // below 2^24.
    const std::vector<uint8_t> bad = {static_cast<uint8_t>(over),
                                      static_cast<uint8_t>(over >> 8),
                                      static_cast<uint8_t>(over >> 16),
                                      0,
                                      1,
                                      0,
                                      101,
                                      0};
    const auto after = framework::encodeFrame(1, 102, nullptr, 0);
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), after.begin(), after.end());
    peer.lastSession()->sendRaw(stream);
    loop.step();
    const std::vector<std::string> expected = {"link", "read 1/100", "error 1001"};
    EXPECT_EQ(listener.events, expected);
    EXPECT_FALSE(connection.isConnected());
    loop.run(2);
    EXPECT_EQ(peer.openSessions(), 0u);
}

// A peer that sends megabytes at once: every frame's poll reads and hands on a bounded amount,
// so the frame stays short and memory stays bounded. What one frame took in, per frame.
struct FloodFrame {
    std::size_t handedOn;
    std::size_t waiting;
};

class FloodTest : public NetworkDelegateTest {
protected:
    // Sends count equal messages as one block and steps until they have arrived, the connection
    // has closed or 600 frames have passed. Each step adds a record of the messages delivered in
    // it and the bytes still waiting after it.
    std::vector<FloodFrame> flood(std::size_t bodySize, std::size_t count) {
        link();
        const auto payload = pattern(bodySize, 1);
        const auto one = framework::encodeFrame(200, 7, payload.data(), payload.size());
        std::vector<uint8_t> blob;
        blob.reserve(one.size() * count);
        for (std::size_t i = 0; i < count; ++i) {
            blob.insert(blob.end(), one.begin(), one.end());
        }
        peer.lastSession()->sendRaw(blob);
        std::vector<FloodFrame> frames;
        for (int i = 0; i < 600 && connection.isConnected() && listener.messages.size() < count;
             ++i) {
            const std::size_t before = listener.messages.size();
            loop.step();
            frames.push_back({listener.messages.size() - before, connection.receivedBytes()});
        }
        return frames;
    }
    // Both limits hold for each single frame, not on average: messages handed on, and received
    // bytes left over.
    static void expectBounded(const std::vector<FloodFrame>& frames) {
        for (const FloodFrame& f : frames) {
            EXPECT_LE(f.handedOn, NetworkDelegate::kMessageBudget);
            EXPECT_LE(f.waiting, NetworkDelegate::kMaxReceivedBytes);
        }
    }
};

TEST_F(FloodTest, TinyMessagesFasterThanTheyAreHandedOnCloseTheConnectionWithAnError) {
    // Without bodies these are 400,000 bare headers, 3.2 million bytes. The number of messages per
    // frame is limited, so they pile up faster than they are handed on and the connection gives up
    // with error 1004.
    const auto frames = flood(0, 400000);
    expectBounded(frames);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_TRUE(listener.has("error 1004"));
    EXPECT_LT(listener.messages.size(), 400000u);
    loop.run(2);
    EXPECT_EQ(peer.openSessions(), 0u);
}

TEST_F(FloodTest, AFastStreamOfLargeMessagesArrivesWholeOverSeveralFrames) {
    // About 3.6 million bytes, more than in the test above, but in just 60 messages. The limit on
    // messages hardly matters here, so the stream is spread over several frames and not broken
    // off.
    const auto frames = flood(60000, 60);
    expectBounded(frames);
    EXPECT_GT(frames.size(), 2u);
    ASSERT_EQ(listener.messages.size(), 60u);
    EXPECT_EQ(listener.messages.back().body, pattern(60000, 1));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(listener.events.size(), 61u) << "the link and the messages, no error";
}

TEST_F(NetworkDelegateTest, RefusedMessageClosesTheConnectionAsAShut) {
    link();
    listener.refuseSub = 7;
    peer.lastSession()->send(3, 7, {1, 2});
    // Sent right behind the refused message, and must not reach the listener: after a refusal the
    // delegate stops handing on what it has already read.
    peer.lastSession()->send(3, 8, {});
    loop.step();
    const std::vector<std::string> expected = {"link", "read 3/7", "shut"};
    EXPECT_EQ(listener.events, expected);
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(NetworkDelegateTest, PeerCloseDeliversWhatCameBeforeThenShuts) {
    link();
    peer.lastSession()->send(2, 101, {9});
    // The data and the close can be noticed in the same frame. The delegate must hand on the
    // message first and report the shut after it.
    peer.lastSession()->drop();
    loop.step();
    const std::vector<std::string> expected = {"link", "read 2/101", "shut"};
    EXPECT_EQ(listener.events, expected);
    EXPECT_FALSE(connection.send(1, 1, nullptr, 0));
}

TEST_F(NetworkDelegateTest, KeepAliveAsksEveryThreeSecondsAndCountsAnswersAsHeartbeats) {
    link();
    // Just short of the three-second interval, then 0.2 seconds more to pass it once.
    loop.runFor(2.9);
    EXPECT_EQ(peer.countOf(framework::keepalive::kMain, framework::keepalive::kSubAsk), 0u);
    loop.runFor(0.2);
    EXPECT_EQ(peer.countOf(framework::keepalive::kMain, framework::keepalive::kSubAsk), 1u);
    EXPECT_EQ(listener.heartbeats, 1);
    // With the peer silent, time goes from 3.1 to 9.1 seconds, which adds the asks at 6 and 9 and
    // makes three. The missing answers raise no heartbeat, and the connection stays up.
    peer.setAnswerKeepAlive(false);
    loop.runFor(6.0);
    EXPECT_EQ(peer.countOf(framework::keepalive::kMain, framework::keepalive::kSubAsk), 3u);
    EXPECT_EQ(listener.heartbeats, 1);
    // The peer's own ask is answered at once and is a heartbeat too.
    peer.lastSession()->send(framework::keepalive::kMain, framework::keepalive::kSubAsk);
    loop.step();
    EXPECT_EQ(peer.countOf(framework::keepalive::kMain, framework::keepalive::kSubAnswer), 1u);
    EXPECT_EQ(listener.heartbeats, 2);
    // Keep-alive traffic is handled inside the delegate and never shows up as a message.
    EXPECT_TRUE(listener.messages.empty());
}

TEST_F(NetworkDelegateTest, OwnCloseReportsNothingAndAllowsANewConnect) {
    link();
    // The listener hears of a shut when the other side or an error ends the connection, not when
    // its owner closes it. The peer must still see the session end.
    connection.close();
    loop.run(3);
    EXPECT_EQ(listener.events, std::vector<std::string>{"link"});
    EXPECT_EQ(peer.openSessions(), 0u);
    ASSERT_TRUE(connection.connect("127.0.0.1", peer.port()));
    EXPECT_FALSE(connection.connect("127.0.0.1", peer.port()))
        << "a second connect while connecting";
    ASSERT_TRUE(loop.runUntil([&] { return listener.events.size() == 2; }));
    EXPECT_EQ(listener.events.back(), "link");
}

TEST_F(NetworkDelegateTest, DelegateDestroyedByItsOwnCallbackIsLeftAlone) {
    auto owned = std::make_unique<NetworkDelegate>(&listener);
    // Destroys the delegate from inside onNetMessage, while that delegate is still busy
    // delivering. It must notice this after the callback and touch none of its own members again.
    struct Destroyer : framework::NetworkListener {
        std::unique_ptr<NetworkDelegate>* target = nullptr;
        int reads = 0;
        void onNetLink() override {}
        bool onNetMessage(uint16_t, uint16_t, uint8_t*, std::size_t) override {
            ++reads;
            target->reset();
            return true;
        }
        void onNetShut() override {}
        void onNetError(int) override {}
    } destroyer;
    destroyer.target = &owned;
    owned = std::make_unique<NetworkDelegate>(&destroyer);
    ASSERT_TRUE(owned->connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(loop.runUntil([&] { return peer.lastSession() != nullptr; }));
    loop.step();
    peer.lastSession()->send(1, 1, {});
    // Waits behind the message that destroys the delegate. A count of 1 at the end shows that
    // delivery stopped there.
    peer.lastSession()->send(1, 2, {});
    ASSERT_TRUE(loop.runUntil([&] { return owned == nullptr; }));
    loop.run(2);
    EXPECT_EQ(destroyer.reads, 1);
}

TEST_F(NetworkDelegateTest, DelegateDestroyedWhileItsListenerRefusesAMessageHearsNoShut) {
    // Owns the delegate, destroys it in the callback and then returns false. A refusal normally
    // leads to onNetShut, but here the delegate that would report it is gone, so the count has to
    // stay at 0.
    struct RefusingDestroyer : framework::NetworkListener {
        std::unique_ptr<NetworkDelegate> owned;
        int shuts = 0;
        void onNetLink() override {}
        bool onNetMessage(uint16_t, uint16_t, uint8_t*, std::size_t) override {
            owned.reset();
            return false;
        }
        void onNetShut() override { ++shuts; }
        void onNetError(int) override {}
    } destroyer;
    destroyer.owned = std::make_unique<NetworkDelegate>(&destroyer);
    ASSERT_TRUE(destroyer.owned->connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(loop.runUntil([&] { return peer.lastSession() != nullptr; }));
    loop.step();
    peer.lastSession()->send(1, 1, {});
    ASSERT_TRUE(loop.runUntil([&] { return destroyer.owned == nullptr; }));
    loop.run(2);
    EXPECT_EQ(destroyer.shuts, 0);
}

// A port with nothing listening: taken from a socket bound and closed again.
uint16_t closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so bind picks a free one and getsockname tells which.
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

TEST(NetworkDelegateConnect, RefusedConnectIsAnErrorWithTheSocketCode) {
    testing_support::EngineHarness engine;
    NetLoop loop{engine};
    RecordingListener listener;
    NetworkDelegate connection(&listener);
    // On loopback the refusal can come back from connect itself or be found by a later poll,
    // depending on the system. In the first case there is no callback to wait for, and the code is
    // read from lastError().
    if (!connection.connect("127.0.0.1", closedPort())) {
        EXPECT_EQ(connection.lastError(), ECONNREFUSED);  // refused at once
        return;
    }
    ASSERT_TRUE(loop.runUntil([&] { return !listener.events.empty(); }, 10));
    EXPECT_EQ(listener.events, std::vector<std::string>{"error " + std::to_string(ECONNREFUSED)});
    EXPECT_EQ(connection.state(), NetworkDelegate::State::Free);
}

TEST(NetworkDelegateConnect, ConnectThatNeverCompletesTimesOutAfterFiveSecondsWithError10) {
    // A listener with a backlog of 0 takes one connection into its queue and never accepts
    // it; every later handshake is dropped, so the next connect stays pending.
    LoopbackServer full;
    ASSERT_TRUE(full.start(0));
    full.setAccepting(false);
    testing_support::EngineHarness engine;
    NetLoop loop{engine};
    RecordingListener firstListener;
    NetworkDelegate first(&firstListener);
    ASSERT_TRUE(first.connect("127.0.0.1", full.port()));
    // The kernel completes this handshake without the peer accepting it, so the first connection
    // reports a link and from then on fills the queue.
    ASSERT_TRUE(loop.runUntil([&] { return firstListener.has("link"); }, 30));

    RecordingListener listener;
    NetworkDelegate connection(&listener);
    ASSERT_TRUE(connection.connect("127.0.0.1", full.port()));
    // Checks on both sides of the five-second limit: still connecting and silent after 4.9
    // seconds, and after 5.1 given up with the delegate's own code 10, the state back to Free and
    // the socket closed.
    loop.runFor(4.9);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(connection.state(), NetworkDelegate::State::Connecting);
    loop.runFor(0.2);
    EXPECT_EQ(listener.events, std::vector<std::string>{"error 10"});
    EXPECT_EQ(connection.state(), NetworkDelegate::State::Free);
    EXPECT_EQ(connection.descriptor(), -1);
}

TEST(NetworkDelegateConnect, FailureOfAConnectStartedAtOnceIsReportedOnTheNextFrame) {
    testing_support::EngineHarness engine;
    RecordingListener listener;
    NetworkDelegate connection(&listener);
    // Sets up the failure without any real socket. The listener must not be called from within
    // this call; the delegate counts as busy until the next frame delivers the error.
    connection.failOnNextPoll(ECONNREFUSED);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(connection.isBusy());
    engine.frame();
    // ECONNREFUSED is 111 on Linux.
    EXPECT_EQ(listener.events, std::vector<std::string>{"error 111"});
    EXPECT_FALSE(connection.isBusy());
}

}  // namespace
