#pragma once

#include <string>
#include <vector>

#include "common/FvSingleton.h"
#include "platform/framework/WebRequest.h"
#include "services/IWeiXinMissionSink.h"

// Turns a WeiXin account into what the plaza logon needs: an access token (from the Java
// part's authorisation code, or by refreshing the stored token), then the WeiXin user record,
// handed to every sink in registration order. Also forwards the app's WeiXin shares to the
// Java part. Made on first use; lives for the whole run. Main thread only.
//
// The mission keeps no login state of its own: each request carries the step of the chain it
// belongs to, and its answer moves the chain on from there (onAnswer), so two logins started
// one after the other each end with their own report. The persisted state (tokens, openid)
// lives in the settings store, the tokens only in its protected form.
class MissionWeiXin : public FvSingleton<MissionWeiXin> {
public:
    // The text every failure the mission detects itself reports to the sinks.
    static constexpr const char* kFailureText = "erro = -1";

    static constexpr const char* kAccessTokenPath = "/sns/oauth2/access_token";
    static constexpr const char* kRefreshTokenPath = "/sns/oauth2/refresh_token";
    static constexpr const char* kUserInfoPath = "/sns/userinfo";

    MissionWeiXin();
    ~MissionWeiXin();

    // Appends the sink unless it is listed already.
    void setMissionSink(IWeiXinMissionSink* sink);
    // Removes the sink; the others keep their order.
    void removeMissionSink(IWeiXinMissionSink* sink);
    // The mission keeps its sinks only in the list: none.
    IWeiXinMissionSink* getMissionSink() const { return nullptr; }

    // Starts a login: refreshes the stored token when an access token and openid are stored,
    // else asks the Java part for the WeiXin authorisation.
    void logonWeiXin();
    // The Java part granted the authorisation: "appid:secret:code:grant_type".
    void Req_Access_token(const std::string& authorisation);
    // Reports a failure to every sink.
    void Req_Fail_token(const std::string& text);
    void Req_UserInfo(const std::string& accessToken, const std::string& openid);
    void Req_RefreshTokenLog();
    // The refresh of the token countdown: a refused refresh empties the login state.
    void Req_RefreshToken();
    // The user record with the fallback to the authorisation on an error answer.
    void Req_UserInfoLog(const std::string& accessToken, const std::string& openid);
    // Empties both stored tokens (without writing them out).
    void restWeiXin();

    void shareScreenWeiXin(const std::string& imagePath, int scene);
    void captureScreen(bool succeeded, const std::string& imagePath, int scene);
    void shareUrlWeiXin(const std::string& url, const std::string& title,
                        const std::string& description, int scene);
    void shareTextWeiXin(const std::string& text, int scene);

private:
    // The request an answer belongs to; it decides where the chain goes next.
    enum class Step { AccessToken, LogonRefresh, CountdownRefresh, UserRecord, UserRecordLog };

    void send(Step step, const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& query);
    void onAnswer(Step step, framework::WebReply& reply);
    void sendRefresh(Step step);
    void Rsp_Access_token(const rapidjson::Document& answer);
    void Rsp_UserInfo(const rapidjson::Document& answer);
    void Rsp_UserInfoLog(const rapidjson::Document& answer);
    void Rsp_RefreshTokenLog(const rapidjson::Document& answer);
    void Rsp_RefreshToken(const rapidjson::Document& answer);
    void reportSuccess(const WxUserInfo& info);
    void startAuthorisation();
    void clearLoginState();
    static std::string storedOpenId();

    std::vector<IWeiXinMissionSink*> m_sinks;
    framework::WebRequestOwner m_requests;
};
