#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "peers/MatchModel.h"
#include "peers/MatchScript.h"

// Turns the JSON of a match script into its steps, playing each through the match model as it
// goes: a field the script leaves out is taken from the model (the next card of the stock, the
// card on the table, the chi groups the rules engine finds), and a record the model refuses
// stops the load with the game, the step and the reason. The whole script and its deals are read
// in ScriptParser.cpp, the server's steps in ScriptParserSend.cpp, the client's in
// ScriptParserClient.cpp.
namespace peers {

class ScriptFields;

class ScriptParser {
public:
    std::optional<MatchScript> parse(std::string_view json, std::string& error);

private:
    // Room status of a user: seated, ready, playing.
    static constexpr uint8_t kSeatedStatus = 2;
    static constexpr uint8_t kReadyStatus = 3;
    static constexpr uint8_t kPlayingStatus = 5;

    bool parseRoom(const rapidjson::Value& value);
    bool parseSeats(const rapidjson::Value& value);
    bool parseGame(const rapidjson::Value& value, int game);
    bool parseDeal(const rapidjson::Value& value, int game);
    bool parseStep(const rapidjson::Value& value, int game, int index);

    // What the server sends.
    bool sendStep(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool sendGameMessage(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    std::optional<GameMessage> buildGameStart(ScriptFields& fields, ScriptStep& step);
    std::optional<GameMessage> buildWeave(ScriptFields& fields, const std::string& kind);
    std::optional<GameMessage> buildChi(ScriptFields& fields);
    bool readChiGroups(ScriptFields& fields, ChiCardRecord& record);
    std::optional<GameMessage> buildTurnRecord(ScriptFields& fields, const std::string& kind);
    std::optional<GameMessage> buildGameEnd(ScriptFields& fields);
    void readHuKind(ScriptFields& fields, const std::optional<uint16_t>& winner,
                    GameEndRecord& record);
    int32_t readXing(ScriptFields& fields, GameEndRecord& record);
    void fillWinner(ScriptFields& fields, uint16_t winner, int32_t xingTotal,
                    GameEndRecord& record);
    std::vector<tagWeaveItem> winningArrangement(uint16_t winner, const tagHuCardInfo& info,
                                                 uint8_t huCard) const;
    void fillLeftAndHands(GameEndRecord& record) const;
    std::optional<GameMessage> buildScores(ScriptFields& fields, const std::string& kind);
    bool sendRoomRecord(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool sendRoomInfo(ScriptFields& fields, ScriptStep& step);
    bool sendDismissInfo(ScriptFields& fields, ScriptStep& step);
    bool sendRoomEnd(ScriptFields& fields, ScriptStep& step);
    bool sendUserRecord(ScriptFields& fields, const std::string& kind, ScriptStep& step);

    // What the client sends and what the local player does.
    bool expectStep(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool expectEmptyMessage(const std::string& kind, ScriptStep& step);
    bool expectOutCard(ScriptFields& fields, ScriptStep& step);
    bool expectOperate(ScriptFields& fields, ScriptStep& step);
    bool expectDismissVote(ScriptFields& fields, ScriptStep& step);
    bool expectRaw(ScriptFields& fields, ScriptStep& step);
    bool localStep(ScriptFields& fields, const std::string& kind, ScriptStep& step);
    bool localButton(const std::string& kind, LocalMove& move);
    bool localDismiss(const std::string& kind, LocalMove& move);
    bool offerAllows(uint32_t bits, const std::string& move, std::string& error) const;

    OutgoingFrame userStatusFrame(uint16_t chair, uint8_t status) const;
    std::vector<uint8_t> standUpBody() const;
    void sceneFrames(uint8_t status, std::vector<OutgoingFrame>& frames) const;

    MatchScript script_;
    MatchModel model_;
    // The chi row the local player chose last, for the answer and the chi that follow it.
    std::optional<OperateCardRequest> chosenChi_;
    std::string error_;
};

}  // namespace peers
