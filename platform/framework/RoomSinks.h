#pragma once

#include <cstdint>

#include "platform/framework/ClientUserItem.h"
#include "platform/framework/PrivateRoomRecords.h"

// The receivers of the room server connection, operations in slot order. Every default body
// does nothing (a bool one answers true, StartGame false), so calling one that a receiver did
// not replace is the same as skipping it. Texts of the item sink are UTF-8; texts of the
// string sink are in the wire code page (GB2312), as the room server sent them.

// The room connection manager: logon, configuration, users, socket events.
class IServerItemSink {
public:
    virtual ~IServerItemSink() = default;
    virtual void onGRRequestFailure(const char* text) { (void)text; }
    virtual void OnGRLogonSuccess(void* data, int size) {
        (void)data;
        (void)size;
    }
    virtual void OnGRLogonFailure(long code, const char* text) {
        (void)code;
        (void)text;
    }
    virtual void OnGRLogonFinish() {}
    virtual void OnGRUpdateNotify(uint8_t mustUpdate, const char* text) {
        (void)mustUpdate;
        (void)text;
    }
    virtual void OnGRConfigColumn() {}
    virtual void OnGRConfigServer() {}
    virtual void OnGRConfigProperty() {}
    virtual void OnGRConfigUserRight() {}
    virtual void OnGRConfigFinish() {}
    virtual void OnGRUserEnter(IClientUserItem* item) { (void)item; }
    virtual void OnGRUserUpdate(IClientUserItem* item) { (void)item; }
    virtual void OnGRUserDelete(IClientUserItem* item) { (void)item; }
    virtual void OnGFUserInvite(const char* text) { (void)text; }
    virtual void OnGFUserInviteFailure(const char* text) { (void)text; }
    virtual void OnGFServerClose(const char* text) { (void)text; }
    virtual void CreateKernel() {}
    // The own user was seated after the logon; true when the game started.
    virtual bool StartGame() { return false; }
    // A keep-alive arrived.
    virtual void HeartTick() {}
    virtual void onEventTCPSocketError(int code) { (void)code; }
    virtual void onEventTCPSocketShut() {}
    virtual void onEnterTransitionDidFinish() {}
};

// Texts from the room server.
class IStringMessageSink {
public:
    virtual ~IStringMessageSink() = default;
    virtual bool InsertUserEnter(const char* text) { return (void)text, true; }
    virtual bool InsertUserLeave(const char* text) { return (void)text, true; }
    virtual bool InsertUserOffLine(const char* text) { return (void)text, true; }
    virtual bool InsertNormalString(const char* text) { return (void)text, true; }
    virtual bool InsertSystemString(const char* text) { return (void)text, true; }
    // A key of the script text table.
    virtual bool InsertSystemStringScript(const char* key) { return (void)key, true; }
    virtual bool InsertPromptString(const char* text, int type) {
        return (void)text, (void)type, true;
    }
    virtual bool InsertGladString(const char* content, const char* nickname, const char* itemName,
                                  unsigned int color1, unsigned int color2, unsigned int color3) {
        (void)content, (void)nickname, (void)itemName, (void)color1, (void)color2, (void)color3;
        return true;
    }
};

// The receiver of private-room messages while no table is attached.
class IServerPrivateSink {
public:
    virtual ~IServerPrivateSink() = default;
    virtual void OnSocketSubPrivateInfo(CMD_GR_Private_Info* info) { (void)info; }
    virtual void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess* record) {
        (void)record;
    }
    virtual void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) { (void)info; }
    virtual void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) { (void)info; }
    virtual void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) { (void)info; }
};

// The game-kernel receiver: the attached table.
class IClientKernelSink {
public:
    virtual ~IClientKernelSink() = default;
    virtual void clearInfo() {}
    // The game is ready to start: the room connection calls this just before it sends the game
    // option, so the table can drop what it kept from before a reconnect. False keeps the game
    // option unsent.
    virtual bool SetupGameClient() { return true; }
    virtual void ResetGameClient() {}
    // The game close step of the room connection (the table leaves).
    virtual void CloseGameClient() {}
    virtual void OnGFTableMessage(const char* text) { (void)text; }
    virtual void OnGFMatchInfo() {}
    virtual void OnGFMatchWaitTips() {}
    virtual void OnGFMatchResult() {}
    virtual void OnEventLookonMode(void* data, int size) {
        (void)data;
        (void)size;
    }
    virtual bool OnEventSceneMessage(uint8_t gameStatus, bool lookon, void* data, int size) {
        (void)gameStatus, (void)lookon, (void)data, (void)size;
        return true;
    }
    virtual bool OnEventGameMessage(int sub, void* data, int size) {
        (void)sub, (void)data, (void)size;
        return true;
    }
    virtual void OnEventUserEnter(IClientUserItem* item, bool lookon) { (void)item, (void)lookon; }
    virtual void OnEventUserLeave(IClientUserItem* item, bool lookon) { (void)item, (void)lookon; }
    virtual void OnEventUserScore(IClientUserItem* item, bool lookon) { (void)item, (void)lookon; }
    virtual void OnEventUserStatus(IClientUserItem* item, bool lookon) { (void)item, (void)lookon; }
    virtual void OnEventUserAttrib(IClientUserItem* item, bool lookon) { (void)item, (void)lookon; }
    virtual void OnEventCustomFace(IClientUserItem* item, bool lookon) { (void)item, (void)lookon; }
    virtual void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) { (void)info; }
    virtual void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* info) { (void)info; }
    virtual void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* info) { (void)info; }
    // A voice message of another chair (room main 100, sub 12), the body as received.
    virtual void RevTalkFile(void* data, int size) {
        (void)data;
        (void)size;
    }

    // 1 while the room connection is being re-established; the table keeps its seats then.
    uint8_t m_bReconnecting = 0;
};
