#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Layer.h"

// The score sheet of the match so far, opened from the game result: the three players' names
// with the room-owner mark, one row per game with the three scores and the game's number,
// and the totals. The table hands it the games it has seen.
class GameRecord : public engine::Layer {
public:
    static constexpr const char* kSceneFile = "kv_game_res/GameRecord.csb";
    static constexpr const char* kOwnerMark = "FangZhu";
    using GameScores = std::array<int32_t, 3>;

    static GameRecord* create() { return engine::createObject<GameRecord>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "GameRecord"; }

    // Fills the sheet: names by column, one score triple per game in column order, the number
    // of games to list (at most the triples given) and the owner's column (none: any other
    // number).
    void showCurrentRecord(const std::array<std::string, 3>& names,
                           const std::vector<GameScores>& games, int gameCount, int ownerColumn);

private:
    void showTitle(engine::Node* bg, const std::array<std::string, 3>& names, int ownerColumn);
    // Totals are summed wide: a long match of extreme scores must not overflow them.
    using Totals = std::array<int64_t, 3>;
    Totals showRows(engine::Node* bg, const std::vector<GameScores>& games, int gameCount);
    void showTotals(engine::Node* bg, const Totals& totals);

    engine::Node* m_pRootNode = nullptr;
};
