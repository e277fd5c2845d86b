/*
 * Carries the player from the login button to the lobby as a chain of requests and answers. The
 * WeiXin login yields the openid, which becomes the account name of a plaza logon; an unknown
 * account turns into a registration whose answer comes back through the same callbacks. Either
 * success pushes the profile once, and the answer to that push opens the lobby. The login state
 * decides which plaza successes still count. The WeiXin data stored by onWxLoginSuccess feeds the
 * later steps, so that callback has to come first.
 */
#include "shell/ZKLogonScence.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "seat/ZKMJSoundFun.h"
#include "services/IndividualRecords.h"
#include "services/MissionWeiXin.h"
#include "services/NoticeMsg.h"
#include "services/PlazaLogonRecords.h"
#include "services/UserInfo.h"
#include "services/WeiXinSettings.h"
#include "shell/ShellSupport.h"
#include "shell/ZKScenceManager.h"

namespace {

// With either of these codes onGPLoginFailure tries a registration; other codes end the login.
constexpr unsigned kUnknownAccount = 1;
constexpr unsigned kAccountNotRegistered = 3;

// The switch has no default, so a compiler can warn when a new state is not named here; the final
// return covers a value outside the enum.
const char* stateName(ZKLogonScence::LoginState state) {
    switch (state) {
        case ZKLogonScence::LoginState::Idle:
            return "idle";
        case ZKLogonScence::LoginState::WeiXinLogin:
            return "weixin login";
        case ZKLogonScence::LoginState::LogonSent:
            return "logon sent";
        case ZKLogonScence::LoginState::RegistrationSent:
            return "registration sent";
        case ZKLogonScence::LoginState::ModifySent:
            return "modify sent";
    }
    return "?";
}

// A null text becomes an empty one, because building a std::string from null is undefined.
std::string utf8Of(const char* text) { return utility::gb2312ToUtf8(text != nullptr ? text : ""); }

}  // namespace

ZKLogonScence::ZKLogonScence()
    : m_kLoginMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")),
      m_kIndividualMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")) {
    // Answers arrive as calls on this object, so the destructor has to withdraw all three
    // registrations.
    MissionWeiXin::getInstance()->setMissionSink(this);
    m_kLoginMission.setMissionSink(this);
    m_kIndividualMission.setMissionSink(this);
}

ZKLogonScence::~ZKLogonScence() {
    // The WeiXin mission is a singleton this scene does not own; a sink left there would point to
    // a destroyed object.
    if (MissionWeiXin* weixin = MissionWeiXin::pInstance()) {
        weixin->removeMissionSink(this);
    }
    // The two plaza missions are members and are destroyed after this body, so they are detached
    // while the scene is still whole.
    m_kLoginMission.setMissionSink(nullptr);
    m_kIndividualMission.setMissionSink(nullptr);
}

bool ZKLogonScence::init() {
    if (!engine::Node::init()) {
        return false;
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    engine::Node* layout = shell::loadScreen(kLayoutFile);
    // A layout that fails to load does not fail init: the widget pointers stay null, which is why
    // their users test them.
    if (layout != nullptr) {
        addChild(layout);
        shell::scaleChildren(layout, {"girl", "logo"}, shell::uniformScreenScale());
        m_pLoginButton = shell::bindClick(layout, "btnWxLogin", true,
                                          [this](engine::Node* sender) { Button_WeiXinLogon(sender); });
        if (m_pLoginButton != nullptr) {
            m_pAgreementBox = ui::findWidget<ui::CheckBox>(m_pLoginButton, "cbYhxy");
            m_pAgreementButton = ui::findWidget<ui::Button>(m_pLoginButton, "btnYHXY");
        }
        ui::doLayout(layout);
    }
    ZKMJSoundFun::stopBackMusic();
    ZKMJSoundFun::playBackMusic(kMusic);
    return true;
}

// No move is rejected here; the guards stand in sendModify and onGPIndividualSuccess.
void ZKLogonScence::moveTo(LoginState next) {
    ZK_LOGD("ZKLogonScence: %s -> %s", stateName(m_eLoginState), stateName(next));
    m_eLoginState = next;
}

void ZKLogonScence::enableLoginButton() {
    if (m_pLoginButton != nullptr) {
        m_pLoginButton->setEnabled(true);
    }
}

void ZKLogonScence::backToLogin() {
    // Once the state is Idle, a late logon success is dropped by sendModify and a late modify
    // success by onGPIndividualSuccess, so neither can open the lobby after a failure.
    moveTo(LoginState::Idle);
    enableLoginButton();
    LoadingOverlay::getInstance()->remove();
    ZKScenceManager::getInstance()->InLogonScence();
}

void ZKLogonScence::refuseLogin(const std::string& text) {
    NoticeMsg::getInstance()->ShowTopMsg(text.empty() ? ui::scriptText(kRefusedTextKey) : text);
    backToLogin();
}

void ZKLogonScence::EnterScence() { enableLoginButton(); }

void ZKLogonScence::Button_WeiXinLogon(engine::Node*) {
    // Disabled before the request starts, so a second tap cannot begin another login meanwhile.
    if (m_pLoginButton != nullptr) {
        m_pLoginButton->setEnabled(false);
    }
    // A ticked box lets the login start, and so does a layout without the box. An unticked one
    // takes the failure path below, which enables the button again.
    if (m_pAgreementBox == nullptr || m_pAgreementBox->isSelected()) {
        moveTo(LoginState::WeiXinLogin);
        LoadingOverlay::getInstance()->show();
        MissionWeiXin::getInstance()->logonWeiXin();
        return;
    }
    onWxLoginFail("");
}

// Logon and registration both take the name from here, so they address the same account. A plain
// ASCII openid is valid UTF-8 and comes out unchanged; bytes that are not valid UTF-8 are passed
// on as they are.
std::string ZKLogonScence::accountName() const {
    const std::string& openid = m_kWxUserInfo.openid;
    return utility::isValidUtf8(openid) ? utility::utf8ToGb2312(openid) : openid;
}

void ZKLogonScence::onWxLoginSuccess(WxUserInfo info) {
    m_kWxUserInfo = std::move(info);
    // The registration limit counts per WeiXin login, so each new login starts with the full
    // allowance.
    m_iRegistrations = 0;
    m_kPassword = weixin_settings::logonPassword();
    CMD_GP_LogonAccounts record;
    // The openid is the account's key at the plaza: one that is empty or does not fit the
    // record is refused rather than cut into another account's name.
    if (!plaza_logon::makeLogonAccounts(accountName(), m_kPassword, record)) {
        ZK_LOGW("ZKLogonScence: the WeiXin account cannot log on to the plaza");
        refuseLogin("");
        return;
    }
    ZK_LOGI("ZKLogonScence: plaza logon of the WeiXin account");
    // Set before sending, so that even an answer delivered during the call would pass the check in
    // sendModify.
    moveTo(LoginState::LogonSent);
    m_kLoginMission.loginAccount(record);
    framework::setFixedText(GlobalUserInfo::getInstance()->GetGlobalUserData()->szHeadHttp,
                            m_kWxUserInfo.headimgurl);
    LoadingOverlay::getInstance()->show();
}

// Unlike refuseLogin, this shows the text as given, without the script fallback, and does not ask
// the scene manager for the login scene.
void ZKLogonScence::onWxLoginFail(std::string text) {
    moveTo(LoginState::Idle);
    enableLoginButton();
    LoadingOverlay::getInstance()->remove();
    NoticeMsg::getInstance()->ShowTopMsg(text);
}

void ZKLogonScence::onGPLoginFailure(unsigned int code, const char* text) {
    const bool unknownAccount = code == kUnknownAccount || code == kAccountNotRegistered;
    // With code 3 answered each time, the count goes 0 to 1 and 1 to 2 with a registration each;
    // the third answer finds 2 < 2 false and is refused.
    if (unknownAccount && m_iRegistrations < kMaxRegistrations) {
        RegisterAccount();
    } else {
        ZK_LOGI("ZKLogonScence: the plaza refused the logon (%u)", code);
        refuseLogin(text != nullptr ? text : "");
    }
    enableLoginButton();
}

void ZKLogonScence::RegisterAccount() {
    if (m_kWxUserInfo.openid.empty()) {
        // Nothing to register: the player must be able to try again.
        ZK_LOGW("ZKLogonScence: no WeiXin account to register");
        refuseLogin("");
        return;
    }
    m_kPassword = weixin_settings::logonPassword();
    CMD_GP_RegisterAccounts record;
    if (!plaza_logon::makeRegisterAccounts(accountName(), m_kWxUserInfo.nickname, m_kWxUserInfo.sex,
                                           m_kPassword, record)) {
        refuseLogin("");
        return;
    }
    // Counted after the record was built, so the refusals above use up no attempt.
    ++m_iRegistrations;
    moveTo(LoginState::RegistrationSent);
    // The answer comes through the same receiver operations as a logon's; the overlay stays.
    m_kLoginMission.registerServer(record);
}

void ZKLogonScence::onGPLoginSuccess() { sendModify(); }

void ZKLogonScence::onGPLoginComplete() { sendModify(); }

void ZKLogonScence::sendModify() {
    // The success and the finished answer both arrive; the profile goes out once, so the
    // lobby is entered once and the account information asked for once.
    if (m_eLoginState != LoginState::LogonSent && m_eLoginState != LoginState::RegistrationSent) {
        return;
    }
    tagGlobalUserData* account = GlobalUserInfo::getInstance()->GetGlobalUserData();
    engine::SettingsStore* settings = engine::SettingsStore::getInstance();
    // The account name is the player's WeiXin openid: kept sealed, never in the plain file.
    settings->setProtectedString(kAccountsKey, framework::fixedFieldText(account->szAccounts));
    settings->flush();
    // The logon answer refilled the account data: the head address to push is WeiXin's.
    framework::setFixedText(account->szHeadHttp, m_kWxUserInfo.headimgurl);
    tagModifyIndividual record;
    record.cbGender = plazaGenderOf(m_kWxUserInfo.sex, UserInfo::getInstance()->getGender());
    setFieldText(record.szNickName, m_kWxUserInfo.nickname);
    // Read back from the account field, so the plaza receives the text the client itself holds.
    setFieldText(record.szHeadHttp, framework::fixedFieldText(account->szHeadHttp));
    // This closes the check at the top to the second success answer and opens the one in
    // onGPIndividualSuccess, so it must precede the request.
    moveTo(LoginState::ModifySent);
    m_kIndividualMission.modify(record);
}

void ZKLogonScence::onGPIndividualSuccess(int kind, const char* text) {
    ZK_LOGI("ZKLogonScence: modify done (%d) %s", kind, utf8Of(text).c_str());
    // A success that arrives in another state is logged and otherwise ignored, so the lobby is not
    // entered twice.
    if (m_eLoginState != LoginState::ModifySent) {
        return;
    }
    moveTo(LoginState::Idle);
    enableLoginButton();
    UserInfo* user = UserInfo::getInstance();
    user->m_iLobbyState = 0;
    ZKScenceManager::getInstance()->GameBackScence();
    user->reqAccountInfo(0);
}

// A failed profile push ends the whole login although the plaza accepted the account; the player
// starts again from the button.
void ZKLogonScence::onGPIndividualFailure(int kind, const char* text) {
    const std::string reason = utf8Of(text);
    ZK_LOGI("ZKLogonScence: modify failed (%d) %s", kind, reason.c_str());
    // The plaza's own words when it gave any; a lost connection brings none.
    refuseLogin(reason);
}

// A connection error ends the login at whatever step it had reached, and the next press begins
// again with WeiXin.
void ZKLogonScence::onGPError(int code) {
    ZK_LOGI("ZKLogonScence: plaza connection error %d", code);
    NoticeMsg::getInstance()->ShowTopMsgByScript("NetError");
    backToLogin();
}

void ZKLogonScence::showUserAgreement(engine::Node*) {
    engine::Node* panel = ui::SceneReader::createNode(kAgreementFile);
    if (panel == nullptr) {
        return;
    }
    addChild(panel);
    engine::Node* background = ui::findWidget<engine::Node>(panel, "infoBg");
    // The close button is looked up inside this background, so a panel without it could not be
    // dismissed and is taken down at once.
    if (background == nullptr) {
        panel->removeFromParent();
        return;
    }
    ui::doLayout(panel);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Half the visible size is the middle of the screen: 1280 by 720 gives 640, 360.
    background->setPosition(visible.width / 2, visible.height / 2);
    // The panel is captured by pointer; the button holding this handler lies inside that same
    // panel.
    shell::bindClick(background, "btnClose", true, [panel](engine::Node*) { panel->removeFromParent(); });
    // The text sits in the scroll view's inner container, so the search starts there; if either
    // widget is absent, the panel still opens and can be closed.
    if (auto* scroll = ui::findWidget<ui::ScrollView>(background, "scrollView")) {
        if (auto* content = ui::findWidget<ui::Text>(scroll->getInnerContainer(), "textContent")) {
            content->setString(ui::scriptText("UserAgreement"));
        }
    }
}
