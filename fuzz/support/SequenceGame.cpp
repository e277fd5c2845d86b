/*
 * Turns fuzz events into server records that mostly fit the game in progress, and keeps the
 * picture of that game which makes this possible. build() reads the picture without changing it; a
 * record moves the picture only when it is passed to observe(), so the two must alternate for
 * later events to fit. The picture holds the local hand as counts per card index, its weaves, a
 * presumed stock and the centre card. comparable_ tells whether the hand can still be held against
 * what the table shows; within the observers only a new deal or a restored game can turn it on
 * again.
 */
#include "fuzz/support/SequenceGame.h"

#include <algorithm>
#include <numeric>

#include "peers/FakeRoomServer.h"
#include "peers/GameRecords.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "rules/CGameLogic.h"
#include "seat/WeaveActionRecords.h"
#include "table/GameMessages.h"

namespace fuzzing::sequence {

namespace {

namespace room = framework::room;
using room::kMainFrame;
using room::kMainGame;
using room::kMainPrivate;
using room::kMainUser;
using room::kUserStatusSize;
constexpr uint16_t kNoChair = game_cmd::kNoChair;
constexpr std::size_t kSeatWeaves = 7;
constexpr std::size_t kStockCards = 19;
constexpr std::size_t kUserRecordSize = 376;
// Beyond these the pick bytes give values outside what a game holds.
constexpr uint8_t kPlainPicks = 240;
// In cardOf a pick below 176 takes a card of the hand, one from 176 to 239 takes any card of the
// deck, and one from 240 up takes an entry of kNotCards.
constexpr uint8_t kHeldPicks = 176;
// Both tables have eight entries because they are indexed by pick % 8. Since 240 divides by 8,
// picks 240 to 255 run through them twice in order: 245 gives 0xFF here and kNoChair below.
constexpr uint8_t kNotCards[] = {0x00, 0x0B, 0x1B, 0x20, 0x10, 0xFF, 0x0F, 0x21};
// 0x100 and 0x8000 have a low byte of 0, so code that narrows a chair to one byte would take them
// for chair 0.
constexpr uint16_t kNotChairs[] = {3, kNoChair, 7, 0x100, 4, kNoChair, 0x8000, 5};
constexpr uint32_t kMasks[] = {0,
                               kActionChi,
                               kActionPeng,
                               kActionChi | kActionPeng,
                               kActionHu,
                               kActionChi | kActionChiBi,
                               kActionPeng | kActionHu,
                               kActionChi | kActionPeng | kActionHu};

CGameLogic& logic() { return *CGameLogic::getInstance(); }

// The modulo lets callers pass a raw pick byte as well as an index; the index must not be
// negative.
uint8_t codeOf(int index) { return logic().SwitchToCardData(static_cast<uint8_t>(index % kCardIndexCount)); }

// Adapts the weave readers, which take a pointer and a size, to a whole body. The record type is
// deduced from the reader, so a reader and a record that do not match fail to compile.
template <class Record>
bool readSeat(bool (*reader)(const void*, std::size_t, Record&), const std::vector<uint8_t>& body,
              Record& out) {
    return reader(body.data(), body.size(), out);
}

// A deck in an order that two bytes choose.
std::vector<uint8_t> shuffledDeck(uint16_t seed) {
    std::vector<uint8_t> deck;
    for (int index = 0; index < kCardIndexCount; ++index) {
        deck.insert(deck.end(), 4, codeOf(index));
    }
    // Xorshift never leaves a state of zero, so the seed is mixed into a nonzero constant; seed 0
    // starts from the constant itself. The same two bytes give the same deck, which keeps a saved
    // input repeatable.
    uint32_t state = 0x9E3779B9u ^ (static_cast<uint32_t>(seed) * 0x85EBCA6Bu);
    // A Fisher-Yates shuffle from the end: position i swaps with one from 0 to i, so the deck
    // keeps four of each code whatever the state is.
    for (std::size_t i = deck.size() - 1; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        std::swap(deck[i], deck[state % (i + 1)]);
    }
    return deck;
}

// The last field is the game status, which only scene records use, so it is 0 here.
ServerRecord game(uint16_t sub, std::vector<uint8_t> body) { return {kMainGame, sub, std::move(body), 0}; }

std::vector<ServerRecord> one(ServerRecord record) { return {std::move(record)}; }

// Picks 0 to 5 modulo 8 name the two other players, 6 the local player and 7 a user id that
// roomRecord seats nowhere of its own.
uint32_t userOf(uint8_t pick) {
    static constexpr uint32_t kUsers[] = {1002, 1003, 1002, 1003, 1002, 1003, kOwnUserId, 1999};
    return kUsers[pick % 8];
}

}  // namespace

// The other fields follow from the id, so a user looks the same in each record: 1002 gets game id
// 51002, gender 0 and a nickname ending in 2.
peers::FakeRoomUser roomUser(uint32_t id, uint16_t chair, uint8_t status) {
    peers::FakeRoomUser user;
    user.userId = id;
    user.gameId = id + 50000;
    user.gender = static_cast<uint8_t>(id % 2);
    user.table = kTableId;
    user.chair = chair;
    user.status = status;
    user.nickname = "玩家" + std::to_string(id % 10);
    return user;
}

// Observing ---------------------------------------------------------------------------------------

void GameView::reset() {
    // banker_ and seatMoved_ are left alone: the scene record names the banker right after the
    // reset, and the seat changes only through user records.
    inGame_ = false;
    comparable_ = false;
    dealShowing_ = false;
    hand_.fill(0);
    weaves_.clear();
    stock_.clear();
    unconfirmed_.clear();
    centre_ = 0;
}

int GameView::handSize() const { return std::accumulate(hand_.begin(), hand_.end(), 0); }

void GameView::observe(const ServerRecord& record) {
    if (record.main == kMainGame) {
        observeGame(record.sub, record.body);
    } else if (record.main == kMainFrame && record.sub == room::kSubGameScene) {
        observeScene(record);
    } else if (record.main == kMainUser) {
        observeUser(record);
    }
}

// The local player's own seat from a user record (100) or a user status (102): another chair
// or table makes every record of chair 0 another player's.
void GameView::observeUser(const ServerRecord& record) {
    framework::ByteReader in(record.body.data(), record.body.size());
    const uint32_t user = in.u32();
    uint16_t table = 0;
    uint16_t chair = 0;
    // The length must match exactly before the table and chair are read. A record of another size
    // or sub command leaves seatMoved_ as it was.
    if (record.sub == room::kSubUserEnter && record.body.size() == kUserRecordSize) {
        in.skip(7);  // game id, gender, face
        table = in.u16();
        chair = in.u16();
    } else if (record.sub == room::kSubUserStatus && record.body.size() == kUserStatusSize) {
        table = in.u16();
        chair = in.u16();
    } else {
        return;
    }
    if (user == kOwnUserId) {
        seatMoved_ = table != kTableId || chair != kLocalChair;
        // Meanwhile the records of chair 0 are another player's: the seat's picture of the hand
        // is the records' no more until the hand is given anew.
        comparable_ = comparable_ && !seatMoved_;
    }
}

void GameView::observeGame(uint16_t sub, const std::vector<uint8_t>& body) {
    switch (sub) {
        case game_cmd::SUB_S_GAME_START: observeDeal(body); break;
        case game_cmd::SUB_S_USER_TI_CARD: observeTi(body); break;
        case game_cmd::SUB_S_USER_PAO_CARD: observePao(body); break;
        case game_cmd::SUB_S_USER_WEI_CARD: observeWei(body, false); break;
        case game_cmd::SUB_S_USER_PENG_CARD: observeWei(body, true); break;
        case game_cmd::SUB_S_USER_CHI_CARD: observeChi(body); break;
        case game_cmd::SUB_S_SEND_CARD: observeSendCard(body); break;
        case game_cmd::SUB_S_PUT_CARD: observePutCard(body); break;
        case game_cmd::SUB_S_TWO_SAO_CHUAN: observeSaoChuan(body); break;
        case game_cmd::SUB_S_GAME_END: {
            CMD_S_GameEnd end;
            if (readRecord(body, end)) {
                // The hand, weaves and stock stay as they were at the end. With inGame_ false,
                // statusPlay no longer copies them and draws a hand from a shuffled deck instead.
                inGame_ = false;
                centre_ = 0;
            }
            break;
        }
        default: break;
    }
}

void GameView::observeScene(const ServerRecord& record) {
    if (record.status == game_cmd::kStatusFree) {
        CMD_S_StatusFree free;
        if (readRecord(record.body, free)) {
            // The reset comes first because it is the banker of this record that must remain
            // afterwards.
            reset();
            banker_ = free.wBankerUser;
        }
        return;
    }
    CMD_S_StatusPlay play;
    if (record.status != game_cmd::kStatusPlay || !readRecord(record.body, play)) {
        return;
    }
    inGame_ = true;
    // A hand given while the local player sits elsewhere: the records of chair 0 that follow
    // are another player's, which the picture cannot tell apart.
    comparable_ = !seatMoved_;
    dealShowing_ = false;
    banker_ = play.wBankerUser;
    std::copy(std::begin(play.cbCardIndex), std::end(play.cbCardIndex), hand_.begin());
    weaves_.clear();
    // The count comes from the record and may exceed the slots the record has, so it is capped
    // before it indexes the array.
    for (int i = 0; i < std::min<int>(play.cbWeaveCount[kLocalChair], CMD_S_StatusPlay::kWeaveSlots); ++i) {
        const tagWeaveItem& weave = play.WeaveItemArray[kLocalChair][i];
        // The seat matches a weave by its whole centre field: one with a high byte is the
        // weave of no card, though its column shows the low byte's.
        const uint16_t centre = weave.cbCenterCard;
        // A centre of 0x0105 is therefore kept as card 0, not as card 5, and weaveOf will not find
        // it when a later record names card 5.
        addWeave(centre <= 0xFF ? static_cast<uint8_t>(centre) : uint8_t{0}, weave.dwWeaveKind);
    }
    // The hand just copied is the server's own, so discards sent before it no longer wait for a
    // record that confirms them.
    unconfirmed_.clear();
    centre_ = play.cbOutCardData;
}

void GameView::observeDeal(const std::vector<uint8_t>& body) {
    CMD_S_GameStart start;
    if (!readRecord(body, start)) {
        return;
    }
    inGame_ = true;
    dealShowing_ = true;
    banker_ = start.wBankerUser;
    logic().SwitchToCardIndex(start.cbCardData, kMaxHandCardCount, hand_.data());
    // Only the banker's 21st card is laid out; another seat's would be counted and not shown.
    const bool banker = start.wBankerUser == kLocalChair;
    comparable_ = !seatMoved_ && (banker || !logic().IsValidCard(start.cbCardData[kMaxHandCardCount - 1]));
    weaves_.clear();
    unconfirmed_.clear();
    centre_ = 0;
    // The stock: what the local hand does not hold, in an order of its own.
    Counts left{};
    for (int i = 0; i < kCardIndexCount; ++i) {
        // A fuzzed deal may hold more than four of one card. Five would give -1, which is 255 in a
        // byte, so the difference stops at 0.
        left[i] = static_cast<uint8_t>(std::max(0, 4 - hand_[i]));
    }
    stock_.clear();
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < kCardIndexCount; ++i) {
            // Steps of seven, shifted by three in each round, keep neighbouring cards apart in the
            // list. The order depends only on the hand, so the same deal gives the same stock.
            const int index = (i * 7 + round * 3) % kCardIndexCount;
            if (left[index] > 0) {
                --left[index];
                stock_.push_back(codeOf(index));
            }
        }
    }
}

// The seat keeps seven weaves; the count effects of an eighth still happen.
void GameView::addWeave(uint8_t card, uint32_t kind) {
    if (weaves_.size() < kSeatWeaves) {
        weaves_.push_back({card, kind});
    }
}

// The pointer leads into weaves_, so it must not be kept across addWeave, which may move the
// elements. Callers use it at once to change a weave's kind in place; null means that no weave of
// the card has one of the kinds.
GameView::Weave* GameView::weaveOf(uint8_t card, std::initializer_list<uint32_t> kinds) {
    for (Weave& weave : weaves_) {
        if (weave.card == card && std::find(kinds.begin(), kinds.end(), weave.kind) != kinds.end()) {
            return &weave;
        }
    }
    return nullptr;
}

// The weave records follow the seat's own rules for the local hand, so that the picture is the
// hand the table must show; a record for which the seat's counts and cards part ways (a count
// the hand does not hold) leaves the hand out of the comparisons until it is given anew.
void GameView::observeTi(const std::vector<uint8_t>& body) {
    CMD_S_UserTiCard ti;
    if (!readSeat(&readUserTiCard, body, ti) || ti.wActionUser != kLocalChair || !logic().IsValidCard(ti.cbActionCard)) {
        return;
    }
    if (weaveOf(ti.cbActionCard, {kActionTi}) != nullptr) {
        return;  // the table drops a second ti of a card
    }
    uint8_t& count = hand_[logic().SwitchToCardIndex(ti.cbActionCard)];
    // The order of the branches decides the source of the four cards. Three in the hand with
    // isHaveTwo 0 leave the hand as a new weave; failing that, a wei or kan of the card is raised
    // in place and the hand stays; failing that, the hand's cards go into a new weave. Two cards
    // with isHaveTwo 0 and no such weave change nothing.
    if (ti.isHaveTwo == 0 && count == 3) {
        count = 0;
        addWeave(ti.cbActionCard, kActionTi);
    } else if (Weave* weave = weaveOf(ti.cbActionCard, {kActionWei, kActionKan})) {
        weave->kind = kActionTi;
    } else if (ti.isHaveTwo != 0 || count == 4) {
        count = 0;
        addWeave(ti.cbActionCard, kActionTi);
    }
}

void GameView::observePao(const std::vector<uint8_t>& body) {
    CMD_S_UserPaoCard pao;
    if (!readSeat(&readUserPaoCard, body, pao) || pao.wActionUser != kLocalChair ||
        !logic().IsValidCard(pao.cbActionCard)) {
        return;
    }
    if (weaveOf(pao.cbActionCard, {kActionPao}) != nullptr) {
        return;  // the table drops a second pao of a card
    }
    uint8_t& count = hand_[logic().SwitchToCardIndex(pao.cbActionCard)];
    const int before = count;
    // The record's number may exceed what is held, and a negative result would wrap in the byte.
    count = static_cast<uint8_t>(std::max(0, count - pao.cbRemoveCount));
    // The seat lowers the count by the record's number, and takes three cards out of the
    // display for a pao from the hand, none for a weave turned into one.
    if (Weave* weave = weaveOf(pao.cbActionCard, {kActionWei, kActionKan, kActionPeng})) {
        weave->kind = kActionPao;
        // The display loses no card here, so the counts agree with it only if the record removed
        // none, or the hand held none.
        comparable_ = comparable_ && count == before;
    } else {
        addWeave(pao.cbActionCard, kActionPao);
        // With three held and three removed both sides are 0 and the hand stays comparable. With
        // three held and two removed the count is 1 where the display has 0, so it does not.
        comparable_ = comparable_ && count == std::max(0, before - 3);
    }
}

void GameView::observeWei(const std::vector<uint8_t>& body, bool peng) {
    CMD_S_UserWeiCard wei;
    if (!readSeat(&readUserWeiCard, body, wei) || wei.wActionUser != kLocalChair ||
        !logic().IsValidCard(wei.cbActionCard)) {
        return;
    }
    // The kind is part of the search, so a wei does not block a later kan of the same card. A peng
    // is not tested for repeats at all.
    if (!peng && weaveOf(wei.cbActionCard, {wei.wActionOperate}) != nullptr) {
        return;  // the table drops a second wei or kan of a card
    }
    // A peng needs a discard, and the server plays on only once the deal is shown: a peng
    // during the deal is one the table takes out of a hand still fading in.
    comparable_ = comparable_ && !(peng && dealShowing_);
    uint8_t& count = hand_[logic().SwitchToCardIndex(wei.cbActionCard)];
    // The seat empties the card's count and takes two cards for a wei or a peng, three for a
    // kan and none for another kind out of the display.
    const int shown = peng || wei.wActionOperate == kActionWei ? 2 : wei.wActionOperate == kActionKan ? 3 : 0;
    // The count goes to 0 whatever it was, while the display loses at most `shown` cards. A wei
    // with three held would leave one card on show, so 3 <= 2 fails; a kan with three passes.
    comparable_ = comparable_ && count <= shown;
    count = 0;
    addWeave(wei.cbActionCard, peng ? kActionPeng : wei.wActionOperate);
}

void GameView::observeChi(const std::vector<uint8_t>& body) {
    CMD_S_UserChiCard chi;
    if (!readSeat(&readUserChiCard, body, chi) || chi.wActionUser != kLocalChair ||
        !logic().IsValidCard(chi.cbActionCard) || chi.cbChiCount < 1 || chi.cbChiCount > 3) {
        return;
    }
    // All groups are checked before the first count changes, because a return halfway would leave
    // the hand partly reduced by a record that the table ignores.
    for (int group = 0; group < chi.cbChiCount; ++group) {
        for (uint8_t card : chi.cbChiCardData[group]) {
            if (!logic().IsValidCard(card)) {
                return;  // the table drops the record
            }
        }
    }
    comparable_ = comparable_ && !dealShowing_;  // as a peng: never during the deal
    bool eatenSkipped = false;
    bool eatenInFirst = false;
    for (int group = 0; group < chi.cbChiCount; ++group) {
        for (uint8_t card : chi.cbChiCardData[group]) {
            // The eaten card comes from the centre, so its first copy in the groups costs the hand
            // nothing. Any further copy does: eating 5 with the groups 4 5 6 and 5 6 7 takes 4, 6,
            // 5, 6 and 7 from the hand.
            if (card == chi.cbActionCard && !eatenSkipped) {
                eatenSkipped = true;
                eatenInFirst = group == 0;
                continue;
            }
            uint8_t& count = hand_[logic().SwitchToCardIndex(card)];
            // A card that the hand does not hold ends the comparison, and the floor at 0 below
            // keeps its count from wrapping to 255.
            comparable_ = comparable_ && count > 0;
            count = static_cast<uint8_t>(std::max(0, count - 1));
        }
    }
    // This also fails when the eaten card is in no group, since eatenInFirst then keeps its
    // starting value.
    comparable_ = comparable_ && eatenInFirst;
}

void GameView::observeSendCard(const std::vector<uint8_t>& body) {
    CMD_S_SendCard discard;
    if (!readRecord(body, discard)) {
        return;
    }
    // The centre is taken from any chair's discard, before the test for the local chair, because
    // pao, peng, chi and offers of other seats refer to it too.
    centre_ = discard.cbOutCardData;
    if (discard.wOutCardUser != kLocalChair) {
        return;
    }
    logic().RemoveCard(hand_.data(), discard.cbOutCardData);
    const auto sent = std::find(unconfirmed_.begin(), unconfirmed_.end(), discard.cbOutCardData);
    if (sent == unconfirmed_.end()) {
        // A discard the player did not make: the card stays in the display.
        comparable_ = false;
        return;
    }
    // Only one entry goes, so two equal discards need two records to confirm them.
    unconfirmed_.erase(sent);
}

void GameView::observePutCard(const std::vector<uint8_t>& body) {
    CMD_S_PutCard put;
    if (!readRecord(body, put)) {
        return;
    }
    // A card drawn face down leaves no centre card, so the builders do not offer it for eating. It
    // still leaves the stock below, shown or not.
    centre_ = put.cbShow != 0 ? put.cbCardData : 0;
    const auto drawn = std::find(stock_.begin(), stock_.end(), put.cbCardData);
    // Only the first copy is erased, and a card that the presumed stock lacks is accepted without
    // a change.
    if (drawn != stock_.end()) {
        stock_.erase(drawn);
    }
}

void GameView::observeSaoChuan(const std::vector<uint8_t>& body) {
    CMD_S_TwoSaoChuan second;
    if (!readRecord(body, second) || second.cbChairID != kLocalChair) {
        return;
    }
    uint8_t& count = hand_[logic().SwitchToCardIndex(second.cbCardData)];
    // A fifth copy cannot come from a deck with four of each card, so the hand is no longer
    // compared. The cap below keeps a full byte from wrapping to 0.
    comparable_ = comparable_ && count < 4;
    count = static_cast<uint8_t>(std::min(255, count + 1));
    const auto drawn = std::find(stock_.begin(), stock_.end(), second.cbCardData);
    if (drawn != stock_.end()) {
        stock_.erase(drawn);
    }
}

// Picks ------------------------------------------------------------------------------------------

uint16_t GameView::chairOf(uint8_t pick) const {
    // Chair 0 is listed twice, so half of the plain picks name the local player.
    static constexpr uint16_t kChairs[] = {0, 1, 2, 0};
    return pick < kPlainPicks ? kChairs[pick % 4] : kNotChairs[pick % 8];
}

uint8_t GameView::cardOf(uint8_t pick) const {
    if (pick >= kPlainPicks) {
        return kNotCards[pick % 8];
    }
    const int held = handSize();
    if (pick < kHeldPicks && held > 0) {
        // Walks the counts as if the cards lay in a row, so a card held twice is picked twice as
        // often. With two of index 0 and one of index 3, pick 5 gives n = 2, then 0 after index 0
        // and -1 at index 3, which is returned. The test for held > 0 also guards this modulo.
        int n = pick % held;
        for (int index = 0; index < kCardIndexCount; ++index) {
            n -= hand_[index];
            if (n < 0) {
                return codeOf(index);
            }
        }
    }
    return codeOf(pick);
}

// Picks among the cards whose count in the hand lies between the two bounds, both included. When
// none fits, or the pick is 240 or more, it falls back to cardOf, so the result may be a card that
// is not held or no card.
uint8_t GameView::heldCardWith(uint8_t pick, int minimum, int maximum) const {
    std::vector<uint8_t> fitting;
    for (int index = 0; index < kCardIndexCount; ++index) {
        if (hand_[index] >= minimum && hand_[index] <= maximum) {
            fitting.push_back(codeOf(index));
        }
    }
    if (pick >= kPlainPicks || fitting.empty()) {
        return cardOf(pick);
    }
    return fitting[pick % fitting.size()];
}

uint8_t GameView::nextStockCard(uint8_t pick) {
    // The card is only looked at. It leaves the stock when observePutCard or observeSaoChuan reads
    // a record that carries it, so two builds with no record observed between them return the same
    // card.
    if (pick < kPlainPicks && !stock_.empty()) {
        return stock_.front();
    }
    return cardOf(pick);
}

// Builders ------------------------------------------------------------------------------------------

std::vector<ServerRecord> GameView::build(const Event& event) {
    // Each known kind yields one record and an unknown one an empty list. Most builders spread
    // their plain choices over the lower byte values and keep 240 and up for values that do not
    // fit a game.
    switch (event.kind) {
        case kDeal: return deal(event);
        case kTi: return ti(event);
        case kPao: return pao(event);
        case kWei: return wei(event);
        case kPeng: return peng(event);
        case kChi: return chi(event);
        case kOperateNotify: return operateNotify(event);
        case kOutCardNotify: return outCardNotify(event);
        case kSendCard: return sendCard(event);
        case kPutCard: return putCard(event);
        case kPassedCard: {
            // Repeating the centre card is the common case, since a pass is normally of the card
            // that lies there.
            const uint8_t card = event.b < 200 && centre_ != 0 ? centre_ : cardOf(event.b);
            return one(game(game_cmd::SUB_S_OUT_FOUL_CARD, peers::encode(peers::OutFoulCardRecord{chairOf(event.a), card})));
        }
        case kSaoChuan: {
            // The record holds the chair in one byte, so the 0x100 that pick 243 gives is sent as
            // chair 0.
            const uint16_t chair = event.a < 128 ? banker_ : chairOf(event.a);
            const peers::TwoSaoChuanRecord second{nextStockCard(event.b), static_cast<uint8_t>(chair), 0};
            return one(game(game_cmd::SUB_S_TWO_SAO_CHUAN, peers::encode(second)));
        }
        case kScores: {
            peers::UpdateScoreRecord scores;
            // The bytes are read as signed, so scores run from -1280 to 1270: 0xFF gives -10.
            scores.scores = {static_cast<int8_t>(event.a) * 10, static_cast<int8_t>(event.b) * 10,
                             static_cast<int8_t>(event.c) * 10};
            return one(game(game_cmd::SUB_S_UPDATE_SCORE, peers::encode(scores)));
        }
        case kTotals: {
            peers::UpdateDataRecord totals;
            totals.totals = {static_cast<int8_t>(event.a) * 10, static_cast<int8_t>(event.b) * 10,
                             static_cast<int8_t>(event.c) * 10};
            totals.pinghu = {static_cast<uint8_t>(event.a % 4), static_cast<uint8_t>(event.b % 4), 0};
            totals.zimo = {0, static_cast<uint8_t>(event.c % 3), 1};
            return one(game(game_cmd::SUB_S_UPDATE_DATA, peers::encode(totals)));
        }
        case kGameEnd: return gameEnd(event);
        case kStatusFree:
            return {{kMainFrame, room::kSubGameScene, peers::encode(peers::StatusFreeRecord{{}, chairOf(event.a)}), game_cmd::kStatusFree}};
        case kStatusPlay: return statusPlay(event);
        case kUserStatus:
        case kUserLeave:
        case kUserEnter:
        case kRoomInfo:
        case kDismissInfo:
        case kRoomEnd: return roomRecord(event);
        // The body goes out unshaped, under a sub command from 100 to 115.
        case kRawGame: return one(game(static_cast<uint16_t>(100 + event.a % 16), event.body));
        case kRawScene: {
            const uint8_t status = event.a != 0 ? game_cmd::kStatusPlay : game_cmd::kStatusFree;
            return {{kMainFrame, room::kSubGameScene, event.body, status}};
        }
        // b is the low byte and c the high byte of the sub command: 2 and 1 give 0x0102.
        case kRawRoom: return {{event.a, static_cast<uint16_t>(event.b | (event.c << 8)), event.body, 0}};
        default: return {};
    }
}

std::vector<ServerRecord> GameView::deal(const Event& event) {
    const uint16_t banker = event.a < kPlainPicks ? event.a % 3 : kNotChairs[event.a % 8];
    const std::vector<uint8_t> deck = shuffledDeck(static_cast<uint16_t>(event.b | (event.c << 8)));
    peers::GameStartRecord start;
    start.banker = banker;
    start.current = banker;
    // A banker in chair 0 gets 21 cards. For another banker the last slot keeps the record's
    // initial value, as observeDeal leaves the hand out of the comparisons when a seat that is not
    // the banker has a valid 21st card.
    std::copy_n(deck.begin(), banker == kLocalChair ? 21 : 20, start.cards.begin());
    // True for c from 0xE0 up, one value in eight. With c = 0xE0 the slot is 224 % 21 = 14, and b
    // = 0 puts 0x00 there.
    if ((event.c & 0xE0) == 0xE0) {
        start.cards[event.c % 21] = kNotCards[event.b % 8];  // a byte that is no card
    }
    return one(game(game_cmd::SUB_S_GAME_START, peers::encode(start)));
}

std::vector<ServerRecord> GameView::ti(const Event& event) {
    peers::TiCardRecord ti;
    // The local chair comes up for more than half of the bytes, because chairOf may return it as
    // well: 128 gives chair 0. The other weave builders choose their chair in the same way.
    ti.chair = event.a < 128 ? kLocalChair : chairOf(event.a);
    ti.keepsTurn = event.c & 1;
    if (ti.chair != kLocalChair) {
        ti.card = nextStockCard(event.b);
        ti.removed = 3;
        ti.ownFour = (event.c & 2) != 0;
        return one(game(game_cmd::SUB_S_USER_TI_CARD, peers::encode(ti)));
    }
    std::vector<uint8_t> fitting;
    // Lists the cards for which observeTi has a branch: those of a wei or kan, and those with at
    // least three in the hand.
    for (const Weave& weave : weaves_) {
        if (weave.kind == kActionWei || weave.kind == kActionKan) {
            fitting.push_back(weave.card);
        }
    }
    for (int index = 0; index < kCardIndexCount; ++index) {
        if (hand_[index] >= 3) {
            fitting.push_back(codeOf(index));
        }
    }
    ti.card = fitting.empty() || event.b >= kPlainPicks ? cardOf(event.b) : fitting[event.b % fitting.size()];
    // The validity test must come first, because an entry of kNotCards has no place among the
    // counts.
    const uint8_t count = logic().IsValidCard(ti.card) ? hand_[logic().SwitchToCardIndex(ti.card)] : 0;
    ti.removed = count;
    ti.ownFour = count != 3;
    return one(game(game_cmd::SUB_S_USER_TI_CARD, peers::encode(ti)));
}

std::vector<ServerRecord> GameView::pao(const Event& event) {
    peers::PaoCardRecord pao;
    pao.chair = event.a < 128 ? kLocalChair : chairOf(event.a);
    if (pao.chair != kLocalChair) {
        pao.card = event.b < 128 && centre_ != 0 ? centre_ : cardOf(event.b);
        pao.removed = 3;
        return one(game(game_cmd::SUB_S_USER_PAO_CARD, peers::encode(pao)));
    }
    std::vector<uint8_t> fromWeave;
    for (const Weave& weave : weaves_) {
        if (weave.kind == kActionWei || weave.kind == kActionKan || weave.kind == kActionPeng) {
            fromWeave.push_back(weave.card);
        }
    }
    // A pao made from a weave removes nothing from the hand, which is what observePao needs to
    // keep it comparable. Without such a weave, or for an even c, the pao takes three held cards.
    if (!fromWeave.empty() && (event.c & 1) != 0) {
        pao.card = fromWeave[event.b % fromWeave.size()];
        pao.removed = 0;
    } else {
        pao.card = heldCardWith(event.b, 3, 3);
        // From 240 up the number removed is off on purpose of the byte: 240 gives 0, 243 gives 3
        // and 244 gives 4, so the counts may part from the display.
        pao.removed = event.c < kPlainPicks ? 3 : event.c % 5;
    }
    return one(game(game_cmd::SUB_S_USER_PAO_CARD, peers::encode(pao)));
}

std::vector<ServerRecord> GameView::wei(const Event& event) {
    peers::WeiCardRecord wei;
    wei.chair = event.a < 128 ? kLocalChair : chairOf(event.a);
    const bool kan = (event.c & 1) != 0;
    // From 240 up the record is a wei whose kind says peng. observeWei then expects no card to
    // leave the display, so a hand that holds the card is no longer compared.
    wei.kind = event.c >= kPlainPicks ? kActionPeng : kan ? kActionKan : kActionWei;
    wei.card = wei.chair == kLocalChair ? heldCardWith(event.b, kan ? 3 : 2, kan ? 3 : 2) : nextStockCard(event.b);
    return one(game(game_cmd::SUB_S_USER_WEI_CARD, peers::encode(wei)));
}

std::vector<ServerRecord> GameView::peng(const Event& event) {
    peers::PengCardRecord peng;
    peng.chair = event.a < 128 ? kLocalChair : chairOf(event.a);
    if (peng.chair == kLocalChair) {
        // Exactly two held cards are asked for because a peng adds the centre card to a pair. The
        // test for a centre card stands before the lookup that uses it.
        peng.card = event.c < 128 && centre_ != 0 && hand_[logic().SwitchToCardIndex(centre_)] == 2
                        ? centre_
                        : heldCardWith(event.b, 2, 2);
    } else {
        peng.card = centre_ != 0 && event.b < 200 ? centre_ : cardOf(event.b);
    }
    return one(game(game_cmd::SUB_S_USER_PENG_CARD, peers::encode(peng)));
}

std::vector<ServerRecord> GameView::chi(const Event& event) {
    peers::ChiCardRecord chi;
    chi.chair = event.a < 128 ? kLocalChair : chairOf(event.a);
    chi.card = centre_ != 0 && event.b < 200 ? centre_ : cardOf(event.b);
    tagChiCardInfo options[kMaxChiCount] = {};
    // GetActionChiCard gets a copy through a pointer it may write to, so the picture's own counts
    // cannot change here.
    Counts counts = hand_;
    const uint8_t found = chi.chair == kLocalChair && logic().IsValidCard(chi.card)
                              ? logic().GetActionChiCard(counts.data(), chi.card, options)
                              : 0;
    if (found == 0) {
        // Another seat's chi, or one the hand cannot make: the card and its neighbours.
        const int index = logic().IsValidCard(chi.card) ? logic().SwitchToCardIndex(chi.card) : 0;
        // Keeps the three cards inside one run of ten: index 9 starts at 7 and gives 7, 8, 9, and
        // index 18 starts at 17 and gives 17, 18, 19.
        const int low = std::min(index % 10, 7) + (index / 10) * 10;
        chi.groups[0] = {codeOf(low), codeOf(low + 1), codeOf(low + 2)};
        if (!logic().IsValidCard(chi.card)) {
            // The groups were built around index 0 in this case, so the invalid card is written in
            // to make it part of the record.
            chi.groups[0][0] = chi.card;
        }
        return one(game(game_cmd::SUB_S_USER_CHI_CARD, peers::encode(chi)));
    }
    // One byte makes both choices. With c = 17, three options and two luo items, option 17 % 3 = 2
    // is taken and then item (17 / 8) % 2 = 0.
    const tagChiCardInfo& option = options[event.c % found];
    std::copy(std::begin(option.cbCardData), std::end(option.cbCardData), chi.groups[0].begin());
    if (option.cbLuoCount > 0) {
        const tagLuoItem& luo = option.LuoItemArray[(event.c / 8) % option.cbLuoCount];
        // The first group is already filled, so at most two more are copied, which keeps to the
        // limit of three that observeChi accepts.
        for (int g = 0; g < std::min<int>(luo.cbGroupCount, 2); ++g) {
            std::copy(std::begin(luo.cbLuoCard[g]), std::end(luo.cbLuoCard[g]), chi.groups[1 + g].begin());
            ++chi.groupCount;
        }
    }
    return one(game(game_cmd::SUB_S_USER_CHI_CARD, peers::encode(chi)));
}

std::vector<ServerRecord> GameView::operateNotify(const Event& event) {
    peers::OperateNotifyRecord offer;
    offer.card = event.b < 200 && centre_ != 0 ? centre_ : cardOf(event.b);
    // From 240 up, c % 24 is 0 to 15, so the bits of a land between bit 0 and bit 22 and may form
    // masks that kMasks does not have.
    offer.mask = event.c < kPlainPicks ? kMasks[event.c % 8] : static_cast<uint32_t>(event.a) << (event.c % 24);
    return one(game(game_cmd::SUB_S_OPERATE_NOTIFY, peers::encode(offer)));
}

std::vector<ServerRecord> GameView::outCardNotify(const Event& event) {
    peers::OutCardNotifyRecord notice;
    notice.chair = chairOf(event.a);
    notice.mustDiscard = event.b < 200 ? 1 : 0;
    return one(game(game_cmd::SUB_S_OUT_CARD_NOTIFY, peers::encode(notice)));
}

std::vector<ServerRecord> GameView::sendCard(const Event& event) {
    peers::SendCardRecord discard;
    discard.chair = chairOf(event.a);
    // Confirming the oldest discard the player sent is what lets observeSendCard match it. A card
    // that is not in unconfirmed_ makes the hand incomparable.
    if (discard.chair == kLocalChair && !unconfirmed_.empty() && event.b < 200) {
        discard.card = unconfirmed_.front();
    } else if (discard.chair == kLocalChair) {
        discard.card = cardOf(event.b);
    } else {
        discard.card = event.b < kPlainPicks ? codeOf(event.b) : cardOf(event.b);
    }
    return one(game(game_cmd::SUB_S_SEND_CARD, peers::encode(discard)));
}

std::vector<ServerRecord> GameView::putCard(const Event& event) {
    peers::PutCardRecord put;
    put.chair = chairOf(event.a);
    put.card = nextStockCard(event.b);
    put.shown = event.c < 200 ? 1 : 0;
    return one(game(game_cmd::SUB_S_PUT_CARD, peers::encode(put)));
}

std::vector<ServerRecord> GameView::gameEnd(const Event& event) {
    static constexpr uint32_t kKinds[] = {0, game_cmd::kHuZimo, game_cmd::kHuTianHu, game_cmd::kHuDiHu,
                                          game_cmd::kHuSanLongWuKan};
    peers::GameEndRecord end;
    // Below 100 the local player wins, from 100 to 169 chair 1 or 2, from 170 to 239 nobody, and
    // above that the winner is no valid chair.
    end.huUser = event.a < 100 ? kLocalChair : event.a < 170 ? static_cast<uint16_t>(1 + event.a % 2)
                                             : event.a < kPlainPicks ? kNoChair
                                                                    : kNotChairs[event.a % 8];
    end.dianPaoUser = event.b < 200 ? kNoChair : chairOf(event.b);
    end.huKind = kKinds[event.c % 5];
    end.huCard = end.huUser == kLocalChair && centre_ == 0 ? cardOf(event.b) : centre_;
    const int32_t stake = 10 + event.c % 30;
    for (int chair = 0; chair < 3; ++chair) {
        // The scores add up to zero: c = 5 makes the stake 15, so the winner gets 30 and the
        // others -15 each. Without a valid winner all three are 0.
        end.scores[chair] = end.huUser == chair ? 2 * stake : end.huUser < 3 ? -stake : 0;
    }
    // The other hands: a few cards of the stock each; the undrawn cards; the xing cards.
    std::size_t next = 0;
    std::size_t held = 0;
    for (int chair = 1; chair < 3; ++chair) {
        // Each hand gets three to eight cards, or what the stock still has. The inner minimum
        // keeps the unsigned subtraction from wrapping.
        const uint8_t count = static_cast<uint8_t>(std::min<std::size_t>(3 + event.c % 6, stock_.size() - std::min(next, stock_.size())));
        for (uint8_t i = 0; i < count; ++i) {
            end.handCards[held++] = stock_[next++];
        }
        end.handCounts[chair] = count;
    }
    // Starts after the cards given to the two hands, so no stock entry is used twice. With c = 10
    // and enough stock each hand takes 7, and the undrawn cards begin at entry 14.
    for (std::size_t i = next; i < stock_.size() && end.leftCount < kStockCards; ++i) {
        end.leftCards[end.leftCount++] = stock_[i];
    }
    // The xing cards are the first of the undrawn ones, up to three of them: c = 10 gives two,
    // with the values 1 and 2.
    for (int i = 0; i < event.c % 4 && i < end.leftCount; ++i) {
        end.xingCards[static_cast<std::size_t>(i)] = end.leftCards[static_cast<std::size_t>(i)];
        end.xingValues[static_cast<std::size_t>(i)] = 1 + i;
    }
    end.huXi = 15;
    end.totalHuXi = 15 + event.c % 10;
    if (end.huUser == kLocalChair) {
        // A copy again, since the grouping works through a pointer to counts that are not const.
        Counts counts = hand_;
        std::vector<tagWeaveItem> groups;
        logic().getHandWeaveCards(counts.data(), groups);
        for (const tagWeaveItem& group : groups) {
            if (end.weaveCount < peers::game::kEndWeaveSlots) {
                end.weaves[end.weaveCount++] = group;
            }
        }
    }
    return one(game(game_cmd::SUB_S_GAME_END, peers::encode(end)));
}

std::vector<ServerRecord> GameView::statusPlay(const Event& event) {
    peers::StatusPlayRecord play;
    // The remembered banker may be a value that is no chair, since deal and scene records can
    // carry one; the restored game then names chair 0.
    play.banker = banker_ < 3 ? banker_ : 0;
    play.current = event.a >= 200 && event.a < kPlainPicks ? kNoChair : chairOf(event.a);
    play.lastActed = static_cast<uint16_t>((event.a + 2) % 3);
    play.mustDiscard = event.b & 1;
    if ((event.b & 2) != 0) {
        // The two low bits of b already serve as flags, so the card comes from the bits above
        // them.
        play.centreCard = centre_ != 0 ? centre_ : codeOf(event.b >> 2);
        play.provider = static_cast<uint16_t>((event.a + 1) % 3);
    }
    play.actionMask = event.c < kPlainPicks ? kMasks[event.c % 8] : kActionChi;
    // The top bit marks the offer as answered, so an offer is open only for c below 128 with a
    // mask other than 0. The masks sent for 240 and up are thus always answered ones.
    play.operateAnswered = (event.c & 0x80) != 0 ? 1 : 0;
    if (inGame_) {
        std::copy(hand_.begin(), hand_.end(), play.hand.begin());
        for (const Weave& weave : weaves_) {
            const uint8_t slot = play.weaveCounts[kLocalChair];
            // Weaves without a valid card, such as those observeScene stored as card 0, are left
            // out, and so are those beyond the record's slots. The slot index is the running
            // count, so the kept weaves lie without gaps.
            if (slot >= peers::game::kSceneWeaveSlots || !logic().IsValidCard(weave.card)) {
                continue;
            }
            tagWeaveItem& item = play.weaves[kLocalChair][slot];
            item.dwWeaveKind = weave.kind;
            item.cbCenterCard = weave.card;
            item.cbCardCount = weave.kind == kActionTi || weave.kind == kActionPao ? 4 : 3;
            std::fill_n(item.cbCardData, item.cbCardCount, weave.card);
            ++play.weaveCounts[kLocalChair];
        }
    } else {
        // A game this client has not seen dealt: twenty cards of a deck of the bytes' order.
        const std::vector<uint8_t> deck = shuffledDeck(static_cast<uint16_t>(event.b | (event.c << 8)));
        for (int i = 0; i < 20; ++i) {
            // The hand is sent as counts per index, so the drawn cards are tallied instead of
            // copied.
            ++play.hand[logic().SwitchToCardIndex(deck[static_cast<std::size_t>(i)])];
        }
    }
    // The stock holds 19 cards after a deal; the picture's list holds every card the hand does not.
    play.leftCount = static_cast<uint8_t>(stock_.empty() ? kStockCards : std::min(stock_.size(), kStockCards));
    return {{kMainFrame, room::kSubGameScene, peers::encode(play), game_cmd::kStatusPlay}};
}

std::vector<ServerRecord> GameView::roomRecord(const Event& event) {
    switch (event.kind) {
        case kUserStatus: {
            const uint32_t user = userOf(event.a);
            // The chair follows from the user: 0 for the local player, 2 for 1003 and 1 for anyone
            // else, so 1999 claims the chair of 1002.
            uint16_t chair = user == kOwnUserId ? kLocalChair : user == 1003 ? 2 : 1;
            static constexpr uint8_t kStatuses[] = {2, 3, 5, 6, 5, 3, 2, 5};
            uint8_t status = kStatuses[event.b % 8];
            if (event.b >= kPlainPicks) {
                status = static_cast<uint8_t>(event.b % 2);  // free or none: the user stands up
            }
            uint16_t table = kTableId;
            if (event.c >= kPlainPicks) {
                // Here c is at least 240, so chairOf returns an entry of kNotChairs. For the local
                // player this sets seatMoved_, even when an even c keeps the table the same.
                chair = chairOf(event.c);
                table = event.c % 2 == 0 ? kTableId : 0xFFFF;
            }
            return {{kMainUser, room::kSubUserStatus, peers::FakeRoomServer::userStatus(user, table, chair, status), 0}};
        }
        case kUserLeave: {
            // The modulo 6 limits plain picks to the other two players; the local player leaves
            // only for 240 and up.
            const uint32_t user = event.a >= kPlainPicks ? kOwnUserId : userOf(event.a % 6);
            return {{kMainUser, room::kSubUserLeave, peers::FakeRoomServer::userLeave(user), 0}};
        }
        case kUserEnter: {
            const uint32_t user = event.a % 2 == 0 ? 1002 : 1003;
            static constexpr uint8_t kStatuses[] = {2, 3, 5, 6};
            const peers::FakeRoomUser entering = roomUser(user, user == 1002 ? 1 : 2, kStatuses[event.b % 4]);
            return {{kMainUser, room::kSubUserEnter, peers::FakeRoomServer::userRecord(entering), 0}};
        }
        case kRoomInfo: {
            peers::FakeRoomServer::PrivateRoomInfo info;
            info.roomKind = event.a % 4 == 3 ? 1 : 0;
            // Only the five low bits of the rules vary: b = 1 turns 0x055 into 0x054.
            info.playRule = 0x055 ^ (event.b & 0x1F);
            info.playedCount = event.c % 4;
            // The number is fixed because Expectations starts its count of games afresh when a
            // room info names another room.
            info.roomNumber = 123456;
            info.creatorUserId = event.a % 2 == 0 ? kOwnUserId : 1002;
            info.totalCount = 3;
            return {{kMainPrivate, room::kSubPrivateRoomInfo, peers::FakeRoomServer::privateRoomInfo(info), 0}};
        }
        case kDismissInfo: {
            std::vector<uint32_t> agree;
            std::vector<uint32_t> reject;
            for (uint32_t chair = 0; chair < 3; ++chair) {
                // Agreement wins when both bytes have the chair's bit. With a = 1 and b = 3, chair
                // 0 agrees, chair 1 rejects and chair 2 is in neither list.
                if ((event.a >> chair) & 1) {
                    agree.push_back(chair);
                } else if ((event.b >> chair) & 1) {
                    reject.push_back(chair);
                }
            }
            return {{kMainPrivate, room::kSubPrivateDismiss, peers::FakeRoomServer::dismissInfo(agree, reject, event.c & 1), 0}};
        }
        // Of the kinds that build() passes on, only kRoomEnd arrives here. The first chair's score
        // is never negative and the other two are never positive: 10, 10, 10 gives 100, -50, -50.
        default:
            return {{kMainPrivate, room::kSubPrivateEnd,
                     peers::FakeRoomServer::privateEnd({event.a * 10, -event.b * 5, -event.c * 5}, {1, 2, 3}), 0}};
    }
}

}  // namespace fuzzing::sequence
