/*
 * Checks the private-room scene from the tap on a page to the bytes at the loopback servers.
 * Create and public requests are compared as whole bodies, join requests by the room number they
 * carry. A request first closes the open room connection, then logs on at a private-room server
 * and waits under the overlay for that server's private-room info before it is sent. The tests cut
 * this path at different points: no server in the list, info that never comes, info that comes
 * late. The join pad tests add the six-digit entry, whose last digit starts the join.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CheckBox.h"
#include "services/RoomTestSupport.h"
#include "shell/PrivateRoomFixture.h"
#include "shell/ShellFixture.h"
#include "shell/ZKPrivateScenceZK.h"

namespace {

using peers::FakeRoomServer;
using roomtest::ownUser;
using shelltest::textOf;
namespace room = framework::room;

// The one-argument helpers below would hide the fixture's functions of the same names, so the
// using lines bring those back as overloads.
class PrivateRoomTest : public shelltest::PrivateRoomFixture {
protected:
    using PrivateRoomFixture::selected;
    using PrivateRoomFixture::tap;

    // Taps a widget of the scene; names that both pages have are looked for in the one shown.
    void tap(const std::string& name) {
        // The create page is the fallback when the join page is hidden; the fixture's tap then
        // fails if the widget is not on show.
        tap(rooms->getJoinPage()->isVisible() ? rooms->getJoinPage() : rooms->getCreatePage(), name);
    }
    bool selected(const std::string& name) const { return selected(rooms, name); }
    // As a layout file would leave the box.
    void preset(const std::string& name, bool selected) {
        // Sets the state without a tap, which allows states that tapping cannot reach, such as a
        // pair with neither box selected.
        if (auto* box = ui::findWidget<ui::CheckBox>(rooms, name)) {
            box->setSelected(selected);
        } else {
            // Records the failure but does not leave the calling test.
            ADD_FAILURE() << name;
        }
    }
};

TEST_F(PrivateRoomTest, TheCreateRequestCarriesTheBoxesAsTheyStandAtTheClick) {
    rooms->showCreateRoomScene();
    EXPECT_EQ(textOf(rooms, "textFangkaNum"), "1") << "the layout's text until the first click";
    EXPECT_TRUE(selected("cb10Ju"));
    EXPECT_TRUE(selected("cbZimoAdd1"));
    EXPECT_FALSE(selected("cbZimoDouble"));

    struct Case {
        const char* what;
        std::vector<std::string> taps;
        std::vector<uint8_t> expected;
    };
    // The cases run in order on one page, each starting from the boxes the one before left. The
    // opening rules are 0x01 + 0x04 + 0x20 = 0x025. In the third case the second tap on the middle
    // box clears 0x80, so 0x09A becomes 0x01A. In the fourth, 10 hu and the top box make it 0x01 +
    // 0x08 + 0x10 + 0x40 = 0x059, and the box tapped twice adds nothing.
    const std::vector<Case> cases = {
        {"as the page opens: 10 hu, 3 hu a zi, self-draw plus one, 10 games", {}, request(0, 1, 0, 0x025)},
        {"the other box of every pair, the middle xing and 20 games",
         {"cb15Hu", "cb5HuEach", "cbZimoDouble", "cbMiddle", "cb20Ju"}, request(0, 2, 0, 0x09A)},
        {"a tap on the selected box keeps it; the rules keep no earlier bit",
         {"cb15Hu", "cbMiddle", "cb20Ju"}, request(0, 2, 0, 0x01A)},
        {"free boxes toggle; 50 games",
         {"cb10Hu", "cbTop", "cbButtom", "cbButtom", "cb50ju"}, request(0, 5, 0, 0x059)},
        {"5 games", {"cb5Ju"}, request(0, 0, 0, 0x059)},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : c.taps) {
            tap(name);
        }
        tap("btnCreateRoom");
        // The server keeps all the requests of the test, so the count to wait for grows by one
        // with each case.
        waitForCreates(++sent);
        EXPECT_EQ(createRequests().back(), c.expected);
        // The rule bits start at byte 3, low byte first, and the rules used here all fit into that
        // one byte.
        EXPECT_EQ(rooms->getPlayRule(), c.expected[3]);
    }
    const struct {
        const char* box;
        const char* cost;
    } costs[] = {{"cb20Ju", "2"}, {"cb30Ju", "3"}, {"cb40Ju", "4"}, {"cb50ju", "5"}, {"cb5Ju", "1"}};
    // The page enters this loop at 5 games and cost 1. Ending on 5 games again shows that the cost
    // also falls, from 5 back to 1.
    for (const auto& c : costs) {
        tap(c.box);
        EXPECT_EQ(textOf(rooms, "textFangkaNum"), c.cost) << c.box;
        EXPECT_TRUE(selected(c.box));
        EXPECT_FALSE(selected("cb10Ju"));
    }
    harness->frame();
    shelltest::capture(*harness, "create-page");
}

TEST_F(PrivateRoomTest, PairsThatTheLayoutLeavesOpenOrDoublySetFollowThePairRule) {
    preset("cb10Hu", false);
    preset("cb15Hu", false);
    preset("cb3HuEach", true);
    preset("cb5HuEach", true);
    // With both boxes of the second pair set only 0x004 counts, and the untouched self-draw pair
    // adds its default 0x020. An open first pair is not filled in with a default.
    EXPECT_EQ(rooms->gatherPlayRule(), 0x004u | 0x020u) << "neither of pair 1; the first of pair 2";
}

TEST_F(PrivateRoomTest, ThePublicButtonSendsTheCreatePageRulesAsAPublicRequest) {
    rooms->JoinPublic(nullptr);
    ASSERT_NO_FATAL_FAILURE(waitForCreates(1));
    // Unlike the XML button, this one reads the boxes at the call: the defaults give 0x025 and
    // index 1, with request type and public flag both 1.
    EXPECT_EQ(createRequests().back(), request(1, 1, 1, 0x025)) << "the page was never opened";

    rooms->showCreateRoomScene();
    for (const char* name : {"cb15Hu", "cb5HuEach", "cbZimoDouble", "cbMiddle", "cb20Ju"}) {
        tap(name);
    }
    rooms->JoinPublic(nullptr);
    ASSERT_NO_FATAL_FAILURE(waitForCreates(2));
    EXPECT_EQ(createRequests().back(), request(1, 2, 1, 0x09A));
}

TEST_F(PrivateRoomTest, EveryRequestClosesTheRoomConnectionFirst) {
    logOnAt(otherServer);
    // The player sits at a different server from the one that takes the create, so the old
    // session's end and the new request can be watched apart.
    ASSERT_EQ(other.openSessions(), 1u);
    rooms->showCreateRoomScene();
    tap("btnCreateRoom");
    ASSERT_TRUE(runUntil([&] { return other.openSessions() == 0; }));
    ASSERT_NO_FATAL_FAILURE(waitForCreates(1));
}

TEST_F(PrivateRoomTest, WithoutARoomServerOfTheKindThePlayerIsToldAfterTheClose) {
    logOnAt(otherServer);
    ServerList::getInstance()->remove(roomtest::kPrivateServerId);
    ServerList::getInstance()->remove(roomtest::kOtherServerId);
    rooms->showCreateRoomScene();
    tap("btnCreateRoom");
    // No frame has run since the tap, so the close and the message both come from the click
    // itself.
    EXPECT_FALSE(inService()) << "the earlier connection is closed";
    EXPECT_EQ(topMessage(), ui::scriptText("NetError"));
    // Guards the comparison above, which would also hold if the script had no such text and no
    // message were shown.
    EXPECT_NE(topMessage(), "");
    runFor(0.5);
    EXPECT_EQ(other.openSessions(), 0u);
    EXPECT_TRUE(createRequests().empty());
    EXPECT_FALSE(loadingShown());
}

// A room server that logs the player on but never sends its private-room info: the request
// waits under the overlay, is given up after its time, and nothing else goes out meanwhile.
TEST_F(PrivateRoomTest, ARequestWithoutThePrivateRoomInfoIsGivenUpAndThePlayerTold) {
    // The three ways to ask share one wait, so the same checks run for each of them.
    const struct {
        const char* what;
        std::function<void()> ask;
    } cases[] = {
        {"create", [&] { rooms->showCreateRoomScene(); tap("btnCreateRoom"); }},
        {"public room", [&] { rooms->JoinPublic(nullptr); }},
        {"join",
         [&] {
             rooms->showJoinRoomScene();
             for (char digit : std::string("123456")) {
                 tap(std::string("btnNum") + digit);
             }
         }},
    };
    // Takes the place of the logon from SetUp, which also brings the private-room info, and stays
    // in force for all three cases.
    server.acceptLogon({ownUser(US_FREE)}, 8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sessions are counted over the whole test, closed ones included, so each case compares
        // with the count at its own start.
        const std::size_t sessions = server.sessionCount();
        c.ask();
        ASSERT_TRUE(runUntil([&] { return inService(); }));
        // The limit is bracketed: the request still waits 9 s after the logon and has been given
        // up by 9 + 2.5 = 11.5 s.
        runFor(9.0);
        EXPECT_TRUE(loadingShown()) << "the request still waits";
        EXPECT_EQ(topMessage(), "");
        runFor(2.5);
        EXPECT_FALSE(loadingShown());
        EXPECT_EQ(topMessage(), ui::scriptText("PrivateInfoTimeout"));
        EXPECT_NE(topMessage(), "");
        // Giving up clears the pending action and the chosen server as well as the connection, so
        // nothing is left to be sent later.
        EXPECT_EQ(rooms->m_iPendingAction, ZKPrivateScenceBase::kPendingNone);
        EXPECT_EQ(manager->getServerItem(), nullptr);
        // Longer than the whole wait, so a watch that started again, or a second connection, would
        // show up here.
        runFor(15.0);
        EXPECT_EQ(server.sessionCount(), sessions + 1) << "the watch does not come back";
        EXPECT_EQ(server.openSessions(), 0u);
        EXPECT_EQ(sent(server, room::kMainUser, room::kSubQuickSitDown), 0u)
            << "no seat the player did not ask for";
        EXPECT_TRUE(createRequests().empty());
        EXPECT_EQ(sent(server, room::kMainPrivate, room::kSubJoinPrivate), 0u);
        // Hides the page the case opened, so the next one starts from the state SetUp leaves.
        rooms->hideAll();
    }
}

// A slow server is not a silent one: private-room info that comes within the time sends the
// request, and the watch stays quiet after it.
TEST_F(PrivateRoomTest, PrivateRoomInfoThatComesLateStillSendsTheRequest) {
    server.acceptLogon({ownUser(US_FREE)}, 8);
    rooms->showCreateRoomScene();
    tap("btnCreateRoom");
    ASSERT_TRUE(runUntil([&] { return inService(); }));
    // Stays below the 9 s at which the test above still finds a request waiting.
    runFor(8.0);
    EXPECT_TRUE(loadingShown());
    server.sendToClient(room::kMainPrivate, room::kSubPrivateInfo, FakeRoomServer::privateInfo());
    ASSERT_NO_FATAL_FAILURE(waitForCreates(1));
    EXPECT_EQ(createRequests().back(), request(0, 1, 0, 0x025));
    EXPECT_FALSE(loadingShown());
    // Brings the time since the logon to over 23 s, well past the point where an unanswered
    // request is dropped.
    runFor(15.0);
    EXPECT_TRUE(inService()) << "the request was answered: nothing is given up";
    EXPECT_EQ(topMessage(), "");
    EXPECT_EQ(sent(server, room::kMainUser, room::kSubQuickSitDown), 0u)
        << "the create is the seat request; no quick sit-down goes out beside it";
}

// Join pad -----------------------------------------------------------------------------------

class JoinPadTest : public PrivateRoomTest {
protected:
    // The page has to be open before a test types, since the one-argument tap picks the join page
    // only while it is visible.
    void SetUp() override {
        PrivateRoomTest::SetUp();
        rooms->showJoinRoomScene();
    }
    void type(const std::string& keys) {
        for (char key : keys) {
            // X is the back key and C the clear key; other characters are taken as digits and name
            // their button directly.
            tap(key == 'X' ? "btnNumX" : key == 'C' ? "btnNumC" : std::string("btnNum") + key);
        }
    }
    std::string pad() const {
        std::string shown;
        for (int i = 1; i <= 6; ++i) {
            const std::string digit = textOf(rooms, "numText" + std::to_string(i));
            // An empty place shows as an underscore, so the string has six characters with one
            // digit per box and a gap stays visible.
            shown += digit.empty() ? "_" : digit;
        }
        return shown;
    }
    std::vector<int32_t> joinRequests() const {
        std::vector<int32_t> numbers;
        for (const auto& frame : server.receivedOf(room::kMainPrivate, room::kSubJoinPrivate)) {
            framework::ByteReader reader(frame.body.data(), frame.body.size());
            numbers.push_back(reader.i32());
            // The body is the room number alone, four bytes, with nothing after it.
            EXPECT_EQ(frame.body.size(), 4u);
        }
        return numbers;
    }
};

TEST_F(JoinPadTest, TheSixthDigitJoinsTheRoomAtTheServerItNames) {
    type("12345");
    EXPECT_EQ(pad(), "12345_");
    runFor(0.2);
    EXPECT_EQ(server.openSessions(), 0u) << "nothing happens before the sixth digit";
    type("6");
    // Read before any frame runs: the sixth tap itself records the join, and the request follows
    // once the server has answered.
    EXPECT_EQ(rooms->m_iPendingAction, ZKPrivateScenceBase::kPendingJoin);
    ASSERT_TRUE(runUntil([&] { return !joinRequests().empty(); }));
    EXPECT_EQ(joinRequests(), std::vector<int32_t>{123456}) << "room 123456 lies at server 123456 / 10000 - 10 = 2";
    type("7");
    EXPECT_EQ(pad(), "123456") << "a seventh digit changes nothing";
    EXPECT_EQ(rooms->m_iJoinNumCount, 6);
    shelltest::capture(*harness, "join-pad");
}

TEST_F(JoinPadTest, ANumberThatNamesNoPrivateRoomServerIsRefusedAndLeavesTheConnection) {
    logOnAt(otherServer);
    const struct {
        const char* digits;
        const char* why;
    } cases[] = {
        {"170001", "server 7 is not a private-room server"},
        {"990001", "server 89 is not listed"},
        {"000000", "server -10, looked up by its low 16 bits"},
    };
    // Worked through: 170001 / 10000 - 10 = 7, 990001 gives 99 - 10 = 89, and 000000 gives -10,
    // whose low 16 bits are 65526.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The refused digits stay on the pad and a seventh is ignored, so without the clear the
        // next number could not be typed.
        type("C");
        type(c.digits);
        EXPECT_EQ(topMessage(), ui::scriptText("JoinRoomNumError"));
        EXPECT_EQ(pad(), c.digits) << "the six digits stay";
        EXPECT_TRUE(inService()) << "no connection is touched";
        // Lets the message run out. The text is the same in each case, so one left over would
        // satisfy the next check.
        harness->advance(4.5);
    }
    EXPECT_TRUE(joinRequests().empty());
}

TEST_F(JoinPadTest, BackAndClearEditThePad) {
    type("X");
    EXPECT_EQ(pad(), "______") << "back on an empty pad";
    // Numbers beginning with 17 name server 7, which is refused, so completing the pad opens no
    // connection during this test.
    type("17000");
    type("1");
    EXPECT_EQ(pad(), "170001");
    type("X");
    EXPECT_EQ(pad(), "17000_");
    EXPECT_EQ(rooms->m_iJoinNumCount, 5);
    type("9");
    EXPECT_EQ(pad(), "170009") << "a new sixth digit starts a new join";
    type("C");
    EXPECT_EQ(pad(), "______");
    type("4");
    EXPECT_EQ(pad(), "4_____") << "after a clear the next digit goes first";

    tap("btnBackHome");
    EXPECT_FALSE(rooms->getJoinPage()->isVisible());
    // Four digits' worth of editing left a 4 on the pad, so the empty pad after this call comes
    // from the opening.
    rooms->showJoinRoomScene();
    EXPECT_EQ(pad(), "______") << "every opening clears the pad";
    EXPECT_EQ(rooms->m_iJoinNumCount, 0);
}

}  // namespace
