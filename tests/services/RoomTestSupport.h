#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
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
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/XmlLayout.h"
#include "services/GameManagerBase.h"
#include "services/NoticeMsg.h"
#include "services/PopScence.h"
#include "services/UserInfo.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "support/NetLoop.h"

// The room connection manager on the virtual clock against the fake room server, with doubles
// of the table and of the game manager of kind 407.
namespace roomtest {

namespace room = framework::room;
using peers::FakeRoomServer;
using peers::FakeRoomUser;

inline constexpr uint32_t kOwnId = 1001;
inline constexpr uint16_t kGameKind = 407;
// Room numbers 12xxxx name this server.
inline constexpr uint16_t kPrivateServerId = 2;
inline constexpr uint16_t kOtherServerId = 7;
inline constexpr uint16_t kTable = 4;

inline FakeRoomUser roomUser(uint32_t id, uint16_t table, uint16_t chair, uint8_t status,
                             const std::string& nickname = "") {
    FakeRoomUser user;
    user.userId = id;
    user.gameId = id + 50000;
    user.table = table;
    user.chair = chair;
    user.status = status;
    user.nickname = nickname.empty() ? "玩家" + std::to_string(id) : nickname;
    return user;
}

// The own user as the room lists it: free, or seated at the table in chair 0.
inline FakeRoomUser ownUser(uint8_t status) {
    const bool seated = status >= US_SIT;
    return roomUser(kOwnId, seated ? kTable : 0xFFFF, seated ? 0 : 0xFFFF, status, "自己");
}

// A table as the room connection sees it. Its close step leaves the way the table base does:
// it takes itself off the connection, clears its seats and drops the connection deliberately.
class TableDouble : public IClientKernelSink {
public:
    void clearInfo() override { journal.push_back("clearInfo"); }
    void ResetGameClient() override {
        journal.push_back(std::string("reset reconnecting=") + (m_bReconnecting ? "1" : "0"));
    }
    bool SetupGameClient() override {
        journal.push_back("setup");
        return true;
    }
    void CloseGameClient() override {
        journal.push_back("close");
        m_bReconnecting = 0;
        GameManagerBase* manager = GameManagerBase::pInstance();
        if (manager->getRoomConnection()->GetClientKernelSink() == this) {
            manager->getRoomConnection()->SetClientKernelSink(nullptr);
        }
        clearInfo();
        manager->disconnectServer();
    }
    bool OnEventSceneMessage(uint8_t status, bool, void*, int size) override {
        journal.push_back("scene " + std::to_string(status) + " " + std::to_string(size));
        return true;
    }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override {
        journal.push_back("room info " + std::to_string(info->dwRoomNumber));
    }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override {
        journal.push_back("dismiss " + std::to_string(info->dwAgreeCount));
    }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) override { journal.push_back("end"); }

    bool saw(const std::string& line) const {
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }

    std::vector<std::string> journal;
};

// The game manager of kind 407: its table is the double; other kinds have none. It does no
// more than hand the table over, so what the tests see of the overlay is the base's doing (the
// real game manager's CreateGame removes it when it shows the table).
class TestGameManager : public GameManagerBase {
public:
    IClientKernelSink* CreateGame(uint16_t kind) override {
        createdKinds.push_back(kind);
        if (kind != kGameKind || table == nullptr) {
            return nullptr;
        }
        return table;
    }
    void loadGameBaseData(uint16_t kind) override {
        loadedKinds.push_back(kind);
        if (kind == kGameKind) {
            GameDescription::getInstance()->setGameDescription(kGameKind, 3, 0x06060003, "Game");
        }
    }

    IClientKernelSink* table = nullptr;
    std::vector<uint16_t> createdKinds;
    std::vector<uint16_t> loadedKinds;
};

// Singletons of the services that outlive a test: gone before the next one.
inline void releaseServiceSingletons() {
    if (NoticeMsg* notice = NoticeMsg::pInstance()) {
        notice->release();
    }
    if (PopScence* pop = PopScence::pInstance()) {
        pop->release();
    }
    delete UserInfo::pInstance();
}

class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<testing_support::EngineHarness>();
        loop = std::make_unique<zktest::NetLoop>(*harness);
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ASSERT_TRUE(ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml"));
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml"));
        harness->scene()->addChild(NoticeMsg::getInstance(), 1000);
        // The account information the table asks for starts a location lookup; it goes to a
        // closed loopback port, never out of the machine.
        engine::SettingsStore::getInstance()->setString(framework::kIpLocationAddressKey,
                                                        "http://127.0.0.1:9");
        UserInfo::getInstance()->m_iLobbyState = 0;

        tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
        own->dwUserID = kOwnId;
        framework::setFixedText(own->szPassword, "0123456789abcdef0123456789abcdef");

        ASSERT_TRUE(server.start());
        ASSERT_TRUE(other.start());
        loop->add(server);
        loop->add(other);
        privateServer = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(kPrivateServerId, kGameKind, server.port(), 8));
        otherServer = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(kOtherServerId, kGameKind, other.port(), 0));
        // Private-room servers sort first, so a connect by kind takes the fake server.
        privateServer->m_GameServer.wSortID = 1;
        otherServer->m_GameServer.wSortID = 2;

        manager = new TestGameManager();
        manager->table = &table;
    }

    void TearDown() override {
        if (manager != nullptr) {
            manager->release();
            manager = nullptr;
        }
        loop.reset();
        server.stop();
        other.stop();
        harness.reset();
        releaseServiceSingletons();
    }

    framework::RoomServerConnection* connection() const { return manager->getRoomConnection(); }
    bool inService() const { return connection()->IsService(); }
    bool tableAttached() const { return connection()->GetClientKernelSink() == &table; }

    bool runUntil(const std::function<bool()>& condition, int frames = 600) {
        return loop->runUntil(condition, frames);
    }
    // Seconds of frames, the peers answering in between.
    void runFor(double seconds) { loop->runFor(seconds); }

    // Connects to the private-room server and runs until the logon finished.
    void logOnAt(GameServerItem* entry) {
        ASSERT_TRUE(manager->connectGameServer(entry));
        ASSERT_TRUE(runUntil([&] { return inService(); }));
    }

    // Seated at table 4 with the table attached and the game option answered.
    void seatAtTable() {
        server.acceptLogon({ownUser(US_FREE), roomUser(1002, kTable, 1, US_SIT)});
        server.seatOnQuickSitDown(kOwnId, kTable, 0);
        logOnAt(privateServer);
        ASSERT_TRUE(runUntil([&] { return tableAttached(); }));
        loop->step();
    }

    // The text of the top banner while it is shown, else "".
    std::string topMessage() const { return shownText("TopNoticeMsgBack", "TopMsg"); }
    // The text of the fading notice while it is shown, else "".
    std::string fadingNotice() const { return shownText("NoticeMsgBack", "NoticeMsg2"); }

    std::string shownText(const char* panel, const char* textName) const {
        engine::Node* back = ui::XmlLayout::find(NoticeMsg::getInstance(), panel);
        auto* text = ui::XmlLayout::find<ui::Text>(NoticeMsg::getInstance(), textName);
        if (back == nullptr || text == nullptr || !back->isVisible()) {
            return "";
        }
        return text->getString();
    }

    bool loadingShown() const {
        return LoadingOverlay::pInstance() != nullptr && LoadingOverlay::pInstance()->isShown();
    }

    std::size_t sent(FakeRoomServer& peer, uint16_t main, uint16_t sub) const {
        return peer.countOf(main, sub);
    }

    std::unique_ptr<testing_support::EngineHarness> harness;
    std::unique_ptr<zktest::NetLoop> loop;
    FakeRoomServer server;
    FakeRoomServer other;
    GameServerItem* privateServer = nullptr;
    GameServerItem* otherServer = nullptr;
    TableDouble table;
    TestGameManager* manager = nullptr;
};

}  // namespace roomtest
