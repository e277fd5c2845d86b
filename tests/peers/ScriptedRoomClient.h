#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "peers/FakeRoomServer.h"
#include "peers/MatchPlayer.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/RoomServerConnection.h"
#include "platform/framework/ServerList.h"
#include "peers/FakePlazaServer.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"

// A small client of the platform's own room connection that plays the local seat of a match
// script: it makes the script's local moves by sending what the move sends, and does what the
// table does by itself (the deal-finished message after a deal or a restore, the pass of an
// empty offer, the go-on of a turn without a discard). It reconnects by itself after a shut.
// The table is not built here; this is what the peer is checked against.
namespace peertest {

inline constexpr uint16_t kGameKind = 407;
inline constexpr uint16_t kServerId = 2;

struct SeenScene {
    uint8_t status = 0;
    std::vector<uint8_t> body;
};

struct SeenGameMessage {
    int sub = 0;
    std::vector<uint8_t> body;
};

class ScriptedRoomClient : public IServerItemSink, public IClientKernelSink {
public:
    // How the client asks for a seat after its first logon.
    enum class SeatBy { QuickSitDown, Create, Join };

    ScriptedRoomClient(peers::MatchPlayer& player, uint16_t port) : player_(player) {
        GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID =
            player.script().localSeat().userId;
        GameDescription::getInstance()->setGameDescription(kGameKind, 3, 0x06060003, "Game");
        entry_ = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(kServerId, kGameKind, port, 8));
        connection_.SetServerItemSink(this);
    }
    ~ScriptedRoomClient() override {
        connection_.SetServerItemSink(nullptr);
        connection_.SetClientKernelSink(nullptr);
    }

    bool connect() { return connection_.ConnectServer(entry_, 0, 0); }

    // Once a frame: the due local moves, and a reconnect after a shut. Like a player at the
    // table, it moves only once the scene of its connection has come.
    void frame() {
        if (lost_ && connection_.GetServiceStatus() != framework::RoomServerConnection::Status::Connecting) {
            lost_ = false;
            sceneSeen_ = false;
            ++reconnectAttempts;
            connect();
        }
        while (sceneSeen_ && makesMoves && player_.hasLocalMove()) {
            auto move = player_.takeLocalMove();
            if (alterMove) {
                alterMove(*move);
            }
            moves.push_back(move->describe());
            if (move->sendsMessage) {
                send(move->message.main, move->message.sub, move->message.body);
            }
        }
    }

    // Runs frames until the match is over (or failed), at most `frames`.
    bool playToEnd(zktest::NetLoop& loop, int frames = 20000) {
        for (int i = 0; i < frames; ++i) {
            loop.step();
            frame();
            if (player_.state() == peers::MatchPlayer::State::Finished ||
                player_.state() == peers::MatchPlayer::State::Failed) {
                return player_.finished();
            }
        }
        return false;
    }

    framework::RoomServerConnection& connection() { return connection_; }

    SeatBy seatBy = SeatBy::QuickSitDown;
    int32_t joinNumber = 0;
    // A test may keep the client from moving, or change a move before it is made.
    bool makesMoves = true;
    std::function<void(peers::LocalMove&)> alterMove;
    std::vector<std::string> logonFailures;
    std::vector<std::string> requestFailures;

    // What the client received and sent, in order.
    std::vector<SeenScene> scenes;
    std::vector<SeenGameMessage> gameMessages;
    std::vector<CMD_GF_Private_Dismiss_Info> dismissInfos;
    std::vector<std::string> moves;
    int reconnectAttempts = 0;

    // IServerItemSink
    void OnGRLogonFinish() override {
        IClientUserItem* own = connection_.GetMeUserItem();
        if (own != nullptr && own->IsSeated()) {
            attach();
        } else if (seatBy == SeatBy::QuickSitDown) {
            connection_.QuickSitDown();
        } else if (seatBy == SeatBy::Create) {
            std::vector<uint8_t> create(39, 0);
            create[1] = 2;     // 20 games
            create[3] = 0x55;  // the rule bits, low byte first
            send(10, 402, create);
        } else {
            framework::ByteWriter join;
            join.i32(joinNumber);
            send(10, 404, join.take());
        }
    }
    void OnGRLogonFailure(long, const char* text) override { logonFailures.push_back(text); }
    void onGRRequestFailure(const char* text) override { requestFailures.push_back(text); }
    bool StartGame() override {
        attach();
        return true;
    }
    void onEventTCPSocketShut() override { lost_ = !left_; }
    void onEventTCPSocketError(int) override { lost_ = !left_; }

    // IClientKernelSink
    // The room closed the game (the user stood up): the client leaves and stays away.
    void CloseGameClient() override {
        left_ = true;
        connection_.SetClientKernelSink(nullptr);
    }
    bool OnEventSceneMessage(uint8_t status, bool, void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        scenes.push_back({status, std::vector<uint8_t>(bytes, bytes + size)});
        sceneSeen_ = true;
        if (status == peers::game::kStatusPlay) {
            send(200, peers::game::kSubDealFinished, {});
            const auto& body = scenes.back().body;
            const uint16_t current = static_cast<uint16_t>(body[6] | (body[7] << 8));
            if (current == player_.script().localChair() && body[10] == 0) {
                send(200, peers::game::kSubContinue, {});
            }
        }
        return true;
    }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override {
        if (info != nullptr) {
            dismissInfos.push_back(*info);
        }
    }
    bool OnEventGameMessage(int sub, void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        gameMessages.push_back({sub, std::vector<uint8_t>(bytes, bytes + size)});
        const std::vector<uint8_t>& body = gameMessages.back().body;
        if (sub == peers::game::kSubGameStart) {
            send(200, peers::game::kSubDealFinished, {});
        } else if (sub == peers::game::kSubOperateNotify && body.size() == 7 &&
                   (body[3] | body[4] | body[5] | body[6]) == 0) {
            send(200, peers::game::kSubOperateCard, std::vector<uint8_t>(6, 0));
        } else if (sub == peers::game::kSubOutCardNotify && body.size() == 3 && body[0] == 0 &&
                   (body[1] | (body[2] << 8)) == player_.script().localChair()) {
            send(200, peers::game::kSubContinue, {});
        }
        return true;
    }

private:
    void attach() {
        if (connection_.GetClientKernelSink() != this) {
            connection_.SetClientKernelSink(this);
        }
        connection_.SendGameReady();
    }
    void send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
        connection_.SendSocketData(main, sub, body.data(), static_cast<int>(body.size()));
    }

    peers::MatchPlayer& player_;
    framework::RoomServerConnection connection_;
    GameServerItem* entry_ = nullptr;
    bool lost_ = false;
    bool left_ = false;
    bool sceneSeen_ = false;
};

}  // namespace peertest
