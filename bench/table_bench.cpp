// The table on the virtual clock: one frame of its busiest moment, the deal (21 cards fading
// in, 60 card backs flying, the clock, the turn timer and the network poll), and a whole
// scripted match played against the loopback room server with the local moves made by touches.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "peers/MatchPlayer.h"
#include "peers/MatchScript.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"
#include "platform/framework/WebServices.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/WidgetFind.h"
#include "platform/ui/XmlLayout.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"
#include "services/NoticeMsg.h"
#include "table/LobbyHooks.h"
#include "table/ZKGameManager.h"
#include "table/ZKMJGameScence.h"

namespace {

// Seconds of virtual time in a frame. All the frame counts below rest on it: 60 frames are one
// virtual second, however long they take to compute.
constexpr double kFrame = 1.0 / 60.0;
// The client logs on with this id and the room seats the same id, so both sides must use this
// constant.
constexpr uint32_t kOwnId = 1001;

// The least the game manager needs of a lobby: nothing to hide, and an empty scene to go back to.
class PlainLobby : public LobbyHooks {
public:
    void hideLobbyScenes() override {}
    engine::Scene* makeLobbyRootScene() override { return engine::Scene::create(); }
};

// The engine on a manual clock, the assets, the settings in a folder of their own, a plaza for
// the table's individual queries, a room server, and the game manager with its table.
class TableWorld {
public:
    TableWorld() {
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a string
        // that can be modified.
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-table-bench-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        setenv("ZK_DATA_DIR", folder_.c_str(), 1);
        engine::SettingsStore::getInstance()->open(folder_);
        engine::Director::getInstance()->reset();
        // Kept here as well as handed to the engine, because frame() has to advance it.
        clock_ = std::make_shared<engine::ManualClock>();
        engine::setClock(clock_);
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        // Must come before the loads below, which name their files relative to a search path.
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml");
        ui::ScriptValues::shared().loadFile("Script/ZKScriptValue.xml");
        ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml");
        // Keeps the location lookup on this machine, so no outside service affects the timing.
        engine::SettingsStore::getInstance()->setString(framework::kIpLocationAddressKey, "http://127.0.0.1:9");
        engine::Director::getInstance()->getRunningScene()->addChild(NoticeMsg::getInstance(), 1000);
        // Both servers are started before their ports are read: the plaza's goes into the script
        // values below, the room's into the server entry.
        plaza.start();
        room.start();
        ui::ScriptValues::shared().loadDocument(
            "<ScriptValues><Text key=\"address\">127.0.0.1</Text><Int key=\"Port\" value=\"" +
                std::to_string(plaza.port()) + "\"/></ScriptValues>",
            "bench");
        tagGlobalUserData* own = GlobalUserInfo::getInstance()->GetGlobalUserData();
        own->dwUserID = kOwnId;
        framework::setFixedText(own->szPassword, "0123456789abcdef0123456789abcdef");
        entry = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(2, ZKGameManager::kGameKind, room.port(), 8));
        // Made last, when the settings, scripts, user and server entry are all in place.
        manager = new ZKGameManager();
        manager->setLobbyHooks(&lobby);
    }

    ~TableWorld() {
        // The manager goes first, while the servers, the Director and the lobby it points to still
        // exist. The settings are reset before their folder is deleted, and the error code form of
        // remove_all keeps a failed delete from throwing out of a destructor.
        manager->release();
        room.stop();
        plaza.stop();
        engine::Director::getInstance()->reset();
        engine::setClock(nullptr);
        engine::SettingsStore::getInstance()->reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // One frame: the peers answer, the engine runs (the client polls its connections there).
    void frame() {
        // Polled before the engine runs so that answers are waiting when the client reads, and
        // again afterwards to take up what it has just sent. The clock advances by the same step
        // the main loop is given, which keeps timers on the clock and actions driven by the step
        // together.
        plaza.poll();
        room.poll();
        clock_->advance(kFrame);
        engine::Director::getInstance()->mainLoop(kFrame);
        plaza.poll();
        room.poll();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }

    ZKMJGameScence& table() const { return *manager->getTable(); }
    // True once the room connection delivers its messages to this table.
    bool attached() const { return manager->getRoomConnection()->GetClientKernelSink() == manager->getTable(); }

    engine::TouchDispatcher& touches() const { return *engine::Director::getInstance()->getTouchDispatcher(); }
    void tap(engine::Node* node) {
        // The middle of the node, converted from its own coordinates: a 120 x 56 button is touched
        // at (60, 28) inside it, wherever its parents put it. The two frames afterwards let the
        // tap take effect, which may remove the node, so callers should not use it again.
        const engine::Vec2 at =
            node->convertToWorldSpace({node->getContentSize().width / 2, node->getContentSize().height / 2});
        touches().touchBegan(0, at);
        touches().touchEnded(0, at);
        frames(2);
    }

    std::string folder_;
    std::shared_ptr<engine::ManualClock> clock_;
    peers::FakePlazaServer plaza;
    peers::FakeRoomServer room;
    // The manager holds a pointer to this member; the destructor releases the manager before the
    // members are destroyed.
    PlainLobby lobby;
    GameServerItem* entry = nullptr;
    ZKGameManager* manager = nullptr;
};

std::vector<uint8_t> dealOf21() {
    framework::ByteWriter out;
    // The fields go out in the order the client reads them: two 16-bit zeros, the 21 card codes,
    // then three single bytes, 28 bytes in all. The hand is fixed, so every deal costs the same
    // work.
    out.u16(0).u16(0);
    const uint8_t cards[21] = {0x01, 0x01, 0x02, 0x03, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x11,
                               0x12, 0x12, 0x13, 0x14, 0x15, 0x17, 0x18, 0x19, 0x1A, 0x0A};
    out.bytes(cards, sizeof(cards)).u8(0).u8(0).u8(0);
    return out.take();
}

peers::FakeRoomUser user(uint32_t id, uint16_t table, uint16_t chair, uint8_t status) {
    peers::FakeRoomUser u;
    u.userId = id;
    // Derived from the id so that users differ: 1002 gets game id 51002.
    u.gameId = id + 50000;
    u.table = table;
    u.chair = chair;
    u.status = status;
    u.nickname = "玩家" + std::to_string(id);
    return u;
}

// Every benchmark of this program reports the same counters: the CSV output takes its columns
// from the first benchmark it reports (the order changes with filters and interleaving) and
// refuses a later one with a counter it has no column for.
//   actions: the actions running on the table when the benchmark ends;
//   frames:  the frames run per iteration, the untimed ones (a new deal, the driver's waits)
//            included.
void reportTableFigures(benchmark::State& state, uint64_t firstFrame) {
    engine::Director* director = engine::Director::getInstance();
    state.counters["actions"] = static_cast<double>(director->getActionManager()->count());
    // Divided by the iterations when reported. In the deal benchmark 30 timed frames go with 242
    // untimed ones, so whole deals give 272 / 30, about 9.1 frames per iteration.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(director->getFrameCount() - firstFrame),
                                                  benchmark::Counter::kAvgIterations);
}

// The deal's frames: each iteration is one frame during the first half second of a deal,
// when all 21 cards fade in and the backs fly; a new deal is dealt (untimed) when one is done.
void BM_FrameOfTheDeal(benchmark::State& state) {
    TableWorld world;
    // The room's answers are set up before the client connects. The local user starts without a
    // seat and gets chair 0 of table 4 when it asks to sit down; the other two are already on
    // chairs 1 and 2.
    world.room.acceptLogon({user(kOwnId, 0xFFFF, 0xFFFF, 1), user(1002, 4, 1, 2), user(1003, 4, 2, 2)}, 8);
    world.room.seatOnQuickSitDown(kOwnId, 4, 0);
    world.room.answerGameOption(0, {0, 0, 0, 0, 0, 0});
    world.manager->connectGameServer(world.entry);
    for (int i = 0; i < 600 && !world.attached(); ++i) {
        world.frame();
    }
    world.frames(120);
    // Taken after the connecting and settling, so those frames stay out of the counter.
    const auto firstFrame = engine::Director::getInstance()->getFrameCount();
    // Any value from 30 up makes the first iteration start with a deal.
    int framesOfThisDeal = 1000;
    for (auto _ : state) {
        if (framesOfThisDeal >= 30) {
            state.PauseTiming();
            world.frames(240);  // the last deal is over
            world.room.sendToClient(200, 100, dealOf21());
            // Lets the message arrive and the deal start before the clock of the benchmark runs
            // again.
            world.frames(2);
            framesOfThisDeal = 0;
            state.ResumeTiming();
        }
        world.frame();
        ++framesOfThisDeal;
    }
    reportTableFigures(state, firstFrame);
}
BENCHMARK(BM_FrameOfTheDeal)->Unit(benchmark::kMicrosecond);

// The local moves of a script, made with touches.
class Driver {
public:
    explicit Driver(TableWorld& world) : world_(world) {}

    // Returns true once the touches are made, false when what they need does not appear in time or
    // the kind is unknown.
    bool make(const peers::LocalMove& move) {
        using Kind = peers::LocalMove::Kind;
        switch (move.kind) {
            case Kind::Discard: return discard(move.card);
            case Kind::Peng: return tapWhenShown([this] { return node("btnPeng"); });
            case Kind::Hu: return tapWhenShown([this] { return node("btnHu"); });
            case Kind::Pass: return tapWhenShown([this] { return node("btnGuo"); });
            case Kind::Ready:
                return tapWhenShown([this]() -> engine::Node* {
                    // Two buttons can mean ready: the win layer's "ok" while it is visible,
                    // otherwise the table's own button. The lookup is repeated on each try, so it
                    // follows the change from one to the other.
                    engine::Node* result = world_.table().getChildByName(ZKMJGameScence::kWinLayerName);
                    engine::Node* ok = result ? ui::seekByName(result, "ok") : nullptr;
                    return ok != nullptr && utility::isNodeVisible(ok) ? ok : node("ready_btn");
                });
            case Kind::Leave:
                return tapWhenShown([this]() -> engine::Node* {
                    engine::Node* summary = world_.table().getChildByTag(ZKMJGameScence::kMatchSummaryTag);
                    return summary ? ui::seekByName(summary, "btnOut") : nullptr;
                });
            default: return false;
        }
    }

private:
    // Null means not there yet, which keeps the wait going.
    engine::Node* node(const char* name) const { return ui::seekByName(world_.table().m_pRootNode, name); }

    bool waitFor(const std::function<bool()>& ready) {
        // At most 1800 frames, 30 virtual seconds. The condition is tested before a frame is run,
        // so one that already holds costs none, and it is not asked while the loading overlay is
        // up.
        for (int i = 0; i < 60 * 30; ++i) {
            if (!LoadingOverlay::getInstance()->isShown() && ready()) {
                return true;
            }
            world_.frame();
        }
        return false;
    }
    bool tapWhenShown(const std::function<engine::Node*()>& find) {
        if (!waitFor([&] { return find() != nullptr && utility::isNodeVisible(find()); })) {
            return false;
        }
        // Looked up again instead of kept, as frames run during the wait may replace nodes. No
        // frame runs between the last test and this call.
        world_.tap(find());
        return true;
    }
    Card* handCard(uint8_t code) const {
        for (const auto& card : world_.table().getSelfPlayer()->m_HandCards) {
            if (card->m_cbCardData == code) {
                // The hand keeps ownership, so the pointer is good only until the hand changes.
                return card.get();
            }
        }
        return nullptr;
    }
    bool discard(uint8_t code) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (!waitFor([&] { return handCard(code) != nullptr && world_.table().getSelfPlayer()->m_bCanOutCard; })) {
                return false;
            }
            Card* card = handCard(code);
            // The card is dragged rather than tapped: pressed at its middle, moved straight up or
            // down to y = 540 and released there, with a frame after the press and the move so
            // that the table runs in each state. The 30 frames that follow give it half a virtual
            // second to react.
            const engine::Vec2 from =
                card->convertToWorldSpace({card->getContentSize().width / 2, card->getContentSize().height / 2});
            world_.touches().touchBegan(0, from);
            world_.frame();
            world_.touches().touchMoved(0, {from.x, 540.0f});
            world_.frame();
            world_.touches().touchEnded(0, {from.x, 540.0f});
            world_.frames(30);
            if (handCard(code) == nullptr) {
                return true;
            }
        }
        return false;
    }

    TableWorld& world_;
};

void BM_WholeScriptedMatch(benchmark::State& state) {
    std::string error;
    // Loaded before the world is built, so a bad script ends the benchmark with its error and no
    // setup.
    const auto script = peers::MatchScript::load(std::string(ZK_ASSET_DIR) + "/matches/one-game.json", error);
    if (!script) {
        state.SkipWithError(error.c_str());
        return;
    }
    TableWorld world;
    Driver driver(world);
    const auto firstFrame = engine::Director::getInstance()->getFrameCount();
    for (auto _ : state) {
        peers::MatchPlayer& match = world.room.playMatch(*script);
        world.manager->connectGameServer(world.entry);
        // The limit is 36000 frames, ten virtual minutes, so a match that stalls still ends.
        for (int i = 0; i < 60 * 600 && !match.finished() && !match.failed(); ++i) {
            world.frame();
            // Takes moves until none is waiting. Making a move runs frames itself, in which the
            // match may ask for the next one.
            while (auto move = match.takeLocalMove()) {
                if (!driver.make(*move)) {
                    state.SkipWithError(("a move could not be made: " + move->describe()).c_str());
                    return;
                }
            }
        }
        if (!match.finished()) {
            state.SkipWithError(match.report().c_str());
            return;
        }
        // One more virtual second, inside the timed part, before the next iteration connects again
        // in the same world.
        world.frames(60);
    }
    reportTableFigures(state, firstFrame);
}
BENCHMARK(BM_WholeScriptedMatch)->Unit(benchmark::kMillisecond);

}  // namespace
