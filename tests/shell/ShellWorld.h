#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/ImageCoding.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/WebServices.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/XmlLayout.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "peers/FakeWebServer.h"
#include "services/LoginWorld.h"
#include "services/MissionWeiXin.h"
#include "services/NoticeMsg.h"
#include "services/PlayerLocation.h"
#include "services/PlazaScript.h"
#include "services/ServicesTestSupport.h"
#include "services/UserInfo.h"
#include "services/WeiXinSettings.h"
#include "shell/ShellFixture.h"
#include "shell/ZKGame.h"
#include "shell/ZKScenceManager.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"
#include "table/ZKGameManager.h"

// The app shell as it runs, against loopback peers: the WeiXin web API, the location service
// and the head pictures (fake web server over TLS), the plaza, one private-room server of
// kind 407 and the Java part. The root scene is the real one, with the real scene manager,
// game manager and table.
namespace shelltest {

inline constexpr uint32_t kOwnId = 10001;
inline constexpr uint16_t kRoomServerId = 2;  // room numbers 12xxxx
inline constexpr const char* kOpenId = "openid-9f8e";

// A user of the room server's list; not seated unless a table and chair are given.
inline peers::FakeRoomUser roomUser(uint32_t id, uint16_t table = 0xFFFF, uint16_t chair = 0xFFFF,
                                    uint8_t status = 1, const std::string& nickname = "张三") {
    peers::FakeRoomUser user;
    user.userId = id;
    user.gameId = id + 190000;
    user.table = table;
    user.chair = chair;
    user.status = status;
    user.nickname = nickname;
    return user;
}

// The app's singletons a test made, gone before the next test: the running scene is taken
// down first, so that the lobby and the table leave the stage while their managers exist.
inline void releaseShellSingletons(testing_support::EngineHarness& engine) {
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    engine.frame();
    engine.frame();
    delete ZKScenceManager::pInstance();
    if (ZKGameManager* games = ZKGameManager::pInstance()) {
        games->release();
    }
    engine.frame();
    releaseServiceSingletons();
    delete MissionWeiXin::pInstance();
}

class ShellWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web.startTls("IP:127.0.0.1"));
        ASSERT_TRUE(plaza.start());
        ASSERT_TRUE(room.start());
        loop.add(plaza);
        loop.add(room);
        webClient = std::make_unique<svctest::TrustingWebClient>(web);
        HeadImageDownloader::getInstance()->setWebClient(&webClient->client());
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValue.xml"));
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml"));
        svctest::loadPlazaScript(plaza.port());
        configure();
        bridge::setJavaBridge(&javaPart);
        delete MissionWeiXin::pInstance();
        new MissionWeiXin();
    }

    void TearDown() override {
        releaseShellSingletons(engine);
        HeadImageDownloader::getInstance()->reset();
        bridge::setJavaBridge(nullptr);
        bridge::setJavaBridgeCallbacks(nullptr);
        webClient.reset();
    }

    // The app's configuration as a deployment stores it.
    void configure() {
        engine::SettingsStore& store = *engine::SettingsStore::getInstance();
        store.setString(framework::kWeiXinApiAddressKey, web.baseAddress());
        store.setString(framework::kIpLocationAddressKey, web.baseAddress());
        store.setString(weixin_settings::kAppIdKey, svctest::kAppId);
        store.setProtectedString(weixin_settings::kLogonPasswordKey, svctest::kLogonPassword);
        store.setProtectedString(weixin_settings::kIpLocationKeyKey, svctest::kLocationKey);
    }

    // A new root scene of the app, as the loading scene or the table makes it.
    ZKGame* startRoot(bool checkVersion) {
        engine::Director::getInstance()->replaceScene(ZKGame::scene(checkVersion));
        engine.frame();
        return root();
    }
    ZKGame* root() const {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene != nullptr && !scene->getChildren().empty()
                   ? dynamic_cast<ZKGame*>(scene->getChildren().front())
                   : nullptr;
    }
    ZKScenceManager* scenes() const { return ZKScenceManager::pInstance(); }
    engine::Node* lobbyScene(int tag) const {
        engine::Node* rootNode = scenes() != nullptr ? scenes()->getRootNode() : nullptr;
        return rootNode != nullptr ? rootNode->getChildByTag(tag) : nullptr;
    }
    bool shown(int tag) const {
        engine::Node* scene = lobbyScene(tag);
        return scene != nullptr && scene->isVisibleInTree();
    }

    bool tapWidget(const engine::Node* below, const std::string& name) {
        return shelltest::tapWidget(engine, below, name);
    }

    // Frames with the peers answering until the condition holds (web answers get real time).
    bool runUntil(const std::function<bool()>& done) {
        return svctest::pumpUntil([&] { loop.step(); }, done);
    }
    void settle(double realSeconds = 0.05) {
        svctest::pumpFor([&] { loop.step(); }, realSeconds);
    }

    std::string topMessage() const {
        engine::Node* back = ui::XmlLayout::find(NoticeMsg::getInstance(), "TopNoticeMsgBack");
        auto* text = ui::XmlLayout::find<ui::Text>(NoticeMsg::getInstance(), "TopMsg");
        if (back == nullptr || text == nullptr || !back->isVisibleInTree()) {
            return "";
        }
        return text->getString();
    }
    bool overlayShown() const { return LoadingOverlay::getInstance()->isShown(); }

    // The plaza account of the WeiXin openid, and the WeiXin answers for it.
    static peers::FakeAccount account() {
        peers::FakeAccount account;
        account.userId = kOwnId;
        account.gameId = 200001;
        account.gender = 1;
        account.insure = 12;
        account.accounts = kOpenId;
        account.nickname = "张三";
        return account;
    }
    std::vector<tagGameServer> servers() const {
        return {peers::FakePlazaServer::server(kRoomServerId, 407, room.port(), 8)};
    }
    std::string headAddress() const { return web.baseAddress() + "/head/zhangsan/0"; }
    std::string userAnswer(const std::string& openid = kOpenId, int sex = 2,
                           const std::string& nickname = "张三") const {
        return R"({"openid":")" + openid + R"(","nickname":")" + nickname + R"(","sex":)" +
               std::to_string(sex) + R"(,"province":"湖南","city":"长沙","country":"中国","headimgurl":")" +
               headAddress() + R"(","privilege":[],"unionid":"union-4d"})";
    }
    std::string tokenAnswer(const std::string& openid = kOpenId) const {
        return R"({"access_token":"AT-fresh-1","expires_in":7200,"refresh_token":"RT-fresh-1","openid":")" +
               openid + R"(","scope":"snsapi_userinfo","unionid":"union-4d"})";
    }
    // The WeiXin side of one login: the bridge grants, the web answers token and record.
    void scriptWeiXin(const std::string& openid = kOpenId, int sex = 2, const std::string& nickname = "张三") {
        // No stored token: the login asks the Java part for a fresh authorisation.
        MissionWeiXin::getInstance()->restWeiXin();
        web.queueReply(peers::FakeWebServer::kAccessTokenPath, svctest::jsonReply(tokenAnswer(openid)));
        web.queueReply(peers::FakeWebServer::kUserInfoPath,
                       svctest::jsonReply(userAnswer(openid, sex, nickname)));
        javaPart.answerLoginWith(svctest::kGrant);
    }
    // The plaza's user service: modifies accepted, the account information with an IP.
    void scriptUserService(uint32_t userId = kOwnId) {
        svctest::AccountInfo info;
        info.userId = userId;
        info.ip = "58.20.1.9";
        info.insure = 12;
        svctest::answerUserService(plaza, info);
        web.setJson(player_location::kPath, svctest::kLocationAnswer);
        peers::FakeWebServer::Reply picture;
        picture.body = zktest::encodePng(132, 132, 0x3080C0FF);
        picture.contentType = "image/png";
        web.setReply(peers::FakeWebServer::kHeadImagePrefix, picture);
    }
    std::size_t plazaGot(uint16_t main, uint16_t sub) const { return plaza.countOf(main, sub); }
    // How often the app asked the plaza for the notice of that key.
    std::size_t noticeRequestsFor(const std::string& key) const {
        std::size_t count = 0;
        for (const auto& frame :
             plaza.receivedOf(framework::plaza::kMainUserService, framework::plaza::kSubNoticeByKey)) {
            count += framework::ByteReader(frame.body.data(), frame.body.size()).fixedText(32) == key ? 1 : 0;
        }
        return count;
    }

    svctest::TempSettings settings;
    testing_support::EngineHarness engine;
    peers::FakeWebServer web;
    peers::FakePlazaServer plaza;
    peers::FakeRoomServer room;
    zktest::NetLoop loop{engine};
    std::unique_ptr<svctest::TrustingWebClient> webClient;
    bridge::DesktopJavaBridge javaPart;
};

}  // namespace shelltest
