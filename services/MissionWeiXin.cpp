/*
 * Runs the WeiXin login as a chain of web requests and reports its end to the registered sinks.
 * logonWeiXin either refreshes the stored token or asks the Java part for an authorisation, which
 * comes back through Req_Access_token. Token answers that are accepted meet in Rsp_Access_token,
 * which stores them and asks for the user record; reportSuccess then hands that record out.
 * Requests leave through send and answers return through onAnswer, which picks the handler by
 * step. Failures reach the sinks through Req_Fail_token. The share methods only forward to the
 * Java part and take no part in the chain.
 */
#include "services/MissionWeiXin.h"

#include <algorithm>
#include <utility>

#include "platform/bridge/JavaBridge.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/WebServices.h"
#include "services/ServiceWebClient.h"
#include "services/WebJson.h"
#include "services/WeiXinBridgeCallbacks.h"
#include "services/WeiXinSettings.h"

namespace {

using web_json::intMember;
using web_json::textMember;
namespace keys = weixin_settings;

engine::SettingsStore& settings() {
    return *engine::SettingsStore::getInstance();
}

// Splits at every ":"; empty fields count, and an empty text has no fields.
std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    if (text.empty()) {
        return fields;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        fields.push_back(
            text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

WxUserInfo userInfoFrom(const rapidjson::Document& answer) {
    WxUserInfo info;
    info.openid = textMember(answer, "openid");
    info.nickname = textMember(answer, "nickname");
    info.sex = intMember(answer, "sex");
    info.province = textMember(answer, "province");
    info.city = textMember(answer, "city");
    info.country = textMember(answer, "country");
    info.headimgurl = textMember(answer, "headimgurl");
    info.unionid = textMember(answer, "unionid");
    return info;
}

}  // namespace

MissionWeiXin::MissionWeiXin() {
    // Done on construction, so the callbacks are installed before any login or share can reach the
    // Java part through this object.
    installWeiXinBridgeCallbacks();
}

MissionWeiXin::~MissionWeiXin() = default;

void MissionWeiXin::setMissionSink(IWeiXinMissionSink* sink) {
    // Null is ignored, and a sink listed twice would hear each outcome twice. The list holds plain
    // pointers and does not own the sinks.
    if (sink == nullptr || std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) {
        return;
    }
    m_sinks.push_back(sink);
}

void MissionWeiXin::removeMissionSink(IWeiXinMissionSink* sink) {
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

// The openid names the player's account at the plaza, so it is kept sealed like the tokens. An
// install that stored it in the plain file moves it over on first use rather than losing the
// login (setProtectedString drops the plain value).
std::string MissionWeiXin::storedOpenId() {
    std::string openid = settings().getProtectedString(keys::kOpenId);
    // Reached with a value only until the move is done: afterwards the protected read above finds
    // the openid and the plain one is not consulted.
    if (openid.empty()) {
        openid = settings().getString(keys::kOpenId);
        if (!openid.empty()) {
            settings().setProtectedString(keys::kOpenId, openid);
            settings().flush();
        }
    }
    return openid;
}

void MissionWeiXin::logonWeiXin() {
    ZK_LOGI("MissionWeiXin::logonWeiXin");
    const std::string accessToken = settings().getProtectedString(keys::kAccessToken);
    // Read before the test below, so an openid in the plain file is moved over even when no access
    // token is stored.
    const std::string openid = storedOpenId();
    // The access token only decides the path here; the request itself sends the refresh token.
    // After restWeiXin the access token is empty, so the next login goes straight to the
    // authorisation.
    if (!accessToken.empty() && !openid.empty()) {
        Req_RefreshTokenLog();
        return;
    }
    startAuthorisation();
}

void MissionWeiXin::Req_Access_token(const std::string& authorisation) {
    ZK_LOGI("MissionWeiXin::Req_Access_token");
    const std::vector<std::string> fields = splitFields(authorisation);
    // A colon inside one of the parts makes five fields and is refused too. Empty parts still
    // count, so ":::" passes this test.
    if (fields.size() != 4) {
        // A malformed authorisation must not leave the login waiting behind its overlay.
        ZK_LOGW("if (kVector.size() != 4)");
        Req_Fail_token(kFailureText);
        return;
    }
    send(Step::AccessToken, kAccessTokenPath,
         {{"appid", fields[0]},
          {"secret", fields[1]},
          {"code", fields[2]},
          {"grant_type", fields[3]}});
}

void MissionWeiXin::Req_Fail_token(const std::string& text) {
    ZK_LOGI("MissionWeiXin::Req_Fail_token");
    // Walk a copy: a sink may remove itself (the login scene goes) while it is told.
    const std::vector<IWeiXinMissionSink*> sinks = m_sinks;
    for (IWeiXinMissionSink* sink : sinks) {
        // The check against the live list skips a sink that an earlier one removed in this round:
        // with A and B listed, if A removes B, B is not called. A sink added meanwhile is not in
        // the copy and first hears the next report.
        if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) {
            sink->onWxLoginFail(text);
        }
    }
}

// Sends the same request as Req_UserInfoLog; only the step differs, and with it the reaction to an
// error answer. This one empties the login state and reports a failure, the other turns to the
// authorisation. Rsp_Access_token uses this one, after a logon refresh as well.
void MissionWeiXin::Req_UserInfo(const std::string& accessToken, const std::string& openid) {
    ZK_LOGI("MissionWeiXin::Req_UserInfo");
    send(Step::UserRecord, kUserInfoPath, {{"access_token", accessToken}, {"openid", openid}});
}

void MissionWeiXin::Req_UserInfoLog(const std::string& accessToken, const std::string& openid) {
    ZK_LOGI("MissionWeiXin::Req_UserInfoLog");
    send(Step::UserRecordLog, kUserInfoPath, {{"access_token", accessToken}, {"openid", openid}});
}

void MissionWeiXin::Req_RefreshTokenLog() {
    ZK_LOGI("MissionWeiXin::Req_RefreshTokenLog");
    sendRefresh(Step::LogonRefresh);
}

void MissionWeiXin::Req_RefreshToken() {
    ZK_LOGI("MissionWeiXin::Req_RefreshToken");
    sendRefresh(Step::CountdownRefresh);
}

void MissionWeiXin::sendRefresh(Step step) {
    // The stored refresh token is sent as it is, even when empty: WeiXin's refusal then
    // leads to the authorisation.
    send(step, kRefreshTokenPath,
         {{"appid", weixin_settings::appId()},
          {"grant_type", "refresh_token"},
          {"refresh_token", settings().getProtectedString(keys::kRefreshToken)}});
}

// The openid, union id and expiry stay stored, unlike in clearLoginState.
void MissionWeiXin::restWeiXin() {
    settings().setProtectedString(keys::kAccessToken, "");
    settings().setProtectedString(keys::kRefreshToken, "");
}

void MissionWeiXin::send(Step step, const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& query) {
    // The query carries tokens, the app secret and the authorisation code: the address is
    // never logged (the web client logs it without its query).
    const std::string url = framework::makeQueryAddress(
        framework::webServiceAddress(framework::WebService::WeiXinApi), path, query);
    // The step is captured by value, so requests that overlap each resume at their own place in
    // the chain. The callback also holds this object's plain pointer and relies on the mission
    // still being there when the answer comes.
    serviceWebClient().getJson(
        url, [this, step](framework::WebReply& reply) { onAnswer(step, reply); }, &m_requests);
}

void MissionWeiXin::onAnswer(Step step, framework::WebReply& reply) {
    // No usable answer says nothing about the tokens, so they stay stored and a later login can
    // try them again. A refusal by WeiXin itself is told by the errcode, which the handlers below
    // check.
    if (!reply.ok()) {
        ZK_LOGW("MissionWeiXin: web answer missing (%s)", framework::webFailureName(reply.failure));
        Req_Fail_token(kFailureText);
        return;
    }
    switch (step) {
        case Step::AccessToken:
            Rsp_Access_token(reply.document);
            return;
        case Step::LogonRefresh:
            Rsp_RefreshTokenLog(reply.document);
            return;
        case Step::CountdownRefresh:
            Rsp_RefreshToken(reply.document);
            return;
        case Step::UserRecord:
            Rsp_UserInfo(reply.document);
            return;
        case Step::UserRecordLog:
            Rsp_UserInfoLog(reply.document);
            return;
    }
}

// Reached from the authorisation code and from both refreshes, so each of them replaces the whole
// stored login state and then goes on to the user record.
void MissionWeiXin::Rsp_Access_token(const rapidjson::Document& answer) {
    const std::string accessToken = textMember(answer, "access_token");
    const std::string openid = textMember(answer, "openid");
    const int32_t expiresIn = intMember(answer, "expires_in");
    ZK_LOGI("MissionWeiXin::Rsp_Access_token expires_in = %d", expiresIn);
    settings().setProtectedString(keys::kAccessToken, accessToken);
    settings().setProtectedString(keys::kRefreshToken, textMember(answer, "refresh_token"));
    settings().setFloat(keys::kExpiresIn, static_cast<float>(expiresIn));
    settings().setProtectedString(keys::kOpenId, openid);
    settings().setString(keys::kUnionId, textMember(answer, "unionid"));
    // Written out before the next request, so a lost user record answer still leaves the new
    // tokens for the next login.
    settings().flush();
    Req_UserInfo(accessToken, openid);
}

void MissionWeiXin::Rsp_UserInfo(const rapidjson::Document& answer) {
    ZK_LOGI("MissionWeiXin::Rsp_UserInfo");
    if (!web_json::errcodeIsZero(answer)) {
        ZK_LOGW("MissionWeiXin::headInfo Fail");
        // Emptied before the sinks are told: a sink that starts a new login from its failure call
        // then finds no tokens and gets the authorisation, not another refresh.
        clearLoginState();
        Req_Fail_token(kFailureText);
        return;
    }
    reportSuccess(userInfoFrom(answer));
}

void MissionWeiXin::Rsp_UserInfoLog(const rapidjson::Document& answer) {
    ZK_LOGI("MissionWeiXin::Rsp_UserInfoLog");
    if (!web_json::errcodeIsZero(answer)) {
        ZK_LOGW("MissionWeiXin::headInfo Fail");
        // The sinks hear nothing yet and the stored tokens stay; the login goes on once the
        // authorisation arrives in Req_Access_token.
        startAuthorisation();
        return;
    }
    reportSuccess(userInfoFrom(answer));
}

void MissionWeiXin::Rsp_RefreshTokenLog(const rapidjson::Document& answer) {
    ZK_LOGI("MissionWeiXin::Rsp_RefreshTokenLog");
    if (!web_json::errcodeIsZero(answer)) {
        // WeiXin refused the stored refresh token: ask the player to authorise again.
        startAuthorisation();
        return;
    }
    Rsp_Access_token(answer);
}

void MissionWeiXin::Rsp_RefreshToken(const rapidjson::Document& answer) {
    ZK_LOGI("MissionWeiXin::Rsp_RefreshToken");
    if (!web_json::errcodeIsZero(answer)) {
        // The countdown refresh does not open the authorisation by itself as the logon refresh
        // does. It empties the state first, then reports, in the same order as Rsp_UserInfo.
        clearLoginState();
        ZK_LOGW("MissionWeiXin::RefreshToken Fail");
        Req_Fail_token(kFailureText);
        return;
    }
    // An accepted countdown refresh also fetches the user record, so the sinks receive
    // onWxLoginSuccess again without a new logonWeiXin call.
    Rsp_Access_token(answer);
}

void MissionWeiXin::reportSuccess(const WxUserInfo& info) {
    // The ids of the user record replace those from the token answer. They are stored and flushed
    // before the sinks run, so a sink that reads the settings sees the account it is being told
    // about.
    settings().setProtectedString(keys::kOpenId, info.openid);
    settings().setString(keys::kUnionId, info.unionid);
    settings().flush();
    const std::vector<IWeiXinMissionSink*> sinks = m_sinks;
    for (IWeiXinMissionSink* sink : sinks) {
        if (std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end()) {
            // The sink takes the record by value, so changes made by one sink do not show in what
            // the next one gets.
            sink->onWxLoginSuccess(info);
        }
    }
}

// Sends no web request. Control returns to the caller, and the chain waits until the authorisation
// is handed to Req_Access_token.
void MissionWeiXin::startAuthorisation() {
    ZK_LOGI("MissionWeiXin: asking the Java part for the WeiXin authorisation");
    bridge::javaBridge().LoginWX("", "");
}

void MissionWeiXin::clearLoginState() {
    settings().setProtectedString(keys::kAccessToken, "");
    settings().setProtectedString(keys::kRefreshToken, "");
    settings().setFloat(keys::kExpiresIn, 0.0f);
    settings().setProtectedString(keys::kOpenId, "");
    settings().setString(keys::kUnionId, "");
    // Flushed at once, so that a restart does not bring back a refused login.
    settings().flush();
}

void MissionWeiXin::shareScreenWeiXin(const std::string& imagePath, int scene) {
    // Takes no picture itself: the path is passed on as a finished capture and must already name
    // the image to share.
    captureScreen(true, imagePath, scene);
}

void MissionWeiXin::captureScreen(bool succeeded, const std::string& imagePath, int scene) {
    // A failed capture is only logged. The sinks are not told, since they hear login outcomes and
    // not shares.
    if (!succeeded) {
        ZK_LOGW("MissionWeiXin captureScreen failed!");
        return;
    }
    ZK_LOGI("MissionWeiXin captureScreen:%s", imagePath.c_str());
    bridge::javaBridge().ShareImageWX(imagePath, scene);
}

void MissionWeiXin::shareUrlWeiXin(const std::string& url, const std::string& title,
                                   const std::string& description, int scene) {
    bridge::javaBridge().ShareUrlWX(url, title, description, scene);
}

void MissionWeiXin::shareTextWeiXin(const std::string& text, int scene) {
    bridge::javaBridge().ShareTextWX(text, scene);
}
