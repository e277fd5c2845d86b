/*
 * Runs one sequence of five web requests against a local TLS peer, once for each certificate case
 * in kPeers. SetUp points the client's address settings at that peer and gives it good answers for
 * every request, so a request that fails does not fail for want of an answer. Each step is then
 * checked from both ends: what the client reports or changes, and which requests the peer has
 * logged. The WeiXin steps share expectLoginStep because they end in a journal entry; the location
 * and image steps have no such report and are judged by a flag and by a picture name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/WebServices.h"
#include "services/LoginWorld.h"
#include "services/MissionWeiXin.h"
#include "services/PlayerLocation.h"
#include "services/PlazaScript.h"
#include "services/ServicesTestSupport.h"
#include "services/UserInfo.h"
#include "services/WeiXinSettings.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeWebServer.h"
#include "support/NetLoop.h"
#include "tests/platform/framework/ImageCoding.h"

// Every kind of web request the client makes (the WeiXin token, refresh and user record, the
// location lookup, a head image) refuses a peer whose certificate it does not trust, or that
// names another host, before anything of the request reaches it. The same run against a
// trusted peer for this host goes through, so the refusal is the certificate's.
namespace {

using peers::FakeWebServer;

struct PeerCase {
    const char* what;
    const char* altName;  // the name the peer's certificate is for
    bool trusted;         // the client is told to trust the certificate
    bool refused;
};

// The first and last cases carry the same name and differ only in trust; the last two are both
// trusted and differ only in name. Each refusal therefore has a single cause.
const PeerCase kPeers[] = {
    {"untrusted self-signed", "IP:127.0.0.1", false, true},
    {"trusted but for another host", "DNS:elsewhere.test", true, true},
    {"trusted and for this host", "IP:127.0.0.1", true, false},
};

class UntrustedPeerTest : public ::testing::TestWithParam<PeerCase> {
protected:
    void SetUp() override {
        // Both servers have to be running before their port and address are read below. A failed
        // assertion here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(web.startTls(GetParam().altName));
        ASSERT_TRUE(plaza.start());
        loop.add(plaza);
        if (GetParam().trusted) {
            trusting = std::make_unique<svctest::TrustingWebClient>(web);
            // The downloader is handed a bare pointer into trusting. TearDown resets the
            // downloader while trusting, a member of the fixture, still exists.
            HeadImageDownloader::getInstance()->setWebClient(&trusting->client());
        }
        svctest::loadPlazaScript(plaza.port());
        engine::SettingsStore& store = *engine::SettingsStore::getInstance();
        // Both address settings lead to the same peer, so one certificate decides the outcome of
        // the WeiXin and location requests alike.
        store.setString(framework::kWeiXinApiAddressKey, web.baseAddress());
        store.setString(framework::kIpLocationAddressKey, web.baseAddress());
        store.setString(weixin_settings::kAppIdKey, "wx0123456789abcdef");
        store.setProtectedString(weixin_settings::kIpLocationKeyKey, "location-key");
        web.setJson(FakeWebServer::kAccessTokenPath, svctest::kTokenAnswer);
        web.setJson(FakeWebServer::kRefreshTokenPath, svctest::kTokenAnswer);
        web.setJson(FakeWebServer::kUserInfoPath, svctest::kUserAnswer);
        web.setJson(player_location::kPath, svctest::kLocationAnswer);
        FakeWebServer::Reply head;
        head.body = zktest::encodePng(132, 132, 0xFF0000FF);
        head.contentType = "image/png";
        // The test asks for an address ending in /0, yet the picture is served only under /132:
        // the downloader is expected to swap the last part for the size it wants.
        web.setReply("/head/1/132", head);
        bridge::setJavaBridge(&javaPart);
        javaPart.leaveLoginUnanswered();
        // An instance left over from before is removed first; deleting a null pointer does
        // nothing.
        delete MissionWeiXin::pInstance();
        mission = new MissionWeiXin();
        mission->setMissionSink(&sink);
    }
    // Runs before the members are destroyed, so the mission goes while its sink still exists, and
    // the bridge pointers are cleared before javaPart goes.
    void TearDown() override {
        delete mission;
        HeadImageDownloader::getInstance()->reset();
        bridge::setJavaBridge(nullptr);
        bridge::setJavaBridgeCallbacks(nullptr);
    }

    bool runUntil(const std::function<bool()>& done) {
        return svctest::pumpUntil([&] { loop.step(); }, done);
    }
    // A WeiXin step ends in one report; the peer saw the request only when it was trusted.
    void expectLoginStep(const std::function<void()>& start, const char* path) {
        // Emptied so that the first entry found below belongs to this step.
        journal.clear();
        // Compared as a difference, since an earlier step may already have made requests to the
        // same path.
        const std::size_t before = web.requestsTo(path).size();
        start();
        ASSERT_TRUE(runUntil([&] { return !journal.empty(); })) << path;
        const bool refused = GetParam().refused;
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the report may vary.
        EXPECT_EQ(journal.front().rfind(refused ? "weixin:fail:erro = -1" : "weixin:ok:", 0), 0u)
            << path << ": " << journal.front();
        EXPECT_EQ(web.requestsTo(path).size(), before + (refused ? 0 : 1)) << path;
    }

    testing_support::EngineHarness engine;
    svctest::TempSettings settings;
    FakeWebServer web;
    peers::FakePlazaServer plaza;
    zktest::NetLoop loop{engine};
    std::unique_ptr<svctest::TrustingWebClient> trusting;
    bridge::DesktopJavaBridge javaPart;
    std::vector<std::string> journal;
    svctest::JournalSink sink{"weixin", journal};
    // Starts as null so that TearDown can delete it even when SetUp stopped early.
    MissionWeiXin* mission = nullptr;
};

TEST_P(UntrustedPeerTest, EveryKindOfWebRequestRefusesAPeerItCannotTrust) {
    expectLoginStep(
        [&] { mission->Req_Access_token("wx0123456789abcdef:app-secret:auth-code:authorization_code"); },
        FakeWebServer::kAccessTokenPath);
    // Fixed values are stored so that the refresh starts from the same tokens in each case,
    // whether or not the first request got its answer. With them in place logonWeiXin goes to the
    // refresh path.
    engine::SettingsStore::getInstance()->setProtectedString(weixin_settings::kAccessToken, "AT-old");
    engine::SettingsStore::getInstance()->setProtectedString(weixin_settings::kRefreshToken, "RT-old");
    engine::SettingsStore::getInstance()->setProtectedString(weixin_settings::kOpenId, "openid-old");
    expectLoginStep([&] { mission->logonWeiXin(); }, FakeWebServer::kRefreshTokenPath);
    expectLoginStep([&] { mission->Req_UserInfo("AT-old", "openid-old"); },
                    FakeWebServer::kUserInfoPath);

    // The location lookup: asked once for the account's IP; pushed to the plaza only when the
    // answer came.
    UserInfo user;
    // The IP text has to be there before upPlayerInfo, because without it no lookup is made. The
    // UserInfo above receives the event as the sink of GlobalUserInfo.
    framework::setFixedText(GlobalUserInfo::getInstance()->GetGlobalUserData()->szLogonIp,
                            "58.20.1.9");
    GlobalUserInfo::getInstance()->upPlayerInfo();
    if (GetParam().refused) {
        // A refusal gives nothing to wait for here, so the loop runs for half a second before the
        // absence of a request is checked.
        svctest::pumpFor([&] { loop.step(); }, 0.5);
        EXPECT_EQ(web.requestsTo(player_location::kPath).size(), 0u);
        EXPECT_EQ(user.getSendAddress(), 0);
    } else {
        ASSERT_TRUE(runUntil([&] { return user.getSendAddress() == 1; }));
        EXPECT_EQ(web.requestsTo(player_location::kPath).size(), 1u);
    }

    // A head image: the seat keeps its placeholder unless the picture came.
    engine::RefPtr<engine::Sprite> head(
        engine::Sprite::createWithSpriteFrame(engine::SpriteFrame::create("unknow_head.png", {80, 80})));
    engine.scene()->addChild(head.get());
    // The sprite starts with the placeholder frame; a picture that arrives for id 1 renames it to
    // "head:1", which is what the accepted case waits for.
    HeadImageDownloader::getInstance()->loadHeadImage(head.get(), web.baseAddress() + "/head/1/0", 1,
                                                     true);
    if (GetParam().refused) {
        svctest::pumpFor([&] { loop.step(); }, 0.5);
        EXPECT_EQ(head->getPictureName(), "unknow_head.png");
        EXPECT_EQ(web.requestsTo("/head/1/132").size(), 0u);
    } else {
        ASSERT_TRUE(runUntil([&] { return head->getPictureName() == "head:1"; }));
    }
    // Covers the whole request log, including paths that were not checked one by one above.
    EXPECT_TRUE(web.requests().empty() || !GetParam().refused) << "nothing reached the peer";
}

INSTANTIATE_TEST_SUITE_P(Peers, UntrustedPeerTest, ::testing::ValuesIn(kPeers),
                         [](const ::testing::TestParamInfo<PeerCase>& peer) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be distinct: "untrusted self-signed" becomes
                             // "untrusted_self_signed". The cast matters because isalnum is
                             // undefined for negative values.
                             std::string name = peer.param.what;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
