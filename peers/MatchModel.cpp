/*
 * Follows a three-chair card game through the server's records and refuses a record that does not
 * fit the state or the rules engine. prepareDeal stores the full deal, the game start consumes it,
 * and a game end returns the phase to Waiting for the next deal until applyRoomEnd closes the
 * match. The applyRecord overloads share the stock, the card in play (centre_), the turn fields
 * and the open offer, and move cards between them and the seats. The local player's answers are
 * checked against that same state, and statusFree and statusPlay turn it into scene records.
 */
#include "peers/MatchModel.h"

#include <algorithm>
#include <map>
#include <type_traits>

#include "peers/CardNames.h"
#include "rules/CGameLogic.h"

namespace peers {

namespace {

constexpr int kDeckCopies = 4;
// What is left after the deal: the hands take 21 + 20 + 20 = 61 cards, and with these 19 the deal
// comes to 80, four copies each of twenty cards.
constexpr std::size_t kStockCards = 19;
// countWin compares these with huKind as whole values, not as bits, so a kind that equals none of
// the four is counted as a pinghu.
constexpr uint32_t kHuKindSanLongWuKan = 0x100;
constexpr uint32_t kHuKindZimo = 0x200;
constexpr uint32_t kHuKindDiHu = 0x4000;
constexpr uint32_t kHuKindTianHu = 0x8000;
// The rules engine grants a hu above 14 hu xi.
constexpr uint32_t kHuXiThreshold = 15;

CGameLogic& logic() {
    return *CGameLogic::getInstance();
}

bool validCard(uint8_t card) {
    return logic().IsValidCard(card);
}

uint8_t indexOf(uint8_t card) {
    return logic().SwitchToCardIndex(card);
}

std::string chairText(uint16_t chair) {
    return "chair " + std::to_string(chair);
}

bool validChair(uint16_t chair) {
    return chair < game::kChairCount;
}

std::string countOf(int count, uint8_t card) {
    return std::to_string(count) + " of " + cardName(card);
}

// Builds a weave of equal cards for ti, pao, wei, kan and peng. Card slots from `count` up to the
// fourth stay zero, and the copy value goes into both extra fields.
tagWeaveItem sameCardWeave(uint32_t kind, uint8_t card, uint8_t count, uint16_t copyValue) {
    tagWeaveItem weave{};
    weave.dwWeaveKind = kind;
    weave.cbCardCount = count;
    weave.cbCenterCard = card;
    for (uint8_t i = 0; i < count && i < 4; ++i) {
        weave.cbCardData[i] = card;
    }
    weave.wExtra1 = copyValue;
    weave.wExtra2 = copyValue;
    return weave;
}

// The centre is passed in because it differs by group: the card taken from the table for the chi
// itself, the group's own first card for a luo group.
tagWeaveItem chiWeave(const CardGroup& group, uint8_t centre, uint16_t copyValue) {
    tagWeaveItem weave{};
    weave.dwWeaveKind = kActionChi;
    weave.cbCardCount = 3;
    weave.cbCenterCard = centre;
    for (std::size_t i = 0; i < group.size(); ++i) {
        weave.cbCardData[i] = group[i];
    }
    weave.wExtra1 = copyValue;
    weave.wExtra2 = copyValue;
    return weave;
}

// Turns a card list into copies per index, which makes two lists comparable whatever their order.
// A card the rules engine rejects is skipped, because it has no index to count under.
IndexCounts countsOf(const uint8_t* cards, std::size_t count) {
    IndexCounts counts{};
    for (std::size_t i = 0; i < count; ++i) {
        if (validCard(cards[i])) {
            ++counts[indexOf(cards[i])];
        }
    }
    return counts;
}

IndexCounts countsOf(const std::vector<uint8_t>& cards) {
    return countsOf(cards.data(), cards.size());
}

// Compares as multisets by sorting copies: 1 2 3 equals 3 1 2, but 1 1 2 does not equal 1 2 2.
// Both pointers must have `count` readable cards.
bool sameCards(const uint8_t* a, const uint8_t* b, std::size_t count) {
    std::vector<uint8_t> left(a, a + count);
    std::vector<uint8_t> right(b, b + count);
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

std::string groupText(const uint8_t* cards) {
    return cardListName({cards[0], cards[1], cards[2]});
}

// Lists what the rules engine offers for error messages, one chi option after another with its luo
// options behind it, so that a refused chi can be compared with the legal ones.
std::string optionsText(const std::vector<tagChiCardInfo>& options) {
    if (options.empty()) {
        return "none";
    }
    std::string text;
    for (const tagChiCardInfo& option : options) {
        text += text.empty() ? "" : "; ";
        text += "[" + groupText(option.cbCardData) + "] kind " + std::to_string(option.dwChiKind);
        for (uint8_t k = 0; k < option.cbLuoCount && k < kMaxLuoCount; ++k) {
            const tagLuoItem& luo = option.LuoItemArray[k];
            text += k == 0 ? " luo" : ",";
            text += " " + std::to_string(luo.dwLuoKind);
            for (uint8_t g = 0; g < luo.cbGroupCount && g < kMaxLuoGroupCount; ++g) {
                text += " [" + groupText(luo.cbLuoCard[g]) + "]";
            }
        }
    }
    return text;
}

// Sums the declared counts, so a ti or pao weighs four and the other weaves three in the card
// balance of cardsOnTable.
int weaveCards(const SeatModel& seat) {
    int cards = 0;
    for (const tagWeaveItem& weave : seat.weaves) {
        cards += weave.cbCardCount;
    }
    return cards;
}

void addWeaveCards(const tagWeaveItem& weave, IndexCounts& counts) {
    for (uint8_t i = 0; i < weave.cbCardCount && i < 4; ++i) {
        if (validCard(weave.cbCardData[i])) {
            ++counts[indexOf(weave.cbCardData[i])];
        }
    }
}

// A seat shows eight weaves at the most.
bool addWeave(SeatModel& seat, uint16_t chair, const tagWeaveItem& weave, std::string& error) {
    // Eight is also the number of weave slots per chair in the scene record, so a ninth could not
    // be shown by statusPlay.
    if (seat.weaves.size() >= game::kSceneWeaveSlots) {
        error = chairText(chair) + " would lay a ninth weave";
        return false;
    }
    seat.weaves.push_back(weave);
    return true;
}

// Takes the chi's cards out of the hand: every card of the groups but the one taken from the
// table (its first copy in the first group). False, with the hand partly taken, when one is
// missing.
bool takeChiCards(const ChiCardRecord& record, IndexCounts& hand) {
    bool takenSeen = false;
    for (uint8_t g = 0; g < record.groupCount; ++g) {
        for (uint8_t card : record.groups[g]) {
            // Only one copy is excused, and only in the first group. If the table gives a 2 and
            // the first group is 2 2 2' in some order, the second 2 must come from the hand, as
            // must a 2 in a luo group.
            if (!takenSeen && g == 0 && card == record.card) {
                takenSeen = true;
                continue;
            }
            if (!validCard(card) || hand[indexOf(card)] == 0) {
                return false;
            }
            --hand[indexOf(card)];
        }
    }
    return true;
}

}  // namespace

int SeatModel::handCount() const {
    int count = 0;
    for (uint8_t value : hand) {
        count += value;
    }
    return count;
}

// Returns the index of the first weave that has this centre card and one of the kinds, or -1.
// Callers rely on the sign: layFour replaces the weave at an index of zero or more and adds a new
// one for -1.
int SeatModel::findWeave(uint8_t card, std::initializer_list<uint32_t> kinds) const {
    for (std::size_t i = 0; i < weaves.size(); ++i) {
        const tagWeaveItem& weave = weaves[i];
        // The record is packed: its fields are copied, never bound to a reference.
        const uint32_t kind = weave.dwWeaveKind;
        if (weave.cbCenterCard == card && std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Answers zero for a card the rules engine rejects instead of looking up an index for it, so
// callers can ask about a card taken straight from a record.
uint8_t SeatModel::held(uint8_t card) const {
    return validCard(card) ? hand[indexOf(card)] : uint8_t{0};
}

// Expands the counts back into cards in index order. The order in which the cards were dealt is
// not kept, so this serves for display and comparison only.
std::vector<uint8_t> SeatModel::handCards() const {
    std::vector<uint8_t> cards;
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        for (uint8_t k = 0; k < hand[index]; ++k) {
            cards.push_back(logic().SwitchToCardData(index));
        }
    }
    return cards;
}

MatchModel::MatchModel(uint16_t localChair, uint32_t rules, uint32_t totalGames)
    : localChair_(localChair), rules_(rules), totalGames_(totalGames) {}

// Deal ------------------------------------------------------------------------------------------

bool MatchModel::prepareDeal(const GameDeal& deal, std::string& error) {
    if (phase_ != MatchPhase::Waiting) {
        error = "a deal is prepared while a game runs or after the match";
        return false;
    }
    if (!validChair(deal.banker)) {
        error = "the banker is " + chairText(deal.banker) + "; chairs are 0 to 2";
        return false;
    }
    std::map<uint8_t, int> seen;
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        // The banker starts with one card more than the others, which is why the hand sizes depend
        // on deal.banker and the banker must be checked first.
        const std::size_t needed = chair == deal.banker ? 21 : 20;
        if (deal.hands[chair].size() != needed) {
            error = chairText(chair) + " is dealt " + std::to_string(deal.hands[chair].size()) +
                    " cards; it needs " + std::to_string(needed);
            return false;
        }
        for (uint8_t card : deal.hands[chair]) {
            ++seen[card];
        }
    }
    if (deal.stock.size() != kStockCards) {
        error = "the stock holds " + std::to_string(deal.stock.size()) + " cards; it needs 19";
        return false;
    }
    for (uint8_t card : deal.stock) {
        ++seen[card];
    }
    // The sizes are already fixed at 80 cards, so four copies of each card seen means exactly
    // twenty different cards. A swapped card shows up twice: one card with three copies and
    // another with five.
    for (const auto& [card, count] : seen) {
        if (!validCard(card)) {
            error = "the deal holds " + cardName(card) + ", which is no card";
            return false;
        }
        if (count != kDeckCopies) {
            error = "the deal holds " + countOf(count, card) + "; the deck has 4";
            return false;
        }
    }
    // Nothing is stored until the whole deal has passed. The banker is taken over at once, so
    // statusFree already names the new banker before the game starts.
    deal_ = deal;
    banker_ = deal.banker;
    return true;
}

// Server records --------------------------------------------------------------------------------

bool MatchModel::apply(const GameMessage& message, std::string& error) {
    // Each record changes a copy, so a refused one leaves the model as it was.
    MatchModel next = *this;
    // The record's type picks the applyRecord overload, which runs on the copy. An overload may
    // therefore stop half way with its state partly changed, as only a successful copy replaces
    // the model.
    const bool applied =
        std::visit([&](const auto& record) { return next.applyRecord(record, error); }, message);
    if (!applied) {
        return false;
    }
    // Cards only move between stock, hands, weaves, passed cards and the card in play, so during a
    // game their total must stay the same. This catches a record that passed its own checks but
    // lost or doubled a card. A game end has already left the Playing phase here and is not
    // counted.
    if (next.phase_ == MatchPhase::Playing && next.cardsOnTable() != kDeckCardCount) {
        error = "after " + std::string(nameOf(message)) + " the model counts " +
                std::to_string(next.cardsOnTable()) + " cards";
        return false;
    }
    *this = std::move(next);
    return true;
}

bool MatchModel::applyRecord(const GameStartRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Waiting || !deal_) {
        error = phase_ == MatchPhase::Waiting ? "a game starts without a deal"
                                              : "a game starts while another runs or after the end";
        return false;
    }
    // Zero total games means no limit. With a total of 4, gamesStarted_ is 4 after the fourth
    // start and a fifth is refused.
    if (totalGames_ > 0 && static_cast<uint32_t>(gamesStarted_) >= totalGames_) {
        error = "the room has " + std::to_string(totalGames_) + " games; no further game starts";
        return false;
    }
    if (record.banker != deal_->banker || !validChair(record.current)) {
        error = "the game start names banker " + std::to_string(record.banker) + " and turn " +
                std::to_string(record.current) + "; the deal's banker is " +
                std::to_string(deal_->banker);
        return false;
    }
    // Compared as counts, so the server may list the hand in another order than the deal. The
    // record has 21 slots while a player who is not the banker holds 20 cards.
    if (countsOf(record.cards.data(), record.cards.size()) != countsOf(deal_->hands[localChair_])) {
        error = "the game start gives the local player " +
                cardListName({record.cards.begin(), record.cards.end()}) + "; the deal gives " +
                cardListName(deal_->hands[localChair_]);
        return false;
    }
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        SeatModel& seat = seats_[chair];
        // The record shows only the local hand; the other two come from the prepared deal, which
        // lets the model check every chair's later moves.
        seat.hand = countsOf(deal_->hands[chair]);
        seat.weaves.clear();
        seat.passed = {};
        seat.gameScore = 0;
        if (seat.present) {
            seat.userStatus = 5;
        }
    }
    stock_ = deal_->stock;
    chairValues_ = record.chairValues;
    banker_ = record.banker;
    current_ = record.current;
    lastActed_ = game::kNoChair;
    mustDiscard_ = false;
    // No chair may discard or go on yet, not even the current one. That takes an
    // OutCardNotifyRecord, which sets turnDue_.
    turnDue_ = false;
    centre_ = {};
    offer_.reset();
    lastAnswer_.reset();
    // A deal serves one game. The next start is refused until prepareDeal has stored a new one.
    deal_.reset();
    ++gamesStarted_;
    phase_ = MatchPhase::Playing;
    return true;
}

// A ti or a pao turns the chair's wei, kan or peng of the card (`weave`; -1: none) into four,
// or lays four anew. When the chair gives only three cards, the fourth is the card in play.
template <typename FourRecord>
bool MatchModel::layFour(const FourRecord& record, uint32_t kind, int weave, std::string& error) {
    // The caller must already have checked that the hand has at least `removed` copies and that
    // hand, weave and card in play make four; nothing here guards the subtraction below.
    SeatModel& seat = seatOf(record.chair);
    const tagWeaveItem four = sameCardWeave(kind, record.card, 4, record.copyValue);
    // Replacing the weave in place keeps the seat's weave count and order, so a seat with eight
    // weaves can still turn one into four. Only a weave laid anew needs a free slot.
    if (weave >= 0) {
        seat.weaves[static_cast<std::size_t>(weave)] = four;
    } else if (!addWeave(seat, record.chair, four, error)) {
        return false;
    }
    const uint8_t index = indexOf(record.card);
    seat.hand[index] = static_cast<uint8_t>(seat.hand[index] - record.removed);
    // Three cards from the chair mean the card in play was the fourth, so it leaves the table.
    // With a wei and removed 0 the sum is 3 and the centre is cleared; with a wei and removed 1,
    // or with four from the hand, it is 4 and the centre stays.
    if (record.removed + (weave >= 0 ? 3 : 0) == 3) {
        centre_ = {};
    }
    return true;
}

bool MatchModel::applyRecord(const TiCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair) || !validCard(record.card)) {
        error = "a ti needs a running game, a chair 0 to 2 and a card";
        return false;
    }
    SeatModel& seat = seatOf(record.chair);
    const uint8_t index = indexOf(record.card);
    if (record.removed > seat.hand[index]) {
        error = chairText(record.chair) + " holds " + countOf(seat.hand[index], record.card) +
                "; the ti takes " + std::to_string(record.removed) + " from the hand";
        return false;
    }
    const bool fromHand = record.removed == 4;
    // A weave is looked up only when the record says the four are the chair's own and the hand
    // does not supply them all. A peng is left out of the kinds, so it cannot become a ti.
    const int weave = record.ownFour != 0 && !fromHand
                          ? seat.findWeave(record.card, {kActionWei, kActionKan})
                          : -1;
    if (record.ownFour != 0 && !fromHand && weave < 0) {
        error = chairText(record.chair) + " has no wei or kan of " + cardName(record.card) +
                " to turn into a ti";
        return false;
    }
    // The weave counts for three. A wei with removed 1 gives 3 + 1 = 4 and needs nothing else; a
    // wei with removed 0, or three from the hand, gives 3 and needs the fourth from the stock.
    // Other sums are refused.
    const int supplied = record.removed + (weave >= 0 ? 3 : 0);
    // The fourth card must have been turned from the stock by this same chair; a discard or
    // another chair's card does not make a ti.
    const bool drawn = centre_.card == record.card && centre_.provider == record.chair &&
                       centre_.fromStock;
    if (supplied != 4 && !(supplied == 3 && drawn)) {
        error = "a ti is four of " + cardName(record.card) + ": " + chairText(record.chair) +
                " gives " + std::to_string(supplied) +
                (supplied == 3 ? " and did not turn the fourth from the stock" : "");
        return false;
    }
    if (!layFour(record, kActionTi, weave, error)) {
        return false;
    }
    // Set here as well as in takeTurn, because a ti that keeps the turn skips takeTurn: the acting
    // chair is remembered, while the turn, any discard due and the open offer stay as they were.
    lastActed_ = record.chair;
    if (record.keepsTurn == 0) {
        takeTurn(record.chair);
    }
    return true;
}

bool MatchModel::applyRecord(const PaoCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair) || !validCard(record.card)) {
        error = "a pao needs a running game, a chair 0 to 2 and a card";
        return false;
    }
    SeatModel& seat = seatOf(record.chair);
    const uint8_t index = indexOf(record.card);
    if (record.removed > seat.hand[index]) {
        error = chairText(record.chair) + " holds " + countOf(seat.hand[index], record.card) +
                "; the pao takes " + std::to_string(record.removed) + " from the hand";
        return false;
    }
    // Unlike a ti, a pao may also build on a peng, and the fourth card may come from any chair, as
    // a discard or from the stock.
    const int weave = seat.findWeave(record.card, {kActionWei, kActionKan, kActionPeng});
    const int supplied = record.removed + (weave >= 0 ? 3 : 0);
    const bool onTable = centre_.card == record.card;
    // Three held copies give 3 and a laid weave with removed 0 gives 0 + 3, and both need the card
    // in play. A weave with removed 1 gives 4 and passes without it. Three from the hand on top of
    // a weave would give 6 and is refused.
    if (supplied != 4 && !(supplied == 3 && onTable)) {
        error = "a pao is four of " + cardName(record.card) + ": " + chairText(record.chair) +
                " gives " + std::to_string(supplied) +
                (supplied == 3 ? " and the card is not on the table" : "");
        return false;
    }
    if (!layFour(record, kActionPao, weave, error)) {
        return false;
    }
    takeTurn(record.chair);
    return true;
}

bool MatchModel::applyRecord(const WeiCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair) || !validCard(record.card)) {
        error = "a wei needs a running game, a chair 0 to 2 and a card";
        return false;
    }
    if (record.kind != kActionWei && record.kind != kActionKan) {
        error = "a wei record carries kind " + std::to_string(record.kind) +
                "; it is wei (4) or kan (65536)";
        return false;
    }
    SeatModel& seat = seatOf(record.chair);
    const uint8_t index = indexOf(record.card);
    const bool kan = record.kind == kActionKan;
    // A kan comes wholly from the hand, while a wei adds the card just turned to two held ones.
    // This one number serves both as the exact count required and as the count taken out below.
    const uint8_t fromHand = kan ? 3 : 2;
    // A third copy in the hand would make the drawn card a ti, not a wei.
    if (seat.hand[index] != fromHand) {
        error = chairText(record.chair) + " holds " + countOf(seat.hand[index], record.card) +
                (kan ? "; a kan needs 3" : "; a wei needs 2");
        return false;
    }
    // A wei is made only with a card the chair turned from the stock itself. The same card from a
    // discard or from another chair is the case of a peng.
    const bool drawn = centre_.card == record.card && centre_.provider == record.chair &&
                       centre_.fromStock;
    if (!kan && !drawn) {
        error = "a wei of " + cardName(record.card) + " needs the card turned from the stock by " +
                chairText(record.chair);
        return false;
    }
    // The weave is added before the cards leave the hand, so a seat without a free slot is refused
    // with its hand intact.
    if (!addWeave(seat, record.chair, sameCardWeave(record.kind, record.card, 3, record.copyValue),
                  error)) {
        return false;
    }
    seat.hand[index] = static_cast<uint8_t>(seat.hand[index] - fromHand);
    if (kan) {
        // A kan is laid from the hand and does not change whose turn it is.
        return true;
    }
    // The turned card is now the third card of the weave. Leaving it on the table as well would
    // count it twice in cardsOnTable.
    centre_ = {};
    takeTurn(record.chair);
    return true;
}

bool MatchModel::applyRecord(const PengCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair) || !validCard(record.card)) {
        error = "a peng needs a running game, a chair 0 to 2 and a card";
        return false;
    }
    if (record.kind != kActionPeng) {
        error = "a peng record carries kind " + std::to_string(record.kind) + "; it is 32";
        return false;
    }
    SeatModel& seat = seatOf(record.chair);
    const uint8_t index = indexOf(record.card);
    // Three in the hand make the card a pao, not a peng.
    if (seat.hand[index] != 2) {
        error = chairText(record.chair) + " holds " + countOf(seat.hand[index], record.card) +
                "; a peng needs 2";
        return false;
    }
    // The card may be a discard or one turned from the stock, as long as another chair provided
    // it; a chair's own turned card makes a wei instead.
    if (centre_.card != record.card || centre_.provider == record.chair) {
        error = "a peng of " + cardName(record.card) + " needs that card on the table from another "
                "chair (the table holds " + cardName(centre_.card) + ")";
        return false;
    }
    if (!addWeave(seat, record.chair, sameCardWeave(kActionPeng, record.card, 3, record.copyValue),
                  error)) {
        return false;
    }
    seat.hand[index] = static_cast<uint8_t>(seat.hand[index] - 2);
    // Two cards left the hand and the third leaves the table, which balances the three cards of
    // the new weave.
    centre_ = {};
    takeTurn(record.chair);
    return true;
}

bool MatchModel::applyRecord(const ChiCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair) || !validCard(record.card)) {
        error = "a chi needs a running game, a chair 0 to 2 and a card";
        return false;
    }
    // This bound must come first: the code below indexes record.groups with groupCount, and the
    // array has three entries.
    if (record.groupCount < 1 || record.groupCount > game::kChiGroups) {
        error = "a chi lays 1 to 3 groups, not " + std::to_string(record.groupCount);
        return false;
    }
    if (centre_.card != record.card) {
        error = "a chi of " + cardName(record.card) + " needs that card on the table (it holds " +
                cardName(centre_.card) + ")";
        return false;
    }
    // Asked before any card is taken, because the rules engine works out its options from the hand
    // as it stands before the chi.
    if (!chiIsTheRulesEngines(record, error)) {
        return false;
    }
    SeatModel& seat = seatOf(record.chair);
    // All groups are counted at once, as each becomes a weave of its own: five weaves and three
    // groups make 8 and fit, six and three make 9 and are refused.
    if (seat.weaves.size() + record.groupCount > game::kSceneWeaveSlots) {
        error = chairText(record.chair) + " would lay more than 8 weaves";
        return false;
    }
    // Every card of the groups comes from the hand but the one taken from the table.
    IndexCounts hand = seat.hand;
    // takeChiCards can fail after taking some cards, so it works on the copy, and the seat
    // receives the result only when every card was found.
    if (!takeChiCards(record, hand)) {
        error = chairText(record.chair) + " lacks cards of the groups for the chi";
        return false;
    }
    seat.hand = hand;
    for (uint8_t g = 0; g < record.groupCount; ++g) {
        seat.weaves.push_back(chiWeave(record.groups[g], g == 0 ? record.card : record.groups[g][0],
                                       record.copyValue));
    }
    centre_ = {};
    takeTurn(record.chair);
    return true;
}

// The first group is one of the rules engine's chi options for the chair's hand, the others
// one of that option's luo options.
bool MatchModel::chiIsTheRulesEngines(const ChiCardRecord& record, std::string& error) const {
    // The options depend on the seat's present hand, so this check holds only while the chi's
    // cards are still in it.
    const std::vector<tagChiCardInfo> options = chiOptions(record.chair, record.card);
    const tagChiCardInfo* chosen = nullptr;
    for (const tagChiCardInfo& option : options) {
        // The cards of a group may come in another order than the engine's. The loop does not stop
        // at a match, so if two options had the same cards the later one would be used.
        if (sameCards(option.cbCardData, record.groups[0].data(), 3)) {
            chosen = &option;
        }
    }
    if (chosen == nullptr) {
        error = chairText(record.chair) + " cannot chi " + cardName(record.card) + " with [" +
                groupText(record.groups[0].data()) + "]; the rules engine finds " +
                optionsText(options);
        return false;
    }
    // An option without luo must come as a single group. If the option has luo choices this starts
    // false, so a record without luo groups does not pass on the first group alone.
    bool luoMatches = chosen->cbLuoCount == 0 && record.groupCount == 1;
    for (uint8_t k = 0; k < chosen->cbLuoCount && k < kMaxLuoCount && !luoMatches; ++k) {
        const tagLuoItem& luo = chosen->LuoItemArray[k];
        // The record counts the chi itself as a group: a luo choice of two groups needs groupCount
        // 3. The equality also keeps groups[g + 1] inside the record's three groups.
        if (luo.cbGroupCount + 1 != record.groupCount) {
            continue;
        }
        luoMatches = true;
        for (uint8_t g = 0; g < luo.cbGroupCount; ++g) {
            // Cards may be in another order within a group, but the groups must stand in the
            // engine's order, since group g is compared with record group g + 1.
            luoMatches = luoMatches && sameCards(luo.cbLuoCard[g], record.groups[g + 1].data(), 3);
        }
    }
    if (!luoMatches) {
        error = "the luo groups of the chi of " + cardName(record.card) + " by " +
                chairText(record.chair) + " are not the rules engine's; it finds " +
                optionsText(options);
        return false;
    }
    return true;
}

bool MatchModel::applyRecord(const OperateNotifyRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing) {
        error = "an offer needs a running game";
        return false;
    }
    if (!checkOffer(record, error)) {
        return false;
    }
    // A new offer replaces the earlier one, answered or not. An empty mask is stored too, and
    // acceptOperate then takes only a pass for it.
    offer_ = OperateOffer{record.card, record.mask, false};
    return true;
}

bool MatchModel::checkOffer(const OperateNotifyRecord& record, std::string& error) const {
    const uint32_t mask = record.mask;
    // An empty offer makes no claim about the cards, so there is nothing to check.
    if (mask == 0) {
        return true;
    }
    const SeatModel& local = seat(localChair_);
    const uint8_t card = record.card;
    const bool onTable = centre_.card != 0 && centre_.card == card;
    const uint8_t held = local.held(card);
    const std::string offered = "an offer of " + actionMaskName(mask) + " on " + cardName(card);
    // These actions take the card in play. Wei and hu are not in the list: wei is checked by the
    // held count alone, and a hu may be complete without a table card.
    if ((mask & (kActionPeng | kActionChi | kActionChiBi | kActionPao)) != 0 && !onTable) {
        error = offered + " needs that card on the table (it holds " + cardName(centre_.card) + ")";
        return false;
    }
    if ((mask & kActionPeng) != 0 && (held != 2 || centre_.provider == localChair_)) {
        error = offered + ": the local hand holds " + countOf(held, card) +
                " and a peng takes another chair's card";
        return false;
    }
    if ((mask & (kActionChi | kActionChiBi)) != 0) {
        const std::vector<tagChiCardInfo> options = chiOptions(localChair_, card);
        // A chi-bi offer claims that a luo choice exists, so at least one option must have one; a
        // plain chi offer needs only an option.
        const bool anyLuo = std::any_of(options.begin(), options.end(),
                                        [](const tagChiCardInfo& o) { return o.cbLuoCount > 0; });
        if (options.empty() || ((mask & kActionChiBi) != 0 && !anyLuo)) {
            error = offered + ": the rules engine finds chi options " + optionsText(options);
            return false;
        }
    }
    if ((mask & kActionHu) != 0) {
        tagHuCardInfo info{};
        // Card 0 asks whether the hand wins as it stands. The offered card is added only when it
        // really is the one on the table.
        if (!winCheck(localChair_, onTable ? card : 0, info)) {
            error = offered + ": the local hand does not win by the rules engine (" +
                    std::to_string(info.dwHuXiCount + weaveHuXi(localChair_)) + " hu xi)";
            return false;
        }
    }
    const bool laid = local.findWeave(card, {kActionWei, kActionKan, kActionPeng}) >= 0;
    // The three other copies must be together, either all in the hand or in a laid wei, kan or
    // peng. Two in the hand do not suffice for a pao.
    if ((mask & kActionPao) != 0 && held != 3 && !laid) {
        error = offered + ": the local player holds no three of the card";
        return false;
    }
    if ((mask & kActionWei) != 0 && held != 2) {
        error = offered + ": the local hand holds " + countOf(held, card) + "; a wei needs 2";
        return false;
    }
    return true;
}

bool MatchModel::applyRecord(const OutCardNotifyRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair)) {
        error = "a turn notice needs a running game and a chair 0 to 2";
        return false;
    }
    if (record.mustDiscard != 0 && seat(record.chair).handCount() == 0) {
        error = chairText(record.chair) + " must discard but holds no card";
        return false;
    }
    // This is the only record that makes a turn due. mustDiscard_ then decides which message the
    // chair owes: a discard when true, a go-on when false. Any open offer lapses, so a late answer
    // to it is refused.
    current_ = record.chair;
    mustDiscard_ = record.mustDiscard != 0;
    turnDue_ = true;
    offer_.reset();
    return true;
}

bool MatchModel::applyRecord(const SendCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair) || !validCard(record.card)) {
        error = "a discard needs a running game, a chair 0 to 2 and a card";
        return false;
    }
    // All three conditions are needed: current_ also changes when a chair merely acts, and
    // turnDue_ with mustDiscard_ shows that the server asked this chair for a discard.
    if (record.chair != current_ || !mustDiscard_ || !turnDue_) {
        error = chairText(record.chair) + " discards without being told to (the turn is " +
                std::to_string(current_) + (mustDiscard_ ? ", to discard)" : ", no discard due)");
        return false;
    }
    // There is room for one card in play. The previous one must have gone into a weave or to the
    // passed cards first, or it would vanish from the count.
    if (centre_.card != 0) {
        error = cardName(centre_.card) + " is still on the table";
        return false;
    }
    SeatModel& seat = seatOf(record.chair);
    const uint8_t index = indexOf(record.card);
    if (seat.hand[index] == 0) {
        error = chairText(record.chair) + " discards " + cardName(record.card) +
                ", which it does not hold";
        return false;
    }
    --seat.hand[index];
    // Marked as not from the stock, which rules out a ti or wei with it and lets checkOutcome
    // accept this chair as the dianpao user. takeTurn then ends the due turn, so a second discard
    // is refused.
    centre_ = CentreCard{record.card, record.chair, false, false};
    takeTurn(record.chair);
    return true;
}

bool MatchModel::applyRecord(const PutCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair)) {
        error = "a card from the stock needs a running game and a chair 0 to 2";
        return false;
    }
    // The front of the stock is the next card, and the record must name exactly that one. The
    // check also guards the erase below against an empty stock.
    if (!checkStockTop(record.card, error)) {
        return false;
    }
    if (centre_.card != 0) {
        error = cardName(centre_.card) + " is still on the table";
        return false;
    }
    stock_.erase(stock_.begin());
    // The last flag hides the card: shown 0 makes it hidden, and statusPlay then leaves it out of
    // the scene, while the checks here still use its real value.
    centre_ = CentreCard{record.card, record.chair, true, record.shown == 0};
    takeTurn(record.chair);
    return true;
}

bool MatchModel::applyRecord(const OutFoulCardRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair)) {
        error = "a passed card needs a running game and a chair 0 to 2";
        return false;
    }
    // The test for an empty table comes first, so a record naming card 0 does not match a centre
    // that holds nothing.
    if (centre_.card == 0 || centre_.card != record.card) {
        error = cardName(record.card) + " is not on the table (it holds " +
                cardName(centre_.card) + ")";
        return false;
    }
    if (centre_.provider != record.chair) {
        error = cardName(record.card) + " came from " + chairText(centre_.provider) +
                "; it goes to that chair's passed cards, not to " + chairText(record.chair) + "'s";
        return false;
    }
    // The card moves from the table to the provider's passed cards, which keeps the total
    // unchanged. Whose turn it is stays as it was; only the offer on the card lapses.
    ++seatOf(record.chair).passed[indexOf(record.card)];
    centre_ = {};
    offer_.reset();
    return true;
}

bool MatchModel::applyRecord(const TwoSaoChuanRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing || !validChair(record.chair)) {
        error = "a sao chuan card needs a running game and a chair 0 to 2";
        return false;
    }
    if (!checkStockTop(record.card, error)) {
        return false;
    }
    stock_.erase(stock_.begin());
    // The card goes from the stock straight into the hand without lying on the table, so neither
    // the card in play nor the turn changes.
    ++seatOf(record.chair).hand[indexOf(record.card)];
    return true;
}

bool MatchModel::applyRecord(const UpdateScoreRecord& record, std::string&) {
    // The scores replace the old ones and are not added. There is no phase check, so the record
    // may also arrive between games, and this path does not touch the match totals.
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        seats_[chair].gameScore = record.scores[chair];
    }
    return true;
}

bool MatchModel::applyRecord(const UpdateDataRecord& record, std::string& error) {
    const auto bytes = [](const UpdateDataRecord& data) { return encode(data); };
    // Comparing the encoded forms covers the whole record without a comparison per field. The
    // model's own totals come from countWin, so this record must arrive after the game ends it
    // sums up, and it changes nothing itself.
    if (bytes(record) != bytes(totals_)) {
        error = "the match totals differ from the games played (scores " +
                std::to_string(totals_.totals[0]) + ", " + std::to_string(totals_.totals[1]) +
                ", " + std::to_string(totals_.totals[2]) + ")";
        return false;
    }
    return true;
}

bool MatchModel::applyRecord(const GameEndRecord& record, std::string& error) {
    if (phase_ != MatchPhase::Playing) {
        error = "a game end needs a running game";
        return false;
    }
    // The checks read the card in play, the stock and the hands, so they must run before anything
    // is cleared below.
    if (!checkGameEnd(record, error)) {
        return false;
    }
    countWin(record);
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        SeatModel& seat = seats_[chair];
        seat.gameScore = record.scores[chair];
        if (seat.present) {
            seat.userStatus = 2;
        }
    }
    // Hands, weaves and passed cards stay as they were until the next game start replaces them.
    // Only the card in play, the offer and the turn end with the game.
    centre_ = {};
    offer_.reset();
    current_ = game::kNoChair;
    mustDiscard_ = false;
    turnDue_ = false;
    ++gamesEnded_;
    phase_ = MatchPhase::Waiting;
    return true;
}

bool MatchModel::checkGameEnd(const GameEndRecord& record, std::string& error) const {
    // The order matters: checkOutcome proves that the winner is a real chair or none, and
    // checkArrangement then uses it to pick a seat without testing again.
    return checkOutcome(record, error) && checkCardsLeft(record, error) &&
           checkArrangement(record, error);
}

// Who won, with which card, and who discarded it.
bool MatchModel::checkOutcome(const GameEndRecord& record, std::string& error) const {
    const uint16_t winner = record.huUser;
    const bool drawn = winner == game::kNoChair;
    if (!drawn && !validChair(winner)) {
        error = "the winner is " + chairText(winner);
        return false;
    }
    // A named discarder must have put the card in play there from the hand. A card from the stock
    // has a provider but no discarder, and neither a drawn game nor the winner's own card can name
    // one.
    if (record.dianPaoUser != game::kNoChair &&
        (drawn || record.dianPaoUser != centre_.provider || centre_.fromStock ||
         record.dianPaoUser == winner)) {
        error = chairText(record.dianPaoUser) + " did not discard the winning card";
        return false;
    }
    if (drawn) {
        if (record.huCard != 0 || centre_.card != 0 || record.weaveCount != 0) {
            error = "a drawn game has no hu card, no card on the table and no winning arrangement";
            return false;
        }
        return true;
    }
    const bool fromTable = centre_.card != 0;
    // With a card on the table the winner must have won with that one. Without it the win comes
    // from the hand, and the record may either name no card or one the winner holds.
    const bool huCardKnown = fromTable ? record.huCard == centre_.card
                                       : record.huCard == 0 || seat(winner).held(record.huCard) > 0;
    if (!huCardKnown) {
        error = "the hu card " + cardName(record.huCard) + " is not the card on the table (" +
                cardName(centre_.card) + ") nor in the winner's hand";
        return false;
    }
    tagHuCardInfo info{};
    // The table card is not yet part of the winner's hand, so it is passed on its own; 0 stands
    // for a hand that is already complete.
    if (!winCheck(winner, fromTable ? centre_.card : 0, info)) {
        error = chairText(winner) + " does not win by the rules engine (" +
                std::to_string(info.dwHuXiCount + weaveHuXi(winner)) + " hu xi, " +
                std::to_string(kHuXiThreshold) + " needed)";
        return false;
    }
    return true;
}

// The undrawn cards are the stock, and every hand is the one the model holds.
bool MatchModel::checkCardsLeft(const GameEndRecord& record, std::string& error) const {
    // Checking the count first matters: std::equal then reads only as many left cards as the stock
    // has, at most 19 of the record's 67 slots. The order must match too, not only the cards.
    if (record.leftCount != stock_.size() ||
        !std::equal(stock_.begin(), stock_.end(), record.leftCards.begin())) {
        error = "the left cards are not the stock (" + std::to_string(stock_.size()) +
                " cards: " + cardListName(stock_) + ")";
        return false;
    }
    // The three hands lie one after another without gaps. With counts 10, 8 and 5 the second
    // starts at slot 10 and the third at slot 18, so a wrong count would shift every hand after
    // it.
    std::size_t offset = 0;
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        const int count = record.handCounts[chair];
        // The range test stands before countsOf, so a count that runs past the 63 slots is refused
        // before any card is read.
        if (count != seat(chair).handCount() || offset + count > game::kHandCardSlots ||
            countsOf(record.handCards.data() + offset, count) != seat(chair).hand) {
            error = "the game end shows another hand for " + chairText(chair) + " than " +
                    cardListName(seat(chair).handCards());
            return false;
        }
        offset += static_cast<std::size_t>(count);
    }
    return true;
}

// The winning arrangement shows only cards the winner has; the xing cards are cards.
bool MatchModel::checkArrangement(const GameEndRecord& record, std::string& error) const {
    // The loop below indexes record.weaves with this count, so it must not exceed the array's
    // seven entries.
    if (record.weaveCount > game::kEndWeaveSlots) {
        error = "the winning arrangement has " + std::to_string(record.weaveCount) +
                " weaves; the record holds 7";
        return false;
    }
    // The list ends at its first zero, or after 19 entries when it is full. countWin walks it the
    // same way.
    for (std::size_t i = 0; i < game::kXingSlots && record.xingCards[i] != 0; ++i) {
        if (!validCard(record.xingCards[i])) {
            error = "xing card " + cardName(record.xingCards[i]) + " is no card";
            return false;
        }
    }
    if (record.huUser == game::kNoChair) {
        return true;
    }
    // Everything the winner may show: the hand, the laid weaves and the card in play, which counts
    // for the winner whoever provided it.
    IndexCounts owned = seat(record.huUser).hand;
    for (const tagWeaveItem& weave : seat(record.huUser).weaves) {
        addWeaveCards(weave, owned);
    }
    if (centre_.card != 0) {
        ++owned[indexOf(centre_.card)];
    }
    IndexCounts shown{};
    for (uint8_t i = 0; i < record.weaveCount; ++i) {
        addWeaveCards(record.weaves[i], shown);
    }
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        // Showing fewer cards than owned is accepted; more is not. Three copies owned and four
        // shown is refused.
        if (shown[index] > owned[index]) {
            error = "the winning arrangement shows " +
                    countOf(shown[index], logic().SwitchToCardData(index)) + "; the winner has " +
                    std::to_string(owned[index]);
            return false;
        }
    }
    return true;
}

void MatchModel::countWin(const GameEndRecord& record) {
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        // Scores are added before the winner is looked at, so a drawn game still changes the
        // totals if it carries scores.
        totals_.totals[chair] += record.scores[chair];
    }
    const uint16_t winner = record.huUser;
    // In a drawn game huUser is 0xFFFF, which is no chair, so the win counters and the xing are
    // left alone.
    if (!validChair(winner)) {
        return;
    }
    switch (record.huKind) {
        case kHuKindZimo:
            ++totals_.zimo[winner];
            break;
        case kHuKindTianHu:
            ++totals_.tianhu[winner];
            break;
        case kHuKindDiHu:
            ++totals_.dihu[winner];
            break;
        case kHuKindSanLongWuKan:
            ++totals_.sanLongWuKan[winner];
            break;
        default:
            ++totals_.pinghu[winner];
            break;
    }
    if (validChair(record.dianPaoUser)) {
        ++totals_.dianpao[record.dianPaoUser];
    }
    for (std::size_t i = 0; i < game::kXingSlots && record.xingCards[i] != 0; ++i) {
        // The xing values go to the winner only, and each is added with its sign. The values run
        // parallel to the xing cards, so a zero card ends both.
        totals_.xing[winner] += record.xingValues[i];
    }
}

bool MatchModel::checkStockTop(uint8_t card, std::string& error) const {
    // Testing for an empty stock first keeps front() from being called on an empty vector, here
    // and in the message below.
    if (stock_.empty() || stock_.front() != card) {
        error = stock_.empty() ? "the stock is empty"
                               : "the next card of the stock is " + cardName(stock_.front()) +
                                     ", not " + cardName(card);
        return false;
    }
    return true;
}

// Called when a chair acts. It makes the chair current but leaves nothing due, so the chair can
// discard or go on only after the next turn notice. An open offer is void because the card it was
// about has been used or replaced.
void MatchModel::takeTurn(uint16_t chair) {
    current_ = chair;
    lastActed_ = chair;
    mustDiscard_ = false;
    turnDue_ = false;
    offer_.reset();
}

// At the start this gives 19 + 21 + 20 + 20 = 80. A discard takes one from a hand and adds one for
// the card in play; a pass moves that one to the passed cards; a chi moves it into a weave.
int MatchModel::cardsOnTable() const {
    int cards = static_cast<int>(stock_.size()) + (centre_.card != 0 ? 1 : 0);
    for (const SeatModel& seat : seats_) {
        cards += seat.handCount() + weaveCards(seat);
        for (uint8_t count : seat.passed) {
            cards += count;
        }
    }
    return cards;
}

// The local player's messages ---------------------------------------------------------------------

bool MatchModel::checkOutCard(uint8_t card, std::string& error) const {
    // The check changes nothing. The card leaves the hand only when the server's SendCardRecord
    // comes back, which tests the same conditions again.
    if (phase_ != MatchPhase::Playing || current_ != localChair_ || !mustDiscard_ || !turnDue_) {
        error = "the local player is not due to discard";
        return false;
    }
    if (seat(localChair_).held(card) == 0) {
        error = "the local player does not hold " + cardName(card);
        return false;
    }
    return true;
}

bool MatchModel::checkContinue(std::string& error) const {
    // The counterpart of checkOutCard: it differs only in mustDiscard_, so a due turn allows
    // exactly one of the two messages.
    if (phase_ != MatchPhase::Playing || current_ != localChair_ || mustDiscard_ || !turnDue_) {
        error = "the local player was not told to go on without discarding";
        return false;
    }
    return true;
}

bool MatchModel::acceptContinue(std::string& error) {
    if (!checkContinue(error)) {
        return false;
    }
    // The go-on has been given, so a second one is refused until the next turn notice. The chair
    // stays current.
    turnDue_ = false;
    return true;
}

bool MatchModel::checkDealFinished(std::string& error) const {
    if (phase_ != MatchPhase::Playing) {
        error = "no game has been dealt";
        return false;
    }
    return true;
}

bool MatchModel::checkReady(std::string& error) const {
    // The last game's result readies the player after the room end as well.
    if (phase_ == MatchPhase::Playing) {
        error = "a ready needs the table between games";
        return false;
    }
    return true;
}

bool MatchModel::acceptOperate(const OperateCardRequest& answer, std::string& error) {
    // An offer takes one answer. It is marked as answered and not removed, so that statusPlay can
    // still report it with its mask.
    if (!offer_ || offer_->answered) {
        error = "no offer waits for an answer";
        return false;
    }
    const uint32_t mask = offer_->mask;
    const bool chi = answer.code == kActionChi || answer.code == kActionChiBi;
    // Only a chi uses the two kind bytes; any other answer must leave both at zero.
    const bool plain = answer.chiKind == 0 && answer.luoKind == 0;
    bool allowed = false;
    if (answer.code == 0) {
        // A hu offer shows no pass button; only an empty offer is passed by itself.
        allowed = plain && (mask & kActionHu) == 0;
    } else if (answer.code == kActionPeng || answer.code == kActionHu) {
        allowed = plain && (mask & answer.code) != 0;
    } else if (chi && (mask & (kActionChi | kActionChiBi)) != 0) {
        // When the mask holds chi-bi, the answer must carry the chi-bi code even if plain chi is
        // set as well. chiAnswer builds its code by the same rule.
        const uint32_t code = (mask & kActionChiBi) != 0 ? kActionChiBi : kActionChi;
        allowed = answer.code == code;
        bool optionFound = false;
        for (const tagChiCardInfo& option : chiOptions(localChair_, offer_->card)) {
            // The answer has one byte for the kind while the engine's is wider, so only the low
            // bytes are compared: 0x102 would match an answer of 2.
            if ((option.dwChiKind & 0xFF) != answer.chiKind) {
                continue;
            }
            // An option without luo choices needs luo kind 0; one with choices needs the low byte
            // of one of them. Both halves must fit the same option, so a chi kind from one and a
            // luo kind from another do not pass.
            bool luoFound = option.cbLuoCount == 0 && answer.luoKind == 0;
            for (uint8_t k = 0; k < option.cbLuoCount && k < kMaxLuoCount; ++k) {
                luoFound = luoFound || (option.LuoItemArray[k].dwLuoKind & 0xFF) == answer.luoKind;
            }
            optionFound = optionFound || luoFound;
        }
        allowed = allowed && optionFound;
    }
    if (!allowed) {
        error = "the answer " + hexBytes(encode(answer)) + " does not fit the offer of " +
                actionMaskName(mask) + " on " + cardName(offer_->card);
        return false;
    }
    // Reached only for a fitting answer. A refused one leaves the offer open, and the player may
    // answer again.
    offer_->answered = true;
    lastAnswer_ = answer;
    return true;
}

// Turns a chosen row and luo row, both counted from 0 in the engine's order, into the request the
// client should send. It only fills `answer`; the offer is marked as answered by acceptOperate.
bool MatchModel::chiAnswer(int row, int luo, OperateCardRequest& answer,
                           std::string& error) const {
    if (!offer_ || (offer_->mask & (kActionChi | kActionChiBi)) == 0) {
        error = "no chi offer waits for an answer";
        return false;
    }
    const std::vector<tagChiCardInfo> options = chiOptions(localChair_, offer_->card);
    if (row < 0 || row >= static_cast<int>(options.size())) {
        error = "chi row " + std::to_string(row) + " does not exist; the rules engine finds " +
                optionsText(options);
        return false;
    }
    const tagChiCardInfo& option = options[static_cast<std::size_t>(row)];
    // A luo row must be chosen exactly when the option has some; a negative number means none.
    // With two choices 0 and 1 pass while 2 and -1 are refused; without choices only a negative
    // number passes.
    if ((option.cbLuoCount > 0) != (luo >= 0) || luo >= option.cbLuoCount) {
        error = "chi row " + std::to_string(row) + " has " + std::to_string(option.cbLuoCount) +
                " luo rows; the move chooses " + std::to_string(luo);
        return false;
    }
    answer.chiKind = static_cast<uint8_t>(option.dwChiKind & 0xFF);
    answer.code = (offer_->mask & kActionChiBi) != 0 ? kActionChiBi : kActionChi;
    answer.luoKind =
        luo >= 0 ? static_cast<uint8_t>(option.LuoItemArray[luo].dwLuoKind & 0xFF) : uint8_t{0};
    return true;
}

// Room records ----------------------------------------------------------------------------------

bool MatchModel::applyUserStatus(uint16_t chair, uint8_t status, std::string& error) {
    if (!validChair(chair)) {
        error = "a user status needs a chair 0 to 2";
        return false;
    }
    seatOf(chair).userStatus = status;
    return true;
}

bool MatchModel::applyUserLeave(uint16_t chair, std::string& error) {
    if (!validChair(chair) || !seat(chair).present) {
        error = chairText(chair) + " is not in the room";
        return false;
    }
    // The hand, weaves and scores stay, so the card count still adds up when a player leaves
    // during a game. A start or an end no longer sets the status of an absent chair.
    seatOf(chair).present = false;
    return true;
}

bool MatchModel::applyDismiss(const DismissVote& vote, std::string& error) {
    // One array serves both lists, so a chair that both agrees and rejects is refused just like
    // one named twice in the same list. The stored vote changes only after both have passed.
    std::array<bool, game::kChairCount> voted{};
    for (const auto* chairs : {&vote.agree, &vote.reject}) {
        for (uint16_t chair : *chairs) {
            if (!validChair(chair) || voted[chair]) {
                error = "a dismiss vote names " + chairText(chair) + " twice or out of range";
                return false;
            }
            voted[chair] = true;
        }
    }
    dismiss_ = vote;
    return true;
}

bool MatchModel::applyRoomEnd(std::string& error) {
    if (phase_ == MatchPhase::MatchOver) {
        error = "the room has already ended";
        return false;
    }
    // This may also cut off a running game, whose cards are left as they are. From here on
    // prepareDeal and a game start are refused, since both need the Waiting phase.
    phase_ = MatchPhase::MatchOver;
    offer_.reset();
    return true;
}

// The rules engine ------------------------------------------------------------------------------

std::vector<tagChiCardInfo> MatchModel::chiOptions(uint16_t chair, uint8_t card) const {
    tagChiCardInfo options[kMaxChiCount] = {};
    const uint8_t count = logic().GetActionChiCard(seat(chair).hand.data(), card, options);
    // The count is capped at the size of the local array, so the returned range cannot run past
    // it.
    return {options, options + std::min<uint8_t>(count, kMaxChiCount)};
}

// Adds up the hu xi of the weaves laid on the table; the part still in the hand is the engine's to
// count in winCheck.
uint32_t MatchModel::weaveHuXi(uint16_t chair) const {
    uint32_t huXi = 0;
    for (const tagWeaveItem& weave : seat(chair).weaves) {
        huXi += logic().GetWeaveHuXi(weave);
    }
    return huXi;
}

bool MatchModel::winCheck(uint16_t chair, uint8_t card, tagHuCardInfo& info) const {
    // The engine takes this base as one byte. Without the cap a sum of 300 would wrap to 44; with
    // it the value stays at 255.
    const uint32_t base = std::min<uint32_t>(weaveHuXi(chair), 0xFF);
    CChiHuRight right;
    return logic().GetHuCardInfo(seat(chair).hand.data(), card, static_cast<uint8_t>(base), info,
                                 right, false);
}

// Builds the chi record the server would write for a chosen chi kind and luo kind. A luo kind of 0
// takes the first luo option. On failure `record` may already be partly filled, so use it only
// when the result is true.
bool MatchModel::chiGroups(uint16_t chair, uint8_t card, uint32_t chiKind, uint32_t luoKind,
                           ChiCardRecord& record, std::string& error) const {
    const std::vector<tagChiCardInfo> options = chiOptions(chair, card);
    for (const tagChiCardInfo& option : options) {
        if ((option.dwChiKind & 0xFF) != (chiKind & 0xFF)) {
            continue;
        }
        record = ChiCardRecord{};
        record.chair = chair;
        record.card = card;
        std::copy(option.cbCardData, option.cbCardData + 3, record.groups[0].begin());
        record.groupCount = 1;
        if (option.cbLuoCount == 0) {
            return true;
        }
        for (uint8_t k = 0; k < option.cbLuoCount && k < kMaxLuoCount; ++k) {
            const tagLuoItem& luo = option.LuoItemArray[k];
            if (luoKind != 0 && (luo.dwLuoKind & 0xFF) != (luoKind & 0xFF)) {
                continue;
            }
            // The chi takes one of the record's three groups, so at most two are left for the luo.
            // This must be known before the copy below writes to groups[g + 1].
            if (luo.cbGroupCount + 1u > game::kChiGroups) {
                error = "the luo option of kind " + std::to_string(luo.dwLuoKind) +
                        " lays more groups than a chi record holds";
                return false;
            }
            for (uint8_t g = 0; g < luo.cbGroupCount; ++g) {
                std::copy(luo.cbLuoCard[g], luo.cbLuoCard[g] + 3, record.groups[g + 1].begin());
            }
            record.groupCount = static_cast<uint8_t>(luo.cbGroupCount + 1);
            return true;
        }
        error = "the chi of kind " + std::to_string(chiKind) + " has no luo of kind " +
                std::to_string(luoKind) + "; the rules engine finds " + optionsText(options);
        // The first option of the wanted kind decides: if its luo choices do not fit, later
        // options are not tried.
        return false;
    }
    error = chairText(chair) + " has no chi of kind " + std::to_string(chiKind) + " on " +
            cardName(card) + "; the rules engine finds " + optionsText(options);
    return false;
}

// Scene records ---------------------------------------------------------------------------------

uint8_t MatchModel::sceneStatus() const {
    // After the room has ended this reports the free status, the same as between games.
    return phase_ == MatchPhase::Playing ? game::kStatusPlay : game::kStatusFree;
}

StatusFreeRecord MatchModel::statusFree() const {
    StatusFreeRecord record;
    record.banker = banker_;
    return record;
}

StatusPlayRecord MatchModel::statusPlay() const {
    StatusPlayRecord record;
    record.banker = banker_;
    // The scene names a chair only while the server waits on it for a discard or a go-on: a
    // restored table answers a turn of its own without a discard with the go-on message, and
    // must not send one the server never asked for (after a deal, a card from the stock ...).
    record.current = turnDue_ ? current_ : game::kNoChair;
    record.lastActed = lastActed_;
    record.mustDiscard = turnDue_ && mustDiscard_ ? 1 : 0;
    // A card drawn face down was seen by its owner only; the scene shows no card in play.
    if (centre_.card != 0 && !centre_.hidden) {
        record.provider = centre_.provider;
        record.centreCard = centre_.card;
    }
    record.leftCount = static_cast<uint8_t>(stock_.size());
    // Only the local hand goes into the scene. The model knows the other two from the deal, but
    // the record has no place for them.
    record.hand = seat(localChair_).hand;
    for (uint16_t chair = 0; chair < game::kChairCount; ++chair) {
        const SeatModel& seated = seat(chair);
        record.passed[chair] = seated.passed;
        record.weaveCounts[chair] = static_cast<uint8_t>(seated.weaves.size());
        // The loop stops at the record's eight slots per chair; unused slots stay zero, and
        // weaveCounts tells how many are filled.
        for (std::size_t i = 0; i < seated.weaves.size() && i < game::kSceneWeaveSlots; ++i) {
            record.weaves[chair][i] = seated.weaves[i];
        }
    }
    // The record has no field for the offer's card, only for its mask and whether it was answered.
    // Without an offer both stay zero.
    if (offer_) {
        record.operateAnswered = offer_->answered ? 1 : 0;
        record.actionMask = offer_->mask;
    }
    record.chairValues = chairValues_;
    return record;
}

}  // namespace peers
