/*
 * Plays the shell's side of the login chain and writes its steps as text into a journal that the
 * test owns. A WeiXin report leads to a plaza logon, some refused logons lead to a registration,
 * and a completed logon leads to a profile modify whose success calls the scene manager. The two
 * classes meet through UserInfo's m_iLobbyState: the scene sets it to 0, and the manager counts a
 * lobby entry only while it is 0. Both hold the journal by reference, so the journal has to
 * outlive them.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/PlazaLoginService.h"
#include "platform/ui/ScriptValues.h"
#include "services/CGPIndividualMission.h"
#include "services/CGPLoginMission.h"
#include "services/IGPIndividualMissionSink.h"
#include "services/IWeiXinMissionSink.h"
#include "services/MissionWeiXin.h"
#include "services/PlazaLogonRecords.h"
#include "services/ScenceManagerBase.h"
#include "services/UserInfo.h"
#include "services/WeiXinSettings.h"

// Small stand-ins for the app shell, which the services call up through interfaces: the scene
// manager and the login scene. They do what the shell is known to do with the services and
// write what happens into a journal.
namespace svctest {

class SceneManagerDouble : public ScenceManagerBase {
public:
    explicit SceneManagerDouble(std::vector<std::string>& journal) : journal_(journal) {}

    // The flag is journaled before it changes, so the entry shows what the caller left there. Only
    // a call that finds 0 counts as an entry: from 0, two calls in a row journal flag=0 and flag=1
    // but raise lobbyEntered by one.
    void GameBackScence() override {
        LoadingOverlay::getInstance()->remove();
        UserInfo* user = UserInfo::getInstance();
        journal_.push_back("GameBackScence flag=" + std::to_string(user->m_iLobbyState));
        if (user->m_iLobbyState == 0) {
            ++lobbyEntered;
            user->m_iLobbyState = 1;
        }
    }
    void SocketError(int code) override {
        journal_.push_back("SocketError " + std::to_string(code));
        // With the flag back at 0, the next GameBackScence counts as a new lobby entry.
        UserInfo::getInstance()->m_iLobbyState = 0;
        ++loginShown;
        LoadingOverlay::getInstance()->remove();
    }
    void init(engine::Node* parent) override { parents.push_back(parent); }

    int lobbyEntered = 0;
    int loginShown = 0;
    std::vector<engine::Node*> parents;

private:
    std::vector<std::string>& journal_;
};

// The login scene as far as the login chain goes: on the WeiXin record it logs on to the plaza
// with the openid and the configured WeiXin password, registers on failure codes 1 and 3, then
// pushes the profile with its own modify and, when that succeeds, enters the lobby.
class LoginSceneDouble : public IWeiXinMissionSink,
                         public IGPLoginMissionSink,
                         public IGPIndividualMissionSink {
public:
    // The address and port are read from the UI script here, so the script has to be loaded before
    // the scene is built.
    LoginSceneDouble(std::vector<std::string>& journal)
        : journal_(journal),
          login_(ui::scriptText("address").c_str(), ui::scriptNumber("Port")),
          individual_(ui::scriptText("address").c_str(), ui::scriptNumber("Port")) {
        MissionWeiXin::getInstance()->setMissionSink(this);
        login_.setMissionSink(this);
        individual_.setMissionSink(this);
    }
    ~LoginSceneDouble() override {
        // The WeiXin mission is shared and may have been deleted before this scene, hence the null
        // check. The two plaza missions are members and end with the scene.
        if (MissionWeiXin* weixin = MissionWeiXin::pInstance()) {
            weixin->removeMissionSink(this);
        }
    }

    void pressWeiXinButton() {
        LoadingOverlay::getInstance()->show();
        MissionWeiXin::getInstance()->logonWeiXin();
    }

    void onWxLoginSuccess(WxUserInfo info) override {
        journal_.push_back("login:wx ok " + info.openid + " refresh=" +
                           std::to_string(UserInfo::getInstance()->getRefreshToken()));
        // Kept because the plaza's callbacks carry no profile, while both the modify and the
        // registration need it.
        kept_ = info;
        CMD_GP_LogonAccounts record;
        // No logon goes out for a refused openid, so no plaza report would follow; the overlay has
        // to come down here.
        if (!plaza_logon::makeLogonAccounts(info.openid, weixin_settings::logonPassword(),
                                            record)) {
            journal_.push_back("login:openid refused");
            LoadingOverlay::getInstance()->remove();
            return;
        }
        framework::setFixedText(GlobalUserInfo::getInstance()->GetGlobalUserData()->szHeadHttp,
                                info.headimgurl);
        LoadingOverlay::getInstance()->show();
        login_.loginAccount(record);
    }
    void onWxLoginFail(std::string text) override {
        journal_.push_back("login:wx fail " + text);
        LoadingOverlay::getInstance()->remove();
    }

    void onGPLoginSuccess() override { journal_.push_back("login:plaza ok"); }
    void onGPLoginComplete() override {
        journal_.push_back("login:plaza complete");
        tagModifyIndividual record;
        record.cbGender = plazaGenderOf(kept_.sex, UserInfo::getInstance()->getGender());
        setFieldText(record.szNickName, kept_.nickname);
        setFieldText(record.szHeadHttp, kept_.headimgurl);
        individual_.modify(record);
    }
    void onGPLoginFailure(unsigned int code, const char* text) override {
        journal_.push_back("login:plaza refused " + std::to_string(code));
        // Codes 1 and 3 go on to a registration with the kept profile; another code, such as 2,
        // only leaves its text in shownText.
        if (code != 1 && code != 3) {
            shownText = text;
            return;
        }
        CMD_GP_RegisterAccounts record;
        if (plaza_logon::makeRegisterAccounts(kept_.openid, kept_.nickname, kept_.sex,
                                              weixin_settings::logonPassword(), record)) {
            login_.registerServer(record);
        }
    }
    void onGPError(int code) override {
        journal_.push_back("login:plaza error " + std::to_string(code));
    }

    void onGPIndividualSuccess(int kind, const char*) override {
        journal_.push_back("login:modify ok " + std::to_string(kind));
        UserInfo* user = UserInfo::getInstance();
        // Has to come before the call below: a flag left at 1 by an earlier entry would make
        // GameBackScence journal without counting an entry. A scene manager has to exist by now.
        user->m_iLobbyState = 0;
        ScenceManagerBase::pInstance()->GameBackScence();
        user->reqAccountInfo(0);
    }
    void onGPIndividualFailure(int kind, const char*) override {
        journal_.push_back("login:modify failed " + std::to_string(kind));
        LoadingOverlay::getInstance()->remove();
    }

    std::string shownText;

private:
    std::vector<std::string>& journal_;
    CGPLoginMission login_;
    CGPIndividualMission individual_;
    WxUserInfo kept_;
};

}  // namespace svctest
