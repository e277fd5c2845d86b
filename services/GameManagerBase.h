#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/FvSingleton.h"
#include "platform/engine/Ref.h"
#include "platform/framework/RoomServerConnection.h"
#include "platform/framework/RoomSinks.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TimeNode.h"

class ZKPrivateScenceBase;

// The one connection to a game room server: connects to the server entry that the lobby, the
// private-room scene or the rejoin names, decides after the room logon whether to leave a
// finished game, ask for a seat or attach the table, and watches the connection with a 1 s
// tick, re-establishing it after 10 s without a heartbeat, after the socket shut and after the
// app comes back from the background. The game manager of a game kind derives from it and
// makes the table (CreateGame) and records the game description (loadGameBaseData).
class GameManagerBase : public IServerItemSink,
                        public IServerListDataSink,
                        public IStringMessageSink,
                        public engine::Ref,
                        public TimeNode,
                        public FvSingletonBase<GameManagerBase> {
public:
    static constexpr const char* kTickKey = "GameManagerBase";
    static constexpr double kTickInterval = 1.0;
    static constexpr float kHeartbeatTimeout = 10.0f;
    // Connection time-outs (socket error 10) retried silently before "连接超时" is shown.
    static constexpr int kTimeoutRetries = 2;
    static constexpr std::size_t kLogonSuccessSize = 8;
    // A connection on its way that has not finished its logon within this time is given up,
    // as a lost heartbeat would be: a server that accepts and never answers must not keep the
    // loading overlay up for ever.
    static constexpr float kLogonTimeout = 10.0f;
    // A create or join waits after the logon for the room's private-room info, which sends it;
    // a server that never sends it must not leave the player waiting for ever.
    static constexpr float kPrivateInfoTimeout = 10.0f;
    static constexpr const char* kPrivateInfoTimeoutText = "PrivateInfoTimeout";
    // Connections lost before their logon finished, in a row, before the watch gives up;
    // between them it waits 1, 2, then 4 s.
    static constexpr int kMaxLostLogons = 4;

    // Close reasons of the room connection.
    static constexpr int kCloseOrdinary = 0;
    static constexpr int kCloseNoSeat = 1;
    static constexpr int kCloseRefused = 3;
    static constexpr int kCloseReconnect = 10;

    // The reconnect watch.
    enum class ReconnectState {
        Watching = 0,       // counting seconds since the last heartbeat while in service
        MustReconnect = 1,  // the connection must be re-established on the next tick
        Reconnecting = 2,   // a new connection is being started
    };

    GameManagerBase();
    ~GameManagerBase() override;

    // Room connection callbacks.
    void onGRRequestFailure(const char* text) override;
    void OnGRLogonSuccess(void* data, int size) override;
    void OnGRLogonFailure(long code, const char* text) override;
    void OnGRLogonFinish() override;
    void OnGRUpdateNotify(uint8_t mustUpdate, const char* text) override;
    void OnGRConfigColumn() override;
    void OnGRConfigServer() override;
    void OnGRConfigProperty() override;
    void OnGRConfigUserRight() override;
    void OnGRConfigFinish() override;
    void OnGRUserEnter(IClientUserItem* item) override;
    void OnGRUserUpdate(IClientUserItem* item) override;
    void OnGRUserDelete(IClientUserItem* item) override;
    void OnGFUserInvite(const char* text) override;
    void OnGFUserInviteFailure(const char* text) override;
    void OnGFServerClose(const char* text) override;
    void CreateKernel() override;
    bool StartGame() override;
    void HeartTick() override;
    void onEventTCPSocketError(int code) override;
    void onEventTCPSocketShut() override;
    void onEnterTransitionDidFinish() override;
    virtual void CB_GameLogonFinsh();

    // Server-list changes: nothing to do here.
    void OnGameItemFinish() override {}
    void OnGameKindFinish(uint16_t) override {}
    void OnGameItemUpdateFinish() override {}
    void OnGameItemInsert(GameServerItem*) override {}
    void OnGameItemUpdate(GameServerItem*) override {}
    void OnGameItemDelete(GameServerItem*) override {}

    // The table's game-kernel receiver for the kind, or none when the system has no table for it.
    virtual IClientKernelSink* CreateGame(uint16_t kind) = 0;
    // Records the game description for the kind before a connect.
    virtual void loadGameBaseData(uint16_t kind) = 0;

    // Texts from the room server (wire code page).
    bool InsertUserEnter(const char* text) override;
    bool InsertUserLeave(const char* text) override;
    bool InsertUserOffLine(const char* text) override;
    bool InsertNormalString(const char* text) override;
    bool InsertSystemString(const char* text) override;
    bool InsertSystemStringScript(const char* key) override;
    bool InsertPromptString(const char* text, int type) override;
    bool InsertGladString(const char* content, const char* nickname, const char* itemName,
                          unsigned int color1, unsigned int color2, unsigned int color3) override;

    virtual void applicationDidEnterBackground();
    virtual void applicationWillEnterForeground();

    // Connects to a server-list entry. True when a connection to it is on its way.
    bool connectGameServer(GameServerItem* entry);
    // The server the server list chooses for the kind. False, with a top message, when the
    // list has none or the connection cannot be started.
    bool connectGameServerByKindID(uint16_t kind);
    // The server with the id's low 16 bits. False, with a top message, when the list lacks it
    // or the connection cannot be started.
    bool connectGameServerByServerID(int serverId);
    GameServerItem* SearchGameServer(int serverId) const;
    // A deliberate close: the connection is closed and the watch does not re-open it.
    void disconnectServer();
    void closeClinet();
    void RestTick();
    void connectServer();
    // Background and foreground: a live connection is closed for a reconnect to the same server.
    void StartGameReconnect();
    // The watch's tick, every second.
    void upDataTime(float dt);

    framework::RoomServerConnection* getRoomConnection() const { return m_pRoomConnection.get(); }
    GameServerItem* getServerItem() const { return m_pServerItem; }
    ReconnectState getReconnectState() const { return m_eReconnectState; }
    float getSecondsSinceHeartbeat() const { return m_fHeartbeatSeconds; }
    int getSocketErrorRetries() const { return m_iSocketErrorRetries; }
    int getLostLogons() const { return m_iLostLogons; }
    uint32_t getLogonSuccessWord(int index) const { return m_dwLogonSuccess[index == 0 ? 0 : 1]; }

private:
    // The one place where the watch changes state.
    void moveTo(ReconnectState next);
    // The table keeps its seats while the connection is re-established.
    void markReconnecting();
    void closeForReconnect();
    // Forgets the server entry: the watch stops and a private-room request waiting for this
    // server is dropped, so it can never be sent on a later, unrelated connection.
    void forgetServerEntry();
    void closeDeliberately(int reason);
    void cancelPendingPrivateRequest();
    // A connection closed by the server before its logon finished: retried after a growing
    // pause, and given up after kMaxLostLogons in a row.
    void onLogonLost();
    // The server cannot be reached: the connection (and an attached table) is left for good,
    // the overlay removed and the player told.
    void giveUpConnecting(const std::string& message);
    bool connectionOnItsWay() const;
    // The lobby's private-room scene holds a create or join for this connection.
    bool privateRequestPending() const;
    ZKPrivateScenceBase* privateScene() const;
    // Counts the seconds in service that a private-room request has waited; false when they
    // ran out and the request was given up.
    bool watchPrivateRequest(bool live, float dt);
    void decideAfterLogon();
    bool hasOpenConnection() const;
    bool hasAttachedTable() const;

    ReconnectState m_eReconnectState = ReconnectState::Watching;
    float m_fHeartbeatSeconds = 0.0f;
    GameServerItem* m_pServerItem = nullptr;
    std::unique_ptr<framework::RoomServerConnection> m_pRoomConnection;
    uint32_t m_dwLogonSuccess[2] = {};
    int m_iSocketErrorRetries = 0;
    // The current connection reached the end of its logon.
    bool m_bLogonFinished = false;
    float m_fLogonSeconds = 0.0f;
    int m_iLostLogons = 0;
    float m_fReconnectPause = 0.0f;
    float m_fPrivateInfoSeconds = 0.0f;
};

// What the logon finish leads to, from the own user's room record and the table.
enum class LogonOutcome {
    LeaveFinishedGame,  // not seated while a table is attached: the game ended meanwhile
    AskForSeat,         // not seated (or not in the room yet): quick sit-down
    StartGame,          // seated, ready, looking on, playing or offline: attach the table
};
LogonOutcome decideLogonOutcome(const IClientUserItem* ownUser, bool tableAttached);
