/*
 * Turns the JSON text of a match script into a MatchScript and keeps a running match model while
 * doing so. parse reads the room and the seats first, since the model is built from the rules, the
 * game count and the local chair, and then takes the games in order. Each game prepares its deal
 * on model_ before its steps are read, and each accepted step is stored with a copy of the model
 * from before it. The parsing methods return false with the message in error_, so the first
 * failure ends the load. The frame builders at the end encode the room, seats and model as they
 * stand when called.
 */
#include "peers/ScriptParser.h"

#include <algorithm>
#include <cmath>

#include <rapidjson/error/en.h>

#include "peers/CardNames.h"
#include "peers/FakeRoomServer.h"
#include "peers/ScriptFields.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "rules/CGameLogic.h"

namespace peers {

namespace room = framework::room;

namespace {

int lineOf(std::string_view json, std::size_t offset) {
    const std::size_t end = std::min(offset, json.size());
    return 1 + static_cast<int>(std::count(json.begin(), json.begin() + end, '\n'));
}

// What the listed cards leave of the deck fills the hands, chair 0 first, and then the stock,
// in the deck's table order: a script lists only the cards its steps play.
void fillDeal(GameDeal& deal) {
    // Copies left per card code. With 256 entries, any uint8_t a script lists is a valid index.
    std::array<int, 256> left{};
    for (uint8_t card : CGameLogic::m_cbCardDataArray) {
        ++left[card];
    }
    const auto take = [&](const std::vector<uint8_t>& cards) {
        for (uint8_t card : cards) {
            // A card listed more often than the deck holds it takes its count below zero, and the
            // passes below then add no further copy. Nothing is reported here; parseDeal gives the
            // filled deal to prepareDeal.
            --left[card];
        }
    };
    for (const auto& hand : deal.hands) {
        take(hand);
    }
    take(deal.stock);
    std::vector<uint8_t> rest;
    for (uint8_t card : CGameLogic::m_cbCardDataArray) {
        // Counting down while walking the table adds a card once per copy left, so a card with two
        // copies left enters rest twice.
        if (left[card] > 0) {
            --left[card];
            rest.push_back(card);
        }
    }
    auto next = rest.begin();
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        // The banker's 21 cards, 20 for each of the other two and 19 in the stock make up the
        // 80-card deck. A hand that already lists more than its size is not trimmed.
        const std::size_t size = chair == deal.banker ? 21 : 20;
        while (deal.hands[chair].size() < size && next != rest.end()) {
            deal.hands[chair].push_back(*next++);
        }
    }
    while (deal.stock.size() < 19 && next != rest.end()) {
        deal.stock.push_back(*next++);
    }
}

std::string stepText(int game, int index, const std::string& what) {
    // This becomes both the step's text and the prefix of its errors, for example: game 2 step 3
    // (drop).
    return "game " + std::to_string(game) + " step " + std::to_string(index) + " (" + what + ")";
}

}  // namespace

// Whole script ----------------------------------------------------------------------------------

std::optional<MatchScript> ScriptParser::parse(std::string_view json, std::string& error) {
    rapidjson::Document document;
    // Comments and trailing commas are allowed on top of plain JSON. The size is passed because a
    // string_view need not end in a zero character.
    document.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(
        json.data(), json.size());
    if (document.HasParseError()) {
        error = "line " + std::to_string(lineOf(json, document.GetErrorOffset())) + ": " +
                rapidjson::GetParseError_En(document.GetParseError());
        return std::nullopt;
    }
    ScriptFields top(document, "the script");
    top.only({"name", "room", "seats", "games", "note"});
    top.require("room");
    top.require("seats");
    top.require("games");
    script_.name_ = top.text("name").value_or("match");
    // This test has to precede the document["..."] lookups below, since operator[] needs the
    // member to exist.
    if (top.failed()) {
        error = top.error();
        return std::nullopt;
    }
    const rapidjson::Value& games = document["games"];
    if (!parseRoom(document["room"]) || !parseSeats(document["seats"])) {
        error = error_;
        return std::nullopt;
    }
    if (!games.IsArray() || games.Empty()) {
        error = "\"games\" is not a list of games";
        return std::nullopt;
    }
    // The seats must be parsed by now: localChair_ is still its default of 0 until parseSeats
    // finds the local seat.
    model_ = MatchModel(script_.localChair_, script_.room_.rules, script_.room_.games);
    for (rapidjson::SizeType g = 0; g < games.Size(); ++g) {
        // Games share one model_, so each starts from the state the previous one left, and their
        // order matters.
        if (!parseGame(games[g], static_cast<int>(g) + 1)) {
            error = error_;
            return std::nullopt;
        }
    }
    script_.gameCount_ = static_cast<int>(games.Size());
    // The state after the last step makes states_ one longer than steps_, which stateBefore relies
    // on for steps().size().
    script_.states_.push_back(model_);
    // The script is moved out of the parser, so one parser object serves one parse.
    return std::move(script_);
}

bool ScriptParser::parseRoom(const rapidjson::Value& value) {
    ScriptFields fields(value, "the room");
    fields.only({"rules", "games", "number", "creator", "gameType", "table", "serverType", "note"});
    fields.require("games");
    fields.require("number");
    MatchRoom& matchRoom = script_.room_;
    matchRoom.rules = fields.number("rules").value_or(0);
    matchRoom.games = fields.number("games").value_or(0);
    matchRoom.number = fields.number("number").value_or(0);
    matchRoom.creatorUserId = fields.number("creator").value_or(0);
    matchRoom.gameType = static_cast<uint8_t>(fields.number("gameType").value_or(0));
    matchRoom.table = static_cast<uint16_t>(fields.number("table").value_or(0));
    matchRoom.serverType = static_cast<uint16_t>(fields.number("serverType").value_or(8));
    // A missing "games" also reads as 0 but has already been reported by require; this catches a 0
    // that was written out.
    if (!fields.failed() && matchRoom.games == 0) {
        fields.fail("a room has at least one game");
    }
    error_ = fields.error();
    return !fields.failed();
}

bool ScriptParser::parseSeats(const rapidjson::Value& value) {
    // Three seats, together with the refusal of a chair taken twice, guarantee that each chair
    // gets exactly one seat.
    if (!value.IsArray() || value.Size() != game::kChairCount) {
        error_ = "\"seats\" is not a list of three seats";
        return false;
    }
    std::array<bool, game::kChairCount> taken{};
    int locals = 0;
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
        ScriptFields fields(value[i], "seat " + std::to_string(i + 1));
        fields.only({"chair", "userId", "gameId", "name", "gender", "face", "score", "location",
                     "ip", "head", "local", "note"});
        fields.require("chair");
        fields.require("userId");
        MatchSeat seat;
        seat.chair = fields.chair("chair").value_or(0);
        seat.userId = fields.number("userId").value_or(0);
        // Without a game id of its own the seat uses its user id, so userId has to be read first.
        seat.gameId = fields.number("gameId").value_or(seat.userId);
        seat.name = fields.text("name").value_or("");
        seat.gender = static_cast<uint8_t>(fields.number("gender").value_or(0));
        seat.faceId = static_cast<uint16_t>(fields.number("face").value_or(0));
        seat.score = fields.integer("score").value_or(0);
        seat.location = fields.text("location").value_or("");
        seat.ip = fields.text("ip").value_or("");
        seat.headHttp = fields.text("head").value_or("");
        seat.local = fields.flag("local").value_or(false);
        // A missing or bad chair reads as 0, so failed() is tested first; otherwise such a seat
        // could be reported as a duplicate of chair 0.
        if (!fields.failed() && taken[seat.chair]) {
            fields.fail("chair " + std::to_string(seat.chair) + " is taken twice");
        }
        if (fields.failed()) {
            error_ = fields.error();
            return false;
        }
        taken[seat.chair] = true;
        locals += seat.local ? 1 : 0;
        if (seat.local) {
            script_.localChair_ = seat.chair;
        }
        // Seats are stored by chair, not by their place in the list, so a script may list them in
        // any order.
        script_.seats_[seat.chair] = seat;
    }
    // Counting is what catches a script without a local seat, since localChair_ would otherwise
    // silently stay 0.
    if (locals != 1) {
        error_ = "exactly one seat is the local player's (\"local\": true)";
        return false;
    }
    return true;
}

bool ScriptParser::parseGame(const rapidjson::Value& value, int game) {
    ScriptFields fields(value, "game " + std::to_string(game));
    fields.only({"deal", "steps", "note"});
    fields.require("deal");
    fields.require("steps");
    if (fields.failed()) {
        error_ = fields.error();
        return false;
    }
    // The deal goes first because the steps are read against the model that it prepares.
    if (!parseDeal(value["deal"], game)) {
        return false;
    }
    const rapidjson::Value& steps = value["steps"];
    if (!steps.IsArray()) {
        error_ = "game " + std::to_string(game) + ": \"steps\" is not a list";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < steps.Size(); ++i) {
        if (!parseStep(steps[i], game, static_cast<int>(i) + 1)) {
            return false;
        }
    }
    return true;
}

bool ScriptParser::parseDeal(const rapidjson::Value& value, int game) {
    ScriptFields fields(value, "game " + std::to_string(game) + " deal");
    fields.only({"banker", "hands", "stock", "deck", "shuffle", "chairValues", "note"});
    fields.require("banker");
    GameDeal deal;
    deal.banker = fields.chair("banker").value_or(0);
    std::vector<uint8_t> deck;
    if (const auto listed = fields.cards("deck")) {
        deck = *listed;
    } else if (const auto seed = fields.number("shuffle")) {
        // The rules engine's own shuffle, seeded so that the deal is the same on every run.
        deck.resize(kDeckCardCount);
        // srand48 sets state shared by the whole process, so the seed is set right before the
        // shuffle, and again for each deal that uses one.
        srand48(*seed);
        CGameLogic::getInstance()->RandCardData(deck.data(), kDeckCardCount);
    }
    // Listed hands take precedence: the deck read above is then not used, and "stock" is read only
    // in this branch.
    if (const rapidjson::Value* hands = fields.member("hands")) {
        if (!hands->IsArray() || hands->Size() != game::kChairCount) {
            fields.fail("\"hands\" is not a list of three hands, chair 0 first");
        }
        // Testing failed() before Size() also keeps a value that is not an array, or has the wrong
        // length, from being indexed.
        for (rapidjson::SizeType chair = 0; !fields.failed() && chair < hands->Size(); ++chair) {
            const auto hand = ScriptFields::cardsIn((*hands)[chair]);
            if (!hand) {
                fields.fail("the hand of chair " + std::to_string(chair) + " is not a list of cards");
            }
            deal.hands[chair] = hand.value_or(std::vector<uint8_t>{});
        }
        deal.stock = fields.cards("stock").value_or(std::vector<uint8_t>{});
        fillDeal(deal);
    } else if (deck.size() == kDeckCardCount) {
        std::size_t next = 0;
        for (uint16_t k = 0; k < game::kChairCount; ++k) {
            // A full deck is dealt in turn from the banker. With banker 2, chair 2 gets cards 0 to
            // 20, chair 0 gets 21 to 40, chair 1 gets 41 to 60, and cards 61 to 79 form the stock.
            const uint16_t chair = static_cast<uint16_t>((deal.banker + k) % game::kChairCount);
            const std::size_t count = k == 0 ? 21 : 20;
            deal.hands[chair].assign(deck.begin() + next, deck.begin() + next + count);
            next += count;
        }
        deal.stock.assign(deck.begin() + next, deck.end());
    } else if (!fields.failed()) {
        fields.fail("needs \"hands\", an 80-card \"deck\" or a \"shuffle\" seed");
    }
    if (const auto values = fields.integers("chairValues")) {
        // Values beyond the third are ignored, and chairs without a value keep the deal's default.
        for (std::size_t chair = 0; chair < values->size() && chair < game::kChairCount; ++chair) {
            deal.chairValues[chair] = static_cast<uint8_t>((*values)[chair]);
        }
    }
    std::string problem;
    // The model sees only a deal that was read without errors, and its own refusal is reported
    // under this deal's name.
    if (!fields.failed() && !model_.prepareDeal(deal, problem)) {
        fields.fail(problem);
    }
    error_ = fields.error();
    return !fields.failed();
}

// Steps -----------------------------------------------------------------------------------------

bool ScriptParser::parseStep(const rapidjson::Value& value, int game, int index) {
    ScriptStep step;
    step.game = game;
    step.index = index;
    step.frameLimit = MatchScript::kDefaultFrameLimit;
    // The copy is taken before a handler below can move model_ on, because stateBefore must return
    // the match as it was ahead of this step.
    const MatchModel before = model_;
    // These lookups run before the ScriptFields reader exists, because its name for error messages
    // includes the kind of step found here.
    const auto textOf = [&](const char* key) -> std::optional<std::string> {
        if (value.IsObject() && value.HasMember(key) && value[key].IsString()) {
            return std::string(value[key].GetString());
        }
        return std::nullopt;
    };
    const auto present = [&](const char* key) { return value.IsObject() && value.HasMember(key); };
    std::string kind;
    std::string what;
    // The first key that matches decides the kind, and the first three must hold a text: {"send":
    // 5} matches nothing and is refused. A second kind key is left to the field check, so "drop"
    // beside "pause" is a drop with an unknown field.
    if (const auto send = textOf("send")) {
        step.kind = ScriptStep::Kind::Send;
        kind = *send;
        what = "send " + kind;
    } else if (const auto expect = textOf("expect")) {
        step.kind = ScriptStep::Kind::Expect;
        kind = *expect;
        what = "expect " + kind;
    } else if (const auto local = textOf("local")) {
        step.kind = ScriptStep::Kind::Local;
        kind = *local;
        what = "local " + kind;
    } else if (present("drop")) {
        // Only the presence of the key counts; its value is not looked at.
        step.kind = ScriptStep::Kind::Drop;
        what = "drop";
    } else if (present("reconnect")) {
        step.kind = ScriptStep::Kind::Reconnect;
        what = "reconnect";
    } else if (present("pause")) {
        step.kind = ScriptStep::Kind::Pause;
        what = "pause";
    }
    ScriptFields fields(value, stepText(game, index, what.empty() ? "?" : what));
    bool built = false;
    if (what.empty()) {
        fields.fail("a step is one of send, expect, local, drop, reconnect or pause");
    } else if (step.kind == ScriptStep::Kind::Send) {
        built = sendStep(fields, kind, step);
    } else if (step.kind == ScriptStep::Kind::Expect) {
        built = expectStep(fields, kind, step);
    } else if (step.kind == ScriptStep::Kind::Local) {
        built = localStep(fields, kind, step);
    } else if (step.kind == ScriptStep::Kind::Drop) {
        fields.only({"drop", "note"});
        built = !fields.failed();
    } else if (step.kind == ScriptStep::Kind::Reconnect) {
        fields.only({"reconnect", "frames", "note"});
        // "frames" replaces the default limit of 3600 frames, which is one minute at 60 frames a
        // second.
        step.frameLimit = static_cast<int>(fields.number("frames").value_or(step.frameLimit));
        built = !fields.failed();
    } else {
        fields.only({"pause", "note"});
        const rapidjson::Value& pause = value["pause"];
        if (!pause.IsNumber() || pause.GetDouble() < 0) {
            fields.fail("\"pause\" is not a number of seconds");
        } else {
            // Seconds become whole frames, rounded to the nearest: 0.5 gives 30, and 0.01 is 0.6
            // of a frame and gives 1.
            step.pauseFrames = static_cast<int>(
                std::lround(pause.GetDouble() * MatchScript::kFramesPerSecond));
        }
        built = !fields.failed();
    }
    if (!built || fields.failed()) {
        // A handler can fail through fields, whose message already names the step, or by returning
        // false with the reason in error_, which gets the step's name put in front here.
        error_ = fields.failed() ? fields.error() : fields.where() + ": " + error_;
        return false;
    }
    step.text = fields.where();
    // Both lists grow together and only for an accepted step, so states_[i] stays the state before
    // steps_[i].
    script_.states_.push_back(before);
    script_.steps_.push_back(std::move(step));
    return true;
}

// Frames ----------------------------------------------------------------------------------------

OutgoingFrame ScriptParser::userStatusFrame(uint16_t chair, uint8_t status) const {
    // Below kSeatedStatus the user has no place, so table and chair are both sent as kNoChair;
    // from it upwards the room's table and the given chair are sent.
    const bool seated = status >= kSeatedStatus;
    return {room::kMainUser, room::kSubUserStatus,
            FakeRoomServer::userStatus(script_.seats_[chair].userId,
                                       seated ? script_.room_.table : game::kNoChair,
                                       seated ? chair : game::kNoChair, status)};
}

// The stand-up request of the local user: the room's table, its chair, no forced leave.
std::vector<uint8_t> ScriptParser::standUpBody() const {
    framework::ByteWriter body;
    // The chained calls fix the order of the fields in the body: table, chair, then the flag byte.
    body.u16(script_.room_.table).u16(script_.localChair_).u8(0);
    return body.take();
}

void ScriptParser::sceneFrames(uint8_t status, std::vector<OutgoingFrame>& frames) const {
    // The status frame goes ahead of the scene, and the same status picks the scene's layout:
    // kStatusPlay gets the play scene, any other value the free one. The frames are appended, so
    // what the caller has already queued stays in front, and the scene is encoded from model_ at
    // the moment of the call.
    frames.push_back({room::kMainFrame, room::kSubGameStatus, {status, 0}});
    frames.push_back({room::kMainFrame, room::kSubGameScene,
                      status == game::kStatusPlay ? encode(model_.statusPlay())
                                                  : encode(model_.statusFree())});
}

}  // namespace peers
