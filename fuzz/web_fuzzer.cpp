// The JSON replies of the web services: the WeiXin access token, the token refresh and the
// user record of a login, and the IP-location answer that becomes the player's location.
// Each input picks the chain (a fresh authorisation, a refresh of stored tokens, or the
// location lookup) and gives each path its reply (status and body); a loopback web server
// answers with them. A login must end with exactly one report, keep its tokens out of the
// plain settings, and its requests must carry only the query keys they are made of, whatever
// the replies held; the location must reach the plaza at most once, cut to its field.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "peers/FakeWebServer.h"
#include "peers/LoopbackServer.h"
#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/WebRequest.h"
#include "platform/framework/WebServices.h"
#include "platform/ui/ScriptValues.h"
#include "services/IndividualRecords.h"
#include "services/IWeiXinMissionSink.h"
#include "services/MissionWeiXin.h"
#include "services/ServiceWebClient.h"
#include "services/UserInfo.h"
#include "services/WeiXinSettings.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"

namespace {

using peers::FakeWebServer;

testing_support::EngineHarness* harness = nullptr;
bridge::DesktopJavaBridge* javaPart = nullptr;
// A fresh server for every input: one kept for the run keeps the client's idle connections
// open and soon answers nothing else.
FakeWebServer* web = nullptr;

std::vector<FakeWebServer::Request> requestsOfThisInput() { return web->requests(); }

struct CountingSink : IWeiXinMissionSink {
    void onWxLoginSuccess(WxUserInfo) override { ++reports; }
    void onWxLoginFail(std::string) override { ++reports; }
    int reports = 0;
};

FakeWebServer::Reply replyFrom(fuzzing::InputReader& input) {
    FakeWebServer::Reply reply;
    const uint8_t kind = input.u8();
    reply.status = (kind & 3) == 3 ? 500 : 200;
    reply.dropConnection = (kind & 4) != 0;
    const std::vector<uint8_t> body = input.sized();
    reply.body.assign(body.begin(), body.end());
    return reply;
}

// Frames until `done` holds or the wall-clock bound passes (the replies come from threads).
template <class Done>
bool runUntil(zktest::NetLoop& loop, Done done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        loop.step();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

void checkRequests() {
    const std::set<std::string> keys = {"appid", "secret", "code", "grant_type", "access_token",
                                        "openid", "refresh_token", "lang", "ip", "key"};
    for (const FakeWebServer::Request& request : requestsOfThisInput()) {
        std::set<std::string> seen;
        for (const auto& [key, value] : request.params) {
            FUZZ_CHECK(keys.count(key) == 1, "a request carries a query key made of a reply");
            FUZZ_CHECK(seen.insert(key).second, "a request carries a query key twice");
        }
    }
}

void runLogin(zktest::NetLoop& loop, bool refresh) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (refresh) {
        store->setProtectedString(weixin_settings::kAccessToken, "AT-stored");
        store->setProtectedString(weixin_settings::kRefreshToken, "RT-stored");
        store->setString(weixin_settings::kOpenId, "openid-stored");
    }
    CountingSink sink;
    delete MissionWeiXin::pInstance();
    auto* mission = new MissionWeiXin();
    mission->setMissionSink(&sink);
    if (refresh) {
        mission->logonWeiXin();
    } else {
        mission->Req_Access_token("wx0123456789abcdef:app-secret:auth-code:authorization_code");
    }
    // A refused refresh hands over to the Java part, which this run leaves unanswered.
    const std::size_t authorisations = javaPart->calls().size();
    const bool reported = runUntil(
        loop, [&] { return sink.reports > 0 || javaPart->calls().size() > authorisations; }, 10.0);
    FUZZ_CHECK(reported, "a login that never ended");
    loop.run(3);
    FUZZ_CHECK(sink.reports <= 1, "a login reported twice");
    FUZZ_CHECK(requestsOfThisInput().size() <= 3, "more web requests than the chain has steps");
    FUZZ_CHECK(store->getString(weixin_settings::kAccessToken).empty() &&
                   store->getString(weixin_settings::kRefreshToken).empty(),
               "a token stored in the plain settings");
    checkRequests();
    delete mission;
}

void runLocation(zktest::NetLoop& loop) {
    peers::LoopbackServer plaza;
    FUZZ_CHECK(plaza.start(), "the loopback plaza did not start");
    loop.add(plaza);
    ui::ScriptValues::shared().loadDocument(
        "<ScriptValues><Text key=\"address\">127.0.0.1</Text><Int key=\"Port\" value=\"" +
            std::to_string(plaza.port()) + "\"/><Text key=\"Line\">-</Text></ScriptValues>",
        "fuzz");
    tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
    own->dwUserID = 1001;
    framework::setFixedText(own->szLogonIp, "10.1.2.3 extra");
    UserInfo* user = UserInfo::getInstance();
    GlobalUserInfo::getInstance()->upPlayerInfo();
    runUntil(loop, [&] { return !requestsOfThisInput().empty(); }, 10.0);
    runUntil(loop, [&] { return serviceWebClient().pendingCount() == 0; }, 10.0);
    loop.run(6);
    const std::vector<peers::ReceivedFrame> modifies = plaza.receivedOf(3, 303);
    FUZZ_CHECK(modifies.size() <= 1, "the location pushed more than once");
    FUZZ_CHECK(requestsOfThisInput().size() == 1,
               "one account report made other than one lookup");
    checkRequests();
    delete user;
    loop.step();
    plaza.stop();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    harness = new testing_support::EngineHarness();
    javaPart = new bridge::DesktopJavaBridge();
    javaPart->leaveLoginUnanswered();
    bridge::setJavaBridge(javaPart);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader input(data, size);
    const uint8_t chain = input.u8() % 3;
    FakeWebServer server;
    FUZZ_CHECK(server.start(), "the loopback web server did not start");
    web = &server;
    for (const char* path : {FakeWebServer::kAccessTokenPath, FakeWebServer::kRefreshTokenPath,
                             FakeWebServer::kUserInfoPath, FakeWebServer::kIpLocationPath}) {
        web->setReply(path, replyFrom(input));
    }

    zktest::resetNetworkServices();
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    store->reset();
    std::filesystem::remove_all(fuzzing::scratchFolder() + "/settings");
    store->open(fuzzing::scratchFolder() + "/settings");
    store->setString(framework::kWeiXinApiAddressKey, web->baseAddress());
    store->setString(framework::kIpLocationAddressKey, web->baseAddress());
    store->setString(weixin_settings::kAppIdKey, "wx0123456789abcdef");
    store->setProtectedString(weixin_settings::kIpLocationKeyKey, "location-key");

    zktest::NetLoop loop(*harness);
    if (chain == 2) {
        runLocation(loop);
    } else {
        runLogin(loop, chain == 1);
    }
    server.stop();
    web = nullptr;
    store->reset();
    harness->frame();
    return 0;
}
