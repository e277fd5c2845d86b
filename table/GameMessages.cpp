/*
 * Turns raw game records into checked structs for the table, and packs or unpacks the player's
 * operate answer. The overload of read is picked by the type of its output argument: it compares
 * the size, takes the fields in wire order through a ByteReader, then tests them. Records with
 * fields that can be refused are built in a local copy and assigned to the output at the end, so a
 * refused record leaves the caller's struct as it was. A bad field has one of two outcomes: refuse
 * drops the record, while the tidy functions log it and repair or blank what cannot be shown. The
 * order of the reads is the record layout, so moving one line shifts every field after it.
 */
#include "table/GameMessages.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "rules/CGameLogic.h"
#include "rules/WeaveItemBytes.h"

namespace game_records {

namespace {

using game_cmd::kGamePlayers;

// The limit for one card index, itself allowed: a count of 4 passes countsInRange and 5 fails it.
constexpr uint8_t kMaxCopiesOfACard = 4;
// Bounds both the loop over a weave's places and the card count that a game end may keep.
constexpr uint8_t kMaxWeaveCards = 4;

// The match is exact, so a longer record is turned away as well as a shorter one. A negative size
// is caught before the cast, which would turn it into a huge unsigned number.
bool sizeIs(const char* record, int size, std::size_t expected) {
    if (size >= 0 && static_cast<std::size_t>(size) == expected) {
        return true;
    }
    ZK_LOGW("ZKMJGameScence: %s of %d bytes dropped (%zu expected)", record, size, expected);
    return false;
}

bool isCard(uint8_t code) { return CGameLogic::getInstance()->IsValidCard(code); }
// A code of 0 stands for "no card", so fields that may be empty are tested with this and fields
// that must name a card with isCard.
bool isCardOrNone(uint8_t code) { return code == 0 || isCard(code); }

// Takes every slot whether or not a weave is in use, since the slots have a fixed place in the
// record. The reader has to end up behind the last slot for the next field to be read correctly.
void readWeaves(framework::ByteReader& in, tagWeaveItem* weaves, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t bytes[kWeaveItemByteCount] = {};
        in.bytes(bytes, sizeof(bytes));
        readWeaveItem(bytes, sizeof(bytes), weaves[i]);
    }
}

// Counts by card index: no card more often than it is in the deck.
bool countsInRange(const uint8_t (&counts)[kCardIndexCount]) {
    for (uint8_t count : counts) {
        if (count > kMaxCopiesOfACard) {
            return false;
        }
    }
    return true;
}

// Used for the log text of a refusal. The sum is wider than the counts because these may be
// nonsense: three counts of 100 give 300 here, where a uint8_t would wrap to 44.
unsigned total(const uint8_t (&counts)[kCardIndexCount]) {
    unsigned sum = 0;
    for (uint8_t count : counts) {
        sum += count;
    }
    return sum;
}

// A field read as it came is noted in the log; the record still goes on.
void note(const char* record, const char* field, unsigned value, const char* kept) {
    // The counterpart of refuse: it logs the value and what was done about it, but changes nothing
    // itself. Callers log before they overwrite the field, so that the value that arrived is the
    // one shown.
    ZK_LOGW("ZKMJGameScence: %s: %s %u out of range, %s", record, field, value, kept);
}

// A weave's places that hold no card are shown empty.
void blankNonCards(const char* record, tagWeaveItem& weave) {
    // The count is bounded here as well because a weave of a play status arrives with its count
    // unchecked. A count of 7 looks at four places and stays 7 in the record.
    const uint8_t places = weave.cbCardCount < kMaxWeaveCards ? weave.cbCardCount : kMaxWeaveCards;
    for (uint8_t k = 0; k < places; ++k) {
        if (!isCard(weave.cbCardData[k])) {
            note(record, "weave card", weave.cbCardData[k], "its place left empty");
            weave.cbCardData[k] = 0;
        }
    }
}

// The first `count` entries of `cards` that are cards, in their order; returns how many.
uint16_t keepCards(const char* record, const char* field, uint8_t* cards, uint16_t count) {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (isCard(cards[i])) {
            // Compacts in place; kept cannot run ahead of i, so no entry is overwritten before it
            // has been looked at. For five entries card, junk, card, card, junk the three cards
            // move to the front and 3 is returned.
            cards[kept++] = cards[i];
        }
    }
    if (kept != count) {
        ZK_LOGW("ZKMJGameScence: %s: %u %s entries are no card, left out", record,
                static_cast<unsigned>(count - kept), field);
    }
    // Clears the tail, which still holds old entries after the compaction. In the example of five,
    // the last two places become 0.
    std::fill(cards + kept, cards + count, uint8_t{0});
    return kept;
}

// The xing cards up to the first 0, less those that are no card (with their values).
void keepXingCards(CMD_S_GameEnd& end) {
    // Cards and values are two parallel arrays, so both move together or a value would end up
    // beside the wrong card. Cards A, junk, B, 0 with values 2, 5, 1 become A, B with 2, 1, and
    // the rest is zeroed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < CMD_S_GameEnd::kMaxXingCards && end.cbXingCards[i] != 0; ++i) {
        if (!isCard(end.cbXingCards[i])) {
            note("CMD_S_GameEnd", "xing card", end.cbXingCards[i], "left out");
            continue;
        }
        end.cbXingCards[kept] = end.cbXingCards[i];
        end.lXingValues[kept] = end.lXingValues[i];
        ++kept;
    }
    for (std::size_t i = kept; i < CMD_S_GameEnd::kMaxXingCards; ++i) {
        end.cbXingCards[i] = 0;
        end.lXingValues[i] = 0;
    }
}

// A game end is shown as far as it can be: the server waits for this client's ready after it,
// so a field that cannot be shown is left out or held to its array, never a reason to drop the
// whole record. Chairs that are no chair stay as they came; the table indexes nothing with them.
void tidyGameEnd(CMD_S_GameEnd& end) {
    const char* name = "CMD_S_GameEnd";
    if (!isChairOrNone(end.wHuUser)) {
        note(name, "wHuUser", end.wHuUser, "no winner shown");
    }
    if (!isChairOrNone(end.wDianPaoUser)) {
        note(name, "wDianPaoUser", end.wDianPaoUser, "no discarder shown");
    }
    if (!isCardOrNone(end.cbHuCard)) {
        note(name, "cbHuCard", end.cbHuCard, "no winning card shown");
        end.cbHuCard = 0;
    }
    // The count has to be held to the array before keepCards runs, because keepCards trusts it as
    // its loop bound.
    if (end.wLeftCount > CMD_S_GameEnd::kMaxLeftCards) {
        note(name, "wLeftCount", end.wLeftCount, "held to the list");
        end.wLeftCount = CMD_S_GameEnd::kMaxLeftCards;
    }
    // The count shrinks to the number of real cards, so it matches the compacted list again.
    end.wLeftCount = keepCards(name, "left card", end.cbLeftCards, end.wLeftCount);
    unsigned handCards = 0;
    for (uint8_t& count : end.cbHandCount) {
        // The chairs share one list of hand cards, and room is what the chairs before this one
        // have left of it. As held is at most room, the running sum cannot pass kMaxHandCards and
        // this unsigned subtraction cannot wrap. Once the list is used up, the remaining chairs
        // get 0.
        const unsigned room = CMD_S_GameEnd::kMaxHandCards - handCards;
        const unsigned held = std::min<unsigned>({count, kMaxHandCardCount, room});
        if (held != count) {
            note(name, "cbHandCount", count, "held to the hand cards listed");
            // The loop variable is a reference, so this corrects the count inside the record.
            count = static_cast<uint8_t>(held);
        }
        handCards += held;
    }
    keepXingCards(end);
    // Comes before the loop below, which uses the count to index WeaveItems.
    if (end.cbWeaveCount > CMD_S_GameEnd::kMaxWeaves) {
        note(name, "cbWeaveCount", end.cbWeaveCount, "held to the list");
        end.cbWeaveCount = CMD_S_GameEnd::kMaxWeaves;
    }
    for (std::size_t i = 0; i < end.cbWeaveCount; ++i) {
        tagWeaveItem& weave = end.WeaveItems[i];
        if (weave.cbCardCount > kMaxWeaveCards) {
            note(name, "weave cbCardCount", weave.cbCardCount, "held to four");
            weave.cbCardCount = kMaxWeaveCards;
        }
        blankNonCards(name, weave);
    }
}

// Changes nothing and stops at the first bad field. A restored game depends on these values, so a
// bad one drops the whole record, unlike in a game end.
bool checkStatusPlay(const CMD_S_StatusPlay& play) {
    const char* name = "CMD_S_StatusPlay";
    // The banker must be a real chair, while the three users tested next may also be none.
    if (!isChair(play.wBankerUser)) {
        return refuse(name, "wBankerUser", play.wBankerUser);
    }
    if (!isChairOrNone(play.wCurrentUser)) {
        return refuse(name, "wCurrentUser", play.wCurrentUser);
    }
    if (!isChairOrNone(play.wLastUser)) {
        return refuse(name, "wLastUser", play.wLastUser);
    }
    if (!isChairOrNone(play.wOutCardUser)) {
        return refuse(name, "wOutCardUser", play.wOutCardUser);
    }
    if (!isCardOrNone(play.cbOutCardData)) {
        return refuse(name, "cbOutCardData", play.cbOutCardData);
    }
    if (play.cbLeftCardCount > CMD_S_GameEnd::kMaxLeftCards) {
        return refuse(name, "cbLeftCardCount", play.cbLeftCardCount);
    }
    // A banker's 21 cards and a second sao chuan card make 22: only the copies of each card
    // are bounded, as the deck bounds them.
    if (!countsInRange(play.cbCardIndex)) {
        // The number logged is the size of the whole hand, not the count that failed: thirteen
        // cards with five of one kind are logged as 13.
        return refuse(name, "hand count", total(play.cbCardIndex));
    }
    for (int chair = 0; chair < kGamePlayers; ++chair) {
        if (!countsInRange(play.cbFoulCardIndex[chair])) {
            // Here the value logged is the chair, which tells whose passed cards were wrong.
            return refuse(name, "passed-card count of chair", static_cast<unsigned>(chair));
        }
    }
    return true;
}

// A chair listing more weaves than a seat shows keeps the weaves it had (the seat refuses the
// count), and a weave place that holds no card is shown empty: neither is a reason to drop
// the rest of the game.
void tidyStatusPlay(CMD_S_StatusPlay& play) {
    for (int chair = 0; chair < kGamePlayers; ++chair) {
        // Bounds the loop to the slots that exist; the count in the record is left as it came.
        const std::size_t slots = std::min<std::size_t>(play.cbWeaveCount[chair], CMD_S_StatusPlay::kWeaveSlots);
        for (std::size_t i = 0; i < slots; ++i) {
            blankNonCards("CMD_S_StatusPlay", play.WeaveItemArray[chair][i]);
        }
    }
}

}  // namespace

// Returns false in every case, so a check can log and fail in one return statement. The helpers
// above call it before this definition, so its declaration has to stay in the header.
bool refuse(const char* record, const char* field, unsigned value) {
    ZK_LOGW("ZKMJGameScence: %s dropped, %s %u out of range", record, field, value);
    return false;
}

// Dealt bytes that are no card do not cause a refusal: they are kept in the record and left out of
// the count below.
bool read(const void* data, int size, CMD_S_GameStart& out) {
    if (!sizeIs("CMD_S_GameStart", size, CMD_S_GameStart::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_GameStart record;
    record.wBankerUser = in.u16();
    record.wCurrentUser = in.u16();
    in.bytes(record.cbCardData, sizeof(record.cbCardData));
    in.bytes(record.cbChairValue, sizeof(record.cbChairValue));
    if (!isChair(record.wBankerUser)) {
        return refuse("CMD_S_GameStart", "wBankerUser", record.wBankerUser);
    }
    if (!isChairOrNone(record.wCurrentUser)) {
        return refuse("CMD_S_GameStart", "wCurrentUser", record.wCurrentUser);
    }
    // The bytes that are cards, counted as the hand will count them: no card more often than
    // the deck holds it.
    uint8_t counts[kCardIndexCount] = {};
    for (uint8_t card : record.cbCardData) {
        if (isCard(card)) {
            // The test for a card comes first because the index is used directly on counts. Five
            // equal cards bring one entry to 5, and the start is refused.
            ++counts[CGameLogic::getInstance()->SwitchToCardIndex(card)];
        }
    }
    if (!countsInRange(counts)) {
        return refuse("CMD_S_GameStart", "dealt cards", total(counts));
    }
    out = record;
    return true;
}

// Nothing can be refused once the size fits, so the fields go straight into the output and are
// passed on as they came.
bool read(const void* data, int size, CMD_S_OperateNotify& out) {
    if (!sizeIs("CMD_S_OperateNotify", size, CMD_S_OperateNotify::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    out.wReserved = in.u16();
    out.cbActionCard = in.u8();
    out.dwActionMask = in.u32();
    return true;
}

bool read(const void* data, int size, CMD_S_OutCardNotify& out) {
    if (!sizeIs("CMD_S_OutCardNotify", size, CMD_S_OutCardNotify::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_OutCardNotify record;
    record.bOutCard = in.u8();
    record.wOutCardUser = in.u16();
    if (!isChair(record.wOutCardUser)) {
        return refuse("CMD_S_OutCardNotify", "wOutCardUser", record.wOutCardUser);
    }
    out = record;
    return true;
}

bool read(const void* data, int size, CMD_S_SendCard& out) {
    if (!sizeIs("CMD_S_SendCard", size, CMD_S_SendCard::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_SendCard record;
    record.wOutCardUser = in.u16();
    record.cbOutCardData = in.u8();
    if (!isChair(record.wOutCardUser)) {
        return refuse("CMD_S_SendCard", "wOutCardUser", record.wOutCardUser);
    }
    // A discard is open to everyone, so 0 is refused here, unlike in a draw.
    if (!isCard(record.cbOutCardData)) {
        return refuse("CMD_S_SendCard", "cbOutCardData", record.cbOutCardData);
    }
    out = record;
    return true;
}

bool read(const void* data, int size, CMD_S_PutCard& out) {
    if (!sizeIs("CMD_S_PutCard", size, CMD_S_PutCard::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_PutCard record;
    record.cbCardData = in.u8();
    record.wCurrentUser = in.u16();
    record.cbShow = in.u8();
    // A draw may come masked (no card) to the players who may not see it.
    if (!isCardOrNone(record.cbCardData)) {
        return refuse("CMD_S_PutCard", "cbCardData", record.cbCardData);
    }
    if (!isChair(record.wCurrentUser)) {
        return refuse("CMD_S_PutCard", "wCurrentUser", record.wCurrentUser);
    }
    out = record;
    return true;
}

bool read(const void* data, int size, CMD_S_OutFoulCard& out) {
    if (!sizeIs("CMD_S_OutFoulCard", size, CMD_S_OutFoulCard::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_OutFoulCard record;
    record.wChairID = in.u16();
    record.cbCardData = in.u8();
    if (!isChair(record.wChairID)) {
        return refuse("CMD_S_OutFoulCard", "wChairID", record.wChairID);
    }
    if (!isCard(record.cbCardData)) {
        return refuse("CMD_S_OutFoulCard", "cbCardData", record.cbCardData);
    }
    out = record;
    return true;
}

bool read(const void* data, int size, CMD_S_TwoSaoChuan& out) {
    if (!sizeIs("CMD_S_TwoSaoChuan", size, CMD_S_TwoSaoChuan::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_TwoSaoChuan record;
    record.cbCardData = in.u8();
    // The chair is a single byte in this record, where the other records use two.
    record.cbChairID = in.u8();
    record.cbReserved = in.u8();
    if (!isCard(record.cbCardData)) {
        return refuse("CMD_S_TwoSaoChuan", "cbCardData", record.cbCardData);
    }
    if (!isChair(record.cbChairID)) {
        return refuse("CMD_S_TwoSaoChuan", "cbChairID", record.cbChairID);
    }
    out = record;
    return true;
}

bool read(const void* data, int size, CMD_S_UpdateScore& out) {
    if (!sizeIs("CMD_S_UpdateScore", size, CMD_S_UpdateScore::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    // Scores are signed and any value is accepted; the size is the only condition.
    for (int32_t& score : out.lScore) {
        score = in.i32();
    }
    return true;
}

bool read(const void* data, int size, CMD_S_UpdateData& out) {
    if (!sizeIs("CMD_S_UpdateData", size, CMD_S_UpdateData::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    for (int32_t& score : out.lTotalScore) {
        score = in.i32();
    }
    // The four-byte fan xing values lie between two groups of byte counters, so these reads cannot
    // be regrouped by type.
    in.bytes(out.cbPingHu, 3);
    in.bytes(out.cbZimo, 3);
    in.bytes(out.cbDianPao, 3);
    for (int32_t& xing : out.lFanXing) {
        xing = in.i32();
    }
    in.bytes(out.cbTianHu, 3);
    in.bytes(out.cbDiHu, 3);
    in.bytes(out.cbSanLongWuKan, 3);
    return true;
}

bool read(const void* data, int size, CMD_S_GameEnd& out) {
    if (!sizeIs("CMD_S_GameEnd", size, CMD_S_GameEnd::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_GameEnd record;
    // Skipped bytes are not kept, but they must be stepped over for the fields behind them to line
    // up.
    in.skip(1);
    record.dwHuKind = in.u32();
    record.cbHuCard = in.u8();
    record.wHuUser = in.u16();
    in.skip(2);
    record.wDianPaoUser = in.u16();
    in.bytes(record.cbLeftCards, sizeof(record.cbLeftCards));
    for (int32_t& score : record.lScore) {
        score = in.i32();
    }
    in.bytes(record.cbHandCount, sizeof(record.cbHandCount));
    in.bytes(record.cbHandCards, sizeof(record.cbHandCards));
    // This count comes after the cards it belongs to, as cbWeaveCount comes after its weaves. The
    // arrays are therefore read in full, and the counts are applied once the whole record is in.
    record.wLeftCount = in.u16();
    in.bytes(record.cbXingCards, sizeof(record.cbXingCards));
    for (int32_t& value : record.lXingValues) {
        value = in.i32();
    }
    record.lHuDuo = in.i32();
    record.lTotalHuDuo = in.i32();
    readWeaves(in, record.WeaveItems, CMD_S_GameEnd::kMaxWeaves);
    record.cbWeaveCount = in.u8();
    // Repairs and cannot fail, so a game end of the right size is always delivered.
    tidyGameEnd(record);
    out = record;
    return true;
}

bool read(const void* data, int size, CMD_S_StatusFree& out) {
    if (!sizeIs("CMD_S_StatusFree", size, CMD_S_StatusFree::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    in.skip(4);
    const uint16_t banker = in.u16();
    // Before the first game of a room the server may name no banker yet.
    if (!isChairOrNone(banker)) {
        return refuse("CMD_S_StatusFree", "wBankerUser", banker);
    }
    out.wBankerUser = banker;
    return true;
}

bool read(const void* data, int size, CMD_S_StatusPlay& out) {
    if (!sizeIs("CMD_S_StatusPlay", size, CMD_S_StatusPlay::kSize)) {
        return false;
    }
    framework::ByteReader in(data, static_cast<std::size_t>(size));
    CMD_S_StatusPlay record;
    in.skip(4);
    record.wBankerUser = in.u16();
    record.wCurrentUser = in.u16();
    record.wLastUser = in.u16();
    record.cbMustOutCard = in.u8();
    record.wOutCardUser = in.u16();
    record.cbOutCardData = in.u8();
    record.cbLeftCardCount = in.u8();
    in.bytes(record.cbCardIndex, sizeof(record.cbCardIndex));
    in.skip(3);
    for (auto& counts : record.cbFoulCardIndex) {
        in.bytes(counts, sizeof(counts));
    }
    // The weave counts are known before the weaves here, yet all slots are still read, because the
    // response flag and action mask follow at a fixed distance.
    in.bytes(record.cbWeaveCount, sizeof(record.cbWeaveCount));
    for (auto& weaves : record.WeaveItemArray) {
        readWeaves(in, weaves, CMD_S_StatusPlay::kWeaveSlots);
    }
    record.bResponse = in.u8();
    record.dwActionMask = in.u32();
    in.bytes(record.cbChairValue, sizeof(record.cbChairValue));
    // Checking comes before tidying, so a record that is dropped anyway is not repaired or logged
    // for its weaves.
    if (!checkStatusPlay(record)) {
        return false;
    }
    tidyStatusPlay(record);
    out = record;
    return true;
}

std::array<uint8_t, CMD_C_OperateCard::kSize> write(const CMD_C_OperateCard& answer) {
    framework::ByteWriter outBytes(CMD_C_OperateCard::kSize);
    // One byte, four bytes, one byte, in the order in which readOperateCard takes them back; the
    // two must change together.
    outBytes.u8(answer.cbChiKind).u32(answer.dwOperateCode).u8(answer.cbLuoKind);
    std::array<uint8_t, CMD_C_OperateCard::kSize> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = outBytes.data()[i];
    }
    return bytes;
}

// The array reference fixes the length at compile time, so there is no size to test and no failure
// to report.
CMD_C_OperateCard readOperateCard(const uint8_t (&bytes)[CMD_C_OperateCard::kSize]) {
    framework::ByteReader in(bytes, sizeof(bytes));
    CMD_C_OperateCard answer;
    answer.cbChiKind = in.u8();
    answer.dwOperateCode = in.u32();
    answer.cbLuoKind = in.u8();
    return answer;
}

}  // namespace game_records
