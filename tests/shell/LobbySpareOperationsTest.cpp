/*
 * Starts the shell against scripted plaza and room peers and calls methods of the lobby and login
 * scenes directly, without a tap on a button. Each test then reads the widget tree, the top banner
 * and the frames the peers recorded. Time moves only when a test moves it: engine.advance plays
 * out fades and banners, while loop.runFor, settle and runUntil give connections and timers their
 * turn. The table-driven tests reuse one lobby for all their cases, so a case has to put away its
 * banner, panel or room session before the next one starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/AudioPlayer.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/WidgetData.h"
#include "services/CGMatchMission.h"
#include "shell/ShellWorld.h"
#include "shell/ZKHomeScence.h"
#include "shell/ZKLogonScence.h"
#include "shell/ZKPrivateScenceZK.h"
#include "table/ZKSetScence.h"

// The lobby's and the login scene's operations that no button of the layouts is bound to:
// reached the way a caller would reach them, and checked by what the player then sees and
// what goes out to the peers.
namespace {

namespace plaza = framework::plaza;
namespace room = framework::room;
using shelltest::textOf;

class LobbySpareOperationsTest : public shelltest::ShellWorld {
protected:
    // The user data and m_iLobbyState have to be in place before startRoot: with the state at 1
    // the root comes up in the lobby instead of at the login screen. A failed ASSERT here keeps
    // the test body from running, so the tests may use home without a null check.
    void SetUp() override {
        ShellWorld::SetUp();
        scriptUserService();
        tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
        own->dwUserID = shelltest::kOwnId;
        framework::setFixedText(own->szNickName, "张三");
        UserInfo::getInstance()->m_iLobbyState = 1;
        startRoot(false);
        engine.advance(ZKGame::kFadeInSeconds);
        home = dynamic_cast<ZKHomeScence*>(lobbyScene(ZKScenceManager::kTagHome));
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(shown(ZKScenceManager::kTagHome));
    }
    // Counts since the last room.clearReceived(), which is why the cases below can compare it with
    // exactly 1.
    std::size_t roomLogons() const { return room.countOf(room::kMainLogon, room::kSubLogonUserID); }
    bool roomInService() const { return ZKGameManager::getInstance()->getRoomConnection()->IsService(); }
    std::size_t accountRequests() const { return plazaGot(plaza::kMainUserService, svctest::kSubAccountInfo); }
    // Both halves are needed for a connection: the list entry leads the server id to the fake
    // room's port, and the scripted logon lets the client get into service there. An id that is
    // not in the list ends in the JoinRoomNumError banner instead.
    void listRoomServer() {
        ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(shelltest::kRoomServerId, 407, room.port(), 8));
        room.acceptLogon({shelltest::roomUser(shelltest::kOwnId)});
    }
    // Lets the top banner of an earlier case slide away.
    void bannerGone() {
        // Waiting for the empty text matters because the next case would otherwise find the old
        // banner and pass or fail on it.
        engine.advance(4.5);
        ASSERT_EQ(topMessage(), "");
    }

    ZKHomeScence* home = nullptr;
};

// Panels that no button opens: each shows its texts where the player reads them and goes with
// its own button.
TEST_F(LobbySpareOperationsTest, PanelsThatNoButtonOpensShowTheirTextsAndCloseWithTheirButton) {
    // Enters the login scene once to get hold of it and returns to the lobby. The agreement case
    // uses the pointer much later, so the test relies on the scene staying alive while the lobby
    // is shown.
    scenes()->InLogonScence();
    auto* logon = dynamic_cast<ZKLogonScence*>(lobbyScene(ZKScenceManager::kTagLogon));
    ASSERT_NE(logon, nullptr);
    scenes()->InHomeScence();

    struct Case {
        const char* what;
        const char* capture;
        std::function<void()> open;
        engine::Node* owner;
        const char* root;
        std::vector<std::pair<std::string, std::string>> texts;
        const char* close;
        bool closeRemoves;  // else the panel is only hidden, to be shown again
    };
    // The expected texts show how the panel joins its lists: a comma follows every entry, the last
    // one too, so two suggestions give "多送房卡,降低价格," and an empty list gives an empty text. The
    // official number is set between two fixed phrases, which remain when it is empty.
    const std::vector<Case> cases = {
        {"the rules panel",
         "spare-rules-panel",
         [&] { home->Button_Help(nullptr); },
         home,
         "RuleRoot",
         {{"ruleText", "玩法规则：三人对局，八十张字牌，胡息达到起胡数即可胡牌。"}},
         "btnQuit",
         false},
        {"the room-card panel",
         "spare-room-card-panel",
         [&] { home->setAddPineconeInfo({"多送房卡", "降低价格"}, {"无法登录"}, "zipai-2024"); },
         home,
         "PineconeRoot",
         {{"textSuggest", "多送房卡,降低价格,"},
          {"textQuestion", "无法登录,"},
          {"textOfficialNum", "关注公众号zipai-2024,有惊喜"}},
         "btnComfirm",
         true},
        {"the room-card panel without suggestions or questions",
         "spare-room-card-panel-empty",
         [&] { home->setAddPineconeInfo({}, {}, ""); },
         home,
         "PineconeRoot",
         {{"textSuggest", ""}, {"textQuestion", ""}, {"textOfficialNum", "关注公众号,有惊喜"}},
         "btnComfirm",
         true},
        {"the user agreement",
         "spare-user-agreement",
         [&] {
             // The agreement belongs to the login scene, so that scene must be on screen or the
             // panel would not count as visible in the tree. The case stands last because the
             // others need the lobby on screen.
             scenes()->InLogonScence();
             logon->showUserAgreement(nullptr);
         },
         logon,
         "AgreementRoot",
         {{"textContent", ui::scriptText("UserAgreement")}},
         "btnClose",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        engine.frame();
        // The RefPtr keeps the panel alive past its own close button. A panel that is removed from
        // its parent could otherwise be destroyed by the tap, and the getParent() check below
        // would read a dead node.
        engine::RefPtr<engine::Node> panel(ui::seekByName(c.owner, c.root));
        ASSERT_TRUE(panel.get() != nullptr);
        ASSERT_TRUE(panel->isVisibleInTree()) << "the panel is on screen";
        for (const auto& [name, text] : c.texts) {
            EXPECT_EQ(textOf(panel.get(), name), text) << name;
            engine::Node* widget = ui::seekByName(panel.get(), name);
            ASSERT_NE(widget, nullptr) << name;
            EXPECT_TRUE(widget->isVisibleInTree()) << name;
        }
        shelltest::capture(engine, c.capture);
        ASSERT_TRUE(tapWidget(panel.get(), c.close));
        engine.frame();
        if (c.closeRemoves) {
            EXPECT_EQ(panel->getParent(), nullptr) << "the button takes the panel away";
        } else {
            EXPECT_FALSE(panel->isVisibleInTree()) << "the button hides the panel";
            EXPECT_EQ(panel->getParent(), c.owner) << "and keeps it for the next showing";
        }
    }
}

// The lobby's room entries that no button calls: one by the server id of an XML button's
// data, and the way back home, which first drops the room connection.
TEST_F(LobbySpareOperationsTest, AGameRoomButtonConnectsToTheServerItsDataNames) {
    listRoomServer();
    struct Case {
        const char* what;
        std::optional<std::string> serverId;  // none: the widget carries no such value
        bool connects;
    };
    // The accepted text must come out as 2, the id listRoomServer entered. 4294967298 is 2^32 + 2:
    // cut down to 32 bits it would become 2 and connect to the listed room, so this case proves
    // that an out-of-range number is turned down and not wrapped.
    const std::vector<Case> cases = {
        {"the listed server", "2", true},
        {"blanks before and blanks or tabs after the number", " 2 \t", true},
        {"anything else after the number reads 0", "2x", false},
        {"no number at all reads 0", "room", false},
        {"a number past the 32-bit range reads 0", "4294967298", false},
        {"an empty value", "", false},
        {"no value", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.clearReceived();
        ui::WidgetData data;
        // An empty value is still set, while nullopt leaves the key out of the data; the two cases
        // take different ways to the same 0.
        if (c.serverId) {
            data.set("GameServerID", *c.serverId);
        }
        home->Button_GameRoom(nullptr, &data);
        if (c.connects) {
            // Waits for both ends: the room has received the logon, and the client has taken the
            // answer and is in service. Disconnecting after only the first would cut the logon
            // short.
            ASSERT_TRUE(runUntil([&] { return roomLogons() == 1 && roomInService(); }));
            EXPECT_EQ(topMessage(), "");
            // The next case counts logons from zero, so this session must be gone on the room's
            // side too, not just closed by the client.
            ZKGameManager::getInstance()->disconnectServer();
            ASSERT_TRUE(runUntil([&] { return room.openSessions() == 0; }));
            LoadingOverlay::getInstance()->remove();
        } else {
            EXPECT_EQ(topMessage(), ui::scriptText("JoinRoomNumError")) << "server 0 is not listed";
            // Gives a connection started by mistake time to reach the room; without the wait, zero
            // logons would prove nothing.
            settle();
            EXPECT_EQ(roomLogons(), 0u);
            bannerGone();
        }
    }
    // The last case of the table ended with bannerGone(), so the message read here can only come
    // from this call.
    home->Button_GameRoom(nullptr, nullptr);
    EXPECT_EQ(topMessage(), ui::scriptText("JoinRoomNumError")) << "a call without data reads 0 too";
}

TEST_F(LobbySpareOperationsTest, BackHomeClosesTheRoomAndEntersTheLobbyAfresh) {
    listRoomServer();
    // Opens the create page first, so that the way home has a page to take off the screen.
    ASSERT_TRUE(tapWidget(home, "btnCreateRoom"));
    ZKPrivateScenceZK* rooms = scenes()->getPrivateScene();
    ASSERT_NE(rooms, nullptr);
    ASSERT_TRUE(ZKGameManager::getInstance()->connectGameServerByServerID(shelltest::kRoomServerId));
    ASSERT_TRUE(runUntil([&] { return roomInService(); }));
    LoadingOverlay::getInstance()->remove();
    // One second outlasts the rejoin check that follows a lobby entry by half a second. The count
    // taken next therefore includes it, and the one extra request expected later belongs to the
    // new entry.
    loop.runFor(1.0);
    const std::size_t checks = plazaGot(plaza::kMainUserService, plaza::kSubInGameServer);
    // With the list emptied, the first event found below is the first thing Button_BackHome did to
    // the audio.
    engine::AudioPlayer::getInstance()->clearEvents();

    home->Button_BackHome(nullptr);
    // Read without running the loop, so the client's side must be closed by the time the call
    // returns. The room notices later, which is why its sessions are awaited at the end of the
    // test.
    EXPECT_FALSE(roomInService()) << "the room connection is closed";
    EXPECT_FALSE(rooms->getCreatePage()->isVisible()) << "the create page is gone from the screen";
    EXPECT_TRUE(shown(ZKScenceManager::kTagHome));
    EXPECT_EQ(engine::AudioPlayer::getInstance()->musicFile(), ZKHomeScence::kMusic);
    const auto& audio = engine::AudioPlayer::getInstance()->events();
    ASSERT_GE(audio.size(), 2u);
    EXPECT_EQ(audio.front().kind, engine::AudioEventKind::StopMusic) << "the lobby music starts from its beginning";
    loop.runFor(0.7);
    EXPECT_EQ(plazaGot(plaza::kMainUserService, plaza::kSubInGameServer), checks + 1)
        << "the entry asks whether the player still sits in a game";
    ASSERT_TRUE(runUntil([&] { return room.openSessions() == 0; }));
}

// A match notice shows as the top banner, in the wire code page turned into UTF-8.
TEST_F(LobbySpareOperationsTest, AMatchNoticeShowsAsTheTopBanner) {
    const struct {
        const char* what;
        std::optional<std::string> wire;
        std::string shown;
    } cases[] = {
        {"a notice in the wire code page", utility::utf8ToGb2312("比赛将在5分钟后开始"), "比赛将在5分钟后开始"},
        {"plain ASCII", std::string("Match 3 starts"), "Match 3 starts"},
        {"no text", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tagGameMatch match;
        match.wServerID = shelltest::kRoomServerId;
        // The missing text goes in as a null pointer, and the banner is still expected on screen,
        // only empty. Checking the text alone could not tell that from no banner at all.
        home->onGPNoticeResult(match, true, c.wire ? c.wire->c_str() : nullptr);
        EXPECT_EQ(topMessage(), c.shown);
        engine::Node* banner = ui::XmlLayout::find(NoticeMsg::getInstance(), "TopNoticeMsgBack");
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->isVisibleInTree());
        engine.advance(4.5);
    }
}

// A plaza logon that ends while the lobby lives (the player was sent back to the login and
// logs in again): the lobby asks for the account information at once and shows what comes.
TEST_F(LobbySpareOperationsTest, ALogonWhileTheLobbyLivesAsksForTheAccountAtOnce) {
    // The handler holds this flag by reference, so changing it switches the plaza between dropping
    // the check and answering it without installing a new handler.
    bool dropRejoinCheck = true;
    plaza.on(plaza::kMainUserService, plaza::kSubInGameServer,
             [&dropRejoinCheck](peers::PeerSession& session, const peers::ReceivedFrame& frame) {
                 if (dropRejoinCheck) {
                     session.drop();
                     return;
                 }
                 // The answer repeats the first 32-bit value of the request and adds a zero.
                 framework::ByteReader reader(frame.body.data(), frame.body.size());
                 session.send(plaza::kMainUserService, plaza::kSubInGameServer,
                              framework::ByteWriter().u32(reader.u32()).u32(0).take());
             });
    struct Case {
        const char* what;
        bool profileAccepted;
        std::size_t accountRequests;
    };
    const std::vector<Case> cases = {
        {"the profile push refused: only the lobby asks", false, 1},
        {"the profile push accepted: the lobby asks, then the login scene", true, 2},
    };
    // Each case gets a balance of its own, 30 and then 40. The header still shows 30 when the
    // second login starts, so only fresh account information can satisfy the wait.
    int64_t balance = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dropRejoinCheck = true;
        scenes()->InHomeScence();
        ASSERT_TRUE(runUntil([&] { return shown(ZKScenceManager::kTagLogon); }))
            << "the rejoin check's connection drops: back to the login";
        EXPECT_EQ(topMessage(), "error = 0");
        // Compares the pointer, not just the presence of a scene: the same lobby object must live
        // on, or home would dangle for the rest of the test.
        ASSERT_EQ(lobbyScene(ZKScenceManager::kTagHome), home) << "the lobby is kept";
        dropRejoinCheck = false;

        svctest::AccountInfo info;
        info.userId = shelltest::kOwnId;
        info.ip = "58.20.1.9";
        info.insure = balance;
        svctest::answerUserService(plaza, info);
        if (!c.profileAccepted) {
            // Installed after answerUserService so that the refusal is the answer in force. The
            // next case calls answerUserService again and expects its modify to be accepted.
            plaza.on(plaza::kMainUserService, svctest::kSubModify,
                     [](peers::PeerSession& session, const peers::ReceivedFrame&) {
                         session.send(plaza::kMainUserService, svctest::kSubOperateFailure,
                                      svctest::operateResult(1, "修改失败"));
                     });
        }
        plaza.acceptLogon(account(), servers());
        scriptWeiXin();
        // Drops what the trip back to the login sent, so the account requests counted below belong
        // to this login alone.
        plaza.clearReceived();
        auto* logon = dynamic_cast<ZKLogonScence*>(lobbyScene(ZKScenceManager::kTagLogon));
        ASSERT_NE(logon, nullptr);
        ASSERT_TRUE(tapWidget(logon, "btnWxLogin"));
        ASSERT_TRUE(runUntil([&] {
            return logon->getLoginState() == ZKLogonScence::LoginState::Idle && !overlayShown() &&
                   textOf(home, "pineText") == std::to_string(balance);
        })) << "the balance of the account information shows in the lobby's header";
        // Leaves room for a second account request, from the login scene, to arrive before the
        // exact count is compared.
        settle(0.2);
        EXPECT_EQ(accountRequests(), c.accountRequests);
        EXPECT_EQ(shown(ZKScenceManager::kTagHome), c.profileAccepted);
        // In the accepted case the lobby was entered again and sends its rejoin check half a
        // second later; this lets the check be answered while the flag still says so.
        loop.runFor(1.0);
        balance += 10;
    }
}

}  // namespace
