/*
 * Feeds account changes to the scenes and starts the work that follows from them. The constructor
 * registers the object as sink of the global user info, the WeiXin mission, the plaza mission and
 * the in-game-server query; the destructor undoes this. An account report runs the scene callbacks
 * and then, while m_bSendAddress is 0, starts the chain from IP lookup to plaza modify. An
 * in-game-server answer ends in a room connection or in the lobby. m_fTokenTime and
 * m_bRefreshToken decide when a token refresh is asked for. Record replies, flat vectors, are cut
 * into rows of three.
 */
#include "services/UserInfo.h"

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "platform/framework/TimerManager.h"
#include "platform/ui/ScriptValues.h"
#include "services/GameManagerBase.h"
#include "services/MissionWeiXin.h"
#include "services/PlayerLocation.h"
#include "services/ScenceManagerBase.h"
#include "services/ServiceWebClient.h"
#include "services/WeiXinSettings.h"

namespace {

// The stride of the flat record vectors: row r owns the entries from 3r to 3r + 2.
constexpr std::size_t kPlayersPerRoom = 3;

std::string plazaAddress() {
    return ui::scriptText("address");
}
int plazaPort() {
    return ui::scriptNumber("Port");
}

tagGlobalUserData& userData() {
    return *GlobalUserInfo::getInstance()->GetGlobalUserData();
}

bool storedAccessTokenEmpty() {
    return engine::SettingsStore::getInstance()
        ->getProtectedString(weixin_settings::kAccessToken)
        .empty();
}

engine::Scheduler& scheduler() {
    return *engine::Director::getInstance()->getScheduler();
}

// Entry i of a vector, or the empty value when the vector is shorter.
template <class T>
T entryOr(const std::vector<T>& values, std::size_t i) {
    return i < values.size() ? values[i] : T{};
}

// The entries of one room's three players, as far as the vector reaches.
template <class T>
void appendPlayers(std::vector<T>& out, std::vector<T>& values, std::size_t first) {
    // Stops at whichever comes first, the end of the group or of the vector: with first = 3 and
    // five values it takes entries 3 and 4. The values are moved out, so a group can be read only
    // once.
    for (std::size_t i = first; i < first + kPlayersPerRoom && i < values.size(); ++i) {
        out.push_back(std::move(values[i]));
    }
}

}  // namespace

UserInfo::UserInfo()
    : m_kIndividualMission(plazaAddress().c_str(), plazaPort()),
      m_kInGameServerInfo(plazaAddress().c_str(), plazaPort()) {
    GlobalUserInfo::getInstance()->setSink(this);
    m_kInGameServerInfo.setMissionSink(this);
    m_kIndividualMission.setMissionSink(this);
    m_iLobbyState = 0;
    MissionWeiXin::getInstance()->setMissionSink(this);
    m_bRefreshToken = 0;
    m_bSendAddress = 0;
    m_fTokenTime = 0.0f;
    scheduler().scheduleUpdate([this](float dt) { update(dt); }, static_cast<const void*>(this), 0,
                               true);
    // Without a stored token there is nothing to refresh; the flag at 1 keeps update() from asking
    // until a WeiXin login sets it back to 0.
    if (storedAccessTokenEmpty()) {
        m_bRefreshToken = 1;
    }
}

UserInfo::~UserInfo() {
    // The sink is cleared only while it is still this object, so one registered later stays in
    // place. The singletons are reached through pInstance() and checked, as they may be gone by
    // now.
    if (GlobalUserInfo* global = GlobalUserInfo::pInstance(); global && global->getSink() == this) {
        global->setSink(nullptr);
    }
    m_kInGameServerInfo.setMissionSink(nullptr);
    m_kIndividualMission.setMissionSink(nullptr);
    if (MissionWeiXin* weixin = MissionWeiXin::pInstance()) {
        weixin->removeMissionSink(this);
    }
    scheduler().unscheduleUpdate(static_cast<const void*>(this));
}

// Getters -------------------------------------------------------------------------------------

uint32_t UserInfo::getUserID() const {
    return userData().dwUserID;
}
std::string UserInfo::getUserNicName() const {
    return framework::fixedFieldText(userData().szNickName);
}
std::string UserInfo::getHeadHttp() const {
    return framework::fixedFieldText(userData().szHeadHttp);
}
std::string UserInfo::getUserIP() const {
    return framework::fixedFieldText(userData().szLogonIp);
}
// The insure amount and the score come from the separate insure record, not from the global user
// data that the other getters read.
int64_t UserInfo::getUserInsure() const {
    return GetUserInsureInfo()->lUserInsure;
}
uint32_t UserInfo::getGameID() const {
    return userData().dwGameID;
}
uint8_t UserInfo::getGender() const {
    return userData().cbGender;
}
std::string UserInfo::getAccounts() const {
    return framework::fixedFieldText(userData().szAccounts);
}
int64_t UserInfo::getUserScore() const {
    return GetUserInsureInfo()->lUserScore;
}
std::string UserInfo::getUserChannel() const {
    return framework::fixedFieldText(userData().szUserChannel);
}
std::string UserInfo::getPhoneNumber() const {
    return framework::fixedFieldText(userData().szPhoneNumber);
}
tagGlobalUserData* UserInfo::getUserData() const {
    return &userData();
}
tagUserInsureInfo* UserInfo::GetUserInsureInfo() const {
    return GlobalUserInfo::getInstance()->GetUserInsureInfo();
}

// Callbacks -----------------------------------------------------------------------------------

void UserInfo::addCallback(CallList& list, const char* logLine, engine::Ref* target,
                           std::function<void()> call) {
    ZK_LOGI("%s", logLine);
    const bool listed = std::any_of(list.begin(), list.end(), [target](const UserCallInfo& entry) {
        return entry.pTarget == target;
    });
    if (!listed) {
        list.push_back({target, std::move(call)});
    }
}

// Erases by target alone and keeps the order of the remaining entries. A target without an entry
// changes nothing.
void UserInfo::delCallByPoint(const engine::Ref* target) {
    for (CallList* list : {&m_kUpPlayerInfoCB, &m_kLoginSucessCB}) {
        list->erase(
            std::remove_if(list->begin(), list->end(),
                           [target](const UserCallInfo& entry) { return entry.pTarget == target; }),
            list->end());
    }
}

void UserInfo::callAll(const CallList& list) {
    // A callback may remove itself or another target (a scene that leaves): walk a copy, and
    // skip an entry that is no longer listed, so no call reaches a target that has gone.
    const CallList calls = list;
    for (const UserCallInfo& entry : calls) {
        // The live list is searched again before each call because an earlier callback may have
        // changed it. An entry added during the walk is not in the copy and waits for the next
        // report.
        const bool stillListed = std::any_of(
            list.begin(), list.end(),
            [&entry](const UserCallInfo& live) { return live.pTarget == entry.pTarget; });
        // Calling an empty std::function would throw, so such an entry is passed over.
        if (stillListed && entry.pFun) {
            entry.pFun();
        }
    }
}

void UserInfo::upPlayerInfo() {
    callAll(m_kUpPlayerInfoCB);
    // The lookup needs the logon IP, so reports that come before it is known only run the
    // callbacks. The flag turns 1 in UserInfoCirt, which means that a failed lookup is tried again
    // on the next report.
    if (!getUserIP().empty() && m_bSendAddress == 0) {
        requestLocation();
    }
}

void UserInfo::LoginSucess() {
    callAll(m_kLoginSucessCB);
}

// Plaza requests ------------------------------------------------------------------------------

void UserInfo::reqAccountInfo(float delay) {
    m_bSendAddress = 0;
    // A delay of 0.01 or less, zero and negative ones included, runs at once; 0.5 goes through the
    // timer.
    if (delay > kImmediateDelay) {
        TimerManager::getInstance().addTimer(this, &UserInfo::on_reqAccountInfo, delay);
        return;
    }
    on_reqAccountInfo();
}

void UserInfo::on_reqAccountInfo() {
    // Cleared again because a location answer that arrives during the delay may have set the flag
    // to 1 meanwhile.
    m_bSendAddress = 0;
    m_kIndividualMission.queryAccountInfo(-1);
}

// The answer comes back through the sink, as onUserInGameServerID or onUserInGameServerError.
void UserInfo::checkInGameServer() {
    m_kInGameServerInfo.query(getUserID());
}

void UserInfo::reqIndividual() {
    m_bSendAddress = 0;
    m_kIndividualMission.query(static_cast<int>(getUserID()), true);
}

void UserInfo::modeHeadHttp(const std::string& text) {
    m_kIndividualMission.modifyHeadHttp(text);
}

void UserInfo::setPhoneNumber(const std::string& text) {
    m_kIndividualMission.modifyPhoneNumber(text);
}

void UserInfo::queryAllRecord() {
    m_kIndividualMission.queryAllRecord();
}

void UserInfo::queryRecordBy(long id, const std::string& text) {
    m_kIndividualMission.queryRecord(id, text);
}

void UserInfo::onGPIndividualSuccess(int, const char*) {}

void UserInfo::onGPIndividualFailure(int, const char*) {}

// WeiXin --------------------------------------------------------------------------------------

bool UserInfo::isLoggedOnAs(const std::string& openid) const {
    // User id 0 means that no account is logged on. The empty openid is ruled out separately,
    // since it would otherwise equal an empty account name.
    return getUserID() != 0 && !openid.empty() && getAccounts() == openid;
}

void UserInfo::onWxLoginSuccess(WxUserInfo info) {
    ZK_LOGI("UserInfo::onWxLoginSuccess\n");
    // The lifetime is read from the settings store because the user record handed over does not
    // carry it. Together with the cleared flag this starts a new countdown in update().
    m_fTokenTime = engine::SettingsStore::getInstance()->getFloat(weixin_settings::kExpiresIn);
    m_bRefreshToken = 0;
    // The modify carries the user id and password the global user info holds now. Before the
    // plaza logon of this account those belong to nobody or to the account of an earlier
    // login, so the profile would land on the wrong account; the login scene pushes the same
    // values right after its logon.
    if (!isLoggedOnAs(info.openid)) {
        ZK_LOGI("UserInfo::onWxLoginSuccess: the plaza logon of this account is still to come");
        return;
    }
    tagModifyIndividual record;
    // WeiXin's sex 2 becomes gender 1, while 0 keeps the gender the account has now.
    record.cbGender = plazaGenderOf(info.sex, getGender());
    // A nickname that is not valid UTF-8 is taken as GB2312 and converted; a valid one is used
    // unchanged.
    const std::string nickname =
        utility::isValidUtf8(info.nickname) ? info.nickname : utility::gb2312ToUtf8(info.nickname);
    setFieldText(record.szNickName, nickname);
    setFieldText(record.szHeadHttp, info.headimgurl);
    m_kIndividualMission.modify(record);
}

void UserInfo::onWxLoginFail(std::string) {
    ZK_LOGI("UserInfo::onWxLoginFail\n");
    // With a token still stored the flag goes back to 0, so the next update() at or below the
    // margin asks again; without one it stays at 1 and no request is made.
    m_bRefreshToken = storedAccessTokenEmpty() ? 1 : 0;
}

// Counts the token's lifetime down and asks for one refresh when it runs low. With 12 s left and
// steps of 1 s, two calls bring it to 10, which is no longer above the margin, and the third asks.
// The flag is set before the request so that later calls do not repeat it while the answer is
// pending.
void UserInfo::update(float dt) {
    if (m_fTokenTime > kTokenRefreshMargin) {
        m_fTokenTime -= dt;
        return;
    }
    if (m_bRefreshToken == 0) {
        m_bRefreshToken = 1;
        MissionWeiXin::getInstance()->Req_RefreshToken();
    }
}

// Rejoin --------------------------------------------------------------------------------------

void UserInfo::goBackToLobby() {
    LoadingOverlay::getInstance()->remove();
    if (ScenceManagerBase* scenes = ScenceManagerBase::pInstance()) {
        scenes->GameBackScence();
    } else {
        ZK_LOGW("UserInfo: no scene manager to go back to");
    }
}

void UserInfo::onUserInGameServerID(CMD_GP_InGameSeverID* info) {
    // A null answer is treated like id 0: the player sits in no game and returns to the lobby.
    const uint32_t serverId = info ? info->dwServerID : 0;
    if (serverId == 0) {
        goBackToLobby();
        return;
    }
    // The server list knows 16-bit ids; looking up the low bits of a wider id would connect
    // to another server than the one the plaza named.
    if (serverId > kLargestServerId) {
        ZK_LOGW("UserInfo: in-game server id %u is out of range; back to the lobby", serverId);
        goBackToLobby();
        return;
    }
    GameManagerBase* rooms = GameManagerBase::pInstance();
    // The server is looked up before the present connection is closed, so an id that is not listed
    // leaves that connection alone.
    if (rooms == nullptr || rooms->SearchGameServer(static_cast<int>(serverId)) == nullptr) {
        ZK_LOGI("UserInfo: game server %u is not listed; back to the lobby", serverId);
        goBackToLobby();
        return;
    }
    // The old room connection is given up before the new one is started; if the new one cannot be
    // started, the player ends up in the lobby.
    rooms->disconnectServer();
    if (!rooms->connectGameServerByServerID(static_cast<int>(serverId))) {
        goBackToLobby();
        return;
    }
    ZK_LOGI("UserInfo::ScenceManagerBase\n");
}

void UserInfo::onUserInGameServerError(int code) {
    if (ScenceManagerBase* scenes = ScenceManagerBase::pInstance()) {
        scenes->SocketError(code);
    } else {
        ZK_LOGW("UserInfo: in-game-server query failed (%d) with no scene manager", code);
    }
}

// Location ------------------------------------------------------------------------------------

void UserInfo::requestLocation() {
    const std::string key = weixin_settings::ipLocationKey();
    // The address carries the service key: only the operation is logged.
    ZK_LOGI("UserInfo: asking for the player's location");
    serviceWebClient().getJson(
        player_location::requestAddress(getUserIP(), key),
        [this](framework::WebReply& reply) { UserInfoCirt(reply); }, &m_kLocationRequests);
}

// Turns the lookup answer into the location text and pushes it to the plaza. A failed reply or one
// without a location returns early with m_bSendAddress unchanged, so the next account report can
// ask again.
void UserInfo::UserInfoCirt(framework::WebReply& reply) {
    if (!reply.ok()) {
        return;
    }
    const std::optional<std::string> location =
        player_location::locationText(reply.document, ui::scriptText("Line"));
    if (!location) {
        return;
    }
    ZK_LOGI("地址： %s", location->c_str());
    tagModifyIndividual record;
    setFieldText(record.szUnderWrite, *location);
    // The modify record has a gender field of its own, so the present gender is sent along to keep
    // the push from changing it.
    record.cbGender = getGender();
    m_kIndividualMission.modify(record);
    // Set as soon as the modify is handed over, not when the plaza confirms it; the mission's
    // success and failure reports do nothing here.
    m_bSendAddress = 1;
}

// Record rows ---------------------------------------------------------------------------------

void UserInfo::initSumRecord(DBO_GP_RoomUserSumRecord record) {
    // Replaces the old rows with one per room. The id vector sets the row count: seven ids give 7
    // / 3 = 2 rows and the seventh is left out. The room's id and time come from the first of its
    // three entries, its names and scores from all three. Other vectors may be shorter and then
    // give empty values or fewer players.
    clearSumRecord();
    const std::size_t rows = record.kGameID.size() / kPlayersPerRoom;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t first = r * kPlayersPerRoom;
        auto row = std::make_unique<RoomUserSumRecord>();
        row->iGameID = record.kGameID[first];
        row->kTime = entryOr(record.kTime, first);
        appendPlayers(row->kNickName, record.kNickName, first);
        appendPlayers(row->kScore, record.kScore, first);
        addSumRecord(std::move(row));
    }
}

// Works like initSumRecord, with kID setting the row count; the value and both texts come from the
// first entry of each group.
void UserInfo::initSingleRecord(DBO_GP_RoomUserSingleRecord record) {
    clearSingleRecord();
    const std::size_t rows = record.kID.size() / kPlayersPerRoom;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t first = r * kPlayersPerRoom;
        auto row = std::make_unique<RoomUserSingleRecord>();
        row->wValue = entryOr(record.kValue, first);
        // Needs no bounds check, because the row count was derived from this same vector.
        row->iID = record.kID[first];
        row->kText1 = entryOr(record.kText1, first);
        row->kText2 = entryOr(record.kText2, first);
        appendPlayers(row->kScore, record.kScore, first);
        appendPlayers(row->kNickName, record.kNickName, first);
        addSingleRecord(std::move(row));
    }
}
