#pragma once

#include <string>

#include "platform/engine/Layer.h"
#include "services/CGPIndividualMission.h"
#include "services/IGPIndividualMissionSink.h"

struct RoomUserSumRecord;
struct RoomUserSingleRecord;

// One player of a record row.
struct tagPlayerInfo {
    std::string name;   // UTF-8
    std::string score;  // decimal
};

// The lobby's room-record list: asks the plaza for the player's finished private rooms when
// it enters the screen and lists one row per room.
class RecordLayer : public engine::Layer, public IGPIndividualMissionSink {
public:
    static constexpr const char* kLayoutFile = "Lobby_res/RecordScene.csb";
    static constexpr int kPlayersPerRow = 3;

    RecordLayer();
    ~RecordLayer() override;
    static RecordLayer* create() { return engine::createObject<RecordLayer>(); }
    using engine::Layer::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "RecordLayer"; }

    void onGPIndividualSuccess(int kind, const char* text) override;
    void onGPIndividualFailure(int kind, const char* text) override;

    void createRoomUserSumRecord();
    void createRoomUserSingleRecord();
    void writeRecord(const RoomUserSumRecord* record, int rowNumber);
    void writeRecord(const RoomUserSingleRecord* record, int index);
    void writeRecord(const tagPlayerInfo* players, int count, const std::string& time, int roomId,
                     int rowNumber);

private:
    CGPIndividualMission m_kIndividualMission;
    engine::Node* m_pRootNode = nullptr;
};
