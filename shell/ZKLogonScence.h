#pragma once

#include <string>

#include "platform/engine/Node.h"
#include "services/CGPIndividualMission.h"
#include "services/CGPLoginMission.h"
#include "services/IGPIndividualMissionSink.h"
#include "services/IWeiXinMissionSink.h"
#include "services/WxUserInfo.h"

namespace ui {
class Button;
class CheckBox;
}  // namespace ui

// The login scene: logs the player in with WeiXin, logs on to the plaza with an account named
// after the WeiXin openid (registering it when the plaza does not know it), pushes gender,
// nickname and head address with one individual modify and hands over to the lobby. Every
// failure brings the player back here with the login button enabled.
class ZKLogonScence : public engine::Node,
                      public IGPLoginMissionSink,
                      public IWeiXinMissionSink,
                      public IGPIndividualMissionSink {
public:
    static constexpr const char* kLayoutFile = "Login_res/Login.csb";
    static constexpr const char* kAgreementFile = "Login_res/AgreeMentLayer.csb";
    static constexpr const char* kSheet = "ui3.plist";
    static constexpr const char* kMusic = "sound/background.mp3";
    static constexpr const char* kAccountsKey = "Accounts";
    static constexpr const char* kRefusedTextKey = "LogonRefused";
    // Registrations sent for one login at most: a plaza that keeps answering a registration
    // with "unknown account" must not keep the client registering for ever.
    static constexpr int kMaxRegistrations = 2;

    // The login road; every failure leads back to Idle.
    enum class LoginState {
        Idle,              // the button is enabled
        WeiXinLogin,       // the WeiXin login runs
        LogonSent,         // the plaza logon went out
        RegistrationSent,  // the plaza did not know the account: a registration went out
        ModifySent,        // the plaza logon succeeded: the profile went out
    };

    ZKLogonScence();
    ~ZKLogonScence() override;
    static ZKLogonScence* create() { return engine::createObject<ZKLogonScence>(); }
    using engine::Node::init;
    bool init() override;
    const char* typeName() const override { return "ZKLogonScence"; }

    void EnterScence();
    void Button_WeiXinLogon(engine::Node* sender);
    void RegisterAccount();
    void showUserAgreement(engine::Node* sender);

    void onGPLoginSuccess() override;
    void onGPLoginComplete() override;
    void onGPLoginFailure(unsigned int code, const char* text) override;
    void onGPError(int code) override;
    void onGPIndividualSuccess(int kind, const char* text) override;
    void onGPIndividualFailure(int kind, const char* text) override;
    void onWxLoginSuccess(WxUserInfo info) override;
    void onWxLoginFail(std::string text) override;

    LoginState getLoginState() const { return m_eLoginState; }
    ui::Button* getLoginButton() const { return m_pLoginButton; }

private:
    // The one place where the login road changes state.
    void moveTo(LoginState next);
    // Back to the start: button enabled, overlay removed, the login scene shown again.
    void backToLogin();
    // A refusal of the login: the text (the script text "LogonRefused" when it is empty) as the
    // top message, then back to the start.
    void refuseLogin(const std::string& text);
    void enableLoginButton();
    void sendModify();
    // The openid as the plaza's account name: in the wire code page when it is UTF-8.
    std::string accountName() const;

    CGPLoginMission m_kLoginMission;
    CGPIndividualMission m_kIndividualMission;
    std::string m_kPassword;  // never logged or stored
    WxUserInfo m_kWxUserInfo;
    ui::Button* m_pLoginButton = nullptr;
    ui::CheckBox* m_pAgreementBox = nullptr;
    ui::Button* m_pAgreementButton = nullptr;
    LoginState m_eLoginState = LoginState::Idle;
    int m_iRegistrations = 0;
};
