/*
 * Drives missions, the client side of a request connection, against a loopback server. A mission
 * connects when asked, gets its link callback once the connection stands, sends from there, and
 * judges each reply in its read callback or through a handler registered by sub. The tests log
 * these callbacks as strings and compare whole logs, so a missing, extra or misordered callback
 * fails. The network only moves while the NetLoop is stepped, which is why each wait is a
 * loop.runUntil on a visible result.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/framework/CallMission.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/RequestMission.h"
#include "support/EngineHarness.h"
#include "peers/LoopbackServer.h"
#include "support/NetLoop.h"

namespace {

using peers::LoopbackServer;
using zktest::NetLoop;
using peers::PeerSession;
using peers::ReceivedFrame;

// A mission that sends one request on every link and accepts replies on main 3 only.
class EchoMission : public framework::RequestMission {
public:
    using RequestMission::RequestMission;

    void onEventTCPSocketLink() override {
        events.push_back("link");
        // The length is passed explicitly because the body holds zero bytes and could not be
        // measured as a C string.
        send(3, 302, "\x01\x00\x00\x00", 4);
    }
    void onEventTCPSocketShut() override { events.push_back("shut"); }
    void onEventTCPSocketError(int code) override {
        events.push_back("error " + std::to_string(code));
    }
    // The return value is the verdict on the frame: true keeps the connection, false makes the
    // mission close it and report a shut. The event is logged before stop() so that the reply is
    // on record even when the mission ends its own connection here.
    bool onEventTCPSocketRead(int main, int sub, void*, int size) override {
        events.push_back("read " + std::to_string(main) + "/" + std::to_string(sub) + " " +
                         std::to_string(size));
        if (closeAfterReply) {
            stop();
        }
        return main == 3;
    }

    std::vector<std::string> events;
    bool closeAfterReply = false;
};

class PlazaChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plaza.start());
        loop.add(plaza);
        // The default answer has a two-byte body, which is where the 2 in "read 3/301 2" comes
        // from.
        plaza.on(3, 302, [](PeerSession& session, const ReceivedFrame&) {
            session.send(3, 301, {7, 7});
        });
    }

    // The loop is built from the engine, so the engine has to be declared before it.
    testing_support::EngineHarness engine;
    LoopbackServer plaza;
    NetLoop loop{engine};
};

TEST_F(PlazaChannelTest, MissionConnectsOnDemandAndOnALiveConnectionLinksAtOnce) {
    EchoMission mission("127.0.0.1", plaza.port());
    mission.start();
    EXPECT_TRUE(mission.events.empty()) << "nothing happens inside start";
    ASSERT_TRUE(loop.runUntil([&] { return mission.events.size() == 2; }));
    EXPECT_EQ(mission.events, (std::vector<std::string>{"link", "read 3/301 2"}));
    mission.start();  // live connection: the link operation runs inside the call
    EXPECT_EQ(mission.events.back(), "link");
    loop.step();
    EXPECT_EQ(plaza.countOf(3, 302), 2u);
    // Two requests but one session: start() on a live mission must not open a second connection.
    EXPECT_EQ(plaza.sessionCount(), 1u) << "the second request used the open connection";
}

TEST_F(PlazaChannelTest, RefusedReplyClosesTheConnectionAndAClosedMissionReconnects) {
    EchoMission mission("127.0.0.1", plaza.port());
    // Takes the place of the fixture's handler. The refused 5/1 goes out ahead of an acceptable
    // 3/301, so the log must end with the shut and never show the second frame.
    plaza.on(3, 302, [](PeerSession& session, const ReceivedFrame&) {
        session.send(5, 1, {});
        session.send(3, 301, {});
    });
    mission.start();
    ASSERT_TRUE(loop.runUntil([&] { return mission.events.size() >= 3; }));
    EXPECT_EQ(mission.events, (std::vector<std::string>{"link", "read 5/1 0", "shut"}));
    EXPECT_FALSE(mission.isAlive());
    // The server has to notice the close too before the restart, so that the next session is
    // clearly a new one. sessionCount() keeps counting closed sessions, hence 2 below.
    ASSERT_TRUE(loop.runUntil([&] { return plaza.openSessions() == 0; }));
    mission.start();
    ASSERT_TRUE(
        loop.runUntil([&] { return plaza.sessionCount() == 2 && plaza.countOf(3, 302) == 2; }));
}

TEST_F(PlazaChannelTest, MissionThatClosesAfterItsReplyHearsNoShut) {
    EchoMission mission("127.0.0.1", plaza.port());
    mission.closeAfterReply = true;
    mission.start();
    ASSERT_TRUE(loop.runUntil([&] { return mission.events.size() == 2; }));
    // Extra frames give a late "shut" the chance to appear. Without them the comparison could pass
    // merely because the event had not arrived yet.
    loop.run(5);
    EXPECT_EQ(mission.events, (std::vector<std::string>{"link", "read 3/301 2"}));
    EXPECT_FALSE(mission.isAlive());
    EXPECT_EQ(plaza.openSessions(), 0u);
}

TEST_F(PlazaChannelTest, ConnectErrorsReachTheMissionOnALaterFrame) {
    // Port 0 fails without a server being involved, yet the error still waits for the next step,
    // so a caller never gets its error callback from inside start().
    EchoMission noPort("127.0.0.1", 0);
    noPort.start();
    EXPECT_TRUE(noPort.events.empty());
    loop.step();
    EXPECT_EQ(noPort.events, std::vector<std::string>{"error " + std::to_string(EHOSTUNREACH)});

    plaza.stop();
    // The port is read after the stop and must still be the old one: port 0 would give
    // EHOSTUNREACH as above instead of the refused connect wanted here.
    EchoMission refused("127.0.0.1", plaza.port());
    refused.start();
    ASSERT_TRUE(loop.runUntil([&] { return !refused.events.empty(); }, 10));
    EXPECT_EQ(refused.events, std::vector<std::string>{"error " + std::to_string(ECONNREFUSED)});
}

TEST_F(PlazaChannelTest, DestroyingAMissionEndsItsConnection) {
    auto mission = std::make_unique<EchoMission>("127.0.0.1", plaza.port());
    mission->start();
    ASSERT_TRUE(loop.runUntil([&] { return mission->events.size() == 2; }));
    // The mission can no longer be asked, so the end of the connection is observed from the
    // server's side.
    mission.reset();
    ASSERT_TRUE(loop.runUntil([&] { return plaza.openSessions() == 0; }, 10));
}

TEST_F(PlazaChannelTest, CallMissionRunsQueuedRequestsInOrderOnceLinkedAndDispatchesBySub) {
    framework::CallMission mission("TestCallMission", "127.0.0.1", plaza.port());
    std::vector<std::string> replies;
    // Two handlers share sub 550 to show that the one added first takes the reply and the second
    // stays silent.
    mission.addNetCall(
        550, [&](void*, int size) { replies.push_back("first 550 " + std::to_string(size)); },
        "first");
    mission.addNetCall(
        550, [&](void*, int) { replies.push_back("second 550"); }, "second");
    mission.addNetCall(
        551, [&](void*, int) { replies.push_back("551"); }, "other");
    // Echoes the two request bytes under main 7 instead of 3. The handler still gets them, giving
    // "first 550 2".
    plaza.on(3, 550, [](PeerSession& session, const ReceivedFrame& frame) {
        session.send(7, 550, frame.body);
    });
    plaza.on(3, 551, [](PeerSession& session, const ReceivedFrame&) { session.send(3, 551, {}); });
    // No start() is needed: adding a call to an unconnected mission also begins the connect. Both
    // calls stay queued until the link, so the count is 2 right after.
    mission.addLinkCall([&] { mission.send(3, 550, "\x01\x02", 2); });
    mission.addLinkCall([&] { mission.send(3, 551); });
    EXPECT_EQ(mission.queuedCalls(), 2u);
    ASSERT_TRUE(loop.runUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(mission.queuedCalls(), 0u);
    EXPECT_EQ(plaza.received()[0].sub, 550);
    EXPECT_EQ(plaza.received()[1].sub, 551);
    // By sub alone (main 7 is not looked at), and only the first handler of the sub.
    EXPECT_EQ(replies, (std::vector<std::string>{"first 550 2", "551"}));
    // On the live connection a new request leaves at once.
    mission.addLinkCall([&] { mission.send(3, 551); });
    EXPECT_EQ(mission.queuedCalls(), 0u);
    loop.step();
    EXPECT_EQ(replies.size(), 3u);
    // A reply no handler knows is refused and closes the connection.
    plaza.lastSession()->send(3, 999, {});
    loop.step();
    EXPECT_FALSE(mission.isAlive());
}

TEST_F(PlazaChannelTest, CallMissionRunsARequestQueuedByARequestAfterTheOnesBeforeIt) {
    framework::CallMission mission("TestCallMission", "127.0.0.1", plaza.port());
    // The connection is already live when this call runs, but 602 is still queued. If the nested
    // call ran at once, the server would see 601, 603, 602; it has to join the end of the queue
    // and give 601, 602, 603.
    mission.addLinkCall([&] {
        mission.send(3, 601);
        mission.addLinkCall([&] { mission.send(3, 603); });
    });
    mission.addLinkCall([&] { mission.send(3, 602); });
    ASSERT_TRUE(loop.runUntil([&] { return plaza.received().size() >= 3; }));
    std::vector<int> subs;
    for (const auto& frame : plaza.received()) {
        subs.push_back(frame.sub);
    }
    EXPECT_EQ(subs, (std::vector<int>{601, 602, 603}));
    EXPECT_EQ(mission.queuedCalls(), 0u);
}

TEST_F(PlazaChannelTest, CallMissionDropsItsQueueWhenTheConnectFails) {
    plaza.stop();
    framework::CallMission mission("TestCallMission", "127.0.0.1", plaza.port());
    int runs = 0;
    mission.addLinkCall([&] { ++runs; });
    ASSERT_TRUE(loop.runUntil([&] { return mission.queuedCalls() == 0; }, 10));
    // The queue is already empty here. The further frames show that the call was dropped and not
    // merely taken out to run later.
    loop.run(3);
    EXPECT_EQ(runs, 0);
}

}  // namespace
