#pragma once

#include <cstdint>

#include "platform/engine/Geometry.h"

class GameServerItem;
class LobbyHooks;
class ZKGameManager;

namespace engine {
class Node;
}
namespace peers {
class FakePlazaServer;
class FakeRoomServer;
}  // namespace peers
namespace testing_support {
class EngineHarness;
}
namespace zktest {
class NetLoop;
}

// What the table harnesses run against: the engine on the virtual clock with the app's skins,
// script texts and a settings store of the process's own, the notice banner, a loopback plaza
// (answering every player's IP and head address; the heads never load) and room server, the
// global user, the room server's entry in the server list and the room connection manager of
// this game. Made once a process and never freed.
namespace fuzzing {

struct TableWorld {
    testing_support::EngineHarness* harness = nullptr;
    zktest::NetLoop* loop = nullptr;
    peers::FakePlazaServer* plaza = nullptr;
    peers::FakeRoomServer* roomServer = nullptr;
    GameServerItem* entry = nullptr;
    ZKGameManager* manager = nullptr;
};

TableWorld startTableWorld(uint32_t ownUserId, uint16_t serverId, LobbyHooks& lobby);

// The manager's room connection is in service with its table attached.
bool tableSeated(ZKGameManager& manager);

// The world point in the middle of a node.
engine::Vec2 centreOf(const engine::Node* node);

}  // namespace fuzzing
