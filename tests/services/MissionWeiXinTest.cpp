/*
 * Tests the WeiXin login mission: which requests it sends, when it asks the Java part for an
 * authorisation, what it stores and what it tells its sinks. Each test gets a fresh mission with
 * two sinks that write into one journal, a fake web server over TLS and a scripted Java part. A
 * typical test queues web answers, starts a login or calls a bridge callback, pumps engine frames
 * until the journal has enough lines, and then checks the journal, the requests and the settings.
 * Failures that come straight from the bridge are in the journal when the call returns, whereas
 * outcomes that depend on a web answer need the pumping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/WebServices.h"
#include "services/MissionWeiXin.h"
#include "services/ServicesTestSupport.h"
#include "services/WeiXinSettings.h"
#include "support/EngineHarness.h"
#include "peers/FakeWebServer.h"

namespace {

using svctest::JournalSink;
using peers::FakeWebServer;
using Reply = FakeWebServer::Reply;

// Goes into the settings, from which the refresh request takes its app id. The token request uses
// the first field of the grant text instead.
constexpr const char* kAppId = "wx0123456789abcdef";
constexpr const char* kGrant = "wx0123456789abcdef:app-secret-77:auth-code-55:authorization_code";

constexpr const char* kTokenAnswer =
    R"({"access_token":"AT-fresh-1","expires_in":7200,"refresh_token":"RT-fresh-1",)"
    R"("openid":"openid-9f8e","scope":"snsapi_userinfo","unionid":"union-4d"})";
// Sex is 2 here, so a value that was really read differs from the 0 that a missing or unusable
// member gives.
constexpr const char* kUserAnswer =
    R"({"openid":"openid-9f8e","nickname":"张三","sex":2,"province":"湖南","city":"长沙",)"
    R"("country":"中国","headimgurl":"http://head.example/abc/0","privilege":[],"unionid":"union-4d"})";
// A refusal arrives as an ordinary answer with status 200; only the non-zero errcode marks it.
constexpr const char* kErrorAnswer = R"({"errcode":40030,"errmsg":"invalid refresh_token"})";

Reply json(const std::string& body, int status = 200) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

engine::SettingsStore& store() {
    return *engine::SettingsStore::getInstance();
}

class MissionWeiXinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web.startTls("IP:127.0.0.1"));
        client = std::make_unique<svctest::TrustingWebClient>(web);
        store().setString(framework::kWeiXinApiAddressKey, web.baseAddress());
        store().setString(weixin_settings::kAppIdKey, kAppId);
        bridge::setJavaBridge(&javaPart);
        delete MissionWeiXin::pInstance();  // a fresh mission, without earlier sinks
        mission = new MissionWeiXin();
        // The order of these two calls fixes the order of the journal lines: first is told before
        // second.
        mission->setMissionSink(&first);
        mission->setMissionSink(&second);
    }

    void TearDown() override {
        // A test that deletes the mission itself must leave this pointer null or set to the new
        // instance, or it would be deleted twice.
        delete mission;
        bridge::setJavaBridge(nullptr);
        bridge::setJavaBridgeCallbacks(nullptr);
    }

    // Writes all three values to the protected store, as a finished login would leave them.
    // Nothing is flushed here, so a test that looks at the files has to flush first.
    void storeLogin(const std::string& access, const std::string& openid,
                    const std::string& refresh) {
        store().setProtectedString(weixin_settings::kAccessToken, access);
        store().setProtectedString(weixin_settings::kRefreshToken, refresh);
        store().setProtectedString(weixin_settings::kOpenId, openid);
    }

    // Each outcome adds one line per registered sink, so with the two sinks of SetUp one login
    // outcome means a count of 2.
    bool runUntilJournal(std::size_t count) {
        return svctest::pumpUntil([&] { engine.frame(); }, [&] { return journal.size() >= count; });
    }
    // Gives surplus requests or reports a short time to appear; without it a check that nothing
    // more happened could pass too early.
    void settle() {
        svctest::pumpFor([&] { engine.frame(); }, 0.05);
    }

    // Lists the paths of the requests since the server started, in order. A test that runs several
    // logins has to cut off the earlier ones itself.
    std::vector<std::string> paths() const {
        std::vector<std::string> seen;
        for (const auto& request : web.requests()) {
            seen.push_back(request.path);
        }
        return seen;
    }

    // The client is built from web and the sinks from journal, so those are declared first and
    // outlive them on destruction.
    testing_support::EngineHarness engine;
    svctest::TempSettings settings;
    FakeWebServer web;
    std::unique_ptr<svctest::TrustingWebClient> client;
    bridge::DesktopJavaBridge javaPart;
    std::vector<std::string> journal;
    JournalSink first{"first", journal};
    JournalSink second{"second", journal};
    MissionWeiXin* mission = nullptr;
};

// The login chain: what is stored, how the Java part answers, what WeiXin answers; then the
// requests, the authorisations asked for, what each sink heard and what stays stored.
struct ChainCase {
    // Shown through SCOPED_TRACE, so a failed check names its row.
    const char* name;
    bool stored;  // an access token, openid and refresh token from an earlier login
    // Grant answers the authorisation with kGrant and Fail reports that the user cancelled. Silent
    // gives no answer and is used in the rows that expect no authorisation at all.
    enum { Grant, Fail, Silent } javaPart;
    std::vector<std::pair<const char*, Reply>> answers;  // one per request, in order
    std::vector<std::string> paths;
    // How many times LoginWX must have been called on the Java part, 0 when the stored login is
    // enough.
    std::size_t authorisations;
    std::vector<std::string> heard;
    // Read from the protected store once the login has ended; empty after a failure that clears
    // the login, the old value after one that leaves it alone.
    std::string accessAfter;
    std::string openidAfter;
};

const std::vector<ChainCase>& chainCases() {
    // The rows separate failures that look alike. A refresh refused with an errcode falls back to
    // the authorisation, but a refresh answer that is not JSON ends the login and keeps the old
    // token and openid. A token answer with an errcode still leads to the user record request,
    // whose refusal then ends the login, while a token answer with status 500 stops the chain at
    // once.
    static const std::vector<ChainCase> cases = {
        {"authorised, both answers good",
         false,
         ChainCase::Grant,
         {{FakeWebServer::kAccessTokenPath, json(kTokenAnswer)},
          {FakeWebServer::kUserInfoPath, json(kUserAnswer)}},
         {FakeWebServer::kAccessTokenPath, FakeWebServer::kUserInfoPath},
         1,
         {"first:ok:openid-9f8e", "second:ok:openid-9f8e"},
         "AT-fresh-1",
         "openid-9f8e"},
        {"stored login, refresh accepted",
         true,
         ChainCase::Silent,
         {{FakeWebServer::kRefreshTokenPath, json(kTokenAnswer)},
          {FakeWebServer::kUserInfoPath, json(kUserAnswer)}},
         {FakeWebServer::kRefreshTokenPath, FakeWebServer::kUserInfoPath},
         0,
         {"first:ok:openid-9f8e", "second:ok:openid-9f8e"},
         "AT-fresh-1",
         "openid-9f8e"},
        {"stored login, refresh refused, then authorised",
         true,
         ChainCase::Grant,
         {{FakeWebServer::kRefreshTokenPath, json(kErrorAnswer)},
          {FakeWebServer::kAccessTokenPath, json(kTokenAnswer)},
          {FakeWebServer::kUserInfoPath, json(kUserAnswer)}},
         {FakeWebServer::kRefreshTokenPath, FakeWebServer::kAccessTokenPath,
          FakeWebServer::kUserInfoPath},
         1,
         {"first:ok:openid-9f8e", "second:ok:openid-9f8e"},
         "AT-fresh-1",
         "openid-9f8e"},
        {"authorisation failed in the Java part",
         false,
         ChainCase::Fail,
         {},
         {},
         1,
         {"first:fail:用户取消", "second:fail:用户取消"},
         "",
         ""},
        {"user record refused",
         false,
         ChainCase::Grant,
         {{FakeWebServer::kAccessTokenPath, json(kTokenAnswer)},
          {FakeWebServer::kUserInfoPath,
           json(R"({"errcode":40001,"errmsg":"invalid credential"})")}},
         {FakeWebServer::kAccessTokenPath, FakeWebServer::kUserInfoPath},
         1,
         {"first:fail:erro = -1", "second:fail:erro = -1"},
         "",
         ""},
        {"token answer missing (server error)",
         false,
         ChainCase::Grant,
         {{FakeWebServer::kAccessTokenPath, json("{}", 500)}},
         {FakeWebServer::kAccessTokenPath},
         1,
         {"first:fail:erro = -1", "second:fail:erro = -1"},
         "",
         ""},
        {"refresh answer not JSON",
         true,
         ChainCase::Silent,
         {{FakeWebServer::kRefreshTokenPath, json("<html>busy</html>")}},
         {FakeWebServer::kRefreshTokenPath},
         0,
         {"first:fail:erro = -1", "second:fail:erro = -1"},
         "AT-old",
         "openid-old"},
        {"token answer with an error code stores empties, user record then refused",
         false,
         ChainCase::Grant,
         {{FakeWebServer::kAccessTokenPath, json(R"({"errcode":40029,"errmsg":"invalid code"})")},
          {FakeWebServer::kUserInfoPath,
           json(R"({"errcode":41001,"errmsg":"access_token missing"})")}},
         {FakeWebServer::kAccessTokenPath, FakeWebServer::kUserInfoPath},
         1,
         {"first:fail:erro = -1", "second:fail:erro = -1"},
         "",
         ""},
        {"user record without errcode counts as success",
         false,
         ChainCase::Grant,
         {{FakeWebServer::kAccessTokenPath, json(kTokenAnswer)},
          {FakeWebServer::kUserInfoPath, json(R"({"openid":"openid-9f8e"})")}},
         {FakeWebServer::kAccessTokenPath, FakeWebServer::kUserInfoPath},
         1,
         {"first:ok:openid-9f8e", "second:ok:openid-9f8e"},
         "AT-fresh-1",
         "openid-9f8e"},
    };
    return cases;
}

TEST_F(MissionWeiXinTest, LoginChainTable) {
    // The rows run one after another on the same mission, server and store, so each one first
    // resets the journal, the recorded Java calls and the stored login.
    for (const ChainCase& c : chainCases()) {
        SCOPED_TRACE(c.name);
        journal.clear();
        javaPart.clearCalls();
        storeLogin(c.stored ? "AT-old" : "", c.stored ? "openid-old" : "",
                   c.stored ? "RT-old" : "");
        store().setString(weixin_settings::kUnionId, "");
        if (c.javaPart == ChainCase::Grant) {
            javaPart.answerLoginWith(kGrant);
        } else if (c.javaPart == ChainCase::Fail) {
            javaPart.failLoginWith("用户取消");
        } else {
            javaPart.leaveLoginUnanswered();
        }
        for (const auto& [path, reply] : c.answers) {
            web.queueReply(path, reply);
        }
        // The server's request list grows over the whole table. The first row makes 2 requests, so
        // the second starts with before = 2 and drops those two from what it compares.
        const std::size_t before = web.requests().size();

        mission->logonWeiXin();
        ASSERT_TRUE(runUntilJournal(c.heard.size()));
        // The journal already has its expected length here; the extra frames let a doubled report
        // or an unexpected request show up in the checks below.
        settle();

        std::vector<std::string> seen = paths();
        seen.erase(seen.begin(), seen.begin() + static_cast<long>(before));
        EXPECT_EQ(seen, c.paths);
        EXPECT_EQ(javaPart.callCount("LoginWX"), c.authorisations);
        EXPECT_EQ(journal, c.heard);
        EXPECT_EQ(store().getProtectedString(weixin_settings::kAccessToken), c.accessAfter);
        EXPECT_EQ(store().getProtectedString(weixin_settings::kOpenId), c.openidAfter);
    }
}

// Follows one good login from the grant text to the stored values. The two tokens and the openid
// may be read back only through the protected getters, while the union id and the expiry time are
// kept as plain settings.
TEST_F(MissionWeiXinTest, GoodLoginHandsTheWholeRecordToEverySinkAndStoresTokensOnlyProtected) {
    javaPart.answerLoginWith(kGrant);
    web.queueReply(FakeWebServer::kAccessTokenPath, json(kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, json(kUserAnswer));
    mission->logonWeiXin();
    ASSERT_TRUE(runUntilJournal(2));

    ASSERT_EQ(first.records.size(), 1u);
    const WxUserInfo& info = first.records[0];
    EXPECT_EQ(info.openid, "openid-9f8e");
    EXPECT_EQ(info.nickname, "张三");
    EXPECT_EQ(info.sex, 2);
    EXPECT_EQ(info.province, "湖南");
    EXPECT_EQ(info.city, "长沙");
    EXPECT_EQ(info.country, "中国");
    EXPECT_EQ(info.headimgurl, "http://head.example/abc/0");
    EXPECT_EQ(info.unionid, "union-4d");
    ASSERT_EQ(second.records.size(), 1u);
    // The second sink gets the record too, not just the news of a success.
    EXPECT_EQ(second.records[0].openid, info.openid);

    const auto token = web.requestsTo(FakeWebServer::kAccessTokenPath);
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(token[0].query,
              "appid=wx0123456789abcdef&secret=app-secret-77&code=auth-code-55&grant_type="
              "authorization_code");
    const auto user = web.requestsTo(FakeWebServer::kUserInfoPath);
    ASSERT_EQ(user.size(), 1u);
    // Both values come from the token answer, which shows that the second request is built from
    // the result of the first.
    EXPECT_EQ(user[0].query, "access_token=AT-fresh-1&openid=openid-9f8e");

    EXPECT_EQ(store().getProtectedString(weixin_settings::kRefreshToken), "RT-fresh-1");
    EXPECT_FLOAT_EQ(store().getFloat(weixin_settings::kExpiresIn), 7200.0f);
    EXPECT_EQ(store().getString(weixin_settings::kUnionId), "union-4d");
    // The tokens and the openid never reach the plain file, nor the protected file in the clear.
    EXPECT_EQ(store().getString(weixin_settings::kAccessToken), "");
    EXPECT_EQ(store().getProtectedString(weixin_settings::kOpenId), "openid-9f8e");
    const std::string plain = settings.fileText(engine::SettingsStore::kValuesFileName);
    const std::string sealed = settings.fileText(engine::SettingsStore::kProtectedFileName);
    for (const char* secret : {"AT-fresh-1", "RT-fresh-1", "openid-9f8e"}) {
        EXPECT_EQ(plain.find(secret), std::string::npos) << secret;
        EXPECT_EQ(sealed.find(secret), std::string::npos) << secret;
    }
    // The key name is readable in the sealed file, which proves that the file was written and that
    // the searches above did not merely run over empty text.
    EXPECT_NE(sealed.find("access_token"), std::string::npos);
}

// A stored access token and openid are enough to try a refresh, even with no refresh token.
// WeiXin's refusal then leads to the authorisation.
TEST_F(MissionWeiXinTest, RefreshSendsTheAppIdAndTheStoredRefreshTokenEvenWhenEmpty) {
    storeLogin("AT-old", "openid-old", "");
    web.queueReply(FakeWebServer::kRefreshTokenPath, json(kErrorAnswer));
    mission->logonWeiXin();
    // Waits for the Java call and not for the journal, because no sink is told anything in this
    // case.
    ASSERT_TRUE(svctest::pumpUntil([&] { engine.frame(); },
                                   [&] { return javaPart.callCount("LoginWX") > 0; }));
    settle();
    const auto refresh = web.requestsTo(FakeWebServer::kRefreshTokenPath);
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].query, "appid=wx0123456789abcdef&grant_type=refresh_token&refresh_token=");
    EXPECT_EQ(javaPart.callCount("LoginWX"), 1u)
        << "a refused refresh asks for the authorisation once";
    EXPECT_TRUE(journal.empty()) << "no sink hears anything until the Java part answers";
    const auto* login = javaPart.lastCall("LoginWX");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->args, (std::vector<std::string>{"", ""}));
}

// The access token alone does not count as a stored login: with the openid missing, the mission
// skips the refresh and turns to the Java part without any web request.
TEST_F(MissionWeiXinTest, StoredTokenWithoutOpenidAsksForTheAuthorisation) {
    storeLogin("AT-old", "", "RT-old");
    javaPart.leaveLoginUnanswered();
    mission->logonWeiXin();
    settle();
    EXPECT_EQ(javaPart.callCount("LoginWX"), 1u);
    EXPECT_TRUE(web.requests().empty());
}

// Authorisation texts from the Java part: the four fields go out as they are (an empty field
// too); any other field count is reported as a failure at once and sends nothing.
TEST_F(MissionWeiXinTest, AuthorisationTextsOfOtherFieldCountsFailAtOnce) {
    struct Case {
        const char* text;
        // The exact query expected on the wire. Empty fields keep their place, so "a::c:d" still
        // has four fields and gives "secret=" with nothing after it, and ":::" gives four empty
        // values.
        const char* query;  // empty: nothing may be sent
    };
    const Case cases[] = {
        {"a:b:c:d", "appid=a&secret=b&code=c&grant_type=d"},
        {"a::c:d", "appid=a&secret=&code=c&grant_type=d"},
        {"a:b:c", ""},
        {"a:b:c:d:e", ""},
        {"", ""},
        {":::", "appid=&secret=&code=&grant_type="},
    };
    // These answers stay in place for repeated requests, unlike queued ones, as several cases send
    // a request each. The token answer's errcode does not end the chain, so the user record needs
    // an answer as well.
    web.setJson(FakeWebServer::kAccessTokenPath, R"({"errcode":40029})");
    web.setJson(FakeWebServer::kUserInfoPath, R"({"errcode":40029})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        journal.clear();
        const std::size_t before = web.requestsTo(FakeWebServer::kAccessTokenPath).size();
        bridge::WxLoginGetAccessToken(c.text);
        if (std::string(c.query).empty()) {
            // No frame has been pumped since the callback, so the report must have been made
            // inside it.
            EXPECT_EQ(journal,
                      (std::vector<std::string>{"first:fail:erro = -1", "second:fail:erro = -1"}))
                << "reported at once, so the login screen does not wait";
            settle();
            EXPECT_EQ(web.requestsTo(FakeWebServer::kAccessTokenPath).size(), before);
            continue;
        }
        // Here the report comes only after both web answers: the token answer has an errcode, the
        // user record is still asked for, and its refusal produces the two lines.
        ASSERT_TRUE(runUntilJournal(2));
        const auto sent = web.requestsTo(FakeWebServer::kAccessTokenPath);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().query, c.query);
    }
}

// The text is split at the colons first and each field is encoded afterwards. The first field,
// "wx01&code=forged", becomes "wx01%26code%3Dforged" and so remains a single value of appid.
TEST_F(MissionWeiXinTest, QueryValuesArePercentEncodedSoTheyCannotAddPairs) {
    bridge::WxLoginGetAccessToken("wx01&code=forged:s e/c#r=t:c%d:authorization_code");
    // Waits on the server's side; only the request matters here, so the answer is not waited for.
    ASSERT_TRUE(web.waitForRequests(1));
    const auto sent = web.requestsTo(FakeWebServer::kAccessTokenPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query,
              "appid=wx01%26code%3Dforged&secret=s%20e%2Fc%23r%3Dt&code=c%25d&grant_type="
              "authorization_code");
    // The server must see one code parameter, and it must decode from "c%25d" back to "c%d".
    EXPECT_EQ(sent[0].params.count("code"), 1u);
    EXPECT_EQ(sent[0].param("code"), "c%d");
}

// The text has a colon of its own, which shows that failure texts are not split into fields like a
// grant. The sinks hear it before the callback returns.
TEST_F(MissionWeiXinTest, BridgeFailureTextReachesTheSinksUnchanged) {
    bridge::WxLoginGetFailToken("ERR_AUTH_DENIED:-4");
    EXPECT_EQ(journal, (std::vector<std::string>{"first:fail:ERR_AUTH_DENIED:-4",
                                                 "second:fail:ERR_AUTH_DENIED:-4"}));
}

TEST_F(MissionWeiXinTest, BridgeCallbacksMakeTheMissionWhenNoneExists) {
    delete mission;
    // Cleared so that the deleted mission is not deleted a second time in TearDown if the
    // assertion below ends the test.
    mission = nullptr;
    bridge::WxLoginGetFailToken("late");
    ASSERT_NE(MissionWeiXin::pInstance(), nullptr);
    // Takes over the instance made by the callback, so that TearDown deletes it.
    mission = MissionWeiXin::pInstance();
    EXPECT_TRUE(journal.empty()) << "the new mission has no sinks yet";
}

// Members of the user record that are missing or of another JSON kind read as empty or 0; an
// errcode counts as success only when it is missing or the integer 0.
TEST_F(MissionWeiXinTest, UserRecordMembersOfTheWrongKindReadAsEmpty) {
    struct Case {
        const char* name;
        // Null stands for the deep nesting body, which is built at run time in the loop.
        const char* body;
        bool success;
        int sex;
        // A std::string and not a C string, because one expected nickname is three bytes long with
        // a zero byte in the middle; a C string would end after the "a".
        std::string nickname;
        const char* unionid;
    };
    // The numbers are chosen to expose narrowing. 4294967298 is 2^32 + 2 and would turn into a
    // believable sex of 2 if cut to 32 bits, yet 0 is expected. An errcode of 0.5 would become 0,
    // a success, if it were truncated to an integer, yet a failure is expected.
    const Case cases[] = {
        {"sex as text", R"({"openid":"o","sex":"2","nickname":"n","unionid":"u"})", true, 0, "n",
         "u"},
        {"sex too wide", R"({"openid":"o","sex":4294967298,"nickname":"n"})", true, 0, "n", ""},
        {"nickname a number, unionid missing", R"({"openid":"o","sex":1,"nickname":7})", true, 1,
         "", ""},
        {"nested values", R"({"openid":"o","nickname":{"a":[1,2]},"unionid":["u"],"sex":[1]})",
         true, 0, "", ""},
        {"nickname with a zero byte", R"({"openid":"o","nickname":"a\u0000b"})", true, 0,
         std::string("a\0b", 3), ""},
        {"errcode zero", R"({"errcode":0,"openid":"o","sex":1})", true, 1, "", ""},
        {"errcode as text", R"({"errcode":"40001","openid":"o"})", false, 0, "", ""},
        {"errcode too wide", R"({"errcode":18446744073709551615,"openid":"o"})", false, 0, "", ""},
        {"errcode fraction", R"({"errcode":0.5,"openid":"o"})", false, 0, "", ""},
        {"top level array", R"([{"openid":"o"}])", false, 0, "", ""},
        {"trailing text", R"({"openid":"o"} x)", false, 0, "", ""},
        {"empty body", "", false, 0, "", ""},
        {"deep nesting", nullptr, false, 0, "", ""},
    };
    std::string deep(100000, '[');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        first.records.clear();
        // For the null body this gives an object whose member opens 100000 arrays and closes none.
        // The mission has to come back with an ordinary failure and not run out of stack while
        // parsing.
        const std::string body = c.body ? std::string(c.body) : "{\"a\":" + deep;
        web.queueReply(FakeWebServer::kUserInfoPath, json(body));
        // A leftover from before the request, so the last check can tell a union id that was
        // overwritten, even with an empty one, from one that was left alone.
        store().setString(weixin_settings::kUnionId, "stale");
        // Starts at the user record step directly, so no token answer has to be queued.
        mission->Req_UserInfo("AT", "o");
        ASSERT_TRUE(runUntilJournal(2));
        if (!c.success) {
            EXPECT_EQ(journal.front(), "first:fail:erro = -1");
            // A failed outcome delivers no record, so the field checks below apply to successes
            // only.
            continue;
        }
        ASSERT_EQ(first.records.size(), 1u);
        EXPECT_EQ(first.records[0].sex, c.sex);
        EXPECT_EQ(first.records[0].nickname, c.nickname);
        EXPECT_EQ(first.records[0].unionid, c.unionid);
        EXPECT_EQ(store().getString(weixin_settings::kUnionId), c.unionid)
            << "stored again from the record";
    }
}

// A refusal of the user record must wipe the whole stored login: both tokens, the expiry time, the
// openid and the union id. All five are filled first so that each check sees a real change.
TEST_F(MissionWeiXinTest, RefusedUserRecordClearsAllFiveKeys) {
    storeLogin("AT-old", "openid-old", "RT-old");
    store().setString(weixin_settings::kUnionId, "union-old");
    store().setFloat(weixin_settings::kExpiresIn, 7200.0f);
    web.queueReply(FakeWebServer::kUserInfoPath, json(R"({"errcode":40001})"));
    mission->Req_UserInfo("AT-old", "openid-old");
    ASSERT_TRUE(runUntilJournal(2));
    EXPECT_EQ(store().getProtectedString(weixin_settings::kAccessToken), "");
    EXPECT_EQ(store().getProtectedString(weixin_settings::kRefreshToken), "");
    // The default differs from the expected value, so this passes only if the key is still there
    // holding 0. The "x" defaults below work in the same way for the empty strings.
    EXPECT_EQ(store().getFloat(weixin_settings::kExpiresIn, -1.0f), 0.0f);
    EXPECT_EQ(store().getProtectedString(weixin_settings::kOpenId, "x"), "");
    EXPECT_EQ(store().getString(weixin_settings::kUnionId, "x"), "");
    // Written out, not only changed in memory.
    EXPECT_EQ(settings.fileText(engine::SettingsStore::kValuesFileName).find("openid-old"),
              std::string::npos);
}

// The openid is kept sealed. One that an earlier install left in the plain file still counts
// for the next login, and moves to the sealed form rather than being lost.
TEST_F(MissionWeiXinTest, AnOpenIdInThePlainFileMovesToTheSealedOneAndStillRefreshes) {
    store().setProtectedString(weixin_settings::kAccessToken, "AT-old");
    store().setProtectedString(weixin_settings::kRefreshToken, "RT-old");
    store().setString(weixin_settings::kOpenId, "openid-old");
    // Puts the openid into the plain file on disk before the login starts, so the search at the
    // end shows that it was taken out again.
    store().flush();
    web.queueReply(FakeWebServer::kRefreshTokenPath, json(kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, json(kUserAnswer));
    mission->logonWeiXin();
    ASSERT_TRUE(runUntilJournal(2));
    // Starting with the refresh path proves that the plain openid was accepted as part of a stored
    // login; without one the mission would have asked for the authorisation.
    EXPECT_EQ(paths(), (std::vector<std::string>{FakeWebServer::kRefreshTokenPath,
                                                 FakeWebServer::kUserInfoPath}));
    EXPECT_EQ(javaPart.callCount("LoginWX"), 0u) << "no new authorisation asked for";
    EXPECT_EQ(store().getProtectedString(weixin_settings::kOpenId), "openid-9f8e");
    // Getting the default back means that the plain key was removed, not just set to an empty
    // string.
    EXPECT_EQ(store().getString(weixin_settings::kOpenId, "none"), "none");
    const std::string plain = settings.fileText(engine::SettingsStore::kValuesFileName);
    EXPECT_EQ(plain.find("openid-old"), std::string::npos);
    EXPECT_EQ(plain.find("openid-9f8e"), std::string::npos);
}

// Three entry points that treat answers differently from logonWeiXin. A refusal of
// Req_RefreshToken ends in a failure report and a cleared login, with no fallback to the
// authorisation.
TEST_F(MissionWeiXinTest, CountdownRefreshAndAlternativeUserRecordHandling) {
    storeLogin("AT-old", "openid-old", "RT-old");
    web.queueReply(FakeWebServer::kRefreshTokenPath, json(kErrorAnswer));
    mission->Req_RefreshToken();
    ASSERT_TRUE(runUntilJournal(2));
    EXPECT_EQ(journal.front(), "first:fail:erro = -1");
    EXPECT_EQ(store().getProtectedString(weixin_settings::kOpenId), "")
        << "a refused countdown refresh empties the state";
    EXPECT_EQ(javaPart.callCount("LoginWX"), 0u);

    journal.clear();
    javaPart.leaveLoginUnanswered();
    web.queueReply(FakeWebServer::kUserInfoPath, json(R"({"errcode":40001})"));
    // Unlike Req_UserInfo, this variant answers a refusal by calling LoginWX, and the sinks hear
    // nothing until that is answered.
    mission->Req_UserInfoLog("AT", "o");
    ASSERT_TRUE(svctest::pumpUntil([&] { engine.frame(); },
                                   [&] { return javaPart.callCount("LoginWX") == 1; }));
    EXPECT_TRUE(journal.empty()) << "the alternative handling asks for the authorisation instead";

    web.queueReply(FakeWebServer::kRefreshTokenPath, json(kTokenAnswer));
    web.queueReply(FakeWebServer::kUserInfoPath, json(kUserAnswer));
    // An accepted refresh goes on to the user record and reports success like a normal login,
    // although the first part of this test emptied the stored openid.
    mission->Req_RefreshToken();
    ASSERT_TRUE(runUntilJournal(2));
    EXPECT_EQ(journal.front(), "first:ok:openid-9f8e");
}

TEST_F(MissionWeiXinTest, RestClearsBothTokensWithoutWriting) {
    storeLogin("AT-old", "openid-old", "RT-old");
    // Writes the login to disk first, so that the copy taken next is the state that restWeiXin
    // must leave unchanged in the file.
    store().flush();
    const std::string sealedBefore = settings.fileText(engine::SettingsStore::kProtectedFileName);
    mission->restWeiXin();
    // With "x" as the default, an empty result means that the token is kept as an empty value and
    // the key is not missing.
    EXPECT_EQ(store().getProtectedString(weixin_settings::kAccessToken, "x"), "");
    EXPECT_EQ(store().getProtectedString(weixin_settings::kRefreshToken, "x"), "");
    EXPECT_EQ(settings.fileText(engine::SettingsStore::kProtectedFileName), sealedBefore);
}

// Sinks: listed once, told in registration order, and a sink that leaves (or removes another)
// while the outcome is handed round is never called afterwards.
TEST_F(MissionWeiXinTest, SinkListRules) {
    // First is already registered by SetUp. Adding it again must have no effect, so the failure
    // below gives one line for it and not two.
    mission->setMissionSink(&first);
    bridge::WxLoginGetFailToken("x");
    EXPECT_EQ(journal, (std::vector<std::string>{"first:fail:x", "second:fail:x"}));

    journal.clear();
    mission->removeMissionSink(&first);
    // Removing and adding again moves first to the end of the list, which is why second is now
    // told before it.
    mission->setMissionSink(&first);
    bridge::WxLoginGetFailToken("y");
    EXPECT_EQ(journal, (std::vector<std::string>{"second:fail:y", "first:fail:y"}));

    journal.clear();
    // Second takes itself off the list while the outcome is being handed round; first, which comes
    // after it, must still get its turn.
    second.onEvent = [&] { mission->removeMissionSink(&second); };
    bridge::WxLoginGetFailToken("z");
    EXPECT_EQ(journal, (std::vector<std::string>{"second:fail:z", "first:fail:z"}));

    journal.clear();
    // Second removed itself in the previous round, so this empties the list. The next two calls
    // rebuild it with second in front, which lets second remove first before first is told.
    mission->removeMissionSink(&first);
    mission->setMissionSink(&second);
    mission->setMissionSink(&first);
    second.onEvent = [&] { mission->removeMissionSink(&first); };
    bridge::WxLoginGetFailToken("w");
    EXPECT_EQ(journal, (std::vector<std::string>{"second:fail:w"}))
        << "first was removed before its turn";
    // First was the last sink set and has been removed, so the getter gives null, even though
    // second has not been removed since it was added again.
    EXPECT_EQ(mission->getMissionSink(), nullptr);
}

// Two logins started back to back are neither merged nor dropped. Each sends its own refresh and
// user record request, and with two sinks the two outcomes make 4 journal lines.
TEST_F(MissionWeiXinTest, TwoLoginsAtOnceEachEndWithTheirOwnReport) {
    storeLogin("AT-old", "openid-old", "RT-old");
    web.setJson(FakeWebServer::kRefreshTokenPath, kTokenAnswer);
    web.setJson(FakeWebServer::kUserInfoPath, kUserAnswer);
    mission->logonWeiXin();
    mission->logonWeiXin();
    ASSERT_TRUE(runUntilJournal(4));
    settle();
    EXPECT_EQ(web.requestsTo(FakeWebServer::kRefreshTokenPath).size(), 2u);
    EXPECT_EQ(web.requestsTo(FakeWebServer::kUserInfoPath).size(), 2u);
    EXPECT_EQ(first.records.size(), 2u);
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(MissionWeiXinTest, AnswersToAMissionThatIsGoneAreDropped) {
    Reply slow = json(kUserAnswer);
    // Holds the answer back long enough for the mission to be deleted while its request is still
    // open.
    slow.delaySeconds = 0.2;
    web.queueReply(FakeWebServer::kUserInfoPath, slow);
    mission->Req_UserInfo("AT", "o");
    // The request must have reached the server before the delete, or there would be no outstanding
    // answer to test.
    ASSERT_TRUE(web.waitForRequests(1));
    delete mission;
    mission = new MissionWeiXin();
    // Pumps for 0.4 s, longer than the 0.2 s delay, so the answer arrives within this time and has
    // to be dropped.
    svctest::pumpFor([&] { engine.frame(); }, 0.4);
    EXPECT_TRUE(journal.empty());
}

// Nothing secret reaches the log: not the tokens, the app secret, the authorisation code or
// the openid, at any level, over a whole login with a refused refresh in it.
TEST_F(MissionWeiXinTest, NoSecretOrOpenidIsEverLogged) {
    // The log level is global, so it is kept here and put back at the end for the tests that
    // follow.
    const engine::LogLevel level = engine::logLevel();
    engine::setLogLevel(engine::LogLevel::Debug);
    {
        testing_support::LogCapture log;
        storeLogin("AT-old", "openid-old", "RT-old");
        javaPart.answerLoginWith(kGrant);
        web.queueReply(FakeWebServer::kRefreshTokenPath, json(kErrorAnswer));
        web.queueReply(FakeWebServer::kAccessTokenPath, json(kTokenAnswer));
        // The user record fails with status 502 although its body is well formed, so the run also
        // covers the log lines of a failed request.
        Reply broken = json(kUserAnswer, 502);
        web.queueReply(FakeWebServer::kUserInfoPath, broken);
        mission->logonWeiXin();
        ASSERT_TRUE(runUntilJournal(2));
        // A grant text with two fields instead of four takes the rejection path, and that path
        // must not log the text with the secret in it either.
        bridge::WxLoginGetAccessToken("a:app-secret-77");
        settle();
        // These two checks prove that the capture received the mission's lines; otherwise the
        // search for secrets could pass on an empty log.
        EXPECT_TRUE(log.contains("MissionWeiXin::logonWeiXin"));
        EXPECT_TRUE(log.contains("WxLoginGetAccessToken"));
        for (const std::string& line : log.lines()) {
            for (const char* secret :
                 {"AT-old", "RT-old", "AT-fresh-1", "RT-fresh-1", "app-secret-77", "auth-code-55",
                  "openid-old", "openid-9f8e", "union-4d", "access_token=", "secret="}) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
    }
    engine::setLogLevel(level);
}

TEST_F(MissionWeiXinTest, SharesGoToTheJavaPart) {
    testing_support::LogCapture log;
    mission->shareScreenWeiXin("/data/screenshot.png", 0);
    // False means that the capture failed. It is only logged and nothing goes to the Java part, so
    // the four calls here leave three recorded ones.
    mission->captureScreen(false, "/data/other.png", 0);
    mission->shareUrlWeiXin("http://download.example/app", "标题", "说明", 0);
    mission->shareTextWeiXin("text", 1);
    ASSERT_EQ(javaPart.calls().size(), 3u);
    EXPECT_EQ(javaPart.calls()[0].method, "ShareImageWX");
    // Numbers reach the Java part as text, so the 0 passed above is recorded as "0".
    EXPECT_EQ(javaPart.calls()[0].args, (std::vector<std::string>{"/data/screenshot.png", "0"}));
    EXPECT_EQ(javaPart.calls()[1].method, "ShareUrlWX");
    EXPECT_EQ(javaPart.calls()[1].args,
              (std::vector<std::string>{"http://download.example/app", "标题", "说明", "0"}));
    EXPECT_EQ(javaPart.calls()[2].method, "ShareTextWX");
    EXPECT_EQ(javaPart.calls()[2].args, (std::vector<std::string>{"text", "1"}));
    EXPECT_TRUE(log.contains("MissionWeiXin captureScreen:/data/screenshot.png"));
    EXPECT_TRUE(log.contains("MissionWeiXin captureScreen failed!"));
}

}  // namespace
