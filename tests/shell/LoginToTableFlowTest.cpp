/*
 * Runs one pass through the app against a fake plaza and a fake room server, with their answers
 * scripted before the root starts. Each step waits for the state that the step before should bring
 * about, such as a shown scene, a table or a new root. The root and its lobby end when the table
 * opens, while UserInfo's lobby flag and the notice banner live on, and the checks follow both
 * across the change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/RefPtr.h"
#include "platform/framework/ByteStream.h"
#include "shell/ShellWorld.h"
#include "shell/ZKHomeScence.h"
#include "shell/ZKLogonScence.h"
#include "shell/ZKPrivateScenceZK.h"
#include "table/ZKMJGameScence.h"
#include "tests/table/TableRecords.h"

namespace {

namespace plaza = framework::plaza;
namespace room = framework::room;
using shelltest::kOwnId;

// The whole road of a player: the app starts, logs in with WeiXin, enters the lobby, joins a
// room by its number, sits at the table, leaves it and is back in a new lobby.
class LoginToTableFlowTest : public shelltest::ShellWorld {
protected:
    // The notices come before startRoot() because the start already asks for them. AndroidVersion
    // answers with the script's own version, so the check finds nothing newer and the login
    // follows.
    void SetUp() override {
        ShellWorld::SetUp();
        plaza.acceptLogon(account(), servers());
        plaza.setNotice("DownloadHttp", 0, "https://dl.invalid/zipai");
        plaza.setNotice("AndroidVersion", 0, ui::scriptText("Version"));
        plaza.setNotice("Notice", 0, "欢迎");
        // The table asks for every seated player's IP and head address.
        plaza.on(plaza::kMainUserService, 302, [this](peers::PeerSession& session, const peers::ReceivedFrame& frame) {
            // The request begins with the id of the player asked about. The reply repeats it, so
            // the table can match the answer to a seat.
            framework::ByteReader reader(frame.body.data(), frame.body.size());
            const uint32_t userId = reader.u32();
            session.send(plaza::kMainUserService, 301,
                         svctest::itemsBody(userId, {{11, "58.20.1.9"}, {10, headAddress()}}));
        });
        scriptUserService();
        scriptWeiXin();
        room.acceptPrivateLogon({shelltest::roomUser(kOwnId)});
        room.seatOnPrivateRequest(kOwnId, 4, 0);
        room.answerGameOption(game_cmd::kStatusFree, tablerec::statusFree(0));
        // Standing up frees the seat.
        room.on(room::kMainUser, room::kSubStandUp, [](peers::PeerSession& session, const peers::ReceivedFrame&) {
            // 0xFFFF in both places reports a player who sits nowhere.
            session.send(room::kMainUser, room::kSubUserStatus,
                         peers::FakeRoomServer::userStatus(kOwnId, 0xFFFF, 0xFFFF, 1));
        });
    }
    // Looks in the running scene each time, because the scene is replaced on the way in and out.
    // Null means that no table is up, which the waits use as their signal.
    ZKMJGameScence* tableShown() const {
        return shelltest::childOfType<ZKMJGameScence>(engine::Director::getInstance()->getRunningScene());
    }
    std::size_t versionChecks() const { return noticeRequestsFor("AndroidVersion"); }
};

TEST_F(LoginToTableFlowTest, FromTheLoginThroughTheTableBackToTheLobby) {
    startRoot(true);
    // The count alone would be reached as soon as the request is out; the overlay going shows that
    // its answer was handled.
    ASSERT_TRUE(runUntil([&] { return versionChecks() == 1 && !overlayShown(); }));
    engine.advance(ZKGame::kFadeInSeconds);
    ASSERT_TRUE(shown(ZKScenceManager::kTagLogon));

    ASSERT_TRUE(tapWidget(lobbyScene(ZKScenceManager::kTagLogon), "btnWxLogin"));
    ASSERT_TRUE(runUntil([&] { return shown(ZKScenceManager::kTagHome); }));
    settle();
    // Held, so the new lobby cannot take the old one's address.
    const engine::RefPtr<engine::Node> lobby{lobbyScene(ZKScenceManager::kTagHome)};
    ASSERT_TRUE(tapWidget(lobby.get(), "btnJoinRoom"));
    ZKPrivateScenceZK* rooms = scenes()->getPrivateScene();
    ASSERT_NE(rooms, nullptr);
    // Taps btnNum1 to btnNum6. No confirm button follows, so the sixth digit has to send the join
    // by itself, and the count below checks that it went out once.
    for (char digit : std::string("123456")) {
        ASSERT_TRUE(tapWidget(rooms->getJoinPage(), std::string("btnNum") + digit));
    }
    ASSERT_TRUE(runUntil([&] { return tableShown() != nullptr; }));
    settle();
    ZKMJGameScence* table = tableShown();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(room.countOf(room::kMainPrivate, room::kSubJoinPrivate), 1u);
    EXPECT_EQ(scenes()->getRootNode(), nullptr) << "the lobby ended with its root";
    EXPECT_EQ(NoticeMsg::getInstance()->getParent(), table) << "the banner moved onto the table";
    // The flag has to survive the table, since it is what takes the new root past the login
    // screen.
    EXPECT_EQ(UserInfo::getInstance()->m_iLobbyState, 1);

    engine.advance(1.0);
    ASSERT_TRUE(tapWidget(table, "btnQuit"));
    // btnQuit only asks; leaving starts with the confirmation.
    ASSERT_TRUE(tapWidget(table, "btnConfirm"));
    // The root was null while the table was up, so a root that exists again marks the way back.
    ASSERT_TRUE(runUntil([&] { return root() != nullptr; }));
    settle();
    EXPECT_EQ(tableShown(), nullptr);
    EXPECT_TRUE(shown(ZKScenceManager::kTagHome)) << "the lobby flag leads straight back to the lobby";
    // The comparison means something only because the old lobby is still held and its address
    // cannot be reused.
    EXPECT_NE(lobbyScene(ZKScenceManager::kTagHome), lobby.get()) << "a new lobby under the new root";
    EXPECT_EQ(NoticeMsg::getInstance()->getParent(), scenes()->getRootNode());
    // The count runs from the app's start, so 1 here means that the second root added none.
    EXPECT_EQ(versionChecks(), 1u) << "the root after a table checks no version";
    engine.advance(ZKGame::kFadeInSeconds);
    shelltest::capture(engine, "lobby-after-table");
}

}  // namespace
