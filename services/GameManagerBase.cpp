/*
 * Keeps one room connection alive and decides what the player sees as it logs on, drops or closes.
 * Connection callbacks mostly record what happened in the reconnect state, the counters and the
 * server entry, and the scheduled upDataTime() acts on that later. The server entry is the switch:
 * while it is set, the tick watches time limits and connects again after a loss; once it is
 * forgotten, the tick does nothing. Code that ends a connection for good therefore forgets the
 * entry before it closes, while a reconnect keeps it.
 */
#include "services/GameManagerBase.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/ScriptValues.h"
#include "services/NoticeMsg.h"
#include "services/UserInfo.h"
#include "services/ZKPrivateScenceBase.h"

namespace {

NoticeMsg* notices() {
    return NoticeMsg::getInstance();
}

void removeLoading() {
    LoadingOverlay::getInstance()->remove();
}

const char* stateName(GameManagerBase::ReconnectState state) {
    switch (state) {
        case GameManagerBase::ReconnectState::Watching:
            return "watching";
        case GameManagerBase::ReconnectState::MustReconnect:
            return "must reconnect";
        case GameManagerBase::ReconnectState::Reconnecting:
            return "reconnecting";
    }
    return "?";
}

}  // namespace

// Works from its two arguments alone. No own user asks for a seat even with a table attached; a
// seated user starts the game; a user without a seat leaves when a table is still attached and
// asks for a seat when none is.
LogonOutcome decideLogonOutcome(const IClientUserItem* ownUser, bool tableAttached) {
    if (ownUser == nullptr) {
        return LogonOutcome::AskForSeat;
    }
    if (ownUser->IsSeated()) {
        return LogonOutcome::StartGame;
    }
    return tableAttached ? LogonOutcome::LeaveFinishedGame : LogonOutcome::AskForSeat;
}

GameManagerBase::GameManagerBase()
    : m_pRoomConnection(std::make_unique<framework::RoomServerConnection>()) {
    m_pRoomConnection->SetServerItemSink(this);
    m_pRoomConnection->SetStringMessageSink(this);
    // Leaving an attached table decides the next screen: a refused logon or a failed connect
    // goes back to the login scene, any other reason to the lobby.
    m_pRoomConnection->SetGameCloseHook([](int reason) {
        UserInfo::getInstance()->m_iLobbyState = reason == kCloseRefused ? 0 : 1;
    });
    // The callback holds a bare this, so the destructor has to unschedule it with the same key and
    // target.
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) { upDataTime(dt); }, static_cast<const void*>(this), kTickKey,
        kTickInterval, engine::Scheduler::kRepeatForever, 0.0, false);
}

GameManagerBase::~GameManagerBase() {
    if (m_pRoomConnection) {
        // Both sinks are taken off before the close, so that nothing the close reports reaches
        // this object through them while it is being destroyed.
        m_pRoomConnection->SetServerItemSink(nullptr);
        m_pRoomConnection->SetStringMessageSink(nullptr);
        m_pRoomConnection->CloseConnect(kCloseRefused);
        m_pServerItem = nullptr;
    }
    m_pRoomConnection.reset();
    m_iSocketErrorRetries = 0;
    engine::Director::getInstance()->getScheduler()->unschedule(kTickKey,
                                                                static_cast<const void*>(this));
}

// Room connection callbacks ------------------------------------------------------------------

void GameManagerBase::onGRRequestFailure(const char*) {
    removeLoading();
    notices()->ShowTopMsg("Game onGRRequestFailure");
}

void GameManagerBase::OnGRLogonSuccess(void* data, int size) {
    // Only a body of exactly the expected size is read. Any other is dropped before the reader is
    // built, and the stored words and the heartbeat time stay as they were.
    if (size != static_cast<int>(kLogonSuccessSize) || data == nullptr) {
        ZK_LOGW("GameManagerBase::OnGRLogonSuccess: body of %d bytes ignored", size);
        return;
    }
    framework::ByteReader reader(data, kLogonSuccessSize);
    m_dwLogonSuccess[0] = reader.u32();
    m_dwLogonSuccess[1] = reader.u32();
    RestTick();
}

void GameManagerBase::OnGRLogonFailure(long code, const char*) {
    ZK_LOGI("GameManagerBase::OnGRLogonFailure code %ld", code);
    removeLoading();
    notices()->ShowNoticeMsg("Game LogonFailure");
    if (m_pRoomConnection) {
        // The entry goes first: a refused logon must not be tried again, and without an entry the
        // tick returns at once. The refused reason sends an attached table back to the login scene
        // through the close hook.
        forgetServerEntry();
        m_pRoomConnection->CloseConnect(kCloseRefused);
    }
}

// From here a lost connection counts as a drop in service, not as a failed logon, because
// onEventTCPSocketShut() tests m_bLogonFinished. The flag and counters are set before the
// decision, which may itself close the connection.
void GameManagerBase::OnGRLogonFinish() {
    // A logon that went through starts the time-out count again.
    m_iSocketErrorRetries = 0;
    m_iLostLogons = 0;
    m_bLogonFinished = true;
    moveTo(ReconnectState::Watching);
    decideAfterLogon();
}

void GameManagerBase::decideAfterLogon() {
    IClientUserItem* own = m_pRoomConnection ? m_pRoomConnection->GetMeUserItem() : nullptr;
    const bool tableAttached = hasAttachedTable();
    const LogonOutcome outcome = decideLogonOutcome(own, tableAttached);
    ZK_LOGI("GameManagerBase::OnGRLogonFinish status %d table %d", own ? own->GetUserStatus() : -1,
            tableAttached ? 1 : 0);
    switch (outcome) {
        case LogonOutcome::LeaveFinishedGame:
            // The game ended while the connection was away: the table leaves for the lobby.
            removeLoading();
            // The connection needs no null test here: this outcome requires an attached table, and
            // hasAttachedTable() is true only with a connection.
            m_pRoomConnection->CloseGame(kCloseNoSeat);
            return;
        case LogonOutcome::StartGame:
            if (!StartGame()) {
                closeDeliberately(kCloseNoSeat);
            }
            return;
        case LogonOutcome::AskForSeat:
            if (privateRequestPending()) {
                // The player asked for a room of their own, not for any free seat: the request
                // goes out with the room's private-room info, under the overlay, and the watch
                // gives it up when that info never comes.
                ZK_LOGI("GameManagerBase: waiting for the private-room info");
                return;
            }
            if (own != nullptr) {
                removeLoading();
            }
            CB_GameLogonFinsh();
            return;
    }
}

void GameManagerBase::OnGRUpdateNotify(uint8_t mustUpdate, const char*) {
    ZK_LOGI("GameManagerBase::OnGRUpdateNotify %u", mustUpdate);
}

void GameManagerBase::OnGRConfigColumn() {
    ZK_LOGD("GameManagerBase::OnGRConfigColumn");
}
void GameManagerBase::OnGRConfigServer() {
    ZK_LOGD("GameManagerBase::OnGRConfigServer");
}
void GameManagerBase::OnGRConfigProperty() {
    ZK_LOGD("GameManagerBase::OnGRConfigProperty");
}
void GameManagerBase::OnGRConfigUserRight() {
    ZK_LOGD("GameManagerBase::OnGRConfigUserRight");
}
void GameManagerBase::OnGRConfigFinish() {
    ZK_LOGD("GameManagerBase::OnGRConfigFinish");
}

void GameManagerBase::OnGRUserEnter(IClientUserItem* item) {
    ZK_LOGD("GameManagerBase::OnGRUserEnter %u", item ? item->GetUserID() : 0u);
}

void GameManagerBase::OnGRUserUpdate(IClientUserItem* item) {
    ZK_LOGD("GameManagerBase::OnGRUserUpdate %u", item ? item->GetUserID() : 0u);
}

void GameManagerBase::OnGRUserDelete(IClientUserItem* item) {
    ZK_LOGD("GameManagerBase::OnGRUserDelete %u", item ? item->GetUserID() : 0u);
}

void GameManagerBase::OnGFUserInvite(const char*) {
    ZK_LOGD("GameManagerBase::OnGFUserInvite");
}
void GameManagerBase::OnGFUserInviteFailure(const char*) {
    ZK_LOGD("GameManagerBase::OnGFUserInviteFailure");
}

void GameManagerBase::OnGFServerClose(const char*) {
    forgetServerEntry();
    if (m_pRoomConnection) {
        m_pRoomConnection->CloseConnect(kCloseOrdinary);
    }
}

// Serves both a first entry and a return after a reconnect. A table that is still attached is kept
// and only reset; a new one is made for the server's kind, attached, cleared and told of the own
// user before it joins the same path.
void GameManagerBase::CreateKernel() {
    if (!m_pRoomConnection) {
        return;
    }
    IClientKernelSink* kernel = m_pRoomConnection->GetClientKernelSink();
    if (kernel == nullptr) {
        // The entry may already be forgotten here, so the one held by the room connection stands
        // in; with neither, kind 0 is asked for.
        GameServerItem* entry = m_pServerItem ? m_pServerItem : m_pRoomConnection->GetServerEntry();
        kernel = CreateGame(entry ? entry->GetKindID() : 0);
        if (kernel == nullptr) {
            ZK_LOGW("GameManagerBase::CreateKernel: no table for the kind");
            closeDeliberately(kCloseOrdinary);
            return;
        }
        m_pRoomConnection->SetClientKernelSink(kernel);
        kernel->clearInfo();
        // A new table hears of the users already in the room through the own user's arrival,
        // from which it seats everyone at its table.
        if (IClientUserItem* own = m_pRoomConnection->GetMeUserItem()) {
            kernel->OnEventUserEnter(own, own->IsLookon());
        }
    }
    // Ends the mark that markReconnecting() put on the table. The ready message follows the reset,
    // so the table is attached and reset before the server is told so.
    kernel->m_bReconnecting = 0;
    kernel->ResetGameClient();
    m_pRoomConnection->SendGameReady();
    // From here the table receives the room's private-room messages; whatever the lobby's
    // private-room scene still waited for belongs to an attempt that is over.
    cancelPendingPrivateRequest();
    // The sink is cleared after the cancel, because the cancel finds the private-room scene
    // through this very sink; in the other order it would find none and the pending request would
    // stay.
    m_pRoomConnection->SetServerPrivateSink(nullptr);
}

bool GameManagerBase::StartGame() {
    CreateKernel();
    return true;
}

// A heartbeat sets the silence counter back to 0, which keeps upDataTime() from closing the
// connection as dead. RestTick() also returns the state to Watching.
void GameManagerBase::HeartTick() {
    if (m_pRoomConnection) {
        RestTick();
    }
}

void GameManagerBase::onEventTCPSocketError(int code) {
    ZK_LOGI("GameManagerBase::onEventTCPSocketError %d", code);
    removeLoading();
    // Only a connect time-out is worth another try; every other error forgets the server and
    // closes.
    if (code != framework::NetError::kConnectTimeout) {
        closeClinet();
        return;
    }
    // A retry just sets the state and leaves the entry in place, so the next tick connects again.
    // After kTimeoutRetries of them, the following time-out tells the player and gives up, and the
    // count returns to 0 for a later attempt.
    if (m_iSocketErrorRetries < kTimeoutRetries) {
        ++m_iSocketErrorRetries;
        moveTo(ReconnectState::MustReconnect);
        return;
    }
    notices()->ShowTopMsg("连接超时");
    closeClinet();
    m_iSocketErrorRetries = 0;
}

// A loss with an entry set and the logon unfinished is counted and spaced out by onLogonLost().
// Any other loss asks for a reconnect, which has no effect after a deliberate close, since
// upDataTime() returns early without an entry.
void GameManagerBase::onEventTCPSocketShut() {
    if (m_pServerItem != nullptr && !m_bLogonFinished) {
        onLogonLost();
        return;
    }
    moveTo(ReconnectState::MustReconnect);
}

// The pause is 2^(n-1) - 1 for the nth loss in a row: 0, 1, 3 and so on, as far as kMaxLostLogons
// lets the count go. The tick that finds the pause used up makes the connect, which adds the
// remaining second to each gap.
void GameManagerBase::onLogonLost() {
    ++m_iLostLogons;
    ZK_LOGI("GameManagerBase: connection lost during its logon (%d in a row)", m_iLostLogons);
    if (m_iLostLogons >= kMaxLostLogons) {
        giveUpConnecting(ui::scriptText("NetError"));
        return;
    }
    // A server that drops every logon is not hammered once a second: 1, 2, 4 s apart.
    m_fReconnectPause = static_cast<float>((1 << (m_iLostLogons - 1)) - 1);
    moveTo(ReconnectState::MustReconnect);
}

// Needs an existing room connection. The entry is forgotten before the close so the tick cannot
// start over, and the pause is cleared so that it does not delay a connection to another server.
void GameManagerBase::giveUpConnecting(const std::string& message) {
    ZK_LOGW("GameManagerBase: the room server does not answer, giving up");
    forgetServerEntry();
    m_iLostLogons = 0;
    m_fReconnectPause = 0.0f;
    RestTick();
    // An attached table leaves for the lobby, where the player can act again.
    if (hasOpenConnection()) {
        m_pRoomConnection->CloseConnect(kCloseOrdinary);
    } else {
        // With nothing open there is no connection to close, so the table is told to leave
        // directly.
        m_pRoomConnection->CloseGame(kCloseOrdinary);
    }
    removeLoading();
    // After the close: a table that leaves moves the banner to the lobby and resets it.
    notices()->ShowTopMsg(message);
}

// Adds up time only while the connection is in service and a request is pending; either one ending
// sets the sum to 0, so 5 s of waiting followed by a drop begins again from 0. False means the
// connection was given up and the caller must end its tick.
bool GameManagerBase::watchPrivateRequest(bool live, float dt) {
    // Only the time in service counts: until the logon finishes, the logon watch keeps time.
    m_fPrivateInfoSeconds = live && privateRequestPending() ? m_fPrivateInfoSeconds + dt : 0.0f;
    if (m_fPrivateInfoSeconds <= kPrivateInfoTimeout) {
        return true;
    }
    ZK_LOGW("GameManagerBase: no private-room info from the room server, the request is given up");
    m_fPrivateInfoSeconds = 0.0f;
    // Nothing more goes out for this request: no seat the player did not ask for, and no late
    // create or join.
    giveUpConnecting(ui::scriptText(kPrivateInfoTimeoutText));
    return false;
}

void GameManagerBase::onEnterTransitionDidFinish() {}

void GameManagerBase::CB_GameLogonFinsh() {
    if (!m_pRoomConnection) {
        return;
    }
    // When no seat can be asked for, the close is a deliberate one; otherwise the tick would keep
    // coming back to the same room.
    if (!m_pRoomConnection->QuickSitDown()) {
        notices()->ShowTopMsgByScript("RoomFull");
        closeDeliberately(kCloseNoSeat);
    }
}

// Texts from the room server ------------------------------------------------------------------

bool GameManagerBase::InsertUserEnter(const char*) {
    return true;
}
bool GameManagerBase::InsertUserLeave(const char*) {
    return true;
}
bool GameManagerBase::InsertUserOffLine(const char*) {
    return true;
}

bool GameManagerBase::InsertNormalString(const char* text) {
    // The server's text is GB2312 and is converted to UTF-8 for display; null is shown as an empty
    // text. System and prompt strings take this path too.
    notices()->ShowTopMsg(utility::gb2312ToUtf8(text ? text : ""));
    return true;
}

bool GameManagerBase::InsertSystemString(const char* text) {
    return InsertNormalString(text);
}

bool GameManagerBase::InsertSystemStringScript(const char* key) {
    notices()->ShowTopMsgByScript(key ? key : "");
    return true;
}

bool GameManagerBase::InsertPromptString(const char* text, int) {
    return InsertNormalString(text);
}

bool GameManagerBase::InsertGladString(const char*, const char*, const char*, unsigned int,
                                       unsigned int, unsigned int) {
    return true;
}

// Application lifecycle ------------------------------------------------------------------------

void GameManagerBase::applicationDidEnterBackground() {
    // A connection in service is closed at once, and the state left behind makes a later tick
    // connect again.
    if (m_pRoomConnection) {
        StartGameReconnect();
    }
}

void GameManagerBase::applicationWillEnterForeground() {
    // If the connection closed on the way out is still down, this only shows the overlay and
    // leaves the reconnect to the tick. One that is in service by now is closed and built anew.
    if (m_pRoomConnection) {
        StartGameReconnect();
    }
}

// Operations ------------------------------------------------------------------------------------

bool GameManagerBase::connectGameServer(GameServerItem* entry) {
    if (entry == nullptr) {
        return false;
    }
    // Must come before the new entry is stored, because the disconnect forgets whatever entry is
    // set. A connection still on its way is closed as well.
    if (hasOpenConnection()) {
        disconnectServer();
    }
    // A new target: nothing still waiting for the previous one may go out on this connection.
    cancelPendingPrivateRequest();
    m_iLostLogons = 0;
    m_fReconnectPause = 0.0f;
    // Kept as a bare pointer, so the entry has to stay valid until it is forgotten or replaced.
    m_pServerItem = entry;
    connectServer();
    RestTick();
    // connectServer() forgets the entry when the connect fails on the spot, so the pointer tells
    // the result. True means only that the attempt was not refused at once; the logon's outcome
    // comes through the callbacks.
    return m_pServerItem != nullptr;
}

bool GameManagerBase::connectGameServerByKindID(uint16_t kind) {
    // A connection the player asks for gets the full number of time-out retries; the reconnects
    // made by the tick do not pass here and go on counting.
    m_iSocketErrorRetries = 0;
    GameServerItem* entry = ServerList::getInstance()->chooseServerForKind(kind);
    if (entry == nullptr) {
        ZK_LOGW("GameManagerBase: no game server of kind %u", kind);
        notices()->ShowTopMsgByScript("NetError");
        return false;
    }
    return connectGameServer(entry);
}

bool GameManagerBase::connectGameServerByServerID(int serverId) {
    m_iSocketErrorRetries = 0;
    GameServerItem* entry = SearchGameServer(serverId);
    if (entry == nullptr) {
        ZK_LOGW("GameManagerBase: no game server %d", serverId);
        notices()->ShowTopMsgByScript("JoinRoomNumError");
        return false;
    }
    return connectGameServer(entry);
}

GameServerItem* GameManagerBase::SearchGameServer(int serverId) const {
    // The list is searched by a 16-bit id, so serverId has to lie between 0 and 65535.
    return ServerList::getInstance()->SearchGameServer(static_cast<uint16_t>(serverId));
}

void GameManagerBase::disconnectServer() {
    if (m_pRoomConnection) {
        closeDeliberately(kCloseOrdinary);
    }
}

void GameManagerBase::closeClinet() {
    if (!m_pRoomConnection) {
        return;
    }
    forgetServerEntry();
    m_pRoomConnection->CloseConnect(kCloseOrdinary);
    // Comes after the close, so that a reconnect asked for during it is withdrawn.
    RestTick();
}

void GameManagerBase::RestTick() {
    moveTo(ReconnectState::Watching);
    m_fHeartbeatSeconds = 0.0f;
}

void GameManagerBase::connectServer() {
    // Does nothing while a connection is in service, so a live one is never replaced from here.
    if (!m_pRoomConnection || m_pRoomConnection->IsService() || m_pServerItem == nullptr) {
        return;
    }
    RestTick();
    // Both are reset before ConnectServer(), so each attempt has its own logon time limit and a
    // loss during it counts as a lost logon.
    m_bLogonFinished = false;
    m_fLogonSeconds = 0.0f;
    LoadingOverlay::getInstance()->show();
    loadGameBaseData(m_pServerItem->GetKindID());
    if (m_pRoomConnection->ConnectServer(m_pServerItem, 0, 0)) {
        return;
    }
    ZK_LOGW("Server GameManagerBase Faile");
    // The table is closed as refused, which leads to the login scene. Forgetting the entry stops
    // the tick from trying again and tells connectGameServer() of the failure.
    m_pRoomConnection->CloseGame(kCloseRefused);
    forgetServerEntry();
    removeLoading();
}

void GameManagerBase::StartGameReconnect() {
    if (m_pServerItem != nullptr) {
        LoadingOverlay::getInstance()->show();
    }
    // A connection that is still being made is left alone; only one in service is closed and built
    // again.
    if (!m_pRoomConnection || !m_pRoomConnection->IsService()) {
        return;
    }
    closeForReconnect();
}

// Runs the time limits in order: logon, private-room request, reconnect, heartbeat. The first two
// end the tick when they give up, because the entry is gone by then.
void GameManagerBase::upDataTime(float dt) {
    if (!m_pRoomConnection || m_pServerItem == nullptr) {
        return;
    }
    if (connectionOnItsWay()) {
        m_fLogonSeconds += dt;
        if (m_fLogonSeconds > kLogonTimeout) {
            giveUpConnecting("连接超时");
            return;
        }
    }
    const bool live = m_pRoomConnection->IsService();
    if (!watchPrivateRequest(live, dt)) {
        return;
    }
    // Silence is counted only in service and with no reconnect due, so connecting time never
    // counts as a missing heartbeat.
    if (live && m_eReconnectState == ReconnectState::Watching) {
        m_fHeartbeatSeconds += dt;
    } else if (m_eReconnectState == ReconnectState::MustReconnect) {
        markReconnecting();
        if (live) {
            // Closing and connecting happen in separate ticks: the state stays MustReconnect, and
            // a later tick that finds the connection down goes on to the pause or the connect.
            m_pRoomConnection->CloseConnect(kCloseReconnect);
        } else if (m_fReconnectPause > 0.0f) {
            m_fReconnectPause -= dt;
        } else {
            // Lasts only until connectServer() calls RestTick(), which goes back to Watching; a
            // connect that takes long is then limited by the logon time above.
            moveTo(ReconnectState::Reconnecting);
            connectServer();
        }
    }
    if (m_fHeartbeatSeconds > kHeartbeatTimeout) {
        ZK_LOGI("GameManagerBase: no heartbeat for %.1f s",
                static_cast<double>(m_fHeartbeatSeconds));
        // Set to 0 before the close, so the next tick does not show the notice and close again for
        // the same silence.
        m_fHeartbeatSeconds = 0.0f;
        notices()->ShowNoticeMsgByScript("NetReconnectError");
        closeForReconnect();
    }
}

// Helpers ----------------------------------------------------------------------------------------

void GameManagerBase::moveTo(ReconnectState next) {
    if (next != m_eReconnectState) {
        ZK_LOGD("GameManagerBase: %s -> %s", stateName(m_eReconnectState), stateName(next));
    }
    m_eReconnectState = next;
}

void GameManagerBase::markReconnecting() {
    if (IClientKernelSink* kernel =
            m_pRoomConnection ? m_pRoomConnection->GetClientKernelSink() : nullptr) {
        // Tells an attached table that the break is temporary; the mark stays until CreateKernel()
        // clears it after the new logon.
        kernel->m_bReconnecting = 1;
    }
}

void GameManagerBase::closeForReconnect() {
    // The counterpart of closeDeliberately(): the entry is kept, so the tick connects again. State
    // and mark are set before the close, and the caller must have checked that the connection
    // exists.
    moveTo(ReconnectState::MustReconnect);
    markReconnecting();
    m_pRoomConnection->CloseConnect(kCloseReconnect);
}

void GameManagerBase::forgetServerEntry() {
    m_pServerItem = nullptr;
    // A private-room request belongs to the server it was made for, so it ends together with the
    // entry.
    cancelPendingPrivateRequest();
}

void GameManagerBase::closeDeliberately(int reason) {
    // The player left, went back or the room cannot be used: the watch must not bring the
    // connection back, or a quick sit-down could seat the player at a table they left.
    forgetServerEntry();
    m_pRoomConnection->CloseConnect(reason);
}

ZKPrivateScenceBase* GameManagerBase::privateScene() const {
    // The cast gives null for no sink as well as for one of another type, so callers test the
    // result. CreateKernel() clears the sink, and from then on no request counts as pending.
    return m_pRoomConnection ? dynamic_cast<ZKPrivateScenceBase*>(m_pRoomConnection->GetServerPrivateSink())
                             : nullptr;
}

void GameManagerBase::cancelPendingPrivateRequest() {
    if (ZKPrivateScenceBase* scene = privateScene()) {
        scene->cancelPendingAction();
    }
}

bool GameManagerBase::privateRequestPending() const {
    const ZKPrivateScenceBase* scene = privateScene();
    return scene != nullptr && scene->m_iPendingAction != ZKPrivateScenceBase::kPendingNone;
}

bool GameManagerBase::hasOpenConnection() const {
    if (!m_pRoomConnection) {
        return false;
    }
    // One on its way counts too: the room connection starts no second one beside it.
    const auto status = m_pRoomConnection->GetServiceStatus();
    return status != framework::RoomServerConnection::Status::Idle &&
           status != framework::RoomServerConnection::Status::Closed;
}

bool GameManagerBase::connectionOnItsWay() const {
    if (!m_pRoomConnection) {
        return false;
    }
    const auto status = m_pRoomConnection->GetServiceStatus();
    // These are the two states whose time upDataTime() adds up against the logon limit.
    return status == framework::RoomServerConnection::Status::Connecting ||
           status == framework::RoomServerConnection::Status::Logon;
}

bool GameManagerBase::hasAttachedTable() const {
    return m_pRoomConnection && m_pRoomConnection->GetClientKernelSink() != nullptr;
}
