/*
 * Drives the private-room scene against fake room servers and checks what goes over the wire, who
 * receives the room's private messages and what the scene keeps. A create or join is first stored
 * as the one pending action while the connection opens; its body goes out later, and the slot is
 * emptied when it is sent, when the attempt fails or when a table takes over. Tests act through
 * the connect calls and button handlers, then run the loop until a condition holds. Where nothing
 * may be sent, a test checks the fake server's record of received frames.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/RefPtr.h"
#include "platform/ui/WidgetData.h"
#include "services/ZKPrivateScenceBase.h"
#include "tests/services/RoomTestSupport.h"

namespace {

using namespace roomtest;
using Bytes = std::vector<uint8_t>;

// Builds the expected create body by hand, so that the encoder is not checked against itself. The
// rule goes in low byte first: (2, 0x9A) gives 00 02 00 9A 00 00 00, and the resize adds 32 zero
// bytes to reach 39.
Bytes createRequestBytes(uint8_t games, uint32_t rule) {
    Bytes bytes = {0x00,
                   games,
                   0x00,
                   static_cast<uint8_t>(rule),
                   static_cast<uint8_t>(rule >> 8),
                   static_cast<uint8_t>(rule >> 16),
                   static_cast<uint8_t>(rule >> 24)};
    bytes.resize(39, 0);
    return bytes;
}

// Puts a fresh scene into the running engine for each test. The tree and the fixture each hold a
// reference, and tests read the scene's public fields directly.
class PrivateRoomTest : public RoomFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, because the next lines attach the scene to the harness.
        RoomFixture::SetUp();
        scene = engine::createObject<ZKPrivateScenceBase>();
        harness->scene()->addChild(scene.get());
    }
    void TearDown() override {
        // A test may already have given up the scene, as the receiver test does, hence the check.
        // Both references are dropped before the base fixture takes down what the scene was
        // attached to.
        if (scene) {
            scene->removeFromParent();
            scene.reset();
        }
        RoomFixture::TearDown();
    }

    // A key of the join pad, as its layout hands it over.
    void press(char digit) {
        ui::WidgetData data;
        data.set("Idex", std::string(1, digit));
        // The handler gets no sender, so the digit can reach it only through the data.
        scene->Button_JoinNum(nullptr, &data);
    }
    // Presses the digits one by one. There is no confirm key: with six digits on the pad the last
    // press itself starts the join, so the effects are already there when this returns.
    void type(const std::string& digits) {
        for (char digit : digits) {
            press(digit);
        }
    }

    // Sets just the two fields that createRequestBytes varies, so the same arguments to both
    // describe one request and its encoding.
    CMD_GR_Create_Private createRequest(uint8_t games, uint32_t rule) const {
        CMD_GR_Create_Private request;
        request.cbGameCountIdex = games;
        request.dwPlayRule = rule;
        return request;
    }

    // Collects the bodies the server got under one sub command. Comparing the result with a
    // one-element list checks the content and also fails on a second send.
    std::vector<Bytes> bodiesOf(FakeRoomServer& peer, uint16_t sub) const {
        std::vector<Bytes> bodies;
        for (const auto& frame : peer.receivedOf(room::kMainPrivate, sub)) {
            bodies.push_back(frame.body);
        }
        return bodies;
    }

    // Keeps the scene alive after removeFromParent, until the pointer is reset.
    engine::RefPtr<ZKPrivateScenceBase> scene;
};

TEST_F(PrivateRoomTest, ACreateGoesOutWhenThePrivateInfoArrivesAndTheTableTakesOver) {
    server.acceptPrivateLogon({ownUser(US_FREE)});
    server.seatOnPrivateRequest(kOwnId, kTable, 0);
    // The scene is the receiver before any connection is opened; the test did nothing to register
    // it.
    EXPECT_EQ(connection()->GetServerPrivateSink(), scene.get());
    ASSERT_TRUE(scene->ConnectAndCreatePrivateByKindID(kGameKind, createRequest(2, 0x9A)));
    // At this point the request is only stored. It must wait for the logon, so the pending action
    // is what carries it across the asynchronous connect.
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingCreate);

    ASSERT_TRUE(runUntil([&] { return tableAttached(); }));
    EXPECT_EQ(bodiesOf(server, room::kSubCreatePrivate),
              std::vector<Bytes>{createRequestBytes(2, 0x9A)});
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);
    // The stored request is wiped after the send and now encodes to 39 zero bytes, so no old games
    // count or rule stays behind.
    EXPECT_EQ(private_room::encodeCreatePrivate(scene->m_kCreatePrivate), createRequestBytes(0, 0));
    // From the attach on, the room's private-room messages reach only the table.
    EXPECT_EQ(connection()->GetServerPrivateSink(), nullptr);
    FakeRoomServer::PrivateRoomInfo info;
    info.roomNumber = 123456;
    server.sendToClient(room::kMainPrivate, room::kSubPrivateRoomInfo,
                        FakeRoomServer::privateRoomInfo(info));
    server.sendToClient(room::kMainPrivate, room::kSubPrivateDismiss,
                        FakeRoomServer::dismissInfo({0, 2}, {}, 1));
    server.sendToClient(room::kMainPrivate, room::kSubPrivateEnd,
                        FakeRoomServer::privateEnd({5, -5}, {1}));
    // The end message was sent last, so once the table has seen it the two messages before it can
    // be checked without further waiting.
    ASSERT_TRUE(runUntil([&] { return table.saw("end"); }, 30));
    EXPECT_TRUE(table.saw("room info 123456"));
    EXPECT_TRUE(table.saw("dismiss 2"));
    // Still zero although the table saw 123456: the message was not delivered to the scene as
    // well.
    EXPECT_EQ(scene->m_kPrivateRoomInfo.dwRoomNumber, 0u);
}

TEST_F(PrivateRoomTest, SixDigitsJoinTheRoomOnItsServer) {
    server.acceptPrivateLogon({ownUser(US_FREE)});
    server.seatOnPrivateRequest(kOwnId, kTable, 1);
    type("12345");
    // Five digits must not open a session; the join starts with the sixth.
    EXPECT_EQ(server.sessionCount(), 0u);
    press('6');
    EXPECT_EQ(scene->m_iRoomNum, 123456);
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingJoin);
    // The first two digits less 10 give the server id: 123456 has 12 in front and so names server
    // 2.
    EXPECT_EQ(manager->getServerItem(), privateServer);

    ASSERT_TRUE(runUntil([&] { return tableAttached(); }));
    // The body is the room number alone, four bytes with the low byte first: 123456 is 0x0001E240,
    // sent as 40 E2 01 00.
    EXPECT_EQ(bodiesOf(server, room::kSubJoinPrivate),
              (std::vector<Bytes>{{0x40, 0xE2, 0x01, 0x00}}));
    EXPECT_TRUE(bodiesOf(server, room::kSubCreatePrivate).empty());
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);
}

// Numbers below 100000 give a negative server id, which the server list reads in 16 bits:
// 090000 gives -1, the server 65535.
TEST_F(PrivateRoomTest, AServerIdBelowZeroWrapsToSixteenBits) {
    // Lists a server with the id 65535 at the second fake server's port, so a correct wrap of -1
    // ends up there and not at the usual server.
    ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(65535, kGameKind, other.port(), 8));
    other.acceptPrivateLogon({ownUser(US_FREE)});
    other.seatOnPrivateRequest(kOwnId, kTable, 1);
    type("090000");
    EXPECT_EQ(scene->m_iRoomNum, 90000);
    ASSERT_NE(manager->getServerItem(), nullptr);
    EXPECT_EQ(manager->getServerItem()->GetServerID(), 65535);
    ASSERT_TRUE(runUntil([&] { return tableAttached(); }));
    // The wrap affects only the server id. The room number is sent as typed, without its leading
    // zero: 90000 is 0x00015F90, sent as 90 5F 01 00.
    EXPECT_EQ(bodiesOf(other, room::kSubJoinPrivate),
              (std::vector<Bytes>{{0x90, 0x5F, 0x01, 0x00}}));
    EXPECT_EQ(server.sessionCount(), 0u);
}

TEST_F(PrivateRoomTest, ANumberThatNamesNoPrivateServerIsRefusedWithoutAConnect) {
    const struct {
        const char* digits;
        int32_t room;
    } cases[] = {
        {"012345", 12345},   // server -9: none
        {"170000", 170000},  // server 7: not a private-room server
        {"999999", 999999},  // server 89: none
        {"000000", 0},       // server -10: none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        // A refused number stays on the pad, and a full pad takes no more digits. Without the
        // reset the second case would still show 012345.
        scene->Button_JoinNumReset(nullptr, nullptr);
        type(c.digits);
        EXPECT_EQ(scene->m_iRoomNum, c.room);
        EXPECT_EQ(topMessage(), ui::scriptText("JoinRoomNumError"));
        EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);
        EXPECT_EQ(std::string(scene->m_szJoinNum), c.digits);  // the digits stay
        EXPECT_EQ(manager->getServerItem(), nullptr);
    }
    // A connect would reach a server only while the loop runs, so a second must pass before the
    // session counts mean anything.
    runFor(1.0);
    EXPECT_EQ(server.sessionCount(), 0u);
    EXPECT_EQ(other.sessionCount(), 0u);
}

TEST_F(PrivateRoomTest, ACreateFollowedByAJoinSendsOnlyTheJoin) {
    server.acceptPrivateLogon({ownUser(US_FREE)});
    ASSERT_TRUE(scene->ConnectAndCreatePrivateByKindID(kGameKind, createRequest(1, 0x21)));
    // The sixth digit starts a join while the create's connection is still being made. There is
    // one pending slot, so the join replaces the create.
    type("123456");
    ASSERT_TRUE(runUntil([&] { return !bodiesOf(server, room::kSubJoinPrivate).empty(); }));
    // Gives a late create, or a second join, time to arrive before the counts are checked.
    runFor(0.5);
    EXPECT_TRUE(bodiesOf(server, room::kSubCreatePrivate).empty());
    EXPECT_EQ(bodiesOf(server, room::kSubJoinPrivate).size(), 1u);
}

TEST_F(PrivateRoomTest, PrivateInfoIsKeptWholeAndWithNothingPendingSendsNothing) {
    server.acceptLogon({ownUser(US_FREE)}, 8);
    logOnAt(privateServer);
    // The scene's buffer holds 294 bytes. A body of 400 is cut to 294, one of 10 leaves the other
    // 284 bytes zero, and an empty one clears the whole buffer.
    const struct {
        std::size_t size;
        uint8_t fill;
        std::size_t filled;
    } cases[] = {{294, 0x5A, 294}, {10, 0x11, 10}, {400, 0x22, 294}, {0, 0x33, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // 0xEE is neither zero nor one of the fill values, so a change in the last byte, index
        // 293, shows that the message was handled. It also exposes a tail that is left over
        // instead of zeroed.
        std::memset(scene->m_kPrivateInfo.cbData, 0xEE, sizeof(scene->m_kPrivateInfo.cbData));
        server.sendToClient(room::kMainPrivate, room::kSubPrivateInfo, Bytes(c.size, c.fill));
        ASSERT_TRUE(runUntil([&] { return scene->m_kPrivateInfo.cbData[293] != 0xEE; }, 30));
        for (std::size_t i = 0; i < sizeof(scene->m_kPrivateInfo.cbData); ++i) {
            ASSERT_EQ(scene->m_kPrivateInfo.cbData[i], i < c.filled ? c.fill : 0) << i;
        }
    }
    EXPECT_TRUE(bodiesOf(server, room::kSubCreatePrivate).empty());
    EXPECT_TRUE(bodiesOf(server, room::kSubJoinPrivate).empty());
    EXPECT_TRUE(inService());
}

TEST_F(PrivateRoomTest, RoomInfoBodiesAreReadOnlyAsFarAsTheyGo) {
    server.acceptLogon({ownUser(US_FREE)}, 8);
    logOnAt(privateServer);
    FakeRoomServer::PrivateRoomInfo info;
    info.roomKind = 1;
    info.playRule = 0x9A;
    info.playedCount = 3;
    info.roomNumber = 123456;
    info.creatorUserId = kOwnId;
    info.totalCount = 10;
    info.values = {7, 8};
    const Bytes whole = FakeRoomServer::privateRoomInfo(info);
    Bytes hostileCount = whole;
    // Bytes 23 to 26 hold the length of the value list, which starts at byte 27. Setting them to
    // 0xFF announces 4294967295 values where only two follow.
    hostileCount[23] = hostileCount[24] = hostileCount[25] = hostileCount[26] = 0xFF;
    Bytes trailing = whole;
    trailing.insert(trailing.end(), {1, 2, 3});
    // Fields that are complete keep their value, and one that is cut reads as zero. With 13 bytes
    // the rule 0x9A survives but the room number is 0. The list ends where the body ends, whatever
    // its count says.
    const struct {
        const char* name;
        Bytes body;
        uint32_t rule;
        uint32_t room;
        std::vector<uint32_t> values;
    } cases[] = {
        {"whole", whole, 0x9A, 123456, {7, 8}},
        {"empty list", Bytes(whole.begin(), whole.begin() + 27), 0x9A, 123456, {}},
        {"cut in the room number", Bytes(whole.begin(), whole.begin() + 13), 0x9A, 0, {}},
        {"cut in the rules", Bytes(whole.begin(), whole.begin() + 5), 0, 0, {}},
        {"count past the body", hostileCount, 0x9A, 123456, {7, 8}},
        {"bytes past the list", trailing, 0x9A, 123456, {7, 8}},
        {"nothing", Bytes{}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that no case sends. Even the empty body overwrites it, so waiting for it to
        // change proves that this case's message was read and not the one before.
        scene->m_kPrivateRoomInfo.dwTotalCount = 0xDEAD;
        server.sendToClient(room::kMainPrivate, room::kSubPrivateRoomInfo, c.body);
        ASSERT_TRUE(runUntil([&] { return scene->m_kPrivateRoomInfo.dwTotalCount != 0xDEAD; }, 30));
        EXPECT_EQ(scene->m_kPrivateRoomInfo.dwPlayRule, c.rule);
        EXPECT_EQ(scene->m_kPrivateRoomInfo.dwRoomNumber, c.room);
        EXPECT_EQ(scene->m_kPrivateRoomInfo.kValues, c.values);
    }
    EXPECT_TRUE(inService());
}

TEST_F(PrivateRoomTest, AFailedAttemptDropsThePendingCreate) {
    // The create's server refuses the logon; a later connection to it for another reason (a
    // rejoin) must not spend a room card on the old request.
    server.refuseLogon(2, "");
    ASSERT_TRUE(scene->ConnectAndCreatePrivateByKindID(kGameKind, createRequest(1, 0x21)));
    // The attempt is over once the manager has let go of its server item; before that the pending
    // action could still be legitimately set.
    ASSERT_TRUE(runUntil([&] { return manager->getServerItem() == nullptr; }));
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);

    // The same kind of logon made a stored create go out in the first test, so a request left over
    // from the refused attempt would show up here.
    server.acceptPrivateLogon({ownUser(US_FREE)});
    ASSERT_TRUE(manager->connectGameServerByServerID(kPrivateServerId));
    ASSERT_TRUE(runUntil([&] { return inService(); }));
    runFor(0.5);
    EXPECT_TRUE(bodiesOf(server, room::kSubCreatePrivate).empty());
}

TEST_F(PrivateRoomTest, ACreateThatCannotConnectKeepsNothing) {
    // With no server listed, both ways of choosing one, by kind and by id, must fail at once and
    // must not leave a request for a later connection.
    ServerList::getInstance()->clear();
    EXPECT_FALSE(scene->ConnectAndCreatePrivateByKindID(kGameKind, createRequest(1, 0x21)));
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);
    EXPECT_EQ(topMessage(), ui::scriptText("NetError"));
    EXPECT_FALSE(
        scene->ConnectAndCreatePrivateByServerID(kPrivateServerId, createRequest(1, 0x21)));
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);
}

TEST_F(PrivateRoomTest, AnAttemptThatEndsAtATableDropsThePendingRequest) {
    // The room seats the user at once (a game still running): the table takes over and the
    // create waits for nothing any more.
    server.acceptLogon({ownUser(US_PLAYING)}, 8);
    ASSERT_TRUE(scene->ConnectAndCreatePrivateByServerID(kPrivateServerId, createRequest(1, 0x21)));
    ASSERT_TRUE(runUntil([&] { return tableAttached(); }));
    EXPECT_EQ(scene->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);
}

TEST_F(PrivateRoomTest, TheJoinPadWritesEveryDigitInItsPlace) {
    ASSERT_TRUE(ui::XmlLayout::buildDocument(scene.get(), R"(<WidgetLayout>
          <Node name="JoinRoomPlane"><Text name="JoinTxt0"/><Text name="JoinTxt1"/><Text name="JoinTxt2"/>
          <Text name="JoinTxt3"/><Text name="JoinTxt4"/><Text name="JoinTxt5"/></Node></WidgetLayout>)",
                                             "pad"));
    // Draws the pad as six characters with an underscore for an empty place, so one comparison
    // covers the digits shown and the places that must have been cleared.
    auto shown = [&] {
        std::string digits;
        for (int i = 0; i < 6; ++i) {
            auto* text = ui::XmlLayout::find<ui::Text>(scene.get(), "JoinTxt" + std::to_string(i));
            digits += text->getString().empty() ? "_" : text->getString();
        }
        return digits;
    };
    // Letters stand for the two control keys, so they share the key column with the digits without
    // clashing.
    enum Key { Del = 'x', Reset = 'c' };
    // The steps form one sequence: each starts from what the one before left on the pad, so their
    // order matters. Delete on an empty pad changes nothing, and a digit after that lands in the
    // first place again.
    const struct {
        char key;
        int count;
        const char* digits;
        const char* pad;
    } steps[] = {
        {'1', 1, "1", "1_____"},      {'2', 2, "12", "12____"},   {'3', 3, "123", "123___"},
        {Del, 2, "12", "12____"},     {Del, 1, "1", "1_____"},    {'4', 2, "14", "14____"},
        {'5', 3, "145", "145___"},    {'6', 4, "1456", "1456__"}, {'7', 5, "14567", "14567_"},
        {'8', 6, "145678", "145678"},  // the sixth digit joins (server 4: none)
        {'9', 6, "145678", "145678"},  // a full pad takes no more digits
        {Del, 5, "14567", "14567_"},  {Reset, 0, "", "______"},   {Del, 0, "", "______"},
        {'0', 1, "0", "0_____"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        if (step.key == Del) {
            scene->Button_JoinNumDel(nullptr, nullptr);
        } else if (step.key == Reset) {
            scene->Button_JoinNumReset(nullptr, nullptr);
        } else {
            press(step.key);
        }
        EXPECT_EQ(scene->m_iJoinNumCount, step.count);
        EXPECT_EQ(std::string(scene->m_szJoinNum), step.digits);
        EXPECT_EQ(shown(), step.pad);
    }
    // This message comes from the step with the sixth digit: 145678 names server 4, which is not
    // listed.
    EXPECT_EQ(topMessage(), ui::scriptText("JoinRoomNumError"));
}

TEST_F(PrivateRoomTest, ACountOutOfRangeFromTheLobbyPadWritesNothing) {
    // The count is also an index into the digits. 6 is a full pad, the larger ones lie past the
    // buffer and -1 before it; in each case the key must be ignored and the count left as it is.
    for (int count : {6, 7, 100, -1}) {
        scene->m_iJoinNumCount = count;
        // Copies the five digits with their terminator, so the string comparison below reads a
        // complete text.
        std::memcpy(scene->m_szJoinNum, "98765", 6);
        press('1');
        EXPECT_EQ(scene->m_iJoinNumCount, count);
        EXPECT_EQ(std::string(scene->m_szJoinNum), "98765");
    }
    // Data without a digit and no data at all are both ignored, so the count stays 0.
    ui::WidgetData empty;
    scene->m_iJoinNumCount = 0;
    scene->Button_JoinNum(nullptr, &empty);
    scene->Button_JoinNum(nullptr, nullptr);
    EXPECT_EQ(scene->m_iJoinNumCount, 0);
}

TEST_F(PrivateRoomTest, DismissVotesAskFirstOnlyBeforeTheFirstGame) {
    PopScence* pop = PopScence::getInstance();
    harness->scene()->addChild(pop, 1000);
    server.acceptLogon({ownUser(US_FREE)}, 8);
    logOnAt(privateServer);
    // This entry marks a vote that comes from the pop-up, which must not open the pop-up a second
    // time.
    ui::WidgetData fromPopUp;
    fromPopUp.set("Pop", "1");

    scene->Button_DismissPrivate(nullptr, nullptr);  // no game played yet: confirm first
    runFor(0.5);
    engine::Node* plane = ui::XmlLayout::find(pop, "AccessPlane");
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(plane->isVisible());
    EXPECT_EQ(ui::XmlLayout::find<ui::Text>(pop, "AccessTxt")->getString(),
              ui::scriptText("PrivateTxt0"));
    EXPECT_TRUE(bodiesOf(server, room::kSubPrivateDismiss).empty());
    // Confirming in the pop-up is what sends the first vote; until here the server got none.
    pop->Button_PopAccess(nullptr, nullptr);
    runFor(0.5);
    EXPECT_FALSE(plane->isVisible());

    scene->Button_DismissPrivate(nullptr, &fromPopUp);  // asked from the pop-up itself
    scene->m_kPrivateRoomInfo.dwPlayedCount = 2;
    scene->Button_DismissPrivate(nullptr, nullptr);  // games played: at once
    scene->Button_DismissPrivateNot(nullptr, nullptr);
    runFor(0.2);
    // In order: the confirmed pop-up, the call marked as coming from it, the direct vote after two
    // games, and the refusal, which is sent as 0.
    EXPECT_EQ(bodiesOf(server, room::kSubPrivateDismiss), (std::vector<Bytes>{{1}, {1}, {1}, {0}}));
}

TEST_F(PrivateRoomTest, TheReceiverIsWithdrawnOnlyByItself) {
    // Creating a second scene makes it the receiver at once, although it was never added to the
    // tree.
    auto second = engine::RefPtr<ZKPrivateScenceBase>(engine::createObject<ZKPrivateScenceBase>());
    EXPECT_EQ(connection()->GetServerPrivateSink(), second.get());
    // Gives up both references, so the first scene can go while the second is registered. Its end
    // must clear the receiver only if that is still itself.
    scene->removeFromParent();
    scene.reset();
    harness->frame();  // the first one goes: the second stays registered
    EXPECT_EQ(connection()->GetServerPrivateSink(), second.get());
    second.reset();
    harness->frame();
    EXPECT_EQ(connection()->GetServerPrivateSink(), nullptr);
}

TEST_F(PrivateRoomTest, EndAndDismissBodiesOfAnySizeAreSafeAtTheTable) {
    seatAtTable();
    // Read as a count, the first four bytes promise 4294967295 entries, while just three bytes
    // follow.
    Bytes hugeCounts = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    const Bytes ends[] = {Bytes{}, Bytes{1}, hugeCounts,
                          FakeRoomServer::privateEnd({1, 2, 3}, {9, 9})};
    for (const Bytes& body : ends) {
        // Without this an end noted for an earlier body would satisfy the wait at once.
        table.journal.clear();
        server.sendToClient(room::kMainPrivate, room::kSubPrivateEnd, body);
        ASSERT_TRUE(runUntil([&] { return table.saw("end"); }, 30)) << body.size();
    }
    server.sendToClient(room::kMainPrivate, room::kSubPrivateDismiss,
                        FakeRoomServer::dismissInfo({1}, {2}, 0));
    ASSERT_TRUE(runUntil([&] { return table.saw("dismiss 1"); }, 30));
    EXPECT_TRUE(inService());
}

}  // namespace
