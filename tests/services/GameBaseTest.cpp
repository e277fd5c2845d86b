/*
 * Drives a GameBase table through a real client connection to two local servers, a room server
 * from the fixture and a plaza that answers user queries, and checks which players get seats and
 * which hooks fire. The server sends a frame, the loop runs for a while, and the table's reactions
 * pile up as text lines in one shared journal that is compared with an exact expected list. Order
 * therefore matters as much as content, and a test empties the journal before the event it wants
 * to look at. Two further tests use a GamePlayer on its own, without server or table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/RefPtr.h"
#include "platform/framework/TextUtility.h"
#include "services/GameBase.h"
#include "tests/services/PlazaScript.h"
#include "tests/services/RoomTestSupport.h"

namespace {

using namespace roomtest;
using framework::ByteWriter;
using Bytes = std::vector<uint8_t>;

// A seat view that writes its hooks into the table's journal.
class RecordingSeat : public GamePlayer {
public:
    // Keeps a reference to the journal, not a copy, so the journal must outlive the seat.
    RecordingSeat(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}
    void PlayerEnter() override { note("enter"); }
    void PlayerLeave() override { note("leave"); }
    void upPlayerInfo() override { note("info"); }
    void upPlayerState() override { note("state"); }
    void playVoiceAction(float seconds) override { note("voice " + std::to_string(seconds)); }

private:
    // Adds the user ID only while the seat holds a user item. A line without a number, such as
    // "view1 info" after a leave, thus proves that the item was already taken off the seat when
    // the hook ran.
    void note(const std::string& what) {
        journal_.push_back(name_ + " " + what +
                           (getUserItem() ? " " + std::to_string(GetUserID()) : ""));
    }
    std::string name_;
    std::vector<std::string>& journal_;
};

// The table of this game in miniature: three fixed seat views, the own user always in view 0,
// the others in the view of their chair; seats are never pooled.
class SeatedTable : public GameBase {
public:
    SeatedTable() {
        for (int i = 0; i < 3; ++i) {
            views.push_back(std::make_unique<RecordingSeat>("view" + std::to_string(i), journal));
        }
        m_bQueryIndividual = 1;
    }
    // View index (chair - own chair + 3) mod 3; the own user always in view 0.
    GamePlayer* CreatePlayer(IClientUserItem* item) override {
        IClientUserItem* own = GameManagerBase::pInstance()->getRoomConnection()->GetMeUserItem();
        // Adding 3 keeps the left side of % from going negative, which in C++ would give a
        // negative index. With the own chair at 2 and the other at 0, (0 - 2 + 3) % 3 gives view
        // 1. As long as no own user is known, the item goes to view 0.
        const int index = (own == nullptr || item == own)
                              ? 0
                              : (int(item->GetChairID()) - int(own->GetChairID()) + 3) % 3;
        GamePlayer* seat = views[static_cast<std::size_t>(index)].get();
        // The item is set before the seat is handed back, so hooks called on it afterwards can
        // already note the user ID.
        seat->setUserItem(item);
        return seat;
    }
    // Does nothing because the views belong to the table for its whole life. A pointer to a seat
    // stays valid after its user leaves, and the same view serves the next user of that chair.
    void DeletePlayer(GamePlayer*) override {}
    void playVoiceAction(int chair, float seconds) override {
        journal.push_back("table voice " + std::to_string(chair) + " " + std::to_string(seconds));
    }
    void upSelfPlayerInfo() override { journal.push_back("table self info"); }
    void queryPlayerInfo() override {}
    // Declaring this overload hides the base's other functions of the same name, so the
    // using-declaration below brings them back into view.
    void OnEventUserStatus(GamePlayer* seat) override {
        journal.push_back("table status " + std::to_string(seat->GetUserID()));
    }
    using GameBase::OnEventUserStatus;

    // Has the shape of a game message handler, so that a test can register it by member pointer.
    // It notes the body size alone and never touches the data.
    void onGameStart(void*, int size) { journal.push_back("start " + std::to_string(size)); }

    // Lists the IDs in the order the table keeps its seats, so comparing the result checks the
    // seating order as well as who is seated.
    std::vector<std::string> seatIds() const {
        std::vector<std::string> ids;
        for (GamePlayer* seat : getGamePlayers()) {
            ids.push_back(std::to_string(seat->GetUserID()));
        }
        return ids;
    }
    bool saw(const std::string& line) const {
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }

    // Must stay declared before the views: members are destroyed in reverse order, so the seats
    // that refer to the journal go first.
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<RecordingSeat>> views;
};

// A table that keeps the base's own seats and pool.
class PoolTable : public GameBase {
public:
    // The three hooks are empty, while creating and deleting seats is left to the base, whose pool
    // is what this table is there to exercise.
    void playVoiceAction(int, float) override {}
    void upSelfPlayerInfo() override {}
    void queryPlayerInfo() override {}
};

// Adds a plaza server and a journaling table to the room fixture. The connection talks to the room
// server, the individual queries go to the plaza, and both are served by the same loop, so nothing
// moves unless a test runs it.
class GameBaseTest : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // The plaza has to be started before its port is written into the script values further
        // down.
        ASSERT_TRUE(plaza.start());
        loop->add(plaza);
        // The plaza answers each individual query with the user's IP and head-image address.
        plaza.on(3, 302, [](peers::PeerSession& session, const peers::ReceivedFrame& frame) {
            framework::ByteReader reader(frame.body.data(), frame.body.size());
            const uint32_t userId = reader.u32();
            session.send(
                3, 301,
                svctest::itemsBody(userId, {{11, "10.0.0." + std::to_string(userId % 100)},
                                            {10, "http://head/" + std::to_string(userId) + "/0"}}));
        });
        ASSERT_TRUE(ui::ScriptValues::shared().loadDocument(
            "<ScriptValues><Text key=\"address\">127.0.0.1</Text><Int key=\"Port\" value=\"" +
                std::to_string(plaza.port()) + "\"/></ScriptValues>",
            "plaza"));
        gameTable = engine::createObject<SeatedTable>();
        // The manager gets a plain pointer; the reference that keeps the table alive is the one in
        // gameTable.
        manager->table = gameTable.get();
    }
    void TearDown() override {
        // The manager is released while the table it points to still exists. Only then is the
        // table dropped and the plaza stopped.
        manager->release();
        manager = nullptr;
        gameTable.reset();
        plaza.stop();
        RoomFixture::TearDown();
    }

    // The table counts as attached while it is the sink that the connection reports its events to.
    bool attached() const { return connection()->GetClientKernelSink() == gameTable.get(); }

    // The own user sits down at table 4 where 1002 and 1003 already sit; 1004 looks on.
    void sitDownWithOthers() {
        // The own user logs on without a seat and gets chair 0 through the quick sit-down answer,
        // so both replies have to be prepared before connecting. User 1005 sits at table 9 and
        // serves later tests as someone known in the room but not seated here.
        server.acceptLogon({ownUser(US_FREE), roomUser(1002, kTable, 1, US_SIT, "张三"),
                            roomUser(1003, kTable, 2, US_READY, "李四"),
                            roomUser(1004, kTable, 0xFFFF, US_LOOKON),
                            roomUser(1005, 9, 0, US_SIT)});
        server.seatOnQuickSitDown(kOwnId, kTable, 0);
        ASSERT_TRUE(manager->connectGameServer(privateServer));
        ASSERT_TRUE(runUntil([&] { return attached(); }));
        // Four queries are due: one each for 1002 and 1003 and two for the own user.
        ASSERT_TRUE(runUntil([&] { return plaza.countOf(3, 302) == 4; }));
        // Gives the plaza's answers time to arrive, as they write to the journal too and would
        // otherwise turn up in the middle of a later step.
        runFor(0.3);
    }

    // Reads the user ID at the head of each recorded query and keeps the order of arrival, repeats
    // included.
    std::vector<uint32_t> queriedUsers() const {
        std::vector<uint32_t> ids;
        for (const auto& frame : plaza.receivedOf(3, 302)) {
            framework::ByteReader reader(frame.body.data(), frame.body.size());
            ids.push_back(reader.u32());
        }
        return ids;
    }

    peers::LoopbackServer plaza;
    engine::RefPtr<SeatedTable> gameTable;
};

TEST_F(GameBaseTest, TheOwnUserIsSeatedFirstThenTheOthersAtTheTableInRoomOrder) {
    sitDownWithOthers();
    EXPECT_EQ(gameTable->seatIds(), (std::vector<std::string>{"1001", "1002", "1003"}));
    // The own user must be seated first because the other views are worked out from his chair.
    // With the own chair at 0, chair and view numbers agree: chair 2 gives (2 - 0 + 3) % 3 = 2.
    EXPECT_EQ(gameTable->getSelfGamePlayer(), gameTable->views[0].get());
    EXPECT_EQ(gameTable->getSelfChairID(), 0);
    // The own user is asked for twice, the look-on user and the other table not at all.
    EXPECT_EQ(queriedUsers(), (std::vector<uint32_t>{1001, 1002, 1003, 1001}));
    // Six lines cover the whole seating of the own user and the first hook of the next one, which
    // shows that one player is finished before the other begins.
    const std::vector<std::string> firstSteps(gameTable->journal.begin(),
                                              gameTable->journal.begin() + 6);
    EXPECT_EQ(firstSteps,
              (std::vector<std::string>{"view0 info 1001", "view0 enter 1001", "view0 info 1001",
                                        "view0 state 1001", "table self info", "view1 info 1002"}));
    // The plaza's answers land in the players' room records.
    GamePlayer* second = gameTable->getPlayerByUserID(1002);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetLogonIp(), "10.0.0.2");
    EXPECT_EQ(second->GetHeadHttp(), "http://head/1002/0");
    EXPECT_EQ(second->GetNickName(), "张三");
    EXPECT_EQ(gameTable->getPlayerByChairID(2)->GetUserID(), 1003u);
    EXPECT_EQ(gameTable->getPlayerByChairID(7), nullptr);
}

TEST_F(GameBaseTest, LaterArrivalsLookOnUsersAndRepeatsAtTheTable) {
    sitDownWithOthers();
    gameTable->journal.clear();
    plaza.clearReceived();
    // A user gets a seat only when he sits at this table. A repeated enter of a seated user
    // refreshes his info once, without a second seat, a new query or another enter hook.
    const struct {
        const char* name;
        FakeRoomUser user;
        std::vector<std::string> seats;
        std::vector<uint32_t> queries;
        std::vector<std::string> hooks;
    } cases[] = {
        {"a look-on user",
         roomUser(1006, kTable, 0xFFFF, US_LOOKON),
         {"1001", "1002", "1003"},
         {},
         {}},
        {"a user at another table", roomUser(1007, 5, 1, US_SIT), {"1001", "1002", "1003"}, {}, {}},
        {"a second enter of a seated user",
         roomUser(1002, kTable, 1, US_SIT, "张三"),
         {"1001", "1002", "1003"},
         {},
         {"view1 info 1002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameTable->journal.clear();
        plaza.clearReceived();
        server.sendToClient(room::kMainUser, room::kSubUserEnter,
                            FakeRoomServer::userRecord(c.user));
        // Runs for a fixed time instead of waiting for a condition, because two of the cases
        // expect that nothing happens and so offer nothing to wait for.
        runFor(0.2);
        EXPECT_EQ(gameTable->seatIds(), c.seats);
        EXPECT_EQ(queriedUsers(), c.queries);
        EXPECT_EQ(gameTable->journal, c.hooks);
    }
}

TEST_F(GameBaseTest, ScoresStatusesAndLeavesReachTheirSeats) {
    sitDownWithOthers();
    // The steps share one session and build on each other: once 1002 has left, the seats stay at
    // 1001 and 1003 for the last step. On a leave the hook runs while the seat still has its user,
    // and the info refresh follows with the seat empty.
    const struct {
        const char* name;
        uint16_t sub;
        Bytes body;
        std::vector<std::string> hooks;
        std::vector<std::string> seats;
    } steps[] = {
        {"own score",
         room::kSubUserScore,
         FakeRoomServer::userScore(kOwnId, 30),
         {"view0 info 1001", "table self info"},
         {"1001", "1002", "1003"}},
        {"other score",
         room::kSubUserScore,
         FakeRoomServer::userScore(1003, -30),
         {"view2 info 1003"},
         {"1001", "1002", "1003"}},
        {"status",
         room::kSubUserStatus,
         FakeRoomServer::userStatus(1002, kTable, 1, US_READY),
         {"view1 state 1002", "table status 1002"},
         {"1001", "1002", "1003"}},
        {"leave",
         room::kSubUserLeave,
         FakeRoomServer::userLeave(1002),
         {"view1 leave 1002", "view1 info"},
         {"1001", "1003"}},
        {"a leave of a user without a seat",
         room::kSubUserLeave,
         FakeRoomServer::userLeave(1004),
         {},
         {"1001", "1003"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        gameTable->journal.clear();
        server.sendToClient(room::kMainUser, step.sub, step.body);
        runFor(0.2);
        EXPECT_EQ(gameTable->journal, step.hooks);
        EXPECT_EQ(gameTable->seatIds(), step.seats);
    }
}

// The room server announces a player standing in the room, seats him at the own table and
// stands him up again by status records alone; his seat comes and goes with them.
TEST_F(GameBaseTest, StatusChangesSeatAndUnseatPlayersWhoStayInTheRoom) {
    // User 1003 is in the room with 0xFFFF for both table and chair, which means he sits nowhere.
    // He enters the room only here; what follows for him comes from status records.
    server.acceptLogon({ownUser(US_FREE), roomUser(1002, kTable, 1, US_SIT, "张三"),
                        roomUser(1003, 0xFFFF, 0xFFFF, US_FREE, "李四")});
    server.seatOnQuickSitDown(kOwnId, kTable, 0);
    ASSERT_TRUE(manager->connectGameServer(privateServer));
    ASSERT_TRUE(runUntil([&] { return attached(); }));
    // Three queries this time: two for the own user and one for 1002, as 1003 has no seat yet.
    ASSERT_TRUE(runUntil([&] { return plaza.countOf(3, 302) == 3; }));
    runFor(0.3);
    ASSERT_EQ(gameTable->seatIds(), (std::vector<std::string>{"1001", "1002"}));
    // Each step starts from the state the one before left. A status that brings a user to the
    // table acts like an enter, with a query, and one that takes him away acts like a leave.
    // Turning into a look-on user also costs the seat although the table number stays the same,
    // whereas going offline only refreshes the state.
    const struct {
        const char* name;
        Bytes status;
        std::vector<std::string> hooks;
        std::vector<std::string> seats;
        std::vector<uint32_t> queries;
    } steps[] = {
        {"seated at the own table",
         FakeRoomServer::userStatus(1003, kTable, 2, US_READY),
         // ... and the plaza's answer to the location query refreshes the table.
         {"view2 info 1003", "view2 enter 1003", "view2 info 1003", "view2 state 1003",
          "table self info"},
         {"1001", "1002", "1003"},
         {1003}},
        {"stood up, still in the room",
         FakeRoomServer::userStatus(1003, 0xFFFF, 0xFFFF, US_FREE),
         {"view2 leave 1003", "view2 info"},
         {"1001", "1002"},
         {}},
        {"seated at another table",
         FakeRoomServer::userStatus(1003, 9, 2, US_SIT),
         {},
         {"1001", "1002"},
         {}},
        {"looking on at the own table",
         FakeRoomServer::userStatus(1002, kTable, 0xFFFF, US_LOOKON),
         {"view1 leave 1002", "view1 info"},
         {"1001"},
         {}},
        {"offline keeps the seat",
         FakeRoomServer::userStatus(kOwnId, kTable, 0, US_OFFLINE),
         {"view0 state 1001", "table status 1001"},
         {"1001"},
         {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        gameTable->journal.clear();
        plaza.clearReceived();
        server.sendToClient(room::kMainUser, room::kSubUserStatus, step.status);
        runFor(0.3);
        EXPECT_EQ(gameTable->journal, step.hooks);
        EXPECT_EQ(gameTable->seatIds(), step.seats);
        EXPECT_EQ(queriedUsers(), step.queries);
    }
    // The seated player was shown with his name, and the plaza's location answer reached him.
    server.sendToClient(room::kMainUser, room::kSubUserStatus,
                        FakeRoomServer::userStatus(1003, kTable, 2, US_SIT));
    // The last step cleared the plaza's record and caused no query itself, so a count of one can
    // only be the new query for 1003.
    ASSERT_TRUE(runUntil([&] { return plaza.countOf(3, 302) == 1; }));
    runFor(0.3);
    GamePlayer* seat = gameTable->getPlayerByChairID(2);
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->GetNickName(), "李四");
    EXPECT_EQ(seat->GetLogonIp(), "10.0.0.3");
}

TEST_F(GameBaseTest, AttributeAndFaceChangesRefreshTheSeat) {
    sitDownWithOthers();
    IClientUserItem* own = connection()->GetMeUserItem();
    IClientUserItem* third = connection()->SearchUserByUserID(1003);
    IClientUserItem* stranger = connection()->SearchUserByUserID(1005);
    const struct {
        const char* name;
        // These events are called on the table directly instead of being sent by the server, so
        // their hooks have run by the time the call returns and the loop need not turn.
        std::function<void()> event;
        std::vector<std::string> hooks;
    } cases[] = {
        {"own attributes",
         [&] { gameTable->OnEventUserAttrib(own, false); },
         {"view0 info 1001", "table self info"}},
        {"other attributes",
         [&] { gameTable->OnEventUserAttrib(third, false); },
         {"view2 info 1003"}},
        {"face", [&] { gameTable->OnEventCustomFace(third, false); }, {"view2 info 1003"}},
        {"a user without a seat", [&] { gameTable->OnEventUserAttrib(stranger, false); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameTable->journal.clear();
        c.event();
        EXPECT_EQ(gameTable->journal, c.hooks);
    }
}

TEST_F(GameBaseTest, IndividualItemsOnlyReachSeatsAndAreCutToTheirFields) {
    sitDownWithOthers();
    gameTable->journal.clear();
    // Both texts are longer than their fields: of the 40 digits 31 are kept, and of the 307
    // characters of the head address 255.
    const std::string longIp(40, '7');
    const std::string longHead = "http://" + std::string(300, 'h');
    gameTable->onGPAccountInfoHttpIP(1003, longIp, longHead);
    GamePlayer* seat = gameTable->getPlayerByUserID(1003);
    EXPECT_EQ(seat->GetLogonIp(), std::string(31, '7'));
    EXPECT_EQ(seat->GetHeadHttp(), longHead.substr(0, 255));
    // One answer carrying both values causes a single refresh of the table, and no hook of the
    // seat itself.
    EXPECT_EQ(gameTable->journal, std::vector<std::string>{"table self info"});
    gameTable->journal.clear();
    gameTable->onGPAccountInfoHttpIP(1005, "1.1.1.1", "x");  // no seat at this table
    // No user with this ID was ever announced, unlike 1005, who has a room record. Neither may
    // cause a refresh, and the record of 1005 must stay without an address.
    gameTable->onGPAccountInfoHttpIP(4242, "1.1.1.1", "x");
    EXPECT_TRUE(gameTable->journal.empty());
    EXPECT_EQ(connection()->SearchUserByUserID(1005)->GetLogonIp(), std::string());
}

TEST_F(GameBaseTest, AReconnectKeepsTheSeatsAndRefreshesThem) {
    sitDownWithOthers();
    // Kept to compare pointers later: the player must still have the very same seat object after
    // the reconnect, not an equal new one.
    GamePlayer* before = gameTable->getPlayerByUserID(1003);
    // The room lists another player first this time.
    server.acceptLogon({roomUser(1003, kTable, 2, US_PLAYING, "李四"), ownUser(US_PLAYING),
                        roomUser(1002, kTable, 1, US_PLAYING, "张三")});
    gameTable->journal.clear();
    server.lastSession()->drop();
    // The flag must first be seen to go up. Waiting straight away for 0 would succeed at once,
    // before the lost connection has been noticed.
    ASSERT_TRUE(runUntil([&] { return gameTable->m_bReconnecting == 1; }, 100));
    ASSERT_TRUE(runUntil([&] { return gameTable->m_bReconnecting == 0; }));
    EXPECT_EQ(gameTable->seatIds(), (std::vector<std::string>{"1001", "1002", "1003"}));
    EXPECT_EQ(gameTable->getPlayerByUserID(1003), before);
    for (const std::string& line : gameTable->journal) {
        // The blanks around the word match a hook line such as "view1 enter 1002". The seats may
        // be refreshed during a reconnect, but no player may enter a second time.
        EXPECT_EQ(line.find(" enter "), std::string::npos) << line;
    }
}

TEST_F(GameBaseTest, UsersWhoComeBeforeTheOwnUserAreSeatedWhenItArrives) {
    server.acceptLogon({ownUser(US_PLAYING)});
    logOnAt(privateServer);
    ASSERT_TRUE(runUntil([&] { return attached(); }));
    // As after a fresh attach: the table is told nothing yet of users ahead of the own user.
    gameTable->clearInfo();
    gameTable->journal.clear();
    // The connection still knows the own user although the table has just forgotten its seats, so
    // his enter can be replayed by hand below.
    IClientUserItem* own = connection()->GetMeUserItem();
    server.sendToClient(room::kMainUser, room::kSubUserEnter,
                        FakeRoomServer::userRecord(roomUser(1002, kTable, 1, US_SIT)));
    runFor(0.2);
    EXPECT_TRUE(gameTable->seatIds().empty());  // no own seat yet
    gameTable->OnEventUserEnter(own, false);
    // Seating the own user also fetches 1002, who was passed over before. The own user still comes
    // first, although the other one was announced earlier.
    EXPECT_EQ(gameTable->seatIds(), (std::vector<std::string>{"1001", "1002"}));
}

TEST_F(GameBaseTest, TheReusePoolGivesBackTheSeatLastReturned) {
    engine::RefPtr<PoolTable> pool = engine::createObject<PoolTable>();
    manager->table = pool.get();
    server.acceptLogon(
        {ownUser(US_FREE), roomUser(1002, kTable, 1, US_SIT), roomUser(1003, kTable, 2, US_SIT)});
    server.seatOnQuickSitDown(kOwnId, kTable, 0);
    ASSERT_TRUE(manager->connectGameServer(privateServer));
    // The fixture's attached() compares with gameTable, so the check is written out for this
    // table.
    ASSERT_TRUE(runUntil([&] { return connection()->GetClientKernelSink() == pool.get(); }));
    ASSERT_EQ(pool->getGamePlayers().size(), 3u);
    GamePlayer* second = pool->getPlayerByUserID(1002);
    GamePlayer* third = pool->getPlayerByUserID(1003);

    server.sendToClient(room::kMainUser, room::kSubUserLeave, FakeRoomServer::userLeave(1002));
    server.sendToClient(room::kMainUser, room::kSubUserLeave, FakeRoomServer::userLeave(1003));
    runFor(0.2);
    // Seats are added at the end of the pool, in the order in which their users left.
    EXPECT_EQ(pool->getReusePool(), (std::vector<GamePlayer*>{second, third}));
    EXPECT_EQ(second->getUserItem(), nullptr);
    pool->DeletePlayer(third);  // given back twice: kept once
    EXPECT_EQ(pool->getReusePool().size(), 2u);

    server.sendToClient(room::kMainUser, room::kSubUserEnter,
                        FakeRoomServer::userRecord(roomUser(1009, kTable, 1, US_SIT)));
    runFor(0.2);
    // The pool hands out its last entry first: with {second, third} waiting, the new user gets
    // third, and second remains. He gets that seat even though he sits on the chair 1002 had.
    EXPECT_EQ(pool->getPlayerByUserID(1009), third);
    EXPECT_EQ(pool->getReusePool(), std::vector<GamePlayer*>{second});
    // The pool table is a local and is gone before TearDown runs, so the manager is pointed at
    // another table and disconnected while this one still exists.
    manager->table = &table;
    manager->disconnectServer();
}

// A seat without a user can be read through its getters without a check beforehand. The exception
// is GetUserInfo, which gives a null pointer that callers must test for.
TEST(GamePlayerTest, AnEmptySeatGivesZeroAndEmptyTexts) {
    GamePlayer seat;
    EXPECT_EQ(seat.getUserItem(true), nullptr);
    EXPECT_EQ(seat.GetTableID(), 0);
    EXPECT_EQ(seat.GetChairID(), 0);
    EXPECT_EQ(seat.GetUserStatus(), 0);
    EXPECT_EQ(seat.GetUserScore(), 0);
    EXPECT_EQ(seat.GetFaceID(), 0);
    EXPECT_EQ(seat.GetGender(), 0);
    EXPECT_EQ(seat.GetUserID(), 0u);
    EXPECT_EQ(seat.GetGameID(), 0u);
    EXPECT_EQ(seat.GetNickName(), "");
    EXPECT_EQ(seat.GetUserInfo(), nullptr);
    EXPECT_EQ(seat.GetHeadHttp(), "");
    EXPECT_EQ(seat.GetLogonIp(), "");
    EXPECT_EQ(seat.GetAddr(), "");
}

TEST(GamePlayerTest, ASeatReadsItsUsersRoomRecord) {
    auto* item = new IClientUserItem();
    tagUserInfo* record = item->GetUserInfo();
    record->dwUserID = 1002;
    record->dwGameID = 51002;
    record->cbGender = 1;
    record->wFaceID = 3;
    record->wTableID = 4;
    record->wChairID = 2;
    record->cbUserStatus = US_PLAYING;
    record->lScore = -12;
    // The record holds the nickname in GB2312 and GetNickName turns it into UTF-8. The address
    // text is stored here without conversion and comes back unchanged.
    framework::setFixedText(record->szNickName, utility::utf8ToGb2312("张三"));
    framework::setFixedText(record->szUnderWrite, "湖南-长沙");
    framework::setFixedText(record->szLogonIp, "10.0.0.2");
    framework::setFixedText(record->szHeadHttp, "http://head/0");
    GamePlayer seat(item);
    item->release();  // the seat holds its own reference
    EXPECT_EQ(seat.GetUserID(), 1002u);
    EXPECT_EQ(seat.GetGameID(), 51002u);
    EXPECT_EQ(seat.GetGender(), 1);
    EXPECT_EQ(seat.GetFaceID(), 3);
    EXPECT_EQ(seat.GetTableID(), 4);
    EXPECT_EQ(seat.GetChairID(), 2);
    EXPECT_EQ(seat.GetUserStatus(), US_PLAYING);
    EXPECT_EQ(seat.GetUserScore(), -12);
    EXPECT_EQ(seat.GetNickName(), "张三");
    EXPECT_EQ(seat.GetAddr(), "湖南-长沙");
    EXPECT_EQ(seat.GetLogonIp(), "10.0.0.2");
    EXPECT_EQ(seat.GetHeadHttp(), "http://head/0");
    // Taking the item away brings the seat back to the empty state, where the ID reads 0.
    seat.setUserItem(nullptr);
    EXPECT_EQ(seat.GetUserID(), 0u);
}

// Game messages, leaving and voices ----------------------------------------------------------

TEST_F(GameBaseTest, GameMessagesReachEveryHandlerOfTheirSubInOrder) {
    sitDownWithOthers();
    gameTable->addNetCB(100, gameTable.get(), &SeatedTable::onGameStart, "OnSubGameStart");
    // A second handler for the same sub is added to the first and does not replace it; both run,
    // in the order of registration.
    gameTable->addNetCB(
        100, gameTable.get(),
        [&](void*, int size) { gameTable->journal.push_back("second " + std::to_string(size)); },
        "second");
    gameTable->addNetCB(
        101, gameTable.get(), [&](void*, int) { gameTable->journal.push_back("ti"); },
        "OnSubTiCard");
    gameTable->journal.clear();
    server.sendToClient(room::kMainGame, 100, Bytes(28, 0));
    // No handler is registered for 999, so the message must pass without a trace. The handler for
    // 101 must stay silent as well.
    server.sendToClient(room::kMainGame, 999, Bytes(3, 0));
    runFor(0.2);
    EXPECT_EQ(gameTable->journal, (std::vector<std::string>{"start 28", "second 28"}));

    const uint8_t card = 0x13;
    EXPECT_TRUE(gameTable->SendSocketData(1, &card, 1));
    // A message may consist of its sub alone, without a body.
    EXPECT_TRUE(gameTable->SendSocketData(3));
    EXPECT_TRUE(gameTable->sendReady());
    runFor(0.2);
    const auto discards = server.receivedOf(room::kMainGame, 1);
    ASSERT_EQ(discards.size(), 1u);
    EXPECT_EQ(discards[0].body, Bytes{0x13});
    EXPECT_EQ(server.countOf(room::kMainGame, 3), 1u);
    EXPECT_EQ(server.countOf(room::kMainFrame, room::kSubUserReady), 1u);
    EXPECT_TRUE(gameTable->IsPrivateGame());
}

TEST_F(GameBaseTest, LeavingByStandingUpTakesTheTableBackToTheLobbyForGood) {
    sitDownWithOthers();
    // The server frees the user once asked to stand up.
    server.on(room::kMainUser, room::kSubStandUp,
              [](peers::PeerSession& session, const peers::ReceivedFrame&) {
                  session.send(room::kMainUser, room::kSubUserStatus,
                               FakeRoomServer::userStatus(kOwnId, 0xFFFF, 0xFFFF, US_FREE));
              });
    // Prepares another logon answer, so that a reconnect after leaving would be let in and would
    // show up in the session count at the end.
    server.acceptLogon({ownUser(US_SIT)});
    // Set to 0 beforehand, so that the 1 checked later must come from leaving.
    UserInfo::getInstance()->m_iLobbyState = 0;
    gameTable->Button_ExitGameBase();
    // Leaving takes effect only after the server has answered the stand-up request, hence the
    // wait.
    ASSERT_TRUE(runUntil([&] { return !attached(); }));
    const auto standUps = server.receivedOf(room::kMainUser, room::kSubStandUp);
    ASSERT_EQ(standUps.size(), 1u);
    EXPECT_EQ(standUps[0].body, (Bytes{0x04, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);
    EXPECT_TRUE(gameTable->getGamePlayers().empty());
    EXPECT_EQ(gameTable->m_bReconnecting, 0);
    // Leaves plenty of time for a reconnect to start; the count must still be the one session from
    // the beginning.
    runFor(5.0);
    EXPECT_EQ(server.sessionCount(), 1u);
}

TEST_F(GameBaseTest, LeavingWithoutAConnectionLeavesAtOnce) {
    sitDownWithOthers();
    server.lastSession()->drop();
    ASSERT_TRUE(runUntil([&] { return !inService(); }, 30));
    gameTable->Button_ExitGameBase();
    // Checked without running the loop again: with no server left to answer a stand-up request,
    // the button call itself has to finish the leave.
    EXPECT_FALSE(attached());
    EXPECT_TRUE(gameTable->getGamePlayers().empty());
    EXPECT_EQ(manager->getServerItem(), nullptr);
    runFor(5.0);
    EXPECT_EQ(server.sessionCount(), 1u);
}

TEST_F(GameBaseTest, AReceivedVoicePlaysOnItsChairAndTheOwnRecordingIsSent) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("zk-gamebase-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    // The writable path is set to a folder of the test's own before any voice arrives, and the
    // folder is deleted at the end.
    engine::ResourceFiles::getInstance()->setWritablePath(folder.string());
    sitDownWithOthers();
    Bytes amr = {'#', '!', 'A', 'M', 'R', '\n'};
    // An AMR frame lasts 20 ms, so 100 frames after the six-byte file header make 100 x 0.02 = 2
    // seconds, the length expected in the journal.
    amr.insert(amr.end(), 100 * framework::TableBaseServices::kAmrFrameBytes, 0x5A);  // 2 s
    gameTable->journal.clear();
    server.sendToClient(room::kMainFrame, room::kSubVoice, FakeRoomServer::voiceMessage(2, amr));
    ASSERT_TRUE(runUntil([&] { return !gameTable->journal.empty(); }, 30));
    EXPECT_EQ(gameTable->journal,
              std::vector<std::string>{"table voice 2 " + std::to_string(2.0f)});

    const std::string recording = (folder / "recording.amr").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before it is sent.
    std::ofstream(recording, std::ios::binary)
        .write(reinterpret_cast<const char*>(amr.data()), static_cast<std::streamsize>(amr.size()));
    EXPECT_TRUE(gameTable->sendTalkFile(recording));
    runFor(0.2);
    const auto voices = server.receivedOf(room::kMainFrame, room::kSubVoice);
    ASSERT_EQ(voices.size(), 1u);
    // The own recording goes out in the same layout as a received voice, with the own chair 0 in
    // front and the file's bytes unchanged.
    EXPECT_EQ(voices[0].body, FakeRoomServer::voiceMessage(0, amr));
    std::filesystem::remove_all(folder);
}

TEST_F(GameBaseTest, ATableGoneWhileAttachedIsTakenOffTheConnection) {
    sitDownWithOthers();
    // The manager is turned to another table first, so that it does not keep a pointer to the one
    // about to be destroyed.
    manager->table = &table;
    gameTable.reset();  // the last reference: the table is destroyed while attached
    EXPECT_EQ(connection()->GetClientKernelSink(), nullptr);
    // A game message that arrives with no table attached must simply be dropped, and the
    // connection has to stay in service.
    server.sendToClient(room::kMainGame, 100, Bytes(28, 0));
    runFor(0.2);
    EXPECT_TRUE(inService());
}

}  // namespace
