// The room server's messages to the client: the room logon, the configuration, the users and
// seats, the system texts, the game frame and the private rooms, handled by the room
// connection, the room connection manager, a table base with its own seats and the
// private-room base. Each input picks how the client connects (plain, create or join a
// private room) and a loopback room server answers with the input's messages, may close, and
// may let the watch's time run out. The client must send only what the messages called for,
// seat only users the server named, and keep the scene consistent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/PeerScript.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/WebServices.h"
#include "peers/FakePlazaServer.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/XmlLayout.h"
#include "services/GameBase.h"
#include "services/GameManagerBase.h"
#include "services/NoticeMsg.h"
#include "services/UserInfo.h"
#include "services/ZKPrivateScenceBase.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"

namespace {

using fuzzing::Message;
namespace room = framework::room;

constexpr uint32_t kOwnId = 1001;
constexpr uint16_t kGameKind = 407;
constexpr uint16_t kServerId = 2;  // room numbers 12xxxx
constexpr int kSettleFrames = 3;

testing_support::EngineHarness* harness = nullptr;
fuzzing::ReusedServer* roomServers = nullptr;

// A table that keeps the base's own seats and pool, as the game's table base does before the
// game's own handlers are registered.
class FuzzTable : public GameBase {
public:
    void playVoiceAction(int, float) override {}
    void upSelfPlayerInfo() override {}
    void queryPlayerInfo() override {}
};

class FuzzGameManager : public GameManagerBase {
public:
    IClientKernelSink* CreateGame(uint16_t kind) override {
        if (kind != kGameKind) {
            return nullptr;
        }
        LoadingOverlay::getInstance()->remove();
        return table;
    }
    void loadGameBaseData(uint16_t kind) override {
        if (kind == kGameKind) {
            GameDescription::getInstance()->setGameDescription(kGameKind, 3, 0x06060003, "Game");
        }
    }
    FuzzTable* table = nullptr;
};

class FuzzPrivateScene : public ZKPrivateScenceBase {};

template <std::size_t N>
bool terminated(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

void connect(uint8_t how, FuzzPrivateScene* privateScene, FuzzGameManager* manager,
             GameServerItem* entry) {
    CMD_GR_Create_Private request;
    request.dwPlayRule = 0x001 | 0x004 | 0x010;
    switch (how % 3) {
        case 0:
            manager->connectGameServer(entry);
            break;
        case 1:
            privateScene->ConnectAndCreatePrivateByKindID(kGameKind, request);
            break;
        default:
            // As the lobby's pad does it: the room number typed, the connect, the join pending.
            std::snprintf(privateScene->m_szJoinNum, sizeof(privateScene->m_szJoinNum), "123456");
            privateScene->m_iJoinNumCount = 6;
            if (manager->connectGameServerByServerID(kServerId)) {
                privateScene->m_iPendingAction = ZKPrivateScenceBase::kPendingJoin;
            }
            break;
    }
}

std::set<uint32_t> usersNamed(const std::vector<Message>& messages) {
    std::set<uint32_t> ids;
    for (const Message& message : messages) {
        if (message.main == room::kMainUser && message.sub == room::kSubUserEnter &&
            message.body.size() >= 4) {
            framework::ByteReader reader(message.body.data(), message.body.size());
            ids.insert(reader.u32());
        }
    }
    return ids;
}

void checkSeats(const FuzzTable& table, framework::RoomServerConnection& connection,
                const std::vector<Message>& messages) {
    const std::set<uint32_t> named = usersNamed(messages);
    FUZZ_CHECK(table.getGamePlayers().size() <= named.size(), "a seat for a user nobody named");
    for (GamePlayer* seat : table.getGamePlayers()) {
        IClientUserItem* item = seat->getUserItem();
        FUZZ_CHECK(item != nullptr, "a seat without its user");
        FUZZ_CHECK(named.count(item->GetUserID()) == 1, "a seat for a user nobody named");
        tagUserInfo* info = item->GetUserInfo();
        FUZZ_CHECK(terminated(info->szNickName) && terminated(info->szUnderWrite) &&
                       terminated(info->szLogonIp) && terminated(info->szHeadHttp),
                   "a room user text without its end");
    }
    // A closed connection lists no users while the table keeps its seats for the reconnect.
    GamePlayer* self = table.getSelfGamePlayer();
    if (self != nullptr && connection.GetMeUserItem() != nullptr) {
        FUZZ_CHECK(self->getUserItem() == connection.GetMeUserItem(),
                   "the own seat holds another user");
    }
}

void checkSent(const peers::LoopbackServer& server, const std::vector<Message>& messages,
               uint8_t how) {
    using fuzzing::countOf;
    const int logonFinished = countOf(messages, room::kMainLogon, room::kSubLogonFinish);
    const int privateInfos = countOf(messages, room::kMainPrivate, room::kSubPrivateInfo);
    const int seatChanges = countOf(messages, room::kMainUser, room::kSubUserStatus) +
                            countOf(messages, room::kMainUser, room::kSubUserEnter);
    for (const auto& [command, count] : fuzzing::sentByClient(server)) {
        const auto [main, sub] = command;
        if (main == room::kMainLogon && sub == room::kSubLogonUserID) {
            FUZZ_CHECK(count == 1, "the room logon sent more than once on one connection");
        } else if (main == room::kMainUser && sub == room::kSubQuickSitDown) {
            FUZZ_CHECK(count <= logonFinished, "a sit-down that no logon finish called for");
        } else if (main == room::kMainFrame && sub == room::kSubGameOption) {
            FUZZ_CHECK(count <= logonFinished + seatChanges,
                       "a game option that no seat called for");
        } else if (main == room::kMainPrivate &&
                   (sub == room::kSubCreatePrivate || sub == room::kSubJoinPrivate)) {
            FUZZ_CHECK(how % 3 != 0 && count == 1 && privateInfos >= 1,
                       "a private-room request the input did not call for");
            FUZZ_CHECK((sub == room::kSubCreatePrivate) == (how % 3 == 1),
                       "a join sent for a create, or the other way round");
        } else {
            fuzzing::fail(__FILE__, "the client sent " + std::to_string(main) + "/" +
                                        std::to_string(sub) + ", which nothing called for");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    harness = new testing_support::EngineHarness();
    roomServers = new fuzzing::ReusedServer();
    engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
    ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml");
    ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml");
    harness->scene()->addChild(NoticeMsg::getInstance(), 1000);
    // Settings in a scratch folder; a location lookup goes to a closed loopback port.
    engine::SettingsStore::getInstance()->open(fuzzing::scratchFolder() + "/settings");
    engine::SettingsStore::getInstance()->setString(framework::kIpLocationAddressKey,
                                                    "http://127.0.0.1:9");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader input(data, size);
    const uint8_t how = input.u8();
    const uint8_t flags = input.u8();
    const std::vector<Message> messages = fuzzing::readMessages(input, 48);

    zktest::resetNetworkServices();
    tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
    own->dwUserID = kOwnId;
    framework::setFixedText(own->szPassword, "0123456789abcdef0123456789abcdef");

    peers::LoopbackServer& server = roomServers->next();
    GameServerItem* entry = ServerList::getInstance()->insertOrUpdate(
        peers::FakePlazaServer::server(kServerId, kGameKind, server.port(), 8));
    zktest::NetLoop loop(*harness);
    loop.add(server);

    // The manager first: the private-room scene registers with its room connection.
    auto* manager = new FuzzGameManager();
    engine::RefPtr<FuzzTable> table(engine::createObject<FuzzTable>());
    engine::RefPtr<FuzzPrivateScene> privateScene(engine::createObject<FuzzPrivateScene>());
    manager->table = table.get();
    connect(how, privateScene.get(), manager, entry);
    fuzzing::playServerScript(loop, *roomServers, messages, (flags & 1) != 0, kSettleFrames);
    if (flags & 2) {
        // Long enough for the watch to give up on the heartbeat and connect again.
        for (int second = 0; second < 12; ++second) {
            loop.step(1.0);
        }
    }
    checkSeats(*table, *manager->getRoomConnection(), messages);
    fuzzing::printSentByClient(server);
    if (roomServers->sessions() == 1) {
        checkSent(server, messages, how);
    }
    fuzzing::checkTree(harness->scene(), 64);

    manager->disconnectServer();
    loop.step();
    manager->release();
    table.reset();
    privateScene.reset();
    NoticeMsg::getInstance()->resetUi();
    LoadingOverlay::getInstance()->remove();
    server.dropAll();
    harness->frame();
    return 0;
}
