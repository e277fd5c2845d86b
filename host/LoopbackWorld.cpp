/*
 * Builds the servers and client settings that let the app play a scripted match on one machine.
 * start() first makes the three servers listen, because their addresses and ports go into the
 * answers set up next. It then completes the script, loads the plaza and web answers from it, and
 * last stores the settings and hooks up the client's web and Java parts. The same user ids, openid
 * texts and head addresses are used throughout, so what the plaza, the user service and the web
 * say about a player fits together. The hooks are raw pointers into this object, and the
 * destructor takes them back.
 */
#include "host/LoopbackWorld.h"

#include <random>

#include "platform/bridge/JavaBridge.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/WebRequest.h"
#include "platform/framework/WebServices.h"
#include "peers/FakeUserService.h"
#include "peers/MatchPlayer.h"
#include "services/ServiceWebClient.h"
#include "services/WeiXinSettings.h"
#include "host/ScriptOverlay.h"

namespace host {
namespace {

constexpr uint16_t kGameKind = 407;
// Given as the local player's insure value both at logon and in the user service, so the two
// agree.
constexpr int64_t kRoomCards = 12;
constexpr const char* kHeadPicture = "ClientZK_VEM/unknow_head.png";

// A fresh random text of hex digits: the loopback world's secrets are made per run, so no
// password or key is built into the program.
std::string randomHex(std::size_t digits) {
    static const char kDigits[] = "0123456789abcdef";
    std::random_device source;
    std::string text;
    for (std::size_t i = 0; i < digits; ++i) {
        // 16 divides the source's range evenly, so no digit is favoured.
        text += kDigits[source() % 16];
    }
    return text;
}

peers::FakeWebServer::Reply jsonReply(std::string body) {
    peers::FakeWebServer::Reply reply;
    reply.body = std::move(body);
    return reply;
}

// The room server that a room number names: number / 10000 - 10.
uint16_t serverIdOf(uint32_t roomNumber) {
    const uint32_t id = roomNumber / 10000;
    // Room 123456 gives 12 and so server 2. Numbers below 110000 give 1, which keeps the
    // subtraction from wrapping below zero or yielding 0.
    return static_cast<uint16_t>(id > 10 ? id - 10 : 1);
}

}  // namespace

LoopbackWorld::LoopbackWorld(peers::MatchScript script) : script_(std::move(script)) {}

LoopbackWorld::~LoopbackWorld() {
    // The web client, the head downloader and the bridge were given raw pointers to members of
    // this object, so they are cleared before the members are destroyed. The downloader may not
    // exist, hence the null check.
    setServiceWebClient(nullptr);
    if (HeadImageDownloader* heads = HeadImageDownloader::pInstance()) {
        heads->setWebClient(nullptr);
    }
    bridge::setJavaBridge(nullptr);
    web_.stop();
}

// False as well before provisionClient has made the client.
bool LoopbackWorld::webWorkPending() const { return webClient_ && webClient_->pendingCount() > 0; }

std::string LoopbackWorld::headAddress(uint32_t userId) const {
    // Uses the prefix under which scriptWeb sets the picture, with the user id behind it.
    return web_.baseAddress() + peers::FakeWebServer::kHeadImagePrefix + std::to_string(userId) + "/0";
}

bool LoopbackWorld::start(std::string& error) {
    // Stops at the first server that fails. All three must listen before anything below, which
    // reads web_.baseAddress() and room_.port().
    if (!web_.startTls("IP:127.0.0.1") || !plaza_.start() || !room_.start()) {
        error = "cannot listen on the loopback interface";
        return false;
    }
    // The room server names every seat's head picture in its user records, as the user
    // service does: a table that comes back after a dropped connection gets its users afresh
    // from those records.
    for (uint16_t chair = 0; chair < 3; ++chair) {
        // An address named by the script is kept; only an empty one is filled in. This comes
        // before playMatch and scriptPlaza, which both work from the completed script.
        if (script_.seat(chair).headHttp.empty()) {
            script_.setHeadAddress(chair, headAddress(script_.seat(chair).userId));
        }
    }
    // match_ is null until here, so match() may be called only once start() has got this far.
    match_ = &room_.playMatch(script_);
    scriptPlaza();
    scriptWeb();
    return provisionClient(error);
}

void LoopbackWorld::scriptPlaza() {
    const peers::MatchSeat& own = script_.localSeat();
    peers::FakeAccount account;
    account.userId = own.userId;
    account.gameId = own.gameId;
    account.gender = own.gender;
    account.insure = kRoomCards;
    account.accounts = "openid-" + std::to_string(own.userId);
    account.nickname = own.name;
    account.headHttp = headAddress(own.userId);
    const peers::MatchRoom& room = script_.room();
    // The server entry carries the port room_ really listens on and the id worked out from the
    // script's room number, so that number leads to this room server.
    plaza_.acceptLogon(account, {peers::FakePlazaServer::server(serverIdOf(room.number), kGameKind, room_.port(),
                                                                room.serverType)});
    // The newest version is the one shipped, so no update is offered.
    plaza_.setNotice("AndroidVersion", 0, ScriptOverlay::shippedText("Version"));
    plaza_.setNotice("DownloadHttp", 0, web_.baseAddress() + "/download.html");
    plaza_.setNotice("Notice", 0, "欢迎来到字牌，文明游戏，快乐字牌");

    std::vector<peers::FakeUserProfile> users;
    for (uint16_t chair = 0; chair < 3; ++chair) {
        // Starts at the local player's seat and goes round: with local chair 2 the seats are 2, 0,
        // 1. In this loop chair 0 therefore means the local player, who gets the same account text
        // and insure value as at logon.
        const peers::MatchSeat& seat = script_.seat(static_cast<uint16_t>((script_.localChair() + chair) % 3));
        peers::FakeUserProfile user;
        user.userId = seat.userId;
        user.gameId = seat.gameId;
        user.gender = seat.gender;
        user.accounts = chair == 0 ? account.accounts : "openid-" + std::to_string(seat.userId);
        user.nickname = seat.name;
        user.insure = chair == 0 ? kRoomCards : 0;
        user.ip = seat.ip.empty() ? "127.0.0.1" : seat.ip;
        user.headAddress = seat.headHttp;
        users.push_back(user);
    }
    peers::answerUserService(plaza_, std::move(users));
}

void LoopbackWorld::scriptWeb() {
    const peers::MatchSeat& own = script_.localSeat();
    // The same text as the account name in scriptPlaza, so the WeiXin login and the plaza's user
    // records name one player.
    const std::string openid = "openid-" + std::to_string(own.userId);
    web_.setReply(peers::FakeWebServer::kAccessTokenPath,
                  jsonReply(R"({"access_token":")" + randomHex(32) + R"(","expires_in":7200,"refresh_token":")" +
                            randomHex(32) + R"(","openid":")" + openid + R"(","scope":"snsapi_userinfo"})"));
    // WeiXin's sex: 1 male, 2 female.
    web_.setReply(peers::FakeWebServer::kUserInfoPath,
                  jsonReply(R"({"openid":")" + openid + R"(","nickname":")" + own.name + R"(","sex":)" +
                            (own.gender != 0 ? "1" : "2") +
                            R"(,"province":"湖南","city":"长沙","country":"中国","headimgurl":")" +
                            headAddress(own.userId) + R"(","privilege":[]})"));
    web_.setReply(peers::FakeWebServer::kIpLocationPath,
                  jsonReply(R"({"status":0,"message":"query ok","result":{"ip":"127.0.0.1",)"
                            R"("ad_info":{"nation":"中国","province":"湖南省","city":"长沙市"}}})"));
    peers::FakeWebServer::Reply picture;
    // If the picture cannot be read, the reply is still set, with an empty body.
    if (auto bytes = engine::ResourceFiles::getInstance()->readBytes(kHeadPicture)) {
        picture.body.assign(bytes->begin(), bytes->end());
    }
    picture.contentType = "image/png";
    // One picture set under the shared prefix serves the head addresses of all seats that
    // headAddress made.
    web_.setReply(peers::FakeWebServer::kHeadImagePrefix, picture);
}

// What whoever provisions the app stores: the web services' addresses, the WeiXin app id, the
// plaza logon password and the location key; and the Java part's answer to a login.
bool LoopbackWorld::provisionClient(std::string& error) {
    // Made once and used twice: in the settings and in the login answer below, which must name the
    // same app.
    const std::string appId = "wx" + randomHex(16);
    engine::SettingsStore& store = *engine::SettingsStore::getInstance();
    store.setString(framework::kWeiXinApiAddressKey, web_.baseAddress());
    store.setString(framework::kIpLocationAddressKey, web_.baseAddress());
    store.setString(weixin_settings::kAppIdKey, appId);
    store.setProtectedString(weixin_settings::kLogonPasswordKey, randomHex(32));
    store.setProtectedString(weixin_settings::kIpLocationKeyKey, randomHex(32));
    // Written out before any hook is set. On failure webClient_ stays null and the app's web and
    // Java parts are left as they were.
    if (!store.flush()) {
        error = "cannot write the client's settings into " + store.folder();
        return false;
    }
    framework::WebRequestClient::Options options;
    // The loopback server's own certificate is the one to trust, so its TLS connections can be
    // verified. The path is read after startTls has succeeded.
    options.caBundlePath = web_.certificatePath();
    webClient_ = std::make_unique<framework::WebRequestClient>(framework::MainThreadPoster{}, options);
    // webClient_ keeps ownership; this call and the next hand out the bare pointer.
    setServiceWebClient(webClient_.get());
    HeadImageDownloader::getInstance()->setWebClient(webClient_.get());
    // Four fields parted by colons: the app id, two random texts and the grant type. Hex digits
    // hold no colon, so the random texts cannot shift the fields.
    javaPart_.answerLoginWith(appId + ":" + randomHex(32) + ":" + randomHex(16) + ":authorization_code");
    bridge::setJavaBridge(&javaPart_);
    return true;
}

}  // namespace host
