#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/RefPtr.h"
#include "platform/framework/NetworkDelegate.h"
#include "platform/framework/RoomSinks.h"

class GameServerItem;

// The room's configuration (room main 2, sub 101).
struct tagServerConfig {
    uint16_t wTableCount = 0;
    uint16_t wChairCount = 0;
    uint16_t wServerType = 0;
    uint32_t dwServerRule = 0;
};

namespace framework {

// The one connection to a game room server: connect to a server-list entry, log on with the
// game version, keep the room's users, seat the own user, carry the game frame, the private
// rooms and the game's messages, and close with a reason. docs/protocol.md gives the wire and
// the lifetime of the room user items. Everything runs on the main thread; every callback
// comes from the frame's network poll or from a call into this object.
class RoomServerConnection {
public:
    enum class Status { Idle, Connecting, Logon, Service, Closed };

    // Runs at the start of the game close with its reason (never 10): the user singleton
    // keeps its lobby flag from it.
    using GameCloseHook = std::function<void(int reason)>;

    RoomServerConnection();
    ~RoomServerConnection();
    RoomServerConnection(const RoomServerConnection&) = delete;
    RoomServerConnection& operator=(const RoomServerConnection&) = delete;

    void SetServerItemSink(IServerItemSink* sink) { m_pItemSink = sink; }
    IServerItemSink* GetServerItemSink() const { return m_pItemSink; }
    void SetStringMessageSink(IStringMessageSink* sink) { m_pStringSink = sink; }
    IStringMessageSink* GetStringMessageSink() const { return m_pStringSink; }
    void SetServerPrivateSink(IServerPrivateSink* sink) { m_pPrivateSink = sink; }
    IServerPrivateSink* GetServerPrivateSink() const { return m_pPrivateSink; }
    // Replacing or detaching a receiver first clears the previous one (its clearInfo).
    void SetClientKernelSink(IClientKernelSink* sink);
    IClientKernelSink* GetClientKernelSink() const { return m_pKernelSink; }
    void SetGameCloseHook(GameCloseHook hook) { m_gameCloseHook = std::move(hook); }

    // Starts the connection and the logon. False (with the reason shown through the string
    // sink) when the entry names no server, the address does not resolve or the connect fails
    // at once; false without a message while a connection is on its way or standing. The two
    // numbers are carried for the caller and not used.
    bool ConnectServer(GameServerItem* entry, uint16_t behaviorFlags, uint16_t pageTableCount);
    // Unless never started or already closed: leaves service, runs the game close for an
    // attached table when the reason is not 10, closes the socket and reports a shut to the
    // item sink when the socket was linked. Otherwise nothing, false.
    bool CloseConnect(int reason);
    // The game close: when a table is attached and the reason is not 10, the game-close hook,
    // the table's CloseGameClient (the table leaves), the table detached, then
    // OnGFServerClose(""). The connection itself is left as it is.
    void CloseGame(int reason);

    Status GetServiceStatus() const { return m_status; }
    // Logged on and usable.
    bool IsService() const { return m_status == Status::Service; }
    GameServerItem* GetServerEntry() const { return m_pServerEntry; }
    const tagServerConfig& GetServerConfig() const { return m_config; }

    // The logged-on user's item, none before its user enter.
    IClientUserItem* GetMeUserItem() const;
    // The room's users in arrival order; none past the last.
    IClientUserItem* GetUserItemByIndex(int index) const;
    IClientUserItem* SearchUserByUserID(uint32_t userId) const;

    // Requests; false when the connection is not in service.
    bool QuickSitDown();
    bool StandUp();
    // The game-ready message (the game option with the game version); the server answers with
    // the game status and scene.
    bool SendGameReady();
    // The user-ready request (room main 100, sub 2).
    bool SendUserReady();
    // Any message on a linked connection.
    bool SendSocketData(int main, int sub, const void* data = nullptr, int size = 0);

private:
    class Events : public NetworkListener {
    public:
        explicit Events(RoomServerConnection& owner) : owner_(owner) {}
        void onNetLink() override { owner_.onLink(); }
        bool onNetMessage(uint16_t main, uint16_t sub, uint8_t* data, std::size_t size) override {
            return owner_.onMessage(main, sub, data, size);
        }
        void onNetShut() override { owner_.onShut(); }
        void onNetError(int code) override { owner_.onError(code); }
        void onNetHeartbeat() override { owner_.onHeartbeat(); }

    private:
        RoomServerConnection& owner_;
    };

    void onLink();
    bool onMessage(uint16_t main, uint16_t sub, uint8_t* data, std::size_t size);
    void onShut();
    void onError(int code);
    void onHeartbeat();

    bool onLogonMessage(uint16_t sub, uint8_t* data, std::size_t size);
    bool onConfigMessage(uint16_t sub, uint8_t* data, std::size_t size);
    bool onUserMessage(uint16_t sub, uint8_t* data, std::size_t size);
    bool onSystemMessage(uint16_t sub, uint8_t* data, std::size_t size);
    bool onPrivateMessage(uint16_t sub, uint8_t* data, std::size_t size);
    bool onFrameMessage(uint16_t sub, uint8_t* data, std::size_t size);
    void onGameMessage(uint16_t sub, uint8_t* data, std::size_t size);

    using ItemSinkUserEvent = void (IServerItemSink::*)(IClientUserItem*);
    using KernelSinkUserEvent = void (IClientKernelSink::*)(IClientUserItem*, bool);
    // Tells the item sink, then the table; false when the connection left service (or went)
    // during a call, so the caller stops.
    bool reportUser(IClientUserItem* item, ItemSinkUserEvent itemEvent,
                    KernelSinkUserEvent kernelEvent);
    // A private-room record goes to the private-room receiver, then to the table.
    template <class Record>
    void reportPrivate(Record& record, void (IServerPrivateSink::*toReceiver)(Record*),
                       void (IClientKernelSink::*toTable)(Record*)) {
        auto alive = m_alive;
        if (m_pPrivateSink != nullptr) {
            (m_pPrivateSink->*toReceiver)(&record);
        }
        if (*alive && m_pKernelSink != nullptr) {
            (m_pKernelSink->*toTable)(&record);
        }
    }
    bool onUserEnter(uint8_t* data, std::size_t size);
    bool onUserScore(uint8_t* data, std::size_t size);
    bool isChairOfTable(uint16_t chair) const;
    bool onUserStatus(uint8_t* data, std::size_t size);
    bool onUserLeave(uint8_t* data, std::size_t size);
    void onOwnSeatChange(bool wasSeated, bool isSeated);

    void dropRoomUsers();
    void showConnectFailure(const char* utf8Text);
    bool isOwnUser(const IClientUserItem* item) const;
    IClientUserItem* itemFor(uint32_t userId);
    bool linked() const { return m_status == Status::Logon || m_status == Status::Service; }
    // The connection left service while a callback ran, or the object went.
    bool closedDuring(const std::shared_ptr<bool>& alive) const { return !*alive || !linked(); }

    IServerItemSink* m_pItemSink = nullptr;
    IStringMessageSink* m_pStringSink = nullptr;
    IServerPrivateSink* m_pPrivateSink = nullptr;
    IClientKernelSink* m_pKernelSink = nullptr;
    GameCloseHook m_gameCloseHook;

    Status m_status = Status::Idle;
    bool m_bSocketLost = false;
    GameServerItem* m_pServerEntry = nullptr;
    tagServerConfig m_config;
    uint8_t m_cbGameStatus = 0;

    // Every user ever seen, by id, for the connection's lifetime; and the room's users now.
    std::map<uint32_t, engine::RefPtr<IClientUserItem>> m_knownUsers;
    std::vector<IClientUserItem*> m_roomUsers;

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Events m_events{*this};
    NetworkDelegate m_connection{&m_events};
};

}  // namespace framework
