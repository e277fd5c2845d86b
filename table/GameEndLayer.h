#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Layer.h"

class ZKMJGameScence;
class ZKMJPlayer;

// The match summary that covers the table when a private room is over: one panel per player,
// ranked by match total, with the seven counters of the match, the head picture and name and
// the room-owner mark, the room number, the date and time and the rounds played. Its buttons
// share a screenshot and then leave the table, or stand up.
class GameEndLayer : public engine::Layer {
public:
    static constexpr const char* kSceneFile = "kv_game_res/GameEndLayer.csb";
    // The summary's background is laid out for this width.
    static constexpr float kBackgroundWidth = 1334.0f;

    // One row of the summary.
    struct tagPlayerInfo {
        std::string name;
        int32_t score = 0;
        int32_t pinghu = 0;
        int32_t dianpao = 0;
        int32_t fanxing = 0;
        int32_t tianhu = 0;
        int32_t dihu = 0;
        int32_t sanLongWuKan = 0;
        int32_t zimo = 0;
    };

    static GameEndLayer* create(ZKMJGameScence* table) { return engine::createObject<GameEndLayer>(table); }
    using engine::Layer::init;
    virtual bool init(ZKMJGameScence* table);
    const char* typeName() const override { return "GameEndLayer"; }

    // Fills the panels: row i shows rows[i] and the seat seats[i].
    void showGameEndInfo(ZKMJPlayer* const* seats, int roomNumber, const std::string& time,
                         int playedCount, const tagPlayerInfo* rows, int count, int creatorUserId);
    void XZDDButton_WeiXinImagic(engine::Node* sender);

    // The digit-atlas text of a match total: "." (the atlas's plus) or "/" (its minus) and the
    // magnitude; computed wide, so that no total overflows.
    static std::string scoreAtlasText(int64_t total);

private:
    void bindButtons();
    void showRow(engine::Node* panel, ZKMJPlayer* seat, const tagPlayerInfo& row);
    void showHead(engine::Node* panel, ZKMJPlayer* seat);

    engine::Node* m_pRootNode = nullptr;
    ZKMJGameScence* m_pGameScence = nullptr;
};
