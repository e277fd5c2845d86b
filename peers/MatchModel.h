#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "peers/GameRecords.h"
#include "rules/GameLogicDefine.h"

// The room server's own view of a match as its script plays: every player's hand, weaves and
// passed cards, the stock, the card in play, whose turn it is, the offer waiting for the local
// player, the scores and the room's users. Every record the server sends goes through `apply`,
// which refuses (with a message saying why) a record that contradicts the cards, so a script
// cannot deal a card twice, discard a card it does not hold or offer a chi the rules engine
// does not find. At any message boundary the model gives the game-scene record that answers a
// reconnect.
namespace peers {

// The cards of one game. The banker gets 21, the two others 20, and 19 stay in the stock.
struct GameDeal {
    uint16_t banker = 0;
    std::array<std::vector<uint8_t>, game::kChairCount> hands;  // in the order they are dealt
    std::vector<uint8_t> stock;                                  // in the order they are turned
    ChairBytes chairValues{};
};

struct SeatModel {
    IndexCounts hand{};
    std::vector<tagWeaveItem> weaves;
    IndexCounts passed{};
    int32_t gameScore = 0;
    // The room user: still in the room, and the room status the server last gave it.
    bool present = true;
    uint8_t userStatus = 2;

    int handCount() const;
    // The weave that lays the card as one of the kinds; -1 when none.
    int findWeave(uint8_t card, std::initializer_list<uint32_t> kinds) const;
    // Copies of the card in the hand; 0 for a code that is no card.
    uint8_t held(uint8_t card) const;
    // The hand's cards in card-index order.
    std::vector<uint8_t> handCards() const;
};

// The card on the table: a discard or a card turned from the stock, until someone takes it or
// it goes to the passed cards of the chair that provided it.
struct CentreCard {
    uint8_t card = 0;
    uint16_t provider = game::kNoChair;
    bool fromStock = false;
    bool hidden = false;  // drawn face down: only its owner saw it
};

struct OperateOffer {
    uint8_t card = 0;
    uint32_t mask = 0;
    bool answered = false;
};

struct DismissVote {
    bool running = false;
    std::vector<uint16_t> agree;
    std::vector<uint16_t> reject;
};

enum class MatchPhase {
    Waiting,   // no game running: before the first, or between two games
    Playing,   // a game has been dealt and has not ended
    MatchOver  // the room end was sent
};

class MatchModel {
public:
    MatchModel() = default;
    MatchModel(uint16_t localChair, uint32_t rules, uint32_t totalGames);

    // The cards of the next game; the next game start deals them.
    bool prepareDeal(const GameDeal& deal, std::string& error);
    const std::optional<GameDeal>& preparedDeal() const { return deal_; }

    // A record the server sends; false, with nothing changed, when it contradicts the match.
    bool apply(const GameMessage& message, std::string& error);

    // What the local player sends, checked against the state; only the operate answer changes
    // it (the offer counts as answered).
    bool checkOutCard(uint8_t card, std::string& error) const;
    bool checkContinue(std::string& error) const;
    bool checkDealFinished(std::string& error) const;
    bool checkReady(std::string& error) const;
    bool acceptOperate(const OperateCardRequest& answer, std::string& error);
    // The local player went on without discarding: nothing is due from it any more.
    bool acceptContinue(std::string& error);
    // The answer the local player gives by choosing chi row `row` and luo row `luo` (-1: no luo
    // row) of the offered card, as the rules engine lists them.
    bool chiAnswer(int row, int luo, OperateCardRequest& answer, std::string& error) const;

    // Room records.
    bool applyUserStatus(uint16_t chair, uint8_t status, std::string& error);
    bool applyUserLeave(uint16_t chair, std::string& error);
    bool applyDismiss(const DismissVote& vote, std::string& error);
    bool applyRoomEnd(std::string& error);

    // State.
    MatchPhase phase() const { return phase_; }
    uint16_t localChair() const { return localChair_; }
    uint32_t rules() const { return rules_; }
    uint32_t totalGames() const { return totalGames_; }
    int gamesStarted() const { return gamesStarted_; }
    int gamesEnded() const { return gamesEnded_; }
    uint16_t banker() const { return banker_; }
    uint16_t current() const { return current_; }
    uint16_t lastActed() const { return lastActed_; }
    bool mustDiscard() const { return mustDiscard_; }
    // The turn notice's chair still owes its discard or its go-on.
    bool turnDue() const { return turnDue_; }
    const CentreCard& centre() const { return centre_; }
    const std::optional<OperateOffer>& offer() const { return offer_; }
    const std::vector<uint8_t>& stock() const { return stock_; }
    const SeatModel& seat(uint16_t chair) const { return seats_[chair % game::kChairCount]; }
    const ChairBytes& chairValues() const { return chairValues_; }
    const UpdateDataRecord& totals() const { return totals_; }
    const DismissVote& dismissVote() const { return dismiss_; }
    // The local player's last operate answer, for the chi that follows it.
    const std::optional<OperateCardRequest>& lastAnswer() const { return lastAnswer_; }

    // The rules engine on the model's hands.
    std::vector<tagChiCardInfo> chiOptions(uint16_t chair, uint8_t card) const;
    uint32_t weaveHuXi(uint16_t chair) const;
    // Whether the chair wins with the card (0: with the hand as it stands), and how the rules
    // engine arranges the hand.
    bool winCheck(uint16_t chair, uint8_t card, tagHuCardInfo& info) const;
    // The groups of a chi of `card` by the chair: the option of that chi kind and, when the
    // option lays luo groups, the luo option of that kind (0: the first).
    bool chiGroups(uint16_t chair, uint8_t card, uint32_t chiKind, uint32_t luoKind,
                   ChiCardRecord& record, std::string& error) const;

    // The game-scene records as the local player would be told the match now.
    StatusFreeRecord statusFree() const;
    StatusPlayRecord statusPlay() const;
    uint8_t sceneStatus() const;

private:
    bool applyRecord(const GameStartRecord& record, std::string& error);
    bool applyRecord(const TiCardRecord& record, std::string& error);
    bool applyRecord(const PaoCardRecord& record, std::string& error);
    bool applyRecord(const WeiCardRecord& record, std::string& error);
    bool applyRecord(const PengCardRecord& record, std::string& error);
    bool applyRecord(const ChiCardRecord& record, std::string& error);
    bool applyRecord(const OperateNotifyRecord& record, std::string& error);
    bool applyRecord(const OutCardNotifyRecord& record, std::string& error);
    bool applyRecord(const SendCardRecord& record, std::string& error);
    bool applyRecord(const PutCardRecord& record, std::string& error);
    bool applyRecord(const GameEndRecord& record, std::string& error);
    bool applyRecord(const OutFoulCardRecord& record, std::string& error);
    bool applyRecord(const TwoSaoChuanRecord& record, std::string& error);
    bool applyRecord(const UpdateScoreRecord& record, std::string& error);
    bool applyRecord(const UpdateDataRecord& record, std::string& error);

    bool checkOffer(const OperateNotifyRecord& record, std::string& error) const;
    bool checkGameEnd(const GameEndRecord& record, std::string& error) const;
    bool checkOutcome(const GameEndRecord& record, std::string& error) const;
    bool checkCardsLeft(const GameEndRecord& record, std::string& error) const;
    bool checkArrangement(const GameEndRecord& record, std::string& error) const;
    bool chiIsTheRulesEngines(const ChiCardRecord& record, std::string& error) const;
    template <typename FourRecord>
    bool layFour(const FourRecord& record, uint32_t kind, int weave, std::string& error);
    void countWin(const GameEndRecord& record);
    // The chair acts and holds the turn (an action that takes it, a discard, a card it turns
    // from the stock); nothing waits any more.
    void takeTurn(uint16_t chair);
    // The card is the next one of the stock.
    bool checkStockTop(uint8_t card, std::string& error) const;
    SeatModel& seatOf(uint16_t chair) { return seats_[chair % game::kChairCount]; }
    int cardsOnTable() const;

    uint16_t localChair_ = 0;
    uint32_t rules_ = 0;
    uint32_t totalGames_ = 0;
    MatchPhase phase_ = MatchPhase::Waiting;
    std::optional<GameDeal> deal_;
    int gamesStarted_ = 0;
    int gamesEnded_ = 0;
    uint16_t banker_ = 0;
    uint16_t current_ = game::kNoChair;
    uint16_t lastActed_ = game::kNoChair;
    bool mustDiscard_ = false;
    bool turnDue_ = false;
    CentreCard centre_;
    std::optional<OperateOffer> offer_;
    std::optional<OperateCardRequest> lastAnswer_;
    std::vector<uint8_t> stock_;
    std::array<SeatModel, game::kChairCount> seats_{};
    ChairBytes chairValues_{};
    UpdateDataRecord totals_{};
    DismissVote dismiss_;
};

}  // namespace peers
