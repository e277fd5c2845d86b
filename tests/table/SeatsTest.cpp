// Seats at the table: which seat view a chair has, users entering and leaving, the head poll.

#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;

// One seating of the local player with the view each chair must then get. The array is indexed by
// chair and holds the view index: (chair - ownChair + 3) % 3, so with ownChair 1, chair 0 lands on
// view 2, chair 1 on view 0 and chair 2 on view 1.
struct ChairCase {
    uint16_t ownChair;
    int viewOfChair[3];
};

class SeatMapping : public TableFixture, public ::testing::WithParamInterface<ChairCase> {};

TEST_P(SeatMapping, EachChairHasTheViewOfItsPlaceRoundTheTable) {
    const ChairCase& c = GetParam();
    seatPlayers(c.ownChair);
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seatOfChair = table().getPlayerByChairID(chair);
        EXPECT_EQ(seatOfChair->getIdex(), c.viewOfChair[chair]) << "chair " << chair;
        EXPECT_EQ(seatOfChair->GetChairID(), chair) << "chair " << chair;
    }
    // View 0 belongs to the local player whatever chair the server gave him.
    EXPECT_EQ(seat(0).GetUserID(), kOwnId);
}

INSTANTIATE_TEST_SUITE_P(OwnChairs, SeatMapping,
                         ::testing::Values(ChairCase{0, {0, 1, 2}}, ChairCase{1, {2, 0, 1}},
                                           ChairCase{2, {1, 2, 0}}));

TEST_F(TableFixture, ChairsMapToARealSeatWhateverTheLocalChair) {
    // Before the local user is seated every chair is the local seat.
    EXPECT_EQ(table().getPlayerByChairID(1), &seat(0));
    seatPlayers();
    // A local user who stood up has no chair (0xFFFF): every chair, and no chair, still names
    // one of the three seats.
    tagUserInfo* own = seat(0).GetUserInfo();
    ASSERT_NE(own, nullptr);
    // The chair is written straight into the seated user's own record, so the lookup meets the
    // state after a stand-up without a server message that would also empty the seat.
    own->wChairID = 0xFFFF;
    for (int chair : {0, 1, 2, 0xFFFF}) {
        ZKMJPlayer* found = table().getPlayerByChairID(chair);
        // The tests use the returned seat without a null check, so an unknown chair must still
        // resolve to a seat.
        ASSERT_NE(found, nullptr);
        EXPECT_GE(found->getIdex(), 0);
        EXPECT_LE(found->getIdex(), 2);
    }
}

TEST_F(TableFixture, APlayerWhoLeavesEmptiesHisSeatUnlessTheMatchIsOver) {
    seatPlayers();
    ASSERT_EQ(seat(1).GetNickName(), "东邪");
    server.sendToClient(3, 104, peers::FakeRoomServer::userLeave(1002));
    run(3);
    EXPECT_EQ(seat(1).getUserItem(), nullptr);
    // Seat 1 now holds a null user, and a lookup with null must not match that empty seat.
    EXPECT_EQ(table().getGamePlayerByUserItem(nullptr), nullptr);

    // After the room's end the others keep their seats: the summary names them.
    server.sendToClient(10, 407, peers::FakeRoomServer::privateEnd({}, {}));
    // The room's end has to be handled before the next leave arrives. The same message emptied
    // seat 1 a moment ago and must now leave seat 2 alone.
    run(3);
    server.sendToClient(3, 104, peers::FakeRoomServer::userLeave(1003));
    run(3);
    EXPECT_EQ(seat(2).GetNickName(), "西毒");
}

TEST_F(TableFixture, TheHeadPollAsksOncePerSecondUntilEverySeatHasAnAddress) {
    // The plaza knows no head address: the table keeps asking, one query a second.
    plaza.on(3, 302, [](peers::PeerSession& session, const peers::ReceivedFrame& frame) {
        // A query body starts with the user id, and the answer has to carry the same id back to be
        // matched to a player.
        framework::ByteReader reader(frame.body.data(), frame.body.size());
        session.send(3, 301, svctest::itemsBody(reader.u32(), {{11, "10.0.0.9"}}));
    });
    seatPlayers();
    // Seating the players may already have sent queries, so only those of the next three seconds
    // are counted.
    const std::size_t before = plaza.countOf(3, 302);
    runFor(3.0);
    EXPECT_EQ(plaza.countOf(3, 302) - before, 3u);
    EXPECT_TRUE(table().isScheduled(ZKMJGameScence::kHeadScheduleKey));
}

TEST_F(TableFixture, WithTwoPlayersTheHeadPollNeverEnds) {
    // Only chair 1 is taken besides the local player, so one seat stays without an address however
    // long the poll runs.
    seatPlayers(0, game_cmd::kStatusFree, tablerec::statusFree(0), {player(1002, 1, US_SIT, "东邪")});
    runFor(5.0);
    EXPECT_TRUE(table().isScheduled(ZKMJGameScence::kHeadScheduleKey));
    auto* message = ui::XmlLayout::find<ui::Text>(NoticeMsg::getInstance(), "TopMsg");
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->getString(), "Head is Ok");
}

TEST_F(TableFixture, AClickOnAHeadOpensThatPlayersInformation) {
    seatPlayers();
    ui::WidgetData data;
    // The id travels as text; trailing blanks and tabs must not spoil the number.
    data.set("UserID", "1002 \t");
    table().ButtonPlayerHeadClick(nullptr, &data);
    PopScence* pop = PopScence::getInstance();
    EXPECT_TRUE(utility::isNodeVisible(ui::XmlLayout::find(pop, "PlayerInfoPlane")));
    EXPECT_EQ(text(pop, "PopName"), "东邪");
    // The id is shown padded with zeros to six digits.
    EXPECT_EQ(text(pop, "PopID"), "001002");
    EXPECT_EQ(text(pop, "PopIP"), "10.0.0.2");

    // A user who has no seat, or no number at all, opens nothing.
    for (const char* value : {"4711", "abc", ""}) {
        // The panel is still open from the click before, so it is hidden by hand; otherwise a
        // click that does nothing could not be told from one that opens it.
        ui::XmlLayout::find(pop, "PlayerInfoPlane")->setVisible(false);
        data.set("UserID", value);
        table().ButtonPlayerHeadClick(nullptr, &data);
        EXPECT_FALSE(ui::XmlLayout::find(pop, "PlayerInfoPlane")->isVisible()) << value;
    }
}

TEST_F(TableFixture, AVoiceMessageShowsItsBubbleOverTheSpeakersSeatOnly) {
    seatPlayers();
    Bytes amr = {'#', '!', 'A', 'M', 'R', '\n'};
    // An AMR frame lasts 20 ms, so 100 frames after the six-byte header make 100 * 0.02 = 2
    // seconds.
    amr.insert(amr.end(), 100 * framework::TableBaseServices::kAmrFrameBytes, 0x5A);  // 2 s
    const struct {
        // The local player sits on chair 0, so chair and view agree here. Chairs 4 and 7 lie
        // outside the three seats and must light no bubble.
        uint16_t chair;
        int view;  // the seat that shows the bubble; -1 none
    } cases[] = {{2, 2}, {1, 1}, {0, 0}, {4, -1}, {7, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("chair " + std::to_string(c.chair));
        server.sendToClient(100, 12, peers::FakeRoomServer::voiceMessage(c.chair, amr));
        run(3);
        for (int view = 0; view < 3; ++view) {
            EXPECT_EQ(utility::isNodeVisible(seat(view).m_pVoiceBg), view == c.view) << "view " << view;
        }
        if (c.view >= 0) {
            // A few frames have already run since the message came in, hence the tolerance.
            EXPECT_NEAR(seat(c.view).m_fVoiceTime, 2.0f, 0.1f) << "it counts down the message's length";
        }
        // Slightly longer than the message, so the bubble is gone before the next case looks for
        // its own.
        runFor(2.2);
        for (int view = 0; view < 3; ++view) {
            EXPECT_FALSE(seat(view).m_pVoiceBg->isVisible()) << "view " << view << " after the message";
        }
    }
}

TEST_F(TableFixture, AskingAgainForThePlayersInformationStopsAtTheFirstEmptySeat) {
    const struct {
        const char* what;
        std::vector<FakeRoomUser> others;
        // The user ids queried, in order. With the right seat empty the walk ends after 1001,
        // although 1003 sits further on.
        std::vector<uint32_t> asked;
    } cases[] = {
        {"a full table", {player(1002, 1, US_SIT, "东邪"), player(1003, 2, US_SIT, "西毒")}, {1001, 1002, 1003}},
        {"the right seat empty", {player(1003, 2, US_SIT, "西毒")}, {1001}},
        {"the left seat empty", {player(1002, 1, US_SIT, "东邪")}, {1001, 1002}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seatPlayers(0, game_cmd::kStatusFree, tablerec::statusFree(0), c.others);
        runFor(3.0);  // every seated player's address is in
        // Queries from the seating and the poll lie before this index and are skipped below.
        const std::size_t before = plaza.countOf(3, 302);
        table().queryPlayerInfo();
        runFor(1.0);
        const auto queries = plaza.receivedOf(3, 302);
        std::vector<uint32_t> asked;
        for (std::size_t i = before; i < queries.size(); ++i) {
            asked.push_back(framework::ByteReader(queries[i].body.data(), queries[i].body.size()).u32());
        }
        EXPECT_EQ(asked, c.asked);
        // The table is left so that the next case can seat its own set of players.
        table().ExitGame();
        run(2);
    }
}

TEST_F(TableFixture, AGameCloseTakesThePlayerBackToTheLobby) {
    seatPlayers();
    ASSERT_TRUE(attached());
    table().OnGFGameClose(0);
    run(3);
    EXPECT_FALSE(attached());
    EXPECT_EQ(lobby.rootsMade, 1);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getName(), "lobbyRoot");
    // The seats are read after the table has left the scene: they must still exist, but hold no
    // user.
    for (int view = 0; view < 3; ++view) {
        EXPECT_EQ(seat(view).getUserItem(), nullptr) << "view " << view;
    }
}

}  // namespace
