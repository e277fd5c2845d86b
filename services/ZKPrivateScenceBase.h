#pragma once

#include <cstdint>

#include "platform/engine/Node.h"
#include "platform/framework/PrivateRoomRecords.h"
#include "platform/framework/RoomSinks.h"
#include "services/PrivateRoomMessages.h"

namespace ui {
class WidgetData;
}

// The base of the lobby's private-room scene: the room connection's receiver of private-room
// messages while no table is attached. It remembers what to ask the room server for (create a
// room, or join one by its number) and sends it when the server's private-room info arrives.
class ZKPrivateScenceBase : public engine::Node, public IServerPrivateSink {
public:
    static constexpr int kPendingNone = 0;
    static constexpr int kPendingCreate = 1;
    static constexpr int kPendingJoin = 2;

    // Registers itself as the room connection's private-room receiver.
    ZKPrivateScenceBase();
    // Withdraws itself when it is still the receiver.
    ~ZKPrivateScenceBase() override;

    void OnSocketSubPrivateInfo(CMD_GR_Private_Info* info) override;
    void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess* record) override;
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) override;
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) override;
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) override;

    // Connects to a room server and keeps the request for its private-room info. False, and
    // nothing kept, when no connection could be started.
    bool ConnectAndCreatePrivateByKindID(int kind, const CMD_GR_Create_Private& request);
    bool ConnectAndCreatePrivateByServerID(int serverId, const CMD_GR_Create_Private& request);

    // A request that waited for a connection attempt that failed or is over.
    void cancelPendingAction();

    // The join pad of this base (the key's digit is its widget data "Idex").
    void Button_JoinNum(engine::Node* sender, const ui::WidgetData* data);
    void Button_JoinNumDel(engine::Node* sender, const ui::WidgetData* data);
    void Button_JoinNumReset(engine::Node* sender, const ui::WidgetData* data);
    void upJoinNumTxt();

    // Dismiss votes.
    void Button_DismissPrivate(engine::Node* sender, const ui::WidgetData* data);
    void Button_DismissPrivateNot(engine::Node* sender, const ui::WidgetData* data);
    void Button_SureeDismissPrivate(engine::Node* sender, const ui::WidgetData* data);

    // The lobby's join pad writes these too, with the same rules.
    int m_iJoinNumCount = 0;
    char m_szJoinNum[private_room::kRoomNumberDigits + 1] = {};
    int m_iRoomNum = 0;
    CMD_GR_Private_Info m_kPrivateInfo;
    CMD_GF_Private_Room_Info m_kPrivateRoomInfo;
    CMD_GR_Create_Private m_kCreatePrivate;
    int m_iPendingAction = kPendingNone;

private:
    void joinTypedRoom();
    void sendCreateRequest();
    void sendJoinRequest();
    void sendDismissVote(uint8_t vote);
};
