#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "peers/MatchModel.h"
#include "peers/MatchScript.h"

// Turns the JSON of a match script into its steps, playing each through the match model as it
// goes: a field the script leaves out is taken from the model (the next card of the stock, the
// card on the table, the chi groups the rules engine finds), and a record the model refuses
// stops the load with the game, the step and the reason.
namespace peers {

class ScriptFields;

class ScriptParser {
public:
    std::optional<MatchScript> parse(std::string_view json, std::string& error);

private:
    bool parseRoom(const rapidjson::Value& value);
    bool parseSeats(const rapidjson::Value& value);
    bool parseGame(const rapidjson::Value& value, int game);
    bool parseDeal(const rapidjson::Value& value, int game);
    bool parseStep(const rapidjson::Value& value, int game, int index);

    bool sendStep(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool sendGameMessage(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool sendRoomRecord(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool expectStep(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool localStep(ScriptFields& fields, const std::string& kind, ScriptStep& step);

    std::optional<GameMessage> buildWeave(ScriptFields& fields, const std::string& kind);
    std::optional<GameMessage> buildChi(ScriptFields& fields);
    std::optional<GameMessage> buildTurnRecord(ScriptFields& fields, const std::string& kind);
    std::optional<GameMessage> buildGameEnd(ScriptFields& fields);
    std::optional<GameMessage> buildScores(ScriptFields& fields, const std::string& kind);

    bool offerAllows(uint32_t bits, const std::string& move, std::string& error) const;
    OutgoingFrame userStatusFrame(uint16_t chair, uint8_t status) const;
    void sceneFrames(uint8_t status, std::vector<OutgoingFrame>& frames) const;

    MatchScript script_;
    MatchModel model_;
    // The chi row the local player chose last, for the answer and the chi that follow it.
    std::optional<OperateCardRequest> chosenChi_;
    std::string error_;
};

}  // namespace peers
