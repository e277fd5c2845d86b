#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Layer.h"

// One player's line of a one-game result sheet: the nine texts in the order the sheet shows
// them, and whose head image the line shows.
struct EachGamePlayerRecord {
    std::string name;
    std::string score;
    std::string pinghu;
    std::string dihu;
    std::string dianpao;
    std::string total;
    std::string tianhu;
    std::string zimo;
    std::string sanLongWuKan;
    std::string headHttp;
    uint32_t userId = 0;
};

// The result sheet of one game. No screen opens it; it is a component of its own.
class EachGameRecord : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "Lobby_res/EachGameRecord.csb";
    // The sheet was drawn for a screen 1334 wide.
    static constexpr float kSheetWidth = 1334.0f;

    ~EachGameRecord() override;
    static EachGameRecord* create() { return engine::createObject<EachGameRecord>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "EachGameRecord"; }

    // The last argument is not read.
    void writeRecord(const EachGamePlayerRecord* players, int count, const std::string& time,
                     const std::string& games, int gameId, int unused);

private:
    void writePlayer(engine::Node* line, const EachGamePlayerRecord& player);

    engine::Node* m_pRootNode = nullptr;
};
