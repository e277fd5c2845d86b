/*
 * Builds the surroundings a table harness needs and hands them back as plain pointers that nothing
 * here frees. Skins, script values and settings are loaded first, then the loopback servers are
 * started, and only then are their ports given to the plaza script and the server list entry. No
 * player is seated yet: the caller prepares the room server's answers, connects through the
 * manager and runs the loop until tableSeated holds. centreOf then gives the points at which the
 * harness touches nodes.
 */
#include "fuzz/support/TableWorld.h"

#include "fuzz/support/FuzzChecks.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"
#include "platform/framework/WebServices.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/XmlLayout.h"
#include "services/NoticeMsg.h"
#include "services/PlazaScript.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"
#include "table/ZKGameManager.h"
#include "table/ZKMJGameScence.h"

namespace fuzzing {

TableWorld startTableWorld(uint32_t ownUserId, uint16_t serverId, LobbyHooks& lobby) {
    TableWorld world;
    world.harness = new testing_support::EngineHarness();
    engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
    ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml");
    ui::ScriptValues::shared().loadFile("Script/ZKScriptValue.xml");
    ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml");
    engine::SettingsStore::getInstance()->open(scratchFolder() + "/settings");
    // A loopback address, so a lookup that uses this setting stays on the machine.
    engine::SettingsStore::getInstance()->setString(framework::kIpLocationAddressKey, "http://127.0.0.1:9");
    world.harness->scene()->addChild(NoticeMsg::getInstance(), 1000);

    world.plaza = new peers::FakePlazaServer();
    world.roomServer = new peers::FakeRoomServer();
    // Both servers must be listening before their ports are read below.
    if (!world.plaza->start() || !world.roomServer->start()) {
        fail(__FILE__, "the loopback servers did not start");
    }
    world.loop = new zktest::NetLoop(*world.harness);
    world.loop->add(*world.plaza);
    world.loop->add(*world.roomServer);
    svctest::loadPlazaScript(world.plaza->port());
    // The table asks for each player's IP and head address; the head pictures never load.
    world.plaza->on(3, 302, [](peers::PeerSession& session, const peers::ReceivedFrame& frame) {
        framework::ByteReader reader(frame.body.data(), frame.body.size());
        // The request starts with the user id, which the reply repeats so that the answer belongs
        // to the player asked about.
        const uint32_t userId = reader.u32();
        session.send(3, 301, svctest::itemsBody(userId, {{11, "10.0.0.1"}, {10, "http://127.0.0.1:9/head/0"}}));
    });
    tagGlobalUserData* self = GlobalUserInfo::getInstance()->GetGlobalUserData();
    // Must be the id the caller lists at the room server for the local player, as the harness
    // seats that user.
    self->dwUserID = ownUserId;
    framework::setFixedText(self->szPassword, "0123456789abcdef0123456789abcdef");
    world.entry = ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(serverId, ZKGameManager::kGameKind, world.roomServer->port(), 8));
    world.manager = new ZKGameManager();
    // The hooks are passed by address and the manager is never freed here, so the caller has to
    // keep the object alive for the whole run.
    world.manager->setLobbyHooks(&lobby);
    return world;
}

bool tableSeated(ZKGameManager& manager) {
    framework::RoomServerConnection* connection = manager.getRoomConnection();
    // Being in service is not enough: messages reach the table only once it is the connection's
    // sink, so both are required.
    return connection->IsService() && connection->GetClientKernelSink() == manager.getTable();
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    // The middle is taken in the node's own coordinates, (20, 30) for a node of 40 by 60, and then
    // converted, so the positions of its parents are counted. The node must not be null.
    return node->convertToWorldSpace({size.width / 2.0f, size.height / 2.0f});
}

}  // namespace fuzzing
