/*
 * Keeps the game servers as heap entries that callers hold by raw pointer. Updates rewrite an
 * entry in place and removals move it to a retired list, so held pointers stay valid until the
 * list is destroyed. Lookups by id scan the listed entries, while the choice for a kind walks a
 * freshly sorted copy. The sink, when set, hears of an insert, update or removal after it is made.
 */
#include "platform/framework/ServerList.h"

#include <algorithm>
#include <tuple>

namespace {

bool sortsBefore(const GameServerItem* left, const GameServerItem* right) {
    return std::tie(left->m_GameServer.wSortID, left->m_GameServer.wServerID) <
           std::tie(right->m_GameServer.wSortID, right->m_GameServer.wServerID);
}

// A full count of 0 means no limit, so such a server never counts as full; with a limit of 200,
// 199 online leaves room and 200 does not.
bool isFull(const GameServerItem* item) {
    const tagGameServer& server = item->m_GameServer;
    return server.dwFullCount != 0 && server.dwOnLineCount >= server.dwFullCount;
}

}  // namespace

GameServerItem* ServerList::SearchGameServer(uint16_t serverId) const {
    for (const auto& item : m_servers) {
        if (item->GetServerID() == serverId) {
            return item.get();
        }
    }
    return nullptr;
}

std::vector<GameServerItem*> ServerList::servers() const {
    std::vector<GameServerItem*> list;
    for (const auto& item : m_servers) {
        list.push_back(item.get());
    }
    std::stable_sort(list.begin(), list.end(), sortsBefore);
    return list;
}

GameServerItem* ServerList::chooseServerForKind(uint16_t kindId) const {
    GameServerItem* firstOfKind = nullptr;
    for (GameServerItem* item : servers()) {
        if (item->GetKindID() != kindId) {
            continue;
        }
        if (!isFull(item)) {
            return item;
        }
        if (firstOfKind == nullptr) {
            firstOfKind = item;
        }
    }
    return firstOfKind;
}

GameServerItem* ServerList::insertOrUpdate(const tagGameServer& server) {
    if (GameServerItem* existing = SearchGameServer(server.wServerID)) {
        // Only the server record is overwritten; the entry's sign-up state survives the update.
        existing->m_GameServer = server;
        if (m_sink != nullptr) {
            m_sink->OnGameItemUpdate(existing);
        }
        return existing;
    }
    m_servers.push_back(std::make_unique<GameServerItem>(server));
    GameServerItem* inserted = m_servers.back().get();
    if (m_sink != nullptr) {
        m_sink->OnGameItemInsert(inserted);
    }
    return inserted;
}

void ServerList::remove(uint16_t serverId) {
    auto found = std::find_if(m_servers.begin(), m_servers.end(), [serverId](const auto& item) {
        return item->GetServerID() == serverId;
    });
    if (found == m_servers.end()) {
        return;
    }
    // Ownership moves first, so the erase destroys only an empty pointer and the sink still gets a
    // live entry.
    m_retired.push_back(std::move(*found));
    m_servers.erase(found);
    if (m_sink != nullptr) {
        m_sink->OnGameItemDelete(m_retired.back().get());
    }
}

void ServerList::finishList() {
    if (m_sink != nullptr) {
        m_sink->OnGameItemFinish();
    }
}

void ServerList::clear() {
    for (auto& item : m_servers) {
        m_retired.push_back(std::move(item));
    }
    m_servers.clear();
}
