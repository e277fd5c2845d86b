#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Layer.h"
#include "platform/framework/RoomSinks.h"
#include "platform/framework/TableBaseServices.h"
#include "platform/framework/TableSeats.h"
#include "services/CGPIndividualMission.h"
#include "services/GamePlayer.h"
#include "services/IGPIndividualMissionSink.h"

namespace ui {
class WidgetData;
}

// The base layer of the table scene: the game-kernel receiver that the room connection
// manager attaches to the room connection. It turns the users at the own table into seats
// (the own seat first), keeps the seats' information fresh, writes the IP and head-image
// address that the plaza reports into the players' room records, and passes the game
// messages to the handlers the table registers.
class GameBase : public engine::Layer, public IClientKernelSink, public IGPIndividualMissionSink {
public:
    GameBase();
    ~GameBase() override;

    // Leaves the table: off the room connection, seats cleared, the individual mission
    // stopped and the room connection closed on purpose.
    virtual void ExitGame();
    void clearInfo() override;
    bool SetupGameClient() override;
    void ResetGameClient() override;
    void CloseGameClient() override;
    void OnGFTableMessage(const char* text) override;
    void OnGFMatchInfo() override;
    void OnGFMatchWaitTips() override;
    void OnGFMatchResult() override;
    void OnEventLookonMode(void* data, int size) override;
    bool OnEventSceneMessage(uint8_t gameStatus, bool lookon, void* data, int size) override;
    bool OnEventGameMessage(int sub, void* data, int size) override;
    void OnEventUserEnter(IClientUserItem* item, bool lookon) override;
    void OnEventUserLeave(IClientUserItem* item, bool lookon) override;
    void OnEventUserScore(IClientUserItem* item, bool lookon) override;
    void OnEventUserStatus(IClientUserItem* item, bool lookon) override;
    virtual void OnEventUserStatus(GamePlayer* seat);
    void OnEventUserAttrib(IClientUserItem* item, bool lookon) override;
    void OnEventCustomFace(IClientUserItem* item, bool lookon) override;
    void onGPAccountInfo(CMD_GP_UserAccountInfo* info) override;
    void onGPAccountInfoHttpIP(unsigned int userId, std::string ip, std::string headHttp) override;
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override;
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) override;
    void RevTalkFile(void* data, int size) override;
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override;

    // The table's hooks.
    virtual void playVoiceAction(int chair, float seconds) = 0;
    // The seat for a user; here one from the reuse pool, or a new one.
    virtual GamePlayer* CreatePlayer(IClientUserItem* item);
    // Gives a seat back to the reuse pool.
    virtual void DeletePlayer(GamePlayer* seat);
    virtual void upSelfPlayerInfo() = 0;
    virtual void queryPlayerInfo() = 0;

    // Appends the seat unless it is listed, then runs its enter, information and state hooks.
    void addGamePlayerToList(GamePlayer* seat);

    // Game messages (main 200): every handler of a sub-command, in registration order.
    void addNetCB(int sub, const void* target, std::function<void(void* data, int size)> handler,
                  std::string name);
    template <class T>
    void addNetCB(int sub, T* target, void (T::*member)(void*, int), std::string name) {
        m_kServices.addNetCB(sub, target, member, std::move(name));
    }
    bool SendSocketData(int sub);
    bool SendSocketData(int sub, const void* data, int size);
    // The user-ready request.
    bool sendReady();
    // The leave button: the room server stands the own user up; when that cannot be asked
    // for, the table is left at once.
    void Button_ExitGameBase(engine::Node* sender = nullptr, const ui::WidgetData* data = nullptr);
    // A recorded voice file of the own chair.
    bool sendTalkFile(const std::string& path);
    // Plays a stored voice file; its length in seconds.
    float PlayTalkFile(const std::string& path);
    // Plays again the last voice message received from a chair; its length in seconds, 0 when
    // that chair sent none.
    float playLastTalkOfChair(uint16_t chair);
    bool IsPrivateGame() const;

    GamePlayer* getPlayerByChairID(uint16_t chair) const;
    GamePlayer* getPlayerByUserID(uint32_t userId) const;
    GamePlayer* getGamePlayerByUserItem(IClientUserItem* item) const;
    GamePlayer* getSelfGamePlayer() const { return m_pSelfGamePlayer; }
    uint16_t getSelfChairID() const;
    const std::vector<GamePlayer*>& getGamePlayers() const { return m_kSeats.seats(); }
    const std::vector<GamePlayer*>& getReusePool() const { return m_kSeats.pool(); }

    // 1: every user who comes to the own table has its individual information asked for.
    uint8_t m_bQueryIndividual = 0;
    CGPIndividualMission m_kIndividualMission;

protected:
    framework::TableBaseServices m_kServices;

private:
    void seatUsersAlreadyAtTable(IClientUserItem* own);
    void queryIndividual(IClientUserItem* item);
    // Seated (not looking on) at the own user's table.
    bool sitsAtOwnTable(const IClientUserItem* item) const;
    // Off the seat list (and no longer the own seat), emptied and given back.
    void removeSeat(GamePlayer* seat);

    framework::TableSeats<GamePlayer> m_kSeats;
    GamePlayer* m_pSelfGamePlayer = nullptr;
    // Seats made here when the pool was empty; the table's own seats are the table's.
    std::vector<std::unique_ptr<GamePlayer>> m_kMadeSeats;
};
