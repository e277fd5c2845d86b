/*
 * Drives UserInfo through a login world with a fake plaza, a fake room and a fake web server. A
 * typical test fills the global user data, raises an event or calls a method, runs the loop until
 * a peer has received a frame or the scene manager has written to the journal, and then compares
 * what was sent. The user data and settings are shared and outlast a single table case, so the
 * tables reset what they depend on and count frames relative to a starting value. Where nothing
 * should happen, the loop is run on for a while before the count is checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"
#include "platform/framework/TimerManager.h"
#include "services/LoginWorld.h"
#include "services/PlayerLocation.h"
#include "services/UserInfo.h"

namespace {

using svctest::ModifyItem;
using peers::FakeWebServer;

// A callback target that writes down which of its two methods was called and then runs an optional
// action. The entry is written first, so the order stays readable even when the action changes the
// callback lists.
class Probe : public engine::Node {
public:
    explicit Probe(std::string name, std::vector<std::string>& calls)
        : name_(std::move(name)), calls_(calls) {}
    void first() {
        calls_.push_back(name_ + ".first");
        run();
    }
    void second() {
        calls_.push_back(name_ + ".second");
        run();
    }
    std::function<void()> onCall;

private:
    // The action is a member of the probe, so it must not release the last reference to its own
    // probe while it runs; the tests release only the other one.
    void run() {
        if (onCall) {
            onCall();
        }
    }
    std::string name_;
    std::vector<std::string>& calls_;
};

// Gives a reference to the shared record, so whatever a test writes stays in place for its later
// steps.
tagGlobalUserData& global() {
    return *GlobalUserInfo::getInstance()->GetGlobalUserData();
}

// Only fills the local record as a plaza logon would leave it; nothing is sent. The password
// matters because a later modify frame has to carry it. Fields not set here keep their earlier
// values.
void logOnAs(uint32_t userId, const std::string& accounts, uint8_t gender) {
    global().dwUserID = userId;
    global().cbGender = gender;
    framework::setFixedText(global().szAccounts, accounts);
    framework::setFixedText(global().szPassword, svctest::kLogonPassword);
}

class UserInfoTest : public svctest::LoginWorld {
protected:
    // The base class goes first, since the answers are installed on its plaza. The IP given here
    // comes back with account-information replies, which is what lets such a reply set off a
    // location lookup.
    void SetUp() override {
        LoginWorld::SetUp();
        svctest::AccountInfo info;
        info.ip = "58.20.1.9";
        svctest::answerUserService(plaza, info);
    }
    // Counts since the plaza was set up, not since the last step, so callers take the value before
    // they act.
    std::size_t modifies() const { return plaza.countOf(3, svctest::kSubModify); }
    // Runs until the plaza has `count` modifies, then a little longer so that a surplus shows.
    bool modifiesReach(std::size_t count) {
        const bool reached = runUntil([&] { return modifies() >= count; });
        settle();
        return reached;
    }
};

// Scenes' callbacks: one entry per target and list, called in registration order over a copy,
// so that a callback may remove itself or a later target safely.
TEST_F(UserInfoTest, CallbackListRules) {
    std::vector<std::string> calls;
    auto* lobby = new Probe("lobby", calls);
    auto* panel = new Probe("panel", calls);
    user->addUpPlayerInfoCB(lobby, &Probe::first);
    // Had this replaced or added an entry, lobby.second would show up in the upPlayerInfo round.
    // The LoginSucess list is separate, so the lobby may be entered there with another method.
    user->addUpPlayerInfoCB(lobby, &Probe::second);  // the target is listed: nothing changes
    user->addUpPlayerInfoCB(panel, &Probe::second);
    user->addLoginSucessCB(lobby, &Probe::second);
    GlobalUserInfo::getInstance()->upPlayerInfo();
    GlobalUserInfo::getInstance()->LoginSucess();
    EXPECT_EQ(calls, (std::vector<std::string>{"lobby.first", "panel.second", "lobby.second"}));

    calls.clear();
    // The lobby removes itself in the middle of the round. The panel after it still has to be
    // called, and the LoginSucess round that follows has to find no lobby entry.
    lobby->onCall = [&] { user->delCallByPoint(lobby); };
    GlobalUserInfo::getInstance()->upPlayerInfo();
    GlobalUserInfo::getInstance()->LoginSucess();
    EXPECT_EQ(calls, (std::vector<std::string>{"lobby.first", "panel.second"}))
        << "the lobby left both lists from inside its own callback";

    calls.clear();
    user->addUpPlayerInfoCB(lobby, &Probe::first);  // now after the panel
    // Ignored again, because the panel never left the list. Its entry still names second, which is
    // why panel.second and not panel.first is expected below.
    user->addUpPlayerInfoCB(panel, &Probe::first);
    lobby->onCall = nullptr;
    // The panel is now ahead of the lobby, so it removes and frees a target that the running round
    // still has in its copy. Each entry therefore has to be checked against the live list before
    // it is called, or the round would call into a deleted node.
    panel->onCall = [&] {
        user->delCallByPoint(lobby);
        lobby->release();  // the lobby goes: it must not be called from the copy
        lobby = nullptr;
    };
    GlobalUserInfo::getInstance()->upPlayerInfo();
    EXPECT_EQ(calls, (std::vector<std::string>{"panel.second"}));

    user->delCallByPoint(panel);
    user->delCallByPoint(panel);  // a target without entries changes nothing
    calls.clear();
    GlobalUserInfo::getInstance()->upPlayerInfo();
    EXPECT_TRUE(calls.empty());
    // Released only after its entries are gone, so that no list keeps a pointer to a dead node.
    panel->release();
}

TEST_F(UserInfoTest, AccountInformationIsAskedAtOnceOrAfterTheDelay) {
    logOnAs(10001, "openid-9f8e", 1);
    // A delay of 0.01 counts as at once, just like 0: neither may leave a timer behind, and the
    // request goes out directly.
    for (float delay : {0.0f, 0.01f}) {
        SCOPED_TRACE(delay);
        const std::size_t before = plaza.countOf(3, svctest::kSubAccountInfo);
        user->reqAccountInfo(delay);
        EXPECT_EQ(TimerManager::getInstance().pendingCount(user), 0u);
        ASSERT_TRUE(
            runUntil([&] { return plaza.countOf(3, svctest::kSubAccountInfo) == before + 1; }));
    }
    const std::size_t before = plaza.countOf(3, svctest::kSubAccountInfo);
    // Checked at 0.45, 0.65 and 1.65 seconds: not yet sent, sent, and still sent only once. The
    // last check would show a timer that repeats.
    user->reqAccountInfo(0.5f);
    loop.runFor(0.45);
    EXPECT_EQ(plaza.countOf(3, svctest::kSubAccountInfo), before);
    loop.runFor(0.2);
    EXPECT_EQ(plaza.countOf(3, svctest::kSubAccountInfo), before + 1);
    loop.runFor(1.0);
    EXPECT_EQ(plaza.countOf(3, svctest::kSubAccountInfo), before + 1) << "once";
}

// The profile push after a WeiXin login: sent only when the global user info already holds
// the plaza logon of that same account; gender from WeiXin's sex (or kept), nickname and head
// address cut on a character boundary within their fields.
TEST_F(UserInfoTest, ProfilePushTable) {
    const std::string nick13 = "一二三四五六七八九十甲乙丙";  // 39 bytes of UTF-8
    const std::string gbNick = utility::utf8ToGb2312("李四");
    // The push depends on loggedOnAccount matching info.openid. In items, number 1 carries the
    // nickname and 10 the head address; an empty head address yields no item at all.
    struct Case {
        const char* name;
        uint32_t loggedOnId;
        const char* loggedOnAccount;
        uint8_t currentGender;
        WxUserInfo info;
        bool pushed;
        uint8_t gender;
        std::vector<ModifyItem> items;
    };
    // 20 characters of address plus 280 of filler make 300, of which 255 are expected to survive.
    const std::string head300 = "http://head.example/" + std::string(280, 'h');
    // WeiXin's sex 2 becomes gender 1 and sex 1 becomes gender 0; 0 and 7 leave the gender alone.
    // The first two cases start from the opposite gender, so a value that was merely kept would
    // show. The 39-byte nickname is cut to 30 bytes, ten whole characters, as an eleventh would
    // need 33.
    const std::vector<Case> cases = {
        {"same account, female",
         10001,
         "openid-9f8e",
         0,
         {"openid-9f8e", "张三", 2, "", "", "", "http://h/0", ""},
         true,
         1,
         {{1, "张三"}, {10, "http://h/0"}}},
        {"same account, male",
         10001,
         "openid-9f8e",
         1,
         {"openid-9f8e", "张三", 1, "", "", "", "", ""},
         true,
         0,
         {{1, "张三"}}},
        {"sex not given keeps the gender",
         10001,
         "openid-9f8e",
         1,
         {"openid-9f8e", "n", 0, "", "", "", "", ""},
         true,
         1,
         {{1, "n"}}},
        {"odd sex keeps the gender",
         10001,
         "openid-9f8e",
         0,
         {"openid-9f8e", "n", 7, "", "", "", "", ""},
         true,
         0,
         {{1, "n"}}},
        {"long nickname cut between characters",
         10001,
         "openid-9f8e",
         0,
         {"openid-9f8e", nick13, 1, "", "", "", head300, ""},
         true,
         0,
         {{1, nick13.substr(0, 30)}, {10, head300.substr(0, 255)}}},
        {"GB2312 nickname converted",
         10001,
         "openid-9f8e",
         0,
         {"openid-9f8e", gbNick, 1, "", "", "", "", ""},
         true,
         0,
         {{1, "李四"}}},
        {"before the first plaza logon",
         0,
         "",
         0,
         {"openid-9f8e", "张三", 2, "", "", "", "", ""},
         false,
         0,
         {}},
        {"another account is logged on",
         10002,
         "openid-other",
         0,
         {"openid-9f8e", "张三", 2, "", "", "", "", ""},
         false,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logOnAs(c.loggedOnId, c.loggedOnAccount, c.currentGender);
        const std::size_t before = modifies();
        user->onWxLoginSuccess(c.info);
        // The refresh flag clears on a successful WeiXin login even when no profile is pushed.
        EXPECT_EQ(user->getRefreshToken(), 0);
        if (!c.pushed) {
            settle(0.1);
            EXPECT_EQ(modifies(), before);
            continue;
        }
        ASSERT_TRUE(modifiesReach(before + 1));
        const auto frames = plaza.receivedOf(3, svctest::kSubModify);
        const auto& frame = frames.back();
        // 1 byte of gender, 4 of user id and 33 of password make 38; the items follow after that.
        ASSERT_GE(frame.body.size(), 38u);
        EXPECT_EQ(frame.body[0], c.gender);
        framework::ByteReader header(frame.body.data(), frame.body.size());
        header.skip(1);
        EXPECT_EQ(header.u32(), c.loggedOnId);
        EXPECT_EQ(header.fixedText(33), svctest::kLogonPassword);
        EXPECT_EQ(svctest::modifyItems(frame.body), c.items);
    }
}

// The rejoin check: the plaza's answer, the server list and the query's connection decide
// between reconnecting to the running game and going back to the lobby.
TEST_F(UserInfoTest, RejoinTable) {
    // Lists one server under the room's port, so a rejoin can be seen as a real connection to the
    // room.
    ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(svctest::kRoomServerId, 407, room.port(), 8));
    room.acceptLogon({});
    logOnAs(10001, "openid-9f8e", 1);
    struct Case {
        const char* name;
        uint32_t serverId;
        bool rejoined;
    };
    // The wide id guards against a cut to 16 bits: 0x10005 would turn into 5 and match a listed
    // server 5. The rejoining case stands last because its wait looks at the room's total logon
    // count, which a logon from an earlier case would satisfy.
    const Case cases[] = {
        {"no running game", 0, false},
        {"server not listed", 99, false},
        {"id wider than 16 bits whose low bits name a listed server",
         0x10000u + svctest::kRoomServerId, false},
        {"listed server", svctest::kRoomServerId, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // Going back to the lobby sets this flag to 1 in the scene manager double, so it has to be
        // reset for each case to journal flag=0.
        user->m_iLobbyState = 0;
        plaza.setInGameServer(10001, c.serverId);
        LoadingOverlay::getInstance()->show();
        // Compared after the settle to show that no connection to the room was even tried.
        const std::size_t roomSessions = room.sessionCount();
        testing_support::LogCapture log;
        user->checkInGameServer();
        if (!c.rejoined) {
            ASSERT_TRUE(runUntil([&] { return !journal.empty(); }));
            EXPECT_EQ(journal, (std::vector<std::string>{"GameBackScence flag=0"}));
            EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
            settle();
            EXPECT_EQ(room.sessionCount(), roomSessions);
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return room.countOf(1, 1) > 0; }));
        EXPECT_TRUE(journal.empty()) << "no lobby call on a rejoin";
        EXPECT_EQ(rooms->getServerItem()->GetServerID(), svctest::kRoomServerId);
        EXPECT_TRUE(log.contains("UserInfo::ScenceManagerBase"));
        const auto query = plaza.receivedOf(3, 305);
        ASSERT_FALSE(query.empty());
        // The query carries the user id as four little-endian bytes: 10001 is 0x2711, hence 11 27
        // 00 00.
        EXPECT_EQ(query.back().body, (std::vector<uint8_t>{0x11, 0x27, 0x00, 0x00}));
    }
}

TEST_F(UserInfoTest, RejoinQueryFailuresGoToTheSceneManager) {
    logOnAs(10001, "openid-9f8e", 1);
    // The plaza takes the query and hangs up without an answer, so the connection itself had
    // succeeded.
    plaza.on(3, 305,
             [](peers::PeerSession& session, const peers::ReceivedFrame&) { session.drop(); });
    user->checkInGameServer();
    ASSERT_TRUE(runUntil([&] { return !journal.empty(); }));
    EXPECT_EQ(journal, (std::vector<std::string>{"SocketError 0"}))
        << "closed while the query waited";

    journal.clear();
    // With the plaza stopped, the connect itself fails. The error number depends on the operating
    // system, so only the prefix is compared, along with the fact that it is not 0.
    plaza.stop();
    user->checkInGameServer();
    ASSERT_TRUE(runUntil([&] { return !journal.empty(); }));
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0], "SocketError 0") << "a refused connect reports its error code";
    EXPECT_EQ(journal[0].rfind("SocketError ", 0), 0u);
}

// The location lookup after an account-information report: when it asks, with what, and what
// the plaza gets for each kind of answer.
TEST_F(UserInfoTest, LocationAnswerTable) {
    struct Case {
        const char* name;
        std::string answer;
        int status;
        std::string pushed;  // empty: nothing pushed
    };
    const std::string longCity(30, 'c');
    // A missing province still leaves the hyphen in front of the city. HTTP status 500 blocks the
    // push even with a good body. In the last case 6 + 1 + 9 + 2 + 21 = 39 bytes are cut to 30,
    // since the next character would bring the text to 33.
    const Case cases[] = {
        {"good", svctest::kLocationAnswer, 200, "湖南省-长沙市"},
        {"status not 0", R"({"status":311,"result":{"ad_info":{"province":"P","city":"C"}}})", 200,
         ""},
        {"no result", R"({"status":0})", 200, ""},
        {"ad_info not an object", R"({"status":0,"result":{"ad_info":[1]}})", 200, ""},
        {"not JSON", "<html/>", 200, ""},
        {"server error", svctest::kLocationAnswer, 500, ""},
        {"province missing", R"({"status":0,"result":{"ad_info":{"city":"长沙市"}}})", 200,
         "-长沙市"},
        {"39 bytes cut between characters",
         R"({"status":0,"result":{"ad_info":{"province":"湖南","city":"长沙市ab岳麓区麓山南路"}}})",
         200, "湖南-长沙市ab岳麓区麓"},
    };
    logOnAs(10001, "openid-9f8e", 1);
    // The IP field holds more text after the address here, and a lookup still has to go out.
    framework::setFixedText(global().szLogonIp, "58.20.1.9 湖南电信");
    // Account requests only clear the sent flag here; their answers would look up again.
    plaza.on(3, svctest::kSubAccountInfo, [](peers::PeerSession&, const peers::ReceivedFrame&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that pushed leaves the flag at 1, and then the next upPlayerInfo would not look
        // anything up.
        user->reqAccountInfo(0);  // clears the sent flag
        const std::size_t lookups = web.requestsTo(player_location::kPath).size();
        const std::size_t before = modifies();
        // Queued for one request only, so each case gets its own answer.
        web.queueReply(player_location::kPath, svctest::jsonReply(c.answer, c.status));
        GlobalUserInfo::getInstance()->upPlayerInfo();
        ASSERT_TRUE(
            runUntil([&] { return web.requestsTo(player_location::kPath).size() == lookups + 1; }));
        if (c.pushed.empty()) {
            settle(0.15);
            EXPECT_EQ(modifies(), before);
            // The flag stays 0 after a useless answer, which leaves the next change free to ask
            // again.
            EXPECT_EQ(user->getSendAddress(), 0);
            continue;
        }
        ASSERT_TRUE(modifiesReach(before + 1));
        EXPECT_EQ(user->getSendAddress(), 1);
        const auto frames = plaza.receivedOf(3, svctest::kSubModify);
        const auto& frame = frames.back();
        EXPECT_EQ(frame.body[0], 1) << "the gender stays";
        // Item 3 carries the place, and it has to be the only item, so the push changes neither
        // nickname nor head address.
        EXPECT_EQ(svctest::modifyItems(frame.body), (std::vector<ModifyItem>{{3, c.pushed}}));
    }
}

TEST_F(UserInfoTest, LocationIsAskedUntilPushedAndAgainAfterEachAccountRequest) {
    logOnAs(10001, "openid-9f8e", 1);
    GlobalUserInfo::getInstance()->upPlayerInfo();
    settle();
    EXPECT_TRUE(web.requestsTo(player_location::kPath).empty()) << "no IP text yet";

    framework::setFixedText(global().szLogonIp, "58.20.1.9");
    // The delay keeps the first lookup open while the second event arrives. The sent flag is set
    // by the push and not by the question, so both lookups go out.
    peers::FakeWebServer::Reply slow = svctest::jsonReply(svctest::kLocationAnswer);
    slow.delaySeconds = 0.1;
    web.setReply(player_location::kPath, slow);
    GlobalUserInfo::getInstance()->upPlayerInfo();
    GlobalUserInfo::getInstance()->upPlayerInfo();
    ASSERT_TRUE(modifiesReach(2)) << "two lookups in flight: both answers push";
    EXPECT_EQ(web.requestsTo(player_location::kPath).size(), 2u);

    GlobalUserInfo::getInstance()->upPlayerInfo();
    settle(0.2);
    EXPECT_EQ(web.requestsTo(player_location::kPath).size(), 2u) << "pushed: no more lookups";

    // The call clears the sent flag, and the reply brings the IP text and raises the change event.
    // The plaza's normal answer is left in place here because that reply is what is being tested.
    user->reqAccountInfo(0);
    ASSERT_TRUE(runUntil([&] { return web.requestsTo(player_location::kPath).size() == 3u; }))
        << "the account-information reply reports a change, which looks the location up again";
}

// UserInfo's own flags, event by event.
TEST_F(UserInfoTest, FlagTable) {
    engine::SettingsStore& store = *engine::SettingsStore::getInstance();
    struct Step {
        const char* event;
        std::function<void()> run;
        int refresh;
        int sendAddress;
    };
    framework::setFixedText(global().szLogonIp, "58.20.1.9");
    web.setJson(player_location::kPath, svctest::kLocationAnswer);
    // The steps build on one another, each starting from the flags the previous one left, so their
    // order matters. A WeiXin success always clears the refresh flag, while a failure sets it only
    // when no access token is stored. An account request clears only the sent flag.
    const std::vector<Step> steps = {
        {"made without a stored token", [] {}, 1, 0},
        {"WeiXin login fails, no token stored", [&] { user->onWxLoginFail("x"); }, 1, 0},
        {"WeiXin login succeeds", [&] { user->onWxLoginSuccess(WxUserInfo{}); }, 0, 0},
        {"a location is pushed",
         [&] {
             GlobalUserInfo::getInstance()->upPlayerInfo();
             // A failed assertion leaves only this lambda; the flag checks after the step then
             // report the failure as well.
             ASSERT_TRUE(runUntil([&] { return user->getSendAddress() == 1; }));
         },
         0, 1},
        {"account information asked", [&] { user->reqAccountInfo(0); }, 0, 0},
        {"token stored, WeiXin login fails",
         [&] {
             store.setProtectedString(weixin_settings::kAccessToken, "AT");
             user->onWxLoginFail("x");
         },
         0, 0},
        {"token gone, WeiXin login fails",
         [&] {
             store.setProtectedString(weixin_settings::kAccessToken, "");
             user->onWxLoginFail("x");
         },
         1, 0},
    };
    EXPECT_EQ(user->m_iLobbyState, 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        step.run();
        EXPECT_EQ(user->getRefreshToken(), step.refresh);
        EXPECT_EQ(user->getSendAddress(), step.sendAddress);
    }

    // The token has to be stored before the new object is made, because the constructor reads it.
    // The fixture's own pointer takes the new object, which also becomes the sink of
    // GlobalUserInfo.
    delete user;
    store.setProtectedString(weixin_settings::kAccessToken, "AT");
    user = new UserInfo();
    EXPECT_EQ(user->getRefreshToken(), 0) << "made with a stored token";
    EXPECT_EQ(GlobalUserInfo::getInstance()->getSink(), user);
}

// The countdown never runs by itself; stepped by hand it counts down to the margin and then
// starts one countdown refresh.
TEST_F(UserInfoTest, TokenCountdown) {
    engine::SettingsStore& store = *engine::SettingsStore::getInstance();
    // The lifetime is read from the settings when the login succeeds, so it has to be stored
    // before that call.
    store.setFloat(weixin_settings::kExpiresIn, 12.0f);
    store.setProtectedString(weixin_settings::kRefreshToken, "RT");
    user->onWxLoginSuccess(WxUserInfo{});
    EXPECT_FLOAT_EQ(user->getTokenTime(), 12.0f);
    // Thirty seconds are more than the whole lifetime, so a running countdown would certainly have
    // moved and sent a refresh.
    loop.runFor(30.0);
    EXPECT_FLOAT_EQ(user->getTokenTime(), 12.0f) << "registered paused";
    EXPECT_TRUE(web.requests().empty());

    // The refresh is answered with an error, so no new token arrives to clear the flag again.
    web.queueReply(FakeWebServer::kRefreshTokenPath, svctest::jsonReply(R"({"errcode":40030})"));
    // 12 - 1 - 1.5 leaves 9.5, still above the margin; the next second takes it to 8.5, which sets
    // the refresh flag.
    user->update(1.0f);
    user->update(1.5f);
    EXPECT_FLOAT_EQ(user->getTokenTime(), 9.5f);
    EXPECT_EQ(user->getRefreshToken(), 0);
    user->update(1.0f);
    EXPECT_EQ(user->getRefreshToken(), 1);
    // One more step while the flag is set must not start a second refresh; the request count at
    // the end confirms it.
    user->update(1.0f);
    ASSERT_TRUE(runUntil([&] { return user->getRefreshToken() == 1 && !web.requests().empty(); }));
    settle();
    EXPECT_EQ(web.requestsTo(FakeWebServer::kRefreshTokenPath).size(), 1u);
}

TEST_F(UserInfoTest, GettersReadTheGlobalUserInfo) {
    // The values differ from field to field, so a getter that reads the wrong one shows up.
    logOnAs(10001, "openid-9f8e", 1);
    global().dwGameID = 200001;
    framework::setFixedText(global().szNickName, "张三");
    framework::setFixedText(global().szHeadHttp, "http://h/0");
    framework::setFixedText(global().szLogonIp, "58.20.1.9");
    framework::setFixedText(global().szUserChannel, "ch");
    framework::setFixedText(global().szPhoneNumber, "13800000000");
    GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserInsure = 12;
    // Negative, so that a score passed through an unsigned type would not go unnoticed.
    GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserScore = -5;
    EXPECT_EQ(user->getUserID(), 10001u);
    EXPECT_EQ(user->getGameID(), 200001u);
    EXPECT_EQ(user->getGender(), 1);
    EXPECT_EQ(user->getAccounts(), "openid-9f8e");
    EXPECT_EQ(user->getUserNicName(), "张三");
    EXPECT_EQ(user->getHeadHttp(), "http://h/0");
    EXPECT_EQ(user->getUserIP(), "58.20.1.9");
    EXPECT_EQ(user->getUserChannel(), "ch");
    EXPECT_EQ(user->getPhoneNumber(), "13800000000");
    EXPECT_EQ(user->getUserInsure(), 12);
    EXPECT_EQ(user->getUserScore(), -5);
}

}  // namespace
