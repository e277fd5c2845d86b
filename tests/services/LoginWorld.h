/*
 * Provides a test fixture that runs the login services against fake web, plaza and room servers,
 * together with the canned WeiXin and location answers they give. SetUp starts the servers first,
 * puts their addresses and the keys into the settings store, and only then makes the mission, the
 * scene manager double and the user object. The doubles share one journal, which tests compare as
 * an ordered list of events. Tests move the world on through runUntil, settle or the loop itself,
 * and TearDown takes the services down while the servers still exist.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/WebServices.h"
#include "services/GameManagerBase.h"
#include "services/MissionWeiXin.h"
#include "services/PlazaScript.h"
#include "services/ServicesTestSupport.h"
#include "services/ShellDoubles.h"
#include "services/UserInfo.h"
#include "services/WeiXinSettings.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "peers/FakeWebServer.h"
#include "support/NetLoop.h"

// The services as the app runs them, on loopback peers: the WeiXin web API and the location
// service (fake web server over TLS), the plaza, one room server, the Java part, and doubles of
// the scene manager and (when a test makes it) the login scene.
namespace svctest {

inline constexpr const char* kLogonPassword = "PlazaWxLogonPw";
inline constexpr const char* kLocationKey = "ABCDE-FGHIJ-KLMNO-PQRST-UVWXY-Z0123";
inline constexpr const char* kAppId = "wx0123456789abcdef";
// Four fields joined by colons; the token request sends them on as appid, secret, code and
// grant_type.
inline constexpr const char* kGrant =
    "wx0123456789abcdef:app-secret-77:auth-code-55:authorization_code";
inline constexpr uint16_t kRoomServerId = 40;

// The openid has to stay the same here, in kUserAnswer and in account().
inline constexpr const char* kTokenAnswer =
    R"({"access_token":"AT-fresh-1","expires_in":7200,"refresh_token":"RT-fresh-1",)"
    R"("openid":"openid-9f8e","scope":"snsapi_userinfo","unionid":"union-4d"})";
// The sex is 0 while account() has gender 1, so a test can tell from a request's bytes which of
// the two was used.
inline constexpr const char* kUserAnswer =
    R"({"openid":"openid-9f8e","nickname":"张三","sex":0,"province":"湖南","city":"长沙",)"
    R"("country":"中国","headimgurl":"http://head.example/abc/0","privilege":[],"unionid":"union-4d"})";
inline constexpr const char* kLocationAnswer =
    R"({"status":0,"message":"query ok","result":{"ip":"58.20.1.9","location":{"lat":28.2,"lng":112.9},)"
    R"("ad_info":{"nation":"中国","province":"湖南省","city":"长沙市","adcode":430100}}})";

inline peers::FakeWebServer::Reply jsonReply(const std::string& body, int status = 200) {
    peers::FakeWebServer::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

class GameManagerDouble : public GameManagerBase {
public:
    IClientKernelSink* CreateGame(uint16_t kind) override {
        createdKinds.push_back(kind);
        // No game is made; a test sees what was asked for in createdKinds.
        return nullptr;
    }
    void loadGameBaseData(uint16_t kind) override {
        GameDescription::getInstance()->setGameDescription(kind, 3, 0x06060003, "Game");
    }
    std::vector<uint16_t> createdKinds;
};

class LoginWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web.startTls("IP:127.0.0.1"));
        ASSERT_TRUE(plaza.start());
        ASSERT_TRUE(room.start());
        loop.add(plaza);
        loop.add(room);
        webClient = std::make_unique<TrustingWebClient>(web);
        // The plaza's port is read here, after start().
        loadPlazaScript(plaza.port());
        engine::SettingsStore& store = *engine::SettingsStore::getInstance();
        store.setString(framework::kWeiXinApiAddressKey, web.baseAddress());
        store.setString(framework::kIpLocationAddressKey, web.baseAddress());
        store.setString(weixin_settings::kAppIdKey, kAppId);
        store.setProtectedString(weixin_settings::kLogonPasswordKey, kLogonPassword);
        store.setProtectedString(weixin_settings::kIpLocationKeyKey, kLocationKey);
        bridge::setJavaBridge(&javaPart);
        delete MissionWeiXin::pInstance();  // a fresh mission, without earlier sinks
        new MissionWeiXin();
        scenes = std::make_unique<SceneManagerDouble>(journal);
        rooms = new GameManagerDouble();
        user = new UserInfo();
    }

    void TearDown() override {
        loginScene.reset();
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so rooms is still null
        // if a server did not start. Deleting a null user is harmless.
        if (rooms != nullptr) {
            rooms->release();
        }
        delete user;
        delete MissionWeiXin::pInstance();
        scenes.reset();
        bridge::setJavaBridge(nullptr);
        bridge::setJavaBridgeCallbacks(nullptr);
    }

    void makeLoginScene() { loginScene = std::make_unique<LoginSceneDouble>(journal); }

    bool runUntil(const std::function<bool()>& done) {
        return pumpUntil([&] { loop.step(); }, done);
    }
    // Keeps stepping for a stretch of real time after the expected event, so that a surplus
    // request or report has a chance to show up.
    void settle(double realSeconds = 0.05) {
        pumpFor([&] { loop.step(); }, realSeconds);
    }

    // The frames the plaza received on main 3 with the sub, in order.
    std::vector<peers::ReceivedFrame> plazaGot(uint16_t main, uint16_t sub) const {
        return plaza.receivedOf(main, sub);
    }

    static peers::FakeAccount account() {
        peers::FakeAccount account;
        // 10001 is 0x2711, which the chain test finds in the plaza frames as the bytes 11 27 00
        // 00.
        account.userId = 10001;
        account.gameId = 200001;
        account.gender = 1;
        account.insure = 12;
        account.accounts = "openid-9f8e";
        account.nickname = "张三";
        return account;
    }
    std::vector<tagGameServer> servers() const {
        // Reads the room's port at the time of the call, so the room must have been started.
        return {peers::FakePlazaServer::server(kRoomServerId, 407, room.port(), 8)};
    }

    // Declaration order matters: loop is built from engine, webClient from web and the doubles
    // from journal, and members are destroyed in reverse order.
    testing_support::EngineHarness engine;
    TempSettings settings;
    peers::FakeWebServer web;
    peers::FakePlazaServer plaza;
    peers::FakeRoomServer room;
    zktest::NetLoop loop{engine};
    std::unique_ptr<TrustingWebClient> webClient;
    bridge::DesktopJavaBridge javaPart;
    std::vector<std::string> journal;
    std::unique_ptr<SceneManagerDouble> scenes;
    GameManagerDouble* rooms = nullptr;
    UserInfo* user = nullptr;
    std::unique_ptr<LoginSceneDouble> loginScene;
};

}  // namespace svctest
