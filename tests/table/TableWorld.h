#pragma once

// The real table over real TCP: the game manager of this game builds its table, a fake room
// server on loopback seats the local player with two others, and a fake plaza answers the
// table's individual queries. Everything runs on the virtual clock; tests deliver the
// server's game messages, touch the screen, and read the screen and the bytes sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdlib.h>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/engine/Director.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"
#include "platform/framework/WebServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "platform/ui/XmlLayout.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"
#include "services/MissionWeiXin.h"
#include "services/NoticeMsg.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"
#include "table/LobbyHooks.h"
#include "table/ZKGameManager.h"
#include "table/ZKMJGameScence.h"
#include "tests/services/PlazaScript.h"
#include "tests/services/RoomTestSupport.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/table/TableRecords.h"

namespace tabletest {

using Bytes = std::vector<uint8_t>;
using peers::FakeRoomUser;

inline constexpr uint32_t kOwnId = 1001;
inline constexpr uint16_t kServerId = 2;
inline constexpr uint16_t kTableId = 4;

// Card codes.
inline constexpr uint8_t s(int value) { return static_cast<uint8_t>(value); }
inline constexpr uint8_t b(int value) { return static_cast<uint8_t>(0x10 | value); }
inline uint8_t indexOf(uint8_t code) { return CGameLogic::getInstance()->SwitchToCardIndex(code); }

// The plain 20 cards a player who is not the banker is dealt in most tests.
inline const std::vector<uint8_t> kHand = {s(1), s(1), s(2), s(3), s(3), s(4), s(5), s(6), s(7), s(8),
                                           b(1), b(2), b(2), b(3), b(4), b(5), b(7), b(8), b(9), b(10)};

// The shell's side as a double: it counts hidden lobbies and hands out plain root scenes.
class LobbyDouble : public LobbyHooks {
public:
    void hideLobbyScenes() override { ++hidden; }
    engine::Scene* makeLobbyRootScene() override {
        engine::Scene* scene = engine::Scene::create();
        scene->setName("lobbyRoot");
        ++rootsMade;
        return scene;
    }
    int hidden = 0;
    int rootsMade = 0;
};

// A user at table 4 (gender 1 for an odd id, 0 for an even one).
inline FakeRoomUser player(uint32_t id, uint16_t chair, uint8_t status, const std::string& name) {
    FakeRoomUser user = roomtest::roomUser(id, kTableId, chair, status, name);
    user.gender = static_cast<uint8_t>(id % 2);
    return user;
}

// A scene file that does not load (or one of the given contents), put in front of the shipped
// one for one test: a folder of its own first in the search paths.
class BrokenAsset {
public:
    explicit BrokenAsset(const std::string& name, const std::string& contents = "{ this is no scene") {
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-broken-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        const std::filesystem::path file = std::filesystem::path(folder_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << contents;
        engine::ResourceFiles::getInstance()->addSearchPath(folder_, true);
    }
    ~BrokenAsset() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BrokenAsset(const BrokenAsset&) = delete;
    BrokenAsset& operator=(const BrokenAsset&) = delete;

private:
    std::string folder_;
};

// Where captures go: "captures/" under the test program's working folder.
inline std::string capturePath(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::current_path() / "captures";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// A node's middle on the screen, where a finger lands on it.
inline engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2.0f, size.height / 2.0f});
}

// The rows of a chi or luo choice panel, top to bottom; none without a panel.
inline std::vector<engine::Node*> choiceRows(const engine::Node* panel) {
    std::vector<engine::Node*> rows;
    if (panel != nullptr) {
        for (engine::Node* child : panel->getChildren()) {
            if (child->getName() == "selectChiItem") {
                rows.push_back(child);
            }
        }
    }
    return rows;
}

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<testing_support::EngineHarness>();
        loop = std::make_unique<zktest::NetLoop>(*harness);
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ASSERT_TRUE(ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml"));
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValue.xml"));
        ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml"));
        engine::SettingsStore::getInstance()->setString(framework::kIpLocationAddressKey,
                                                        "http://127.0.0.1:9");
        harness->scene()->addChild(NoticeMsg::getInstance(), 1000);
        bridge::setJavaBridge(&javaBridge);

        ASSERT_TRUE(plaza.start());
        ASSERT_TRUE(server.start());
        loop->add(plaza);
        loop->add(server);
        svctest::loadPlazaScript(plaza.port());
        // Each individual query is answered with the user's IP and head-image address (on a
        // closed loopback port: the pictures never load, and nothing leaves the machine).
        plaza.on(3, 302, [](peers::PeerSession& session, const peers::ReceivedFrame& frame) {
            framework::ByteReader reader(frame.body.data(), frame.body.size());
            const uint32_t userId = reader.u32();
            session.send(3, 301,
                         svctest::itemsBody(userId, {{11, "10.0.0." + std::to_string(userId % 100)},
                                                     {10, "http://127.0.0.1:9/head/" + std::to_string(userId) + "/0"}}));
        });

        tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
        own->dwUserID = kOwnId;
        framework::setFixedText(own->szPassword, "0123456789abcdef0123456789abcdef");
        entry = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(kServerId, ZKGameManager::kGameKind, server.port(), 8));

        manager = new ZKGameManager();
        manager->setLobbyHooks(&lobby);
        ASSERT_NE(manager->getTable(), nullptr);
    }

    void TearDown() override {
        if (manager != nullptr) {
            manager->release();
            manager = nullptr;
        }
        loop.reset();
        server.stop();
        plaza.stop();
        harness.reset();
        bridge::setJavaBridge(nullptr);
        roomtest::releaseServiceSingletons();
        delete MissionWeiXin::pInstance();
    }

    ZKMJGameScence& table() const { return *manager->getTable(); }
    ZKMJPlayer& seat(int view) const { return *table().getSeatByViewIndex(view); }
    framework::RoomServerConnection* connection() const { return manager->getRoomConnection(); }
    bool attached() const { return connection()->GetClientKernelSink() == manager->getTable(); }

    // The local player (chair `ownChair`) and two others sit down at table 4; the room server
    // answers the game option with the scene record given.
    void seatPlayers(uint16_t ownChair = 0, uint8_t sceneStatus = game_cmd::kStatusFree,
                     Bytes scene = tablerec::statusFree(0),
                     std::vector<FakeRoomUser> others = {}) {
        if (others.empty()) {
            others = {player(1002, static_cast<uint16_t>((ownChair + 1) % 3), US_SIT, "东邪"),
                      player(1003, static_cast<uint16_t>((ownChair + 2) % 3), US_SIT, "西毒")};
        }
        std::vector<FakeRoomUser> users{player(kOwnId, 0xFFFF, US_FREE, "自己")};
        users[0].table = 0xFFFF;
        users.insert(users.end(), others.begin(), others.end());
        server.acceptLogon(users, 8);
        server.seatOnQuickSitDown(kOwnId, kTableId, ownChair);
        server.answerGameOption(sceneStatus, scene);
        const std::size_t options = server.countOf(100, 1);
        ASSERT_TRUE(manager->connectGameServer(entry));
        ASSERT_TRUE(runUntil([&] { return attached(); }));
        // The fresh scene takes over, the table enters, the scene record arrives.
        ASSERT_TRUE(runUntil([&] { return server.countOf(100, 1) == options + 1; }));
        run(10);
    }

    // The connection drops; the room server, which lists the three users at their seats,
    // playing, answers the reconnect's game option with this scene.
    void dropAndReconnect(uint8_t status, const Bytes& scene) {
        server.acceptLogon({player(kOwnId, 0, US_PLAYING, "自己"), player(1002, 1, US_PLAYING, "东邪"),
                            player(1003, 2, US_PLAYING, "西毒")},
                           8);
        server.answerGameOption(status, scene);
        const std::size_t options = server.countOf(100, 1);
        server.dropAll();
        ASSERT_TRUE(runUntil([&] { return server.countOf(100, 1) == options + 1; }, 900));
        run(10);
    }

    // The plain hand dealt, chair 1 the banker and on turn, and 5 s run: the deal is over and
    // the head poll's top message has gone.
    void dealPlainHand() {
        game(game_cmd::SUB_S_GAME_START, tablerec::gameStart(1, 1, kHand));
        runFor(5.0);
    }

    void run(int frames) { loop->run(frames); }
    void runFor(double seconds) { loop->runFor(seconds); }
    bool runUntil(const std::function<bool()>& condition, int frames = 600) {
        return loop->runUntil(condition, frames);
    }

    // A game message of the server, handled before this returns.
    void game(int sub, const Bytes& body) {
        server.sendToClient(200, static_cast<uint16_t>(sub), body);
        run(3);
    }
    void roomInfo(const peers::FakeRoomServer::PrivateRoomInfo& info) {
        server.sendToClient(10, 405, peers::FakeRoomServer::privateRoomInfo(info));
        run(3);
    }

    std::vector<Bytes> sent(uint16_t main, uint16_t sub) const {
        std::vector<Bytes> bodies;
        for (const peers::ReceivedFrame& frame : server.receivedOf(main, sub)) {
            bodies.push_back(frame.body);
        }
        return bodies;
    }
    std::vector<Bytes> sentGame(int sub) const { return sent(200, static_cast<uint16_t>(sub)); }

    engine::Node* root() const { return table().m_pRootNode; }
    engine::Node* node(const std::string& name) const { return ui::seekByName(root(), name); }
    bool shown(const std::string& name) const {
        engine::Node* found = node(name);
        return found != nullptr && utility::isNodeVisible(found);
    }
    std::string text(engine::Node* parent, const std::string& name) const {
        auto* label = parent ? ui::findWidget<ui::Text>(parent, name) : nullptr;
        return label ? label->getString() : "<none>";
    }
    std::string text(const std::string& name) const { return text(root(), name); }

    // A click on a button, as the player's finger makes it.
    void click(engine::Node* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(utility::isNodeVisible(button)) << button->getName() << " is hidden";
        harness->tap(centreOf(button));
        run(2);
    }
    void click(const std::string& name) { click(node(name)); }

    // The game result's ok button, as the player presses it.
    void pressResultOk() {
        engine::Node* result = table().getChildByName(ZKMJGameScence::kWinLayerName);
        ASSERT_NE(result, nullptr) << "no game result";
        click(ui::seekByName(result, "ok"));
    }

    // The local hand's card of this code, or null.
    Card* handCard(uint8_t code) const {
        for (const auto& card : seat(0).m_HandCards) {
            if (card->m_cbCardData == code) {
                return card.get();
            }
        }
        return nullptr;
    }

    // The local hand as the player sees it: its columns left to right, each column's card
    // codes bottom to top.
    std::vector<std::vector<uint8_t>> handColumns() const {
        std::vector<const Card*> cards;
        for (const auto& card : seat(0).m_HandCards) {
            cards.push_back(card.get());
        }
        std::sort(cards.begin(), cards.end(),
                  [](const Card* a, const Card* b) { return a->getPositionX() < b->getPositionX(); });
        std::vector<std::vector<const Card*>> columns;
        for (const Card* card : cards) {
            if (columns.empty() ||
                card->getPositionX() - columns.back().front()->getPositionX() > ZKMJPlayer::kSlotTolerance) {
                columns.emplace_back();
            }
            columns.back().push_back(card);
        }
        std::vector<std::vector<uint8_t>> codes;
        for (auto& column : columns) {
            std::sort(column.begin(), column.end(),
                      [](const Card* a, const Card* b) { return a->getPositionY() < b->getPositionY(); });
            codes.emplace_back();
            for (const Card* card : column) {
                codes.back().push_back(card->m_cbCardData);
            }
        }
        return codes;
    }

    // The local hand as counts.
    std::array<uint8_t, kCardIndexCount> handCounts() const {
        std::array<uint8_t, kCardIndexCount> counts{};
        std::copy(std::begin(seat(0).m_cbCardIndex), std::end(seat(0).m_cbCardIndex), counts.begin());
        return counts;
    }

    // The settings store on a fresh folder for each test: no test sees what another stored.
    svctest::TempSettings settings;
    std::unique_ptr<testing_support::EngineHarness> harness;
    std::unique_ptr<zktest::NetLoop> loop;
    bridge::DesktopJavaBridge javaBridge;
    peers::FakePlazaServer plaza;
    peers::FakeRoomServer server;
    LobbyDouble lobby;
    GameServerItem* entry = nullptr;
    ZKGameManager* manager = nullptr;
};

}  // namespace tabletest
