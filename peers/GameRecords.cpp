/*
 * Converts between game records and the byte bodies of network messages, and turns client frames
 * into short readable text. The encoders write field after field without padding, so the order of
 * the calls is the wire layout. For a GameMessage, encode gives the body, subCommandOf the number
 * to send it under and nameOf a label; the last two look up one table by variant index. The
 * parsers return nothing unless the body has exactly the expected size. The describe functions
 * fall back to hex for frames they do not recognise. No state is kept between calls.
 */
#include "peers/GameRecords.h"

#include <cstdio>
#include <iterator>

#include "peers/CardNames.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "rules/WeaveItemBytes.h"

namespace peers {

using framework::ByteReader;
using framework::ByteWriter;

namespace {

// Writes the whole array without a length in front; the reader has to know N.
template <std::size_t N>
void putBytes(ByteWriter& out, const std::array<uint8_t, N>& values) {
    out.bytes(values.data(), values.size());
}

// Goes value by value through i32 instead of copying memory, so the byte order stays the writer's
// decision.
template <std::size_t N>
void putInts(ByteWriter& out, const std::array<int32_t, N>& values) {
    for (int32_t value : values) {
        out.i32(value);
    }
}

void putWeave(ByteWriter& out, const tagWeaveItem& weave) {
    // Zeroed first, so a byte that writeWeaveItem leaves untouched goes out as 0 and not as stack
    // content.
    uint8_t bytes[kWeaveItemByteCount] = {};
    writeWeaveItem(weave, bytes, sizeof(bytes));
    out.bytes(bytes, sizeof(bytes));
}

}  // namespace

std::vector<uint8_t> encode(const GameStartRecord& record) {
    ByteWriter out(game::kGameStartSize);
    out.u16(record.banker).u16(record.current);
    putBytes(out, record.cards);
    putBytes(out, record.chairValues);
    return out.take();
}

// The body is 8 bytes: 2 for the chair, 1 each for card and removed, 2 for copyValue, 1 each for
// the two flags.
std::vector<uint8_t> encode(const TiCardRecord& record) {
    ByteWriter out(game::kTiCardSize);
    out.u16(record.chair).u8(record.card).u8(record.removed).u16(record.copyValue);
    out.u8(record.keepsTurn).u8(record.ownFour);
    return out.take();
}

// Has the same first 6 bytes as the TiCardRecord body, but ends there without the two flags.
std::vector<uint8_t> encode(const PaoCardRecord& record) {
    ByteWriter out(game::kPaoCardSize);
    out.u16(record.chair).u8(record.card).u8(record.removed).u16(record.copyValue);
    return out.take();
}

// Here a 4-byte kind follows the card, so copyValue starts at offset 7 and the body is 9 bytes.
std::vector<uint8_t> encode(const WeiCardRecord& record) {
    ByteWriter out(game::kWeiCardSize);
    out.u16(record.chair).u8(record.card).u32(record.kind).u16(record.copyValue);
    return out.take();
}

std::vector<uint8_t> encode(const PengCardRecord& record) {
    ByteWriter out(game::kPengCardSize);
    out.u16(record.chair).u8(record.card).u32(record.kind).u16(record.copyValue);
    return out.take();
}

std::vector<uint8_t> encode(const ChiCardRecord& record) {
    ByteWriter out(game::kChiCardSize);
    out.u16(record.chair).u8(record.card).u8(record.groupCount);
    // Every group is written, whatever groupCount says. This keeps copyValue at a fixed offset;
    // the reader uses groupCount to tell how many groups count.
    for (const CardGroup& group : record.groups) {
        putBytes(out, group);
    }
    out.u16(record.copyValue);
    return out.take();
}

std::vector<uint8_t> encode(const OperateNotifyRecord& record) {
    ByteWriter out(game::kOperateNotifySize);
    out.u16(record.unread).u8(record.card).u32(record.mask);
    return out.take();
}

// The flag comes before the chair here, unlike in the records that open with the chair.
std::vector<uint8_t> encode(const OutCardNotifyRecord& record) {
    ByteWriter out(game::kOutCardNotifySize);
    out.u8(record.mustDiscard).u16(record.chair);
    return out.take();
}

std::vector<uint8_t> encode(const SendCardRecord& record) {
    ByteWriter out(game::kSendCardSize);
    out.u16(record.chair).u8(record.card);
    return out.take();
}

// The card comes first and the chair starts at offset 1. SendCardRecord has these two the other
// way round, so the bodies are not interchangeable.
std::vector<uint8_t> encode(const PutCardRecord& record) {
    ByteWriter out(game::kPutCardSize);
    out.u8(record.card).u16(record.chair).u8(record.shown);
    return out.take();
}

std::vector<uint8_t> encode(const GameEndRecord& record) {
    ByteWriter out(game::kGameEndSize);
    out.u8(record.head).u32(record.huKind).u8(record.huCard).u16(record.huUser);
    out.u16(record.unread8).u16(record.dianPaoUser);
    // The arrays go out at full length even when fewer cards are in use; handCounts and leftCount
    // travel beside them as separate fields.
    putBytes(out, record.leftCards);
    putInts(out, record.scores);
    putBytes(out, record.handCounts);
    putBytes(out, record.handCards);
    out.u16(record.leftCount);
    putBytes(out, record.xingCards);
    putInts(out, record.xingValues);
    out.i32(record.huXi).i32(record.totalHuXi);
    // All weave slots are written, used or not, and the count follows them instead of leading. A
    // reader must step over the full block to reach weaveCount.
    for (const tagWeaveItem& weave : record.weaves) {
        putWeave(out, weave);
    }
    out.u8(record.weaveCount);
    return out.take();
}

std::vector<uint8_t> encode(const OutFoulCardRecord& record) {
    ByteWriter out(game::kOutFoulCardSize);
    out.u16(record.chair).u8(record.card);
    return out.take();
}

// The chair takes one byte here, while the other records with a chair field use two.
std::vector<uint8_t> encode(const TwoSaoChuanRecord& record) {
    ByteWriter out(game::kTwoSaoChuanSize);
    out.u8(record.card).u8(record.chair).u8(record.unread);
    return out.take();
}

std::vector<uint8_t> encode(const UpdateScoreRecord& record) {
    ByteWriter out(game::kUpdateScoreSize);
    putInts(out, record.scores);
    return out.take();
}

std::vector<uint8_t> encode(const UpdateDataRecord& record) {
    ByteWriter out(game::kUpdateDataSize);
    // The int32 arrays and the byte arrays alternate, so the groups cannot be reordered by type
    // without shifting the offsets.
    putInts(out, record.totals);
    putBytes(out, record.pinghu);
    putBytes(out, record.zimo);
    putBytes(out, record.dianpao);
    putInts(out, record.xing);
    putBytes(out, record.tianhu);
    putBytes(out, record.dihu);
    putBytes(out, record.sanLongWuKan);
    return out.take();
}

std::vector<uint8_t> encode(const StatusFreeRecord& record) {
    ByteWriter out(game::kStatusFreeSize);
    putBytes(out, record.head);
    out.u16(record.banker);
    return out.take();
}

// Everything has a fixed width, so a table with few weaves gives a body as long as a full one.
// Reordering any call moves all the fields after it.
std::vector<uint8_t> encode(const StatusPlayRecord& record) {
    ByteWriter out(game::kStatusPlaySize);
    putBytes(out, record.head);
    out.u16(record.banker).u16(record.current).u16(record.lastActed).u8(record.mustDiscard);
    out.u16(record.provider).u8(record.centreCard).u8(record.leftCount);
    putBytes(out, record.hand);
    putBytes(out, record.unread35);
    for (const IndexCounts& passed : record.passed) {
        putBytes(out, passed);
    }
    putBytes(out, record.weaveCounts);
    // The order is chair by chair, and within a chair slot by slot; weaveCounts, written just
    // before, belongs to the same chairs.
    for (const auto& chairWeaves : record.weaves) {
        for (const tagWeaveItem& weave : chairWeaves) {
            putWeave(out, weave);
        }
    }
    out.u8(record.operateAnswered).u32(record.actionMask);
    putBytes(out, record.chairValues);
    return out.take();
}

std::vector<uint8_t> encode(const GameMessage& message) {
    // The lambda is instantiated once per alternative, so overload resolution picks the matching
    // encoder at compile time.
    return std::visit([](const auto& record) { return encode(record); }, message);
}

namespace {

struct MessageKind {
    uint16_t sub;
    const char* name;
};

// In the order of the GameMessage alternatives.
constexpr MessageKind kMessageKinds[] = {
    {game::kSubGameStart, "gameStart"},
    {game::kSubTiCard, "ti"},
    {game::kSubPaoCard, "pao"},
    {game::kSubWeiCard, "wei"},
    {game::kSubPengCard, "peng"},
    {game::kSubChiCard, "chi"},
    {game::kSubOperateNotify, "operateNotify"},
    {game::kSubOutCardNotify, "outCardNotify"},
    {game::kSubSendCard, "sendCard"},
    {game::kSubPutCard, "putCard"},
    {game::kSubGameEnd, "gameEnd"},
    {game::kSubOutFoulCard, "outFoulCard"},
    {game::kSubTwoSaoChuan, "twoSaoChuan"},
    {game::kSubUpdateScore, "updateScore"},
    {game::kSubUpdateData, "updateData"},
};
// Catches a missing or surplus row, but not two rows in the wrong order. A new alternative needs
// its row at the same position as in the variant, or messages go out under another sub-command.
static_assert(std::size(kMessageKinds) == std::variant_size_v<GameMessage>);

}  // namespace

uint16_t subCommandOf(const GameMessage& message) {
    return kMessageKinds[message.index()].sub;
}

const char* nameOf(const GameMessage& message) {
    return kMessageKinds[message.index()].name;
}

// Writes 6 bytes in the order that parseOperateCard reads them back: chiKind at 0, code at 1 to 4,
// luoKind at 5. Change the two together.
std::vector<uint8_t> encode(const OperateCardRequest& request) {
    ByteWriter out(game::kOperateCardSize);
    out.u8(request.chiKind).u32(request.code).u8(request.luoKind);
    return out.take();
}

// The size check also guards the index: an empty body returns before body[0] is read.
std::optional<uint8_t> parseOutCard(std::span<const uint8_t> body) {
    if (body.size() != game::kOutCardSize) {
        return std::nullopt;
    }
    return body[0];
}

std::optional<OperateCardRequest> parseOperateCard(std::span<const uint8_t> body) {
    if (body.size() != game::kOperateCardSize) {
        return std::nullopt;
    }
    ByteReader in(body);
    OperateCardRequest request;
    request.chiKind = in.u8();
    request.code = in.u32();
    request.luoKind = in.u8();
    return request;
}

// Reads the first 7 of the 39 bytes; the remaining 32 are required to be there but are ignored.
std::optional<CreatePrivateRequest> parseCreatePrivate(std::span<const uint8_t> body) {
    constexpr std::size_t kCreatePrivateSize = 39;
    if (body.size() != kCreatePrivateSize) {
        return std::nullopt;
    }
    ByteReader in(body);
    CreatePrivateRequest request;
    request.requestType = in.u8();
    request.gameCountIndex = in.u8();
    request.publicFlag = in.u8();
    request.rules = in.u32();
    return request;
}

std::optional<int32_t> parseJoinPrivate(std::span<const uint8_t> body) {
    if (body.size() != 4) {
        return std::nullopt;
    }
    ByteReader in(body);
    return in.i32();
}

// Returns the raw byte, not a bool. describeClientFrame takes 0 as refuse and every other value as
// agree.
std::optional<uint8_t> parseDismissVote(std::span<const uint8_t> body) {
    if (body.size() != 1) {
        return std::nullopt;
    }
    return body[0];
}

std::optional<uint32_t> parseRoomLogonUserId(std::span<const uint8_t> body) {
    if (body.size() != framework::room::kLogonUserIDSize) {
        return std::nullopt;
    }
    ByteReader in(body);
    // The user id sits at offset 8, behind 8 bytes that are not needed here.
    in.skip(8);
    return in.u32();
}

std::string hexBytes(std::span<const uint8_t> bytes) {
    std::string text = "[";
    // Two digits and the terminating null fit. The bytes 0x0a and 0xff give "[0a ff]", and an
    // empty span gives "[]".
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
        text += i == 0 ? "" : " ";
        text += hex;
    }
    return text + "]";
}

namespace {

std::string describeOperate(std::span<const uint8_t> body) {
    const auto request = parseOperateCard(body);
    if (!request) {
        return "operate of " + std::to_string(body.size()) + " bytes " + hexBytes(body);
    }
    // Code 0 has no action bit set and means pass, so it is named here and not looked up.
    std::string name = request->code == 0 ? "pass" : actionMaskName(request->code);
    // The kind and luo values are shown only when a chi bit is set in the code.
    if ((request->code & (kActionChi | kActionChiBi)) != 0) {
        name += " kind " + std::to_string(request->chiKind) + " luo " +
                std::to_string(request->luoKind);
    }
    return "operate " + name + " " + hexBytes(body);
}

std::string describeGameFrame(uint16_t sub, std::span<const uint8_t> body) {
    // A known sub-command with an unexpected body size breaks out to the generic line below, so
    // the odd bytes stay visible. Operate requests return directly because describeOperate reports
    // wrong sizes itself.
    switch (sub) {
        case game::kSubOutCard:
            if (body.size() == game::kOutCardSize) {
                return "outCard " + cardName(body[0]);
            }
            break;
        case game::kSubOperateCard:
            return describeOperate(body);
        case game::kSubContinue:
            if (body.empty()) {
                return "continue (sub 3)";
            }
            break;
        case game::kSubDealFinished:
            if (body.empty()) {
                return "dealFinished (sub 5)";
            }
            break;
        default:
            break;
    }
    return "game sub " + std::to_string(sub) + " " + hexBytes(body);
}

}  // namespace

// Game frames are split off first, since their sub-commands have their own names. A ready with a
// body or a dismiss vote that is not one byte long misses its case and ends as numbers and hex,
// for example "10/404 [01 00 00 00]" for main 10, sub 404.
std::string describeClientFrame(uint16_t main, uint16_t sub, std::span<const uint8_t> body) {
    namespace room = framework::room;
    if (main == room::kMainGame) {
        return describeGameFrame(sub, body);
    }
    if (main == room::kMainFrame && sub == room::kSubUserReady && body.empty()) {
        return "ready";
    }
    if (main == room::kMainPrivate && sub == room::kSubPrivateDismiss && body.size() == 1) {
        return body[0] != 0 ? "dismissVote agree" : "dismissVote refuse";
    }
    if (main == room::kMainUser && sub == room::kSubStandUp) {
        return "standUp " + hexBytes(body);
    }
    return std::to_string(main) + "/" + std::to_string(sub) + " " + hexBytes(body);
}

}  // namespace peers
