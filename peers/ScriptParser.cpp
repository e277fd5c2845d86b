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

constexpr uint8_t kStatusSeated = 2;
constexpr uint8_t kStatusReady = 3;
constexpr uint8_t kStatusPlaying = 5;

struct HuKindName {
    const char* name;
    uint32_t kind;
};

constexpr HuKindName kHuKinds[] = {
    {"plain", 0}, {"sanLongWuKan", 0x100}, {"zimo", 0x200}, {"diHu", 0x4000}, {"tianHu", 0x8000},
};

int lineOf(std::string_view json, std::size_t offset) {
    const std::size_t end = std::min(offset, json.size());
    return 1 + static_cast<int>(std::count(json.begin(), json.begin() + end, '\n'));
}

OutgoingFrame gameFrame(const GameMessage& message) {
    return {room::kMainGame, subCommandOf(message), encode(message)};
}

ExpectedFrame expected(uint16_t main, uint16_t sub, std::vector<uint8_t> body,
                       std::string description) {
    return {main, sub, std::move(body), std::move(description)};
}

std::vector<uint8_t> handCards(const IndexCounts& counts) {
    std::vector<uint8_t> cards;
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        for (uint8_t k = 0; k < counts[index]; ++k) {
            cards.push_back(CGameLogic::getInstance()->SwitchToCardData(index));
        }
    }
    return cards;
}

// What the listed cards leave of the deck fills the hands, chair 0 first, and then the stock,
// in the deck's table order: a script lists only the cards its steps play.
void fillDeal(GameDeal& deal) {
    std::array<int, 256> left{};
    for (uint8_t card : CGameLogic::m_cbCardDataArray) {
        ++left[card];
    }
    const auto take = [&](const std::vector<uint8_t>& cards) {
        for (uint8_t card : cards) {
            --left[card];
        }
    };
    for (const auto& hand : deal.hands) {
        take(hand);
    }
    take(deal.stock);
    std::vector<uint8_t> rest;
    for (uint8_t card : CGameLogic::m_cbCardDataArray) {
        if (left[card] > 0) {
            --left[card];
            rest.push_back(card);
        }
    }
    auto next = rest.begin();
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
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
    return "game " + std::to_string(game) + " step " + std::to_string(index) + " (" + what + ")";
}

}  // namespace

// Whole script ----------------------------------------------------------------------------------

std::optional<MatchScript> ScriptParser::parse(std::string_view json, std::string& error) {
    rapidjson::Document document;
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
    model_ = MatchModel(script_.localChair_, script_.room_.rules, script_.room_.games);
    for (rapidjson::SizeType g = 0; g < games.Size(); ++g) {
        if (!parseGame(games[g], static_cast<int>(g) + 1)) {
            error = error_;
            return std::nullopt;
        }
    }
    script_.gameCount_ = static_cast<int>(games.Size());
    script_.states_.push_back(model_);
    return std::move(script_);
}

bool ScriptParser::parseRoom(const rapidjson::Value& value) {
    ScriptFields fields(value, "the room");
    fields.only({"rules", "games", "number", "creator", "gameType", "table", "serverType", "note"});
    fields.require("games");
    fields.require("number");
    MatchRoom& room = script_.room_;
    room.rules = fields.number("rules").value_or(0);
    room.games = fields.number("games").value_or(0);
    room.number = fields.number("number").value_or(0);
    room.creatorUserId = fields.number("creator").value_or(0);
    room.gameType = static_cast<uint8_t>(fields.number("gameType").value_or(0));
    room.table = static_cast<uint16_t>(fields.number("table").value_or(0));
    room.serverType = static_cast<uint16_t>(fields.number("serverType").value_or(8));
    if (!fields.failed() && room.games == 0) {
        fields.fail("a room has at least one game");
    }
    error_ = fields.error();
    return !fields.failed();
}

bool ScriptParser::parseSeats(const rapidjson::Value& value) {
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
        seat.gameId = fields.number("gameId").value_or(seat.userId);
        seat.name = fields.text("name").value_or("");
        seat.gender = static_cast<uint8_t>(fields.number("gender").value_or(0));
        seat.faceId = static_cast<uint16_t>(fields.number("face").value_or(0));
        seat.score = fields.integer("score").value_or(0);
        seat.location = fields.text("location").value_or("");
        seat.ip = fields.text("ip").value_or("");
        seat.headHttp = fields.text("head").value_or("");
        seat.local = fields.flag("local").value_or(false);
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
        script_.seats_[seat.chair] = seat;
    }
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
        srand48(*seed);
        CGameLogic::getInstance()->RandCardData(deck.data(), kDeckCardCount);
    }
    if (const rapidjson::Value* hands = fields.member("hands")) {
        if (!hands->IsArray() || hands->Size() != game::kChairCount) {
            fields.fail("\"hands\" is not a list of three hands, chair 0 first");
        }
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
        for (std::size_t chair = 0; chair < values->size() && chair < game::kChairCount; ++chair) {
            deal.chairValues[chair] = static_cast<uint8_t>((*values)[chair]);
        }
    }
    std::string problem;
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
    const MatchModel before = model_;
    const auto textOf = [&](const char* key) -> std::optional<std::string> {
        if (value.IsObject() && value.HasMember(key) && value[key].IsString()) {
            return std::string(value[key].GetString());
        }
        return std::nullopt;
    };
    const auto present = [&](const char* key) { return value.IsObject() && value.HasMember(key); };
    std::string kind;
    std::string what;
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
        step.frameLimit = static_cast<int>(fields.number("frames").value_or(step.frameLimit));
        built = !fields.failed();
    } else {
        fields.only({"pause", "note"});
        const rapidjson::Value& pause = value["pause"];
        if (!pause.IsNumber() || pause.GetDouble() < 0) {
            fields.fail("\"pause\" is not a number of seconds");
        } else {
            step.pauseFrames = static_cast<int>(
                std::lround(pause.GetDouble() * MatchScript::kFramesPerSecond));
        }
        built = !fields.failed();
    }
    if (!built || fields.failed()) {
        error_ = fields.failed() ? fields.error() : fields.where() + ": " + error_;
        return false;
    }
    step.text = fields.where();
    script_.states_.push_back(before);
    script_.steps_.push_back(std::move(step));
    return true;
}

bool ScriptParser::sendStep(ScriptFields& fields, const std::string& kind, ScriptStep& step) {
    if (kind == "statusFree" || kind == "statusPlay") {
        fields.only({"send", "note"});
        sceneFrames(kind == "statusFree" ? game::kStatusFree : game::kStatusPlay, step.frames);
        return !fields.failed();
    }
    if (kind == "raw") {
        fields.only({"send", "main", "sub", "body", "note"});
        fields.require("main");
        fields.require("sub");
        const auto main = fields.number("main");
        const auto sub = fields.number("sub");
        const auto body = fields.hex("body");
        if (fields.failed()) {
            return false;
        }
        step.frames.push_back({static_cast<uint16_t>(*main), static_cast<uint16_t>(*sub),
                               body.value_or(std::vector<uint8_t>{})});
        return true;
    }
    static constexpr const char* kRoomRecords[] = {"roomInfo", "dismissInfo", "roomEnd",
                                                   "userStatus", "ready", "userLeave",
                                                   "systemMessage"};
    if (std::find(std::begin(kRoomRecords), std::end(kRoomRecords), kind) !=
        std::end(kRoomRecords)) {
        return sendRoomRecord(fields, kind, step);
    }
    return sendGameMessage(fields, kind, step);
}

bool ScriptParser::sendGameMessage(ScriptFields& fields, const std::string& kind,
                                   ScriptStep& step) {
    std::optional<GameMessage> message;
    if (kind == "gameStart") {
        fields.only({"send", "current", "note"});
        const auto& deal = model_.preparedDeal();
        if (!deal) {
            error_ = "no deal is prepared for a game start";
            return false;
        }
        GameStartRecord record;
        record.banker = deal->banker;
        record.current = fields.chair("current").value_or(deal->banker);
        const auto& cards = deal->hands[script_.localChair_];
        std::copy(cards.begin(), cards.end(), record.cards.begin());
        record.chairValues = deal->chairValues;
        message = record;
        // The room tells every seated user that a game is being played.
        for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
            if (model_.seat(chair).present) {
                step.frames.push_back(userStatusFrame(chair, kStatusPlaying));
            }
        }
    } else if (kind == "ti" || kind == "pao" || kind == "wei" || kind == "kan" || kind == "peng") {
        message = buildWeave(fields, kind);
    } else if (kind == "chi") {
        message = buildChi(fields);
    } else if (kind == "operateNotify" || kind == "outCardNotify" || kind == "sendCard" ||
               kind == "putCard" || kind == "outFoulCard" || kind == "twoSaoChuan") {
        message = buildTurnRecord(fields, kind);
    } else if (kind == "gameEnd") {
        message = buildGameEnd(fields);
    } else if (kind == "updateScore" || kind == "updateData") {
        message = buildScores(fields, kind);
    } else {
        fields.fail("sends no record called " + kind);
    }
    if (fields.failed() || !message) {
        return false;
    }
    if (!model_.apply(*message, error_)) {
        return false;
    }
    step.message = message;
    step.frames.push_back(gameFrame(*message));
    if (std::holds_alternative<GameEndRecord>(*message)) {
        for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
            if (model_.seat(chair).present) {
                step.frames.push_back(userStatusFrame(chair, kStatusSeated));
            }
        }
    }
    return true;
}

std::optional<GameMessage> ScriptParser::buildWeave(ScriptFields& fields, const std::string& kind) {
    fields.only({"send", "chair", "card", "removed", "fromWeave", "keepsTurn", "copy", "note"});
    const CentreCard& centre = model_.centre();
    const bool fromTable = kind == "pao" || kind == "wei" || kind == "peng";
    if (!fromTable || kind == "peng" || kind == "pao") {
        fields.require("chair");
    }
    if (!fromTable) {
        fields.require("card");
    }
    const uint16_t chair = fields.chair("chair").value_or(centre.provider);
    const uint8_t card = fields.card("card").value_or(centre.card);
    const uint16_t copy = static_cast<uint16_t>(fields.number("copy").value_or(0));
    if (fields.failed()) {
        return std::nullopt;
    }
    const SeatModel& seat = model_.seat(chair);
    const uint8_t held =
        CGameLogic::getInstance()->IsValidCard(card)
            ? seat.hand[CGameLogic::getInstance()->SwitchToCardIndex(card)]
            : uint8_t{0};
    if (kind == "ti") {
        const bool laid = std::any_of(seat.weaves.begin(), seat.weaves.end(), [&](const auto& w) {
            return w.cbCenterCard == card &&
                   (w.dwWeaveKind == kActionWei || w.dwWeaveKind == kActionKan);
        });
        TiCardRecord record;
        record.chair = chair;
        record.card = card;
        record.fromWeave = fields.flag("fromWeave").value_or(laid && held < 4) ? 1 : 0;
        record.removed = static_cast<uint8_t>(fields.number("removed").value_or(held));
        record.keepsTurn = fields.flag("keepsTurn").value_or(false) ? 1 : 0;
        record.copyValue = copy;
        return record;
    }
    if (kind == "pao") {
        PaoCardRecord record{chair, card,
                             static_cast<uint8_t>(fields.number("removed").value_or(held)), copy};
        return record;
    }
    if (kind == "wei" || kind == "kan") {
        return WeiCardRecord{chair, card, kind == "kan" ? kActionKan : kActionWei, copy};
    }
    return PengCardRecord{chair, card, kActionPeng, copy};
}

std::optional<GameMessage> ScriptParser::buildChi(ScriptFields& fields) {
    fields.only({"send", "chair", "card", "groups", "chiKind", "luoKind", "copy", "note"});
    fields.require("chair");
    const uint16_t chair = fields.chair("chair").value_or(0);
    const uint8_t card = fields.card("card").value_or(model_.centre().card);
    const uint16_t copy = static_cast<uint16_t>(fields.number("copy").value_or(0));
    if (fields.failed()) {
        return std::nullopt;
    }
    ChiCardRecord record;
    if (const rapidjson::Value* groups = fields.member("groups")) {
        if (!groups->IsArray() || groups->Empty() || groups->Size() > game::kChiGroups) {
            fields.fail("\"groups\" is not a list of 1 to 3 groups");
            return std::nullopt;
        }
        record.chair = chair;
        record.card = card;
        record.groupCount = static_cast<uint8_t>(groups->Size());
        for (rapidjson::SizeType g = 0; g < groups->Size(); ++g) {
            const auto cards =
                (*groups)[g].IsString() ? parseCardList((*groups)[g].GetString()) : std::nullopt;
            if (!cards || cards->size() != 3) {
                fields.fail("chi group " + std::to_string(g + 1) + " is not three cards");
                return std::nullopt;
            }
            std::copy(cards->begin(), cards->end(), record.groups[g].begin());
        }
    } else {
        std::optional<uint32_t> chiKind = fields.number("chiKind");
        std::optional<uint32_t> luoKind = fields.number("luoKind");
        if (!chiKind && chair == script_.localChair_ && model_.lastAnswer()) {
            chiKind = model_.lastAnswer()->chiKind;
            luoKind = model_.lastAnswer()->luoKind;
        }
        if (!chiKind) {
            fields.fail("needs \"groups\" or \"chiKind\"");
            return std::nullopt;
        }
        if (!model_.chiGroups(chair, card, *chiKind, luoKind.value_or(0), record, error_)) {
            return std::nullopt;
        }
    }
    record.copyValue = copy;
    return record;
}

std::optional<GameMessage> ScriptParser::buildTurnRecord(ScriptFields& fields,
                                                         const std::string& kind) {
    const CentreCard& centre = model_.centre();
    const std::vector<uint8_t>& stock = model_.stock();
    const uint8_t nextCard = stock.empty() ? uint8_t{0} : stock.front();
    if (kind == "operateNotify") {
        fields.only({"send", "mask", "card", "unread", "note"});
        fields.require("mask");
        OperateNotifyRecord record;
        record.mask = fields.mask("mask").value_or(0);
        record.card = fields.card("card").value_or(centre.card);
        record.unread = static_cast<uint16_t>(fields.number("unread").value_or(script_.localChair_));
        return record;
    }
    if (kind == "outCardNotify") {
        fields.only({"send", "chair", "must", "note"});
        fields.require("chair");
        OutCardNotifyRecord record;
        record.chair = fields.chair("chair").value_or(0);
        record.mustDiscard = fields.flag("must").value_or(true) ? 1 : 0;
        return record;
    }
    if (kind == "sendCard") {
        fields.only({"send", "chair", "card", "note"});
        fields.require("card");
        return SendCardRecord{fields.chair("chair").value_or(model_.current()),
                              fields.card("card").value_or(0)};
    }
    if (kind == "putCard") {
        fields.only({"send", "chair", "card", "shown", "note"});
        fields.require("chair");
        PutCardRecord record;
        record.chair = fields.chair("chair").value_or(0);
        record.card = fields.card("card").value_or(nextCard);
        record.shown = fields.flag("shown").value_or(true) ? 1 : 0;
        return record;
    }
    if (kind == "outFoulCard") {
        fields.only({"send", "chair", "card", "note"});
        return OutFoulCardRecord{fields.chair("chair").value_or(centre.provider),
                                 fields.card("card").value_or(centre.card)};
    }
    fields.only({"send", "chair", "card", "note"});
    fields.require("chair");
    TwoSaoChuanRecord record;
    record.chair = static_cast<uint8_t>(fields.chair("chair").value_or(0));
    record.card = fields.card("card").value_or(nextCard);
    return record;
}

std::optional<GameMessage> ScriptParser::buildGameEnd(ScriptFields& fields) {
    fields.only({"send", "winner", "huKind", "huCard", "dianPao", "scores", "xing", "huXi",
                 "totalHuXi", "note"});
    GameEndRecord record;
    const CentreCard& centre = model_.centre();
    const auto winner = fields.chair("winner");
    if (const auto kindName = fields.text("huKind")) {
        const auto* found = std::find_if(std::begin(kHuKinds), std::end(kHuKinds),
                                         [&](const HuKindName& k) { return *kindName == k.name; });
        if (found == std::end(kHuKinds)) {
            fields.fail("\"huKind\" is plain, zimo, tianHu, diHu or sanLongWuKan");
        } else {
            record.huKind = found->kind;
        }
    } else if (winner && centre.fromStock && centre.provider == *winner) {
        record.huKind = 0x200;
    }
    if (const auto scores = fields.integers("scores")) {
        if (scores->size() != game::kChairCount) {
            fields.fail("\"scores\" holds one score per chair");
        }
        for (std::size_t c = 0; c < scores->size() && c < game::kChairCount; ++c) {
            record.scores[c] = static_cast<int32_t>((*scores)[c]);
        }
    }
    int32_t xingTotal = 0;
    if (const rapidjson::Value* xing = fields.member("xing")) {
        const bool pairs = xing->IsArray() && xing->Size() <= game::kXingSlots;
        for (rapidjson::SizeType i = 0; pairs && i < xing->Size(); ++i) {
            const rapidjson::Value& pair = (*xing)[i];
            const bool ok = pair.IsArray() && pair.Size() == 2 && pair[0].IsString() &&
                            pair[1].IsInt();
            const auto card = ok ? parseCard(pair[0].GetString()) : std::nullopt;
            if (!card || *card == 0) {
                fields.fail("\"xing\" entry " + std::to_string(i + 1) + " is not [card, value]");
                break;
            }
            record.xingCards[i] = *card;
            record.xingValues[i] = pair[1].GetInt();
            xingTotal += record.xingValues[i];
        }
        if (!pairs) {
            fields.fail("\"xing\" is a list of at most 19 [card, value] pairs");
        }
    }
    if (fields.failed()) {
        return std::nullopt;
    }
    if (winner) {
        record.huUser = *winner;
        record.huCard = fields.card("huCard").value_or(centre.card);
        const bool discarded = centre.card != 0 && !centre.fromStock && centre.provider != *winner;
        record.dianPaoUser = fields.chair("dianPao").value_or(discarded ? centre.provider
                                                                        : game::kNoChair);
        tagHuCardInfo info{};
        model_.winCheck(*winner, centre.card, info);
        const auto& weaves = model_.seat(*winner).weaves;
        std::vector<tagWeaveItem> arrangement(weaves.begin(), weaves.end());
        for (uint8_t i = 0; i < info.cbWeaveCount && i < kMaxAnalyseWeaveCount; ++i) {
            arrangement.push_back(info.WeaveItemArray[i]);
        }
        record.weaveCount = static_cast<uint8_t>(std::min<std::size_t>(arrangement.size(),
                                                                       game::kEndWeaveSlots));
        std::copy_n(arrangement.begin(), record.weaveCount, record.weaves.begin());
        const auto huXi = static_cast<int32_t>(model_.weaveHuXi(*winner) + info.dwHuXiCount);
        record.huXi = static_cast<int32_t>(fields.integer("huXi").value_or(huXi));
        record.totalHuXi =
            static_cast<int32_t>(fields.integer("totalHuXi").value_or(record.huXi + xingTotal));
    }
    const std::vector<uint8_t>& stock = model_.stock();
    record.leftCount = static_cast<uint16_t>(stock.size());
    std::copy_n(stock.begin(), std::min(stock.size(), game::kLeftCardSlots),
                record.leftCards.begin());
    std::size_t offset = 0;
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        const std::vector<uint8_t> cards = handCards(model_.seat(chair).hand);
        record.handCounts[chair] = static_cast<uint8_t>(cards.size());
        for (uint8_t card : cards) {
            if (offset < game::kHandCardSlots) {
                record.handCards[offset++] = card;
            }
        }
    }
    return fields.failed() ? std::nullopt : std::optional<GameMessage>(record);
}

std::optional<GameMessage> ScriptParser::buildScores(ScriptFields& fields,
                                                     const std::string& kind) {
    if (kind == "updateData") {
        fields.only({"send", "note"});
        return model_.totals();
    }
    fields.only({"send", "scores", "note"});
    UpdateScoreRecord record;
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        record.scores[chair] = model_.seat(chair).gameScore;
    }
    if (const auto scores = fields.integers("scores")) {
        if (scores->size() != game::kChairCount) {
            fields.fail("\"scores\" holds one score per chair");
        }
        for (std::size_t c = 0; c < scores->size() && c < game::kChairCount; ++c) {
            record.scores[c] = static_cast<int32_t>((*scores)[c]);
        }
    }
    return record;
}

bool ScriptParser::sendRoomRecord(ScriptFields& fields, const std::string& kind,
                                  ScriptStep& step) {
    const MatchRoom& room = script_.room_;
    if (kind == "roomInfo") {
        fields.only({"send", "gameType", "rules", "played", "number", "creator", "total",
                     "values", "note"});
        FakeRoomServer::PrivateRoomInfo info;
        info.roomKind = static_cast<uint8_t>(fields.number("gameType").value_or(room.gameType));
        info.playRule = fields.number("rules").value_or(room.rules);
        info.playedCount = fields.number("played").value_or(
            static_cast<uint32_t>(model_.gamesStarted()));
        info.roomNumber = fields.number("number").value_or(room.number);
        info.creatorUserId = fields.number("creator").value_or(room.creatorUserId);
        info.totalCount = fields.number("total").value_or(room.games);
        for (int64_t value : fields.integers("values").value_or(std::vector<int64_t>{})) {
            info.values.push_back(static_cast<uint32_t>(value));
        }
        step.frames.push_back({room::kMainPrivate, room::kSubPrivateRoomInfo,
                               FakeRoomServer::privateRoomInfo(info)});
        return !fields.failed();
    }
    if (kind == "dismissInfo") {
        fields.only({"send", "agree", "reject", "running", "note"});
        DismissVote vote;
        vote.agree = fields.chairs("agree").value_or(std::vector<uint16_t>{});
        vote.reject = fields.chairs("reject").value_or(std::vector<uint16_t>{});
        vote.running = fields.flag("running").value_or(true);
        if (fields.failed() || !model_.applyDismiss(vote, error_)) {
            return false;
        }
        const std::vector<uint32_t> agree(vote.agree.begin(), vote.agree.end());
        const std::vector<uint32_t> reject(vote.reject.begin(), vote.reject.end());
        step.frames.push_back({room::kMainPrivate, room::kSubPrivateDismiss,
                               FakeRoomServer::dismissInfo(agree, reject, vote.running ? 1 : 0)});
        return true;
    }
    if (kind == "roomEnd") {
        fields.only({"send", "values", "note"});
        std::vector<int64_t> values;
        for (int32_t total : model_.totals().totals) {
            values.push_back(total);
        }
        values = fields.integers("values").value_or(values);
        if (fields.failed() || !model_.applyRoomEnd(error_)) {
            return false;
        }
        step.frames.push_back({room::kMainPrivate, room::kSubPrivateEnd,
                               FakeRoomServer::privateEnd(values, {})});
        return true;
    }
    if (kind == "systemMessage") {
        fields.only({"send", "type", "text", "note"});
        fields.require("text");
        const auto type = static_cast<uint16_t>(fields.number("type").value_or(1));
        const std::string text = fields.text("text").value_or("");
        step.frames.push_back({room::kMainSystem, room::kSubSystemMessage,
                               FakeRoomServer::systemMessage(type, text)});
        return !fields.failed();
    }
    fields.only({"send", "chair", "status", "note"});
    fields.require("chair");
    if (kind == "userStatus") {
        fields.require("status");
    }
    const uint16_t chair = fields.chair("chair").value_or(0);
    if (fields.failed()) {
        return false;
    }
    if (kind == "userLeave") {
        if (!model_.applyUserLeave(chair, error_)) {
            return false;
        }
        step.frames.push_back({room::kMainUser, room::kSubUserLeave,
                               FakeRoomServer::userLeave(script_.seats_[chair].userId)});
        return true;
    }
    const auto status = static_cast<uint8_t>(
        kind == "ready" ? kStatusReady : fields.number("status").value_or(kStatusSeated));
    if (!model_.applyUserStatus(chair, status, error_)) {
        return false;
    }
    step.frames.push_back(userStatusFrame(chair, status));
    return !fields.failed();
}

// The client's side -----------------------------------------------------------------------------

bool ScriptParser::expectStep(ScriptFields& fields, const std::string& kind, ScriptStep& step) {
    const auto limit = [&] {
        step.frameLimit = static_cast<int>(fields.number("frames").value_or(step.frameLimit));
    };
    if (kind == "dealFinished" || kind == "continue" || kind == "ready" || kind == "standUp") {
        fields.only({"expect", "frames", "note"});
        limit();
        if (kind == "dealFinished") {
            step.expected = expected(room::kMainGame, game::kSubDealFinished, {}, kind);
            return model_.checkDealFinished(error_);
        }
        if (kind == "continue") {
            step.expected = expected(room::kMainGame, game::kSubContinue, {}, kind);
            return model_.acceptContinue(error_);
        }
        if (kind == "standUp") {
            framework::ByteWriter body;
            body.u16(script_.room_.table).u16(script_.localChair_).u8(0);
            step.expected = expected(room::kMainUser, room::kSubStandUp, body.take(), kind);
            return true;
        }
        step.expected = expected(room::kMainFrame, room::kSubUserReady, {}, kind);
        if (!model_.checkReady(error_) ||
            !model_.applyUserStatus(script_.localChair_, kStatusReady, error_)) {
            return false;
        }
        // The room confirms a ready by the user's status, as it does for every user.
        step.frames.push_back(userStatusFrame(script_.localChair_, kStatusReady));
        return true;
    }
    if (kind == "outCard") {
        fields.only({"expect", "card", "frames", "note"});
        fields.require("card");
        limit();
        const uint8_t card = fields.card("card").value_or(0);
        step.expected = expected(room::kMainGame, game::kSubOutCard, {card}, kind + " " + cardName(card));
        return !fields.failed() && model_.checkOutCard(card, error_);
    }
    if (kind == "operate") {
        fields.only({"expect", "action", "chiKind", "luoKind", "frames", "note"});
        fields.require("action");
        limit();
        const std::string action = fields.text("action").value_or("");
        OperateCardRequest answer;
        if (action == "peng") {
            answer.code = kActionPeng;
        } else if (action == "hu") {
            answer.code = kActionHu;
        } else if (action == "chi") {
            const auto offer = model_.offer();
            answer.code = offer && (offer->mask & kActionChiBi) != 0 ? kActionChiBi : kActionChi;
            answer.chiKind = static_cast<uint8_t>(fields.number("chiKind").value_or(
                chosenChi_ ? chosenChi_->chiKind : 0));
            answer.luoKind = static_cast<uint8_t>(fields.number("luoKind").value_or(
                chosenChi_ ? chosenChi_->luoKind : 0));
        } else if (action != "pass" && !fields.failed()) {
            fields.fail("\"action\" is pass, peng, hu or chi");
        }
        const std::vector<uint8_t> body = encode(answer);
        step.expected = expected(room::kMainGame, game::kSubOperateCard, body,
                                 "operate " + action + " " + hexBytes(body));
        chosenChi_.reset();
        return !fields.failed() && model_.acceptOperate(answer, error_);
    }
    if (kind == "dismissVote") {
        fields.only({"expect", "agree", "frames", "note"});
        fields.require("agree");
        limit();
        const bool agree = fields.flag("agree").value_or(false);
        step.expected = expected(room::kMainPrivate, room::kSubPrivateDismiss,
                                 {static_cast<uint8_t>(agree ? 1 : 0)},
                                 agree ? "dismissVote agree" : "dismissVote refuse");
        if (model_.phase() == MatchPhase::MatchOver) {
            error_ = "the room has ended";
            return false;
        }
        return !fields.failed();
    }
    if (kind == "raw") {
        fields.only({"expect", "main", "sub", "body", "frames", "note"});
        fields.require("main");
        fields.require("sub");
        limit();
        const auto main = static_cast<uint16_t>(fields.number("main").value_or(0));
        const auto sub = static_cast<uint16_t>(fields.number("sub").value_or(0));
        const std::vector<uint8_t> body = fields.hex("body").value_or(std::vector<uint8_t>{});
        step.expected = expected(main, sub, body, describeClientFrame(main, sub, body));
        return !fields.failed();
    }
    fields.fail("expects no message called " + kind);
    return false;
}

bool ScriptParser::offerAllows(uint32_t bits, const std::string& move, std::string& error) const {
    const auto& offer = model_.offer();
    if (!offer || offer->answered || (bits != 0 && (offer->mask & bits) == 0) ||
        (bits == 0 && (offer->mask & kActionHu) != 0)) {
        error = "the operate panel has no " + move + " button now" +
                (offer ? " (the offer is " + actionMaskName(offer->mask) + ")" : "");
        return false;
    }
    return true;
}

bool ScriptParser::localStep(ScriptFields& fields, const std::string& kind, ScriptStep& step) {
    LocalMove& move = step.move;
    const auto operate = [&](const OperateCardRequest& answer) {
        move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainGame, game::kSubOperateCard, encode(answer)};
    };
    if (kind == "discard") {
        fields.only({"local", "card", "note"});
        fields.require("card");
        move.kind = LocalMove::Kind::Discard;
        move.card = fields.card("card").value_or(0);
        move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainGame, game::kSubOutCard, {move.card}};
        return !fields.failed() && model_.checkOutCard(move.card, error_);
    }
    if (kind == "chooseChi") {
        fields.only({"local", "row", "luo", "note"});
        fields.require("row");
        move.kind = LocalMove::Kind::ChooseChi;
        move.chiRow = static_cast<int>(fields.number("row").value_or(0));
        move.luoRow = fields.has("luo") ? static_cast<int>(fields.number("luo").value_or(0)) : -1;
        OperateCardRequest answer;
        if (fields.failed() || !model_.chiAnswer(move.chiRow, move.luoRow, answer, error_)) {
            return false;
        }
        chosenChi_ = answer;
        operate(answer);
        return true;
    }
    fields.only({"local", "note"});
    if (kind == "chi" || kind == "peng" || kind == "hu" || kind == "pass") {
        static constexpr struct {
            const char* name;
            LocalMove::Kind kind;
            uint32_t bits;
        } kButtons[] = {{"chi", LocalMove::Kind::PressChi, kActionChi | kActionChiBi},
                        {"peng", LocalMove::Kind::Peng, kActionPeng},
                        {"hu", LocalMove::Kind::Hu, kActionHu},
                        {"pass", LocalMove::Kind::Pass, 0}};
        const auto* button = std::find_if(std::begin(kButtons), std::end(kButtons),
                                          [&](const auto& b) { return kind == b.name; });
        move.kind = button->kind;
        if (button->kind != LocalMove::Kind::PressChi) {
            operate(OperateCardRequest{0, button->bits, 0});
        }
        return offerAllows(button->bits, kind, error_);
    }
    if (kind == "ready") {
        move.kind = LocalMove::Kind::Ready;
        move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainFrame, room::kSubUserReady, {}};
        return model_.checkReady(error_);
    }
    if (kind == "leave") {
        framework::ByteWriter body;
        body.u16(script_.room_.table).u16(script_.localChair_).u8(0);
        move.kind = LocalMove::Kind::Leave;
        move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainUser, room::kSubStandUp, body.take()};
        return true;
    }
    if (kind == "askDismiss" || kind == "agreeDismiss" || kind == "refuseDismiss") {
        move.kind = kind == "askDismiss"     ? LocalMove::Kind::AskDismiss
                    : kind == "agreeDismiss" ? LocalMove::Kind::AgreeDismiss
                                             : LocalMove::Kind::RefuseDismiss;
        if (move.kind != LocalMove::Kind::AskDismiss) {
            const uint8_t vote = move.kind == LocalMove::Kind::AgreeDismiss ? 1 : 0;
            move.sendsMessage = true;
        move.message = OutgoingFrame{room::kMainPrivate, room::kSubPrivateDismiss, {vote}};
        }
        if (model_.phase() == MatchPhase::MatchOver) {
            error_ = "the room has ended";
            return false;
        }
        return true;
    }
    fields.fail("is no local move called " + kind);
    return false;
}

// Frames ----------------------------------------------------------------------------------------

OutgoingFrame ScriptParser::userStatusFrame(uint16_t chair, uint8_t status) const {
    const bool seated = status >= kStatusSeated;
    return {room::kMainUser, room::kSubUserStatus,
            FakeRoomServer::userStatus(script_.seats_[chair].userId,
                                       seated ? script_.room_.table : game::kNoChair,
                                       seated ? chair : game::kNoChair, status)};
}

void ScriptParser::sceneFrames(uint8_t status, std::vector<OutgoingFrame>& frames) const {
    frames.push_back({room::kMainFrame, room::kSubGameStatus, {status, 0}});
    frames.push_back({room::kMainFrame, room::kSubGameScene,
                      status == game::kStatusPlay ? encode(model_.statusPlay())
                                                  : encode(model_.statusFree())});
}

}  // namespace peers
