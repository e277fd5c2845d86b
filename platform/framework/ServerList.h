#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/FvSingleton.h"

// One game server as the plaza lists it (docs/protocol.md, main 2).
struct tagGameServer {
    uint16_t wKindID = 0;
    uint16_t wNodeID = 0;
    uint16_t wSortID = 0;
    uint16_t wServerID = 0;
    uint16_t wServerPort = 0;
    uint16_t wServerType = 0;
    uint32_t dwOnLineCount = 0;
    uint32_t dwFullCount = 0;
    char szServerAddr[32] = {};
    char szServerName[32] = {};  // GB2312
};

// An entry of the server list. Entries stay where they are for the whole run (a held pointer
// never dangles): an update rewrites the record in place and a removed entry is only retired.
class GameServerItem {
public:
    static constexpr uint16_t kPrivateRoomType = 0x0008;

    explicit GameServerItem(const tagGameServer& server) : m_GameServer(server) {}

    uint16_t GetServerID() const { return m_GameServer.wServerID; }
    uint16_t GetKindID() const { return m_GameServer.wKindID; }
    uint16_t GetServerType() const { return m_GameServer.wServerType; }
    // A server of private rooms (bit 3 of the server type).
    bool IsPrivateRoom() const { return (m_GameServer.wServerType & kPrivateRoomType) != 0; }

    tagGameServer m_GameServer;
    // The match sign-up state that a sign-up reply may change.
    uint8_t m_cbSignUpState = 0;
};

// The receiver of server-list changes; one at a time.
class IServerListDataSink {
public:
    virtual ~IServerListDataSink() = default;
    virtual void OnGameItemFinish() {}
    virtual void OnGameKindFinish(uint16_t wKindID) { (void)wKindID; }
    virtual void OnGameItemUpdateFinish() {}
    virtual void OnGameItemInsert(GameServerItem* item) { (void)item; }
    virtual void OnGameItemUpdate(GameServerItem* item) { (void)item; }
    virtual void OnGameItemDelete(GameServerItem* item) { (void)item; }
};

// The game servers known after the plaza logon.
class ServerList : public FvSingleton<ServerList> {
public:
    ServerList() = default;

    void setSink(IServerListDataSink* sink) { m_sink = sink; }
    IServerListDataSink* getSink() const { return m_sink; }

    // The entry with the server id, none when absent.
    GameServerItem* SearchGameServer(uint16_t serverId) const;
    // The server chosen for a game kind: of the servers of the kind, the first in sort order
    // (sort id, then server id) that is not full; when all are full, the first of them. None
    // when the list has no server of the kind.
    GameServerItem* chooseServerForKind(uint16_t kindId) const;
    // The listed servers in sort order.
    std::vector<GameServerItem*> servers() const;

    // A listed server: inserted, or the entry of the same id rewritten in place.
    GameServerItem* insertOrUpdate(const tagGameServer& server);
    // Takes a server off the list; its entry stays valid until the list is destroyed.
    void remove(uint16_t serverId);
    // The plaza finished sending the list.
    void finishList();

    // Forgets every server (tests). Entries handed out before stay valid.
    void clear();

private:
    std::vector<std::unique_ptr<GameServerItem>> m_servers;
    std::vector<std::unique_ptr<GameServerItem>> m_retired;
    IServerListDataSink* m_sink = nullptr;
};
