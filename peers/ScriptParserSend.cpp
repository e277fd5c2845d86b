// The steps in which the server sends: game messages, scene records, room records and raw bytes.

#include <algorithm>

#include "peers/CardNames.h"
#include "peers/FakeRoomServer.h"
#include "peers/ScriptFields.h"
#include "peers/ScriptParser.h"
#include "platform/framework/NetProtocol.h"
#include "rules/CGameLogic.h"

namespace peers {

namespace room = framework::room;

namespace {

// Ties the word a script writes in "huKind" to the number that goes into the game end record.
struct HuKindName {
    const char* name;
    uint32_t kind;
};

// It has a name of its own because readHuKind() also uses it without the table, for a win on a
// card the winner drew.
constexpr uint32_t kHuKindZimo = 0x200;

// The error text in readHuKind() repeats these names, so a new row has to be added there as well.
constexpr HuKindName kHuKinds[] = {
    {"plain", 0}, {"sanLongWuKan", 0x100}, {"zimo", kHuKindZimo}, {"diHu", 0x4000},
    {"tianHu", 0x8000},
};

// The sub command is taken from the message itself, so the header and the encoded body can't
// disagree about which record is sent.
OutgoingFrame gameFrame(const GameMessage& message) {
    return {room::kMainGame, subCommandOf(message), encode(message)};
}

// An absent list is no error here: the scores keep what the caller put there. Callers ignore the
// result and rely on fields.failed() to learn of a wrong list.
bool readScores(ScriptFields& fields, ChairInts& scores) {
    const auto listed = fields.integers("scores");
    if (!listed) {
        return false;
    }
    // The size is checked before the first write, so a list of the wrong length changes no score.
    if (listed->size() != game::kChairCount) {
        fields.fail("\"scores\" holds one score per chair");
        return false;
    }
    for (std::size_t chair = 0; chair < game::kChairCount; ++chair) {
        scores[chair] = static_cast<int32_t>((*listed)[chair]);
    }
    return true;
}

}  // namespace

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
        // "main" and "sub" are dereferenced below, which needs this test first; "body" may be
        // absent and is then empty. A raw frame does not pass through the model, so the table
        // stays as it was.
        if (fields.failed()) {
            return false;
        }
        step.frames.push_back({static_cast<uint16_t>(*main), static_cast<uint16_t>(*sub),
                               body.value_or(std::vector<uint8_t>{})});
        return true;
    }
    // A kind left out of this list goes to sendGameMessage() and is refused there as unknown. A
    // kind added here also needs a branch in sendRoomRecord(), or it ends up in sendUserRecord()
    // and is treated as a user status.
    static constexpr const char* kRoomRecords[] = {"privateInfo", "roomInfo", "dismissInfo",
                                                   "roomEnd", "userStatus", "ready",
                                                   "userLeave", "systemMessage"};
    if (std::find(std::begin(kRoomRecords), std::end(kRoomRecords), kind) !=
        std::end(kRoomRecords)) {
        return sendRoomRecord(fields, kind, step);
    }
    return sendGameMessage(fields, kind, step);
}

// Game messages ---------------------------------------------------------------------------------

bool ScriptParser::sendGameMessage(ScriptFields& fields, const std::string& kind,
                                   ScriptStep& step) {
    std::optional<GameMessage> message;
    if (kind == "gameStart") {
        message = buildGameStart(fields, step);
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
    // The message is built first and applied second, because the builders fill absent fields from
    // the table as it stands before the message. The frame is made only if the model accepts, so a
    // refused record sends nothing of its own.
    if (fields.failed() || !message || !model_.apply(*message, error_)) {
        return false;
    }
    step.message = message;
    // At a game start the playing statuses are already in the list, put there by buildGameStart(),
    // so they go out ahead of this frame. At a game end the seated statuses follow it.
    step.frames.push_back(gameFrame(*message));
    if (std::holds_alternative<GameEndRecord>(*message)) {
        // The room tells every user at the table that the game is over.
        for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
            if (model_.seat(chair).present) {
                step.frames.push_back(userStatusFrame(chair, kSeatedStatus));
            }
        }
    }
    return true;
}

std::optional<GameMessage> ScriptParser::buildGameStart(ScriptFields& fields, ScriptStep& step) {
    fields.only({"send", "current", "note"});
    // The deal must have been prepared before this step. Without one the reason goes to error_
    // rather than to fields, and the empty result makes sendGameMessage() stop.
    const auto& deal = model_.preparedDeal();
    if (!deal) {
        error_ = "no deal is prepared for a game start";
        return std::nullopt;
    }
    GameStartRecord record;
    record.banker = deal->banker;
    // The banker has the first turn unless the script names another chair.
    record.current = fields.chair("current").value_or(deal->banker);
    // Only the local player's hand goes into the record, as the message is what this one client
    // receives. The hand must fit into record.cards, since the copy runs to the end of the hand.
    const auto& cards = deal->hands[script_.localChair_];
    std::copy(cards.begin(), cards.end(), record.cards.begin());
    record.chairValues = deal->chairValues;
    // The room tells every user at the table that a game is being played.
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        if (model_.seat(chair).present) {
            step.frames.push_back(userStatusFrame(chair, kPlayingStatus));
        }
    }
    return record;
}

std::optional<GameMessage> ScriptParser::buildWeave(ScriptFields& fields, const std::string& kind) {
    fields.only({"send", "chair", "card", "removed", "fromWeave", "keepsTurn", "copy", "note"});
    // A wei takes the card on the table and its drawer; a ti and a kan lay cards of the hand.
    if (kind != "wei") {
        fields.require("chair");
    }
    if (kind == "ti" || kind == "kan") {
        fields.require("card");
    }
    const CentreCard& centre = model_.centre();
    // Only a wei can get here without a chair, and then the drawer of the card on the table is
    // meant. A pao or a peng must name its chair, but may leave the card to the table.
    const uint16_t chair = fields.chair("chair").value_or(centre.provider);
    const uint8_t card = fields.card("card").value_or(centre.card);
    const auto copy = static_cast<uint16_t>(fields.number("copy").value_or(0));
    if (fields.failed()) {
        return std::nullopt;
    }
    const SeatModel& seat = model_.seat(chair);
    const uint8_t held = seat.held(card);
    // By default each copy of the card in the hand is taken out; a script gives "removed" to state
    // another count.
    const auto removed = static_cast<uint8_t>(fields.number("removed").value_or(held));
    if (kind == "ti") {
        const bool laid = seat.findWeave(card, {kActionWei, kActionKan}) >= 0;
        TiCardRecord record{chair, card, removed, copy, 0, 0};
        // A ti counts as the player's own four in two ways. With a wei or kan laid and 1 card
        // held, fromWeave is true and ownFour is 1. With 4 held, fromWeave is false but removed is
        // 4, so ownFour is again 1. With 3 held and nothing laid it is 0.
        const bool fromWeave = fields.flag("fromWeave").value_or(laid && held < 4);
        record.ownFour = fromWeave || removed == 4 ? 1 : 0;
        record.keepsTurn = fields.flag("keepsTurn").value_or(false) ? 1 : 0;
        return record;
    }
    if (kind == "pao") {
        return PaoCardRecord{chair, card, removed, copy};
    }
    // Wei and kan share one record, and the weave kind in it is what tells them apart.
    if (kind == "wei" || kind == "kan") {
        return WeiCardRecord{chair, card, kind == "kan" ? kActionKan : kActionWei, copy};
    }
    return PengCardRecord{chair, card, kActionPeng, copy};
}

std::optional<GameMessage> ScriptParser::buildChi(ScriptFields& fields) {
    fields.only({"send", "chair", "card", "groups", "chiKind", "luoKind", "copy", "note"});
    fields.require("chair");
    ChiCardRecord record;
    record.chair = fields.chair("chair").value_or(0);
    record.card = fields.card("card").value_or(model_.centre().card);
    const auto copy = static_cast<uint16_t>(fields.number("copy").value_or(0));
    if (fields.failed()) {
        return std::nullopt;
    }
    // Listed groups are taken as written, without asking the rules engine; "chiKind" and "luoKind"
    // then play no part.
    if (fields.has("groups")) {
        if (!readChiGroups(fields, record)) {
            return std::nullopt;
        }
    } else {
        std::optional<uint32_t> chiKind = fields.number("chiKind");
        std::optional<uint32_t> luoKind = fields.number("luoKind");
        // The local player's chi lays what its answer chose.
        if (!chiKind && record.chair == script_.localChair_ && model_.lastAnswer()) {
            chiKind = model_.lastAnswer()->chiKind;
            luoKind = model_.lastAnswer()->luoKind;
        }
        if (!chiKind) {
            fields.fail("needs \"groups\" or \"chiKind\"");
            return std::nullopt;
        }
        // The model turns the kinds into card groups and writes them into the record, whose chair
        // and card are already set. An absent luoKind is passed as 0.
        if (!model_.chiGroups(record.chair, record.card, *chiKind, luoKind.value_or(0), record,
                              error_)) {
            return std::nullopt;
        }
    }
    record.copyValue = copy;
    return record;
}

bool ScriptParser::readChiGroups(ScriptFields& fields, ChiCardRecord& record) {
    // The member is dereferenced at once, so the caller must have made sure that "groups" is
    // there, as buildChi() does.
    const rapidjson::Value& groups = *fields.member("groups");
    if (!groups.IsArray() || groups.Empty() || groups.Size() > game::kChiGroups) {
        fields.fail("\"groups\" is not a list of 1 to 3 groups");
        return false;
    }
    record.groupCount = static_cast<uint8_t>(groups.Size());
    for (rapidjson::SizeType g = 0; g < groups.Size(); ++g) {
        // Each group has to be exactly three cards. Groups before a bad one are already copied by
        // then, which does no harm because buildChi() drops the record on failure.
        const auto cards = ScriptFields::cardsIn(groups[g]);
        if (!cards || cards->size() != 3) {
            fields.fail("chi group " + std::to_string(g + 1) + " is not three cards");
            return false;
        }
        std::copy(cards->begin(), cards->end(), record.groups[g].begin());
    }
    return true;
}

std::optional<GameMessage> ScriptParser::buildTurnRecord(ScriptFields& fields,
                                                         const std::string& kind) {
    const CentreCard& centre = model_.centre();
    const std::vector<uint8_t>& stock = model_.stock();
    // This only looks at the front of the stock and removes nothing; the stock can change only
    // when the model applies the finished message. An empty stock gives 0.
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
        // An absent "must" means that the player has to discard, so a script writes it only to say
        // false.
        record.mustDiscard = fields.flag("must").value_or(true) ? 1 : 0;
        return record;
    }
    if (kind == "sendCard") {
        fields.only({"send", "chair", "card", "note"});
        // The card must be named here, unlike in putCard, which falls back on the next card of the
        // stock. The chair falls back on the player whose turn it is.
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
    // twoSaoChuan is what remains once the other kinds have returned. A new kind of turn record
    // needs its own test above this line, or it would be built as this one.
    fields.only({"send", "chair", "card", "note"});
    fields.require("chair");
    TwoSaoChuanRecord record;
    record.chair = static_cast<uint8_t>(fields.chair("chair").value_or(0));
    record.card = fields.card("card").value_or(nextCard);
    return record;
}

// The game end ----------------------------------------------------------------------------------

std::optional<GameMessage> ScriptParser::buildGameEnd(ScriptFields& fields) {
    fields.only({"send", "winner", "huKind", "huCard", "dianPao", "scores", "xing", "huXi",
                 "totalHuXi", "note"});
    GameEndRecord record;
    const auto winner = fields.chair("winner");
    readHuKind(fields, winner, record);
    readScores(fields, record.scores);
    const int32_t xingTotal = readXing(fields, record);
    // Errors in the kind, the scores or the xing stop the build here, before the rules engine is
    // asked about the winning hand.
    if (fields.failed()) {
        return std::nullopt;
    }
    // A game end without a winner is allowed: it gets its kind, scores, xing, remaining stock and
    // hands, while the winner's fields keep their initial values.
    if (winner) {
        fillWinner(fields, *winner, xingTotal, record);
    }
    fillLeftAndHands(record);
    // The second test is needed because fillWinner() reads further fields, such as "huCard" and
    // "huXi", that can fail after the first one.
    return fields.failed() ? std::nullopt : std::optional<GameMessage>(record);
}

void ScriptParser::readHuKind(ScriptFields& fields, const std::optional<uint16_t>& winner,
                              GameEndRecord& record) {
    const auto name = fields.text("huKind");
    if (!name) {
        // A winner who turned the card from the stock drew it himself.
        const CentreCard& centre = model_.centre();
        // If chair 1 turned the card from the stock, a win by chair 1 gives 0x200 and a win by
        // another chair gives 0. With no winner the kind is 0 too. Other kinds have to be named by
        // the script.
        const bool drawn = winner && centre.fromStock && centre.provider == *winner;
        record.huKind = drawn ? kHuKindZimo : 0;
        return;
    }
    const auto* found = std::find_if(std::begin(kHuKinds), std::end(kHuKinds),
                                     [&](const HuKindName& kind) { return *name == kind.name; });
    if (found == std::end(kHuKinds)) {
        fields.fail("\"huKind\" is plain, zimo, tianHu, diHu or sanLongWuKan");
        return;
    }
    record.huKind = found->kind;
}

int32_t ScriptParser::readXing(ScriptFields& fields, GameEndRecord& record) {
    const rapidjson::Value* xing = fields.member("xing");
    if (xing == nullptr) {
        return 0;
    }
    // The number in the error text is written out by hand and must follow kXingSlots if that
    // changes.
    if (!xing->IsArray() || xing->Size() > game::kXingSlots) {
        fields.fail("\"xing\" is a list of at most 19 [card, value] pairs");
        return 0;
    }
    int32_t total = 0;
    for (rapidjson::SizeType i = 0; i < xing->Size(); ++i) {
        const rapidjson::Value& pair = (*xing)[i];
        // The order matters: the two elements are looked at only once the entry is known to be an
        // array of two.
        const bool shaped = pair.IsArray() && pair.Size() == 2 && pair[0].IsString() &&
                            pair[1].IsInt();
        const auto card = shaped ? parseCard(pair[0].GetString()) : std::nullopt;
        if (!card || *card == 0) {
            fields.fail("\"xing\" entry " + std::to_string(i + 1) + " is not [card, value]");
            return 0;
        }
        record.xingCards[i] = *card;
        record.xingValues[i] = pair[1].GetInt();
        // The sum is returned for the total hu xi: values of 2 and 3 give 5. An absent list also
        // returns 0, so it adds nothing.
        total += record.xingValues[i];
    }
    return total;
}

void ScriptParser::fillWinner(ScriptFields& fields, uint16_t winner, int32_t xingTotal,
                              GameEndRecord& record) {
    const CentreCard& centre = model_.centre();
    record.huUser = winner;
    record.huCard = fields.card("huCard").value_or(centre.card);
    // A discarder is named only when the card on the table came from another player's hand. If
    // chair 2 discards and chair 0 wins, it is chair 2; if the card was turned from the stock, or
    // none lies there, it is kNoChair.
    const bool discarded = centre.card != 0 && !centre.fromStock && centre.provider != winner;
    record.dianPaoUser =
        fields.chair("dianPao").value_or(discarded ? centre.provider : game::kNoChair);
    // The winning arrangement: the winner's weaves, then the groups the rules engine finds,
    // each with the hu xi the rules engine counts for it and the winning card marked.
    tagHuCardInfo info{};
    // The check uses the card on the table, even if the script names another "huCard"; that one
    // goes into the record and decides which group is marked. As info starts zeroed, it holds no
    // groups and no hu xi unless the check fills them.
    model_.winCheck(winner, centre.card, info);
    std::vector<tagWeaveItem> arrangement = winningArrangement(winner, info, record.huCard);
    // The list is cut to the slots of the record, and the copy below uses the same count. The hu
    // xi does not come from this list, so a group cut off here still counts in it.
    record.weaveCount =
        static_cast<uint8_t>(std::min<std::size_t>(arrangement.size(), game::kEndWeaveSlots));
    std::copy_n(arrangement.begin(), record.weaveCount, record.weaves.begin());
    // The computed value is the hu xi of the weaves already on the table plus that of the groups
    // found in the hand.
    const auto huXi = static_cast<int32_t>(model_.weaveHuXi(winner) + info.dwHuXiCount);
    record.huXi = static_cast<int32_t>(fields.integer("huXi").value_or(huXi));
    // The total builds on the hu xi as finally stated. If 15 is computed but the script says 18
    // and the xing add 3, the total is 21, unless "totalHuXi" replaces it.
    record.totalHuXi =
        static_cast<int32_t>(fields.integer("totalHuXi").value_or(record.huXi + xingTotal));
}

std::vector<tagWeaveItem> ScriptParser::winningArrangement(uint16_t winner, const tagHuCardInfo& info,
                                                           uint8_t huCard) const {
    CGameLogic* logic = CGameLogic::getInstance();
    std::vector<tagWeaveItem> arrangement;
    // The loop takes a copy of each weave, so writing the hu xi into it leaves the model's seat
    // untouched.
    for (tagWeaveItem weave : model_.seat(winner).weaves) {
        weave.cbWeaveHuXi = static_cast<uint8_t>(logic->GetWeaveHuXi(weave));
        arrangement.push_back(weave);
    }
    // At most one group carries the mark: the first group from the hand that holds the card.
    // Weaves laid earlier in the game are copied above and are not marked here.
    bool huCardMarked = false;
    const uint8_t groups = std::min<uint8_t>(info.cbWeaveCount, kMaxAnalyseWeaveCount);
    for (uint8_t g = 0; g < groups; ++g) {
        tagWeaveItem group = info.WeaveItemArray[g];
        // The win check counts the pengs and weis it lays from the hand; the groups of its hand
        // analysis count nothing, so the columns add up to the hu xi the game end states.
        const bool analysed = group.dwWeaveKind == kActionChi;
        group.cbWeaveHuXi = analysed ? uint8_t{0} : static_cast<uint8_t>(logic->GetWeaveHuXi(group));
        const uint8_t* cards = group.cbCardData;
        const uint8_t* end = cards + std::min<uint8_t>(group.cbCardCount, 4);
        // The search covers at most four cards and no more than the group's own count. A winning
        // card of 0 means there is none, so nothing is marked.
        if (!huCardMarked && huCard != 0 && std::find(cards, end, huCard) != end) {
            group.cbHasHuCard = 1;
            group.cbHuCard = huCard;
            huCardMarked = true;
        }
        arrangement.push_back(group);
    }
    return arrangement;
}

void ScriptParser::fillLeftAndHands(GameEndRecord& record) const {
    const std::vector<uint8_t>& stock = model_.stock();
    // The count is that of the whole stock, even when leftCards has room for only part of it.
    record.leftCount = static_cast<uint16_t>(stock.size());
    std::copy_n(stock.begin(), std::min(stock.size(), game::kLeftCardSlots),
                record.leftCards.begin());
    // The hands lie one after another in chair order, and handCounts tells where each begins: if
    // chair 0 holds 3 cards, those of chair 1 start at index 3.
    std::size_t offset = 0;
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        const std::vector<uint8_t> cards = model_.seat(chair).handCards();
        record.handCounts[chair] = static_cast<uint8_t>(cards.size());
        for (uint8_t card : cards) {
            // Once the array is full further cards are left out, while handCounts still gives the
            // full size of each hand.
            if (offset < game::kHandCardSlots) {
                record.handCards[offset++] = card;
            }
        }
    }
}

std::optional<GameMessage> ScriptParser::buildScores(ScriptFields& fields,
                                                     const std::string& kind) {
    if (kind == "updateData") {
        fields.only({"send", "note"});
        return model_.totals();
    }
    fields.only({"send", "scores", "note"});
    UpdateScoreRecord record;
    // The scores of the seats go in first, so a step without "scores" sends what the model holds
    // and one with a list replaces them all.
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        record.scores[chair] = model_.seat(chair).gameScore;
    }
    readScores(fields, record.scores);
    return record;
}

// Room records ----------------------------------------------------------------------------------

bool ScriptParser::sendRoomRecord(ScriptFields& fields, const std::string& kind,
                                  ScriptStep& step) {
    if (kind == "privateInfo") {
        fields.only({"send", "fill", "note"});
        const auto fill = static_cast<uint8_t>(fields.number("fill").value_or(0));
        step.frames.push_back(
            {room::kMainPrivate, room::kSubPrivateInfo, FakeRoomServer::privateInfo(fill)});
        return !fields.failed();
    }
    if (kind == "roomInfo") {
        return sendRoomInfo(fields, step);
    }
    if (kind == "dismissInfo") {
        return sendDismissInfo(fields, step);
    }
    if (kind == "roomEnd") {
        return sendRoomEnd(fields, step);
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
    // What remains is userStatus, ready and userLeave, which all need a chair.
    return sendUserRecord(fields, kind, step);
}

bool ScriptParser::sendRoomInfo(ScriptFields& fields, ScriptStep& step) {
    fields.only({"send", "gameType", "rules", "played", "number", "creator", "total", "values",
                 "note"});
    const MatchRoom& matchRoom = script_.room_;
    FakeRoomServer::PrivateRoomInfo info;
    // A field in the step changes only what this record says, not the room of the script, so a
    // later roomInfo starts from the room's values again.
    info.roomKind = static_cast<uint8_t>(fields.number("gameType").value_or(matchRoom.gameType));
    info.playRule = fields.number("rules").value_or(matchRoom.rules);
    // This default is asked of the model at this step, so the same record may show another count
    // later in the match.
    info.playedCount =
        fields.number("played").value_or(static_cast<uint32_t>(model_.gamesStarted()));
    info.roomNumber = fields.number("number").value_or(matchRoom.number);
    info.creatorUserId = fields.number("creator").value_or(matchRoom.creatorUserId);
    info.totalCount = fields.number("total").value_or(matchRoom.games);
    for (int64_t value : fields.integers("values").value_or(std::vector<int64_t>{})) {
        // The conversion keeps the low 32 bits, so a script can write a negative value: -1 is sent
        // as 4294967295.
        info.values.push_back(static_cast<uint32_t>(value));
    }
    step.frames.push_back(
        {room::kMainPrivate, room::kSubPrivateRoomInfo, FakeRoomServer::privateRoomInfo(info)});
    return !fields.failed();
}

bool ScriptParser::sendDismissInfo(ScriptFields& fields, ScriptStep& step) {
    fields.only({"send", "agree", "reject", "running", "note"});
    DismissVote vote;
    vote.agree = fields.chairs("agree").value_or(std::vector<uint16_t>{});
    vote.reject = fields.chairs("reject").value_or(std::vector<uint16_t>{});
    vote.running = fields.flag("running").value_or(true);
    // The vote goes through the model first, so a refused one adds no frame. An absent list means
    // no chairs, and an absent "running" means that the vote is still open.
    if (fields.failed() || !model_.applyDismiss(vote, error_)) {
        return false;
    }
    const std::vector<uint32_t> agree(vote.agree.begin(), vote.agree.end());
    const std::vector<uint32_t> reject(vote.reject.begin(), vote.reject.end());
    step.frames.push_back({room::kMainPrivate, room::kSubPrivateDismiss,
                           FakeRoomServer::dismissInfo(agree, reject, vote.running ? 1 : 0)});
    return true;
}

bool ScriptParser::sendRoomEnd(ScriptFields& fields, ScriptStep& step) {
    fields.only({"send", "values", "note"});
    std::vector<int64_t> values;
    for (int32_t total : model_.totals().totals) {
        values.push_back(total);
    }
    // A list in the script replaces the totals as a whole, not chair by chair.
    values = fields.integers("values").value_or(values);
    // The totals are read above, before the model ends the room, so the record shows the standing
    // up to this point.
    if (fields.failed() || !model_.applyRoomEnd(error_)) {
        return false;
    }
    step.frames.push_back(
        {room::kMainPrivate, room::kSubPrivateEnd, FakeRoomServer::privateEnd(values, {})});
    return true;
}

bool ScriptParser::sendUserRecord(ScriptFields& fields, const std::string& kind,
                                  ScriptStep& step) {
    fields.only({"send", "chair", "status", "note"});
    fields.require("chair");
    if (kind == "userStatus") {
        fields.require("status");
    }
    const uint16_t chair = fields.chair("chair").value_or(0);
    // The chair is used below as an index into the seats, so a bad one has to stop the step here.
    if (fields.failed()) {
        return false;
    }
    if (kind == "userLeave") {
        if (!model_.applyUserLeave(chair, error_)) {
            return false;
        }
        // The frame names the user by the id from the script's seat, not by the chair.
        step.frames.push_back({room::kMainUser, room::kSubUserLeave,
                               FakeRoomServer::userLeave(script_.seats_[chair].userId)});
        return true;
    }
    // A ready is a user status with a fixed value, which is why only userStatus requires the
    // field. The seated fallback merely fills the gap when "status" can't be read, and the next
    // test then stops the step.
    const auto status = static_cast<uint8_t>(
        kind == "ready" ? kReadyStatus : fields.number("status").value_or(kSeatedStatus));
    if (fields.failed() || !model_.applyUserStatus(chair, status, error_)) {
        return false;
    }
    step.frames.push_back(userStatusFrame(chair, status));
    return true;
}

}  // namespace peers
