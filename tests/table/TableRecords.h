/*
 * Builds message bodies that the table tests hand to the fake room server, which sends them to the
 * client. Each builder appends its fields to a ByteWriter in wire order and takes the finished
 * bytes; no tag or length marks a field, so a changed order or width shifts whatever follows.
 * Reserved fields go out as zeros. The larger records read the game's own structs and pass their
 * card groups through one shared helper, while two small functions resize a finished body by a
 * byte for tests of wrong lengths.
 */
#pragma once

// The game messages of the room server as bytes on the wire, written field by field in the
// packed little-endian layout, for the table tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/framework/ByteStream.h"
#include "rules/WeaveItemBytes.h"
#include "table/GameMessages.h"

namespace tablerec {

using Bytes = std::vector<uint8_t>;
using framework::ByteWriter;

// 21 dealt cards; missing ones are 0.
inline Bytes gameStart(uint16_t banker, uint16_t current, std::vector<uint8_t> cards,
                       std::initializer_list<uint8_t> values = {0, 0, 0}) {
    // The vector is a copy, so the caller's hand stays as it is. A 20-card hand gets one 0 at the
    // end, and a longer list would be cut to 21.
    cards.resize(21, 0);
    ByteWriter out;
    out.u16(banker).u16(current).bytes(cards.data(), 21);
    for (uint8_t value : values) {
        out.u8(value);
    }
    return out.take();
}

// The body is 8 bytes: 2 + 1 + 1 + 2 + 1 + 1, with the 16-bit zero ahead of the two flags.
inline Bytes tiCard(uint16_t chair, uint8_t card, uint8_t removed, uint8_t turnFlag, uint8_t haveTwo) {
    return ByteWriter().u16(chair).u8(card).u8(removed).u16(0).u8(turnFlag).u8(haveTwo).take();
}

inline Bytes paoCard(uint16_t chair, uint8_t card, uint8_t removed) {
    return ByteWriter().u16(chair).u8(card).u8(removed).u16(0).take();
}

// Wei (0x04), kan (0x10000) and peng (0x20) share one shape.
inline Bytes weaveCard(uint16_t chair, uint8_t card, uint32_t kind) {
    // The kind takes 32 bits because 0x10000 does not fit in 16.
    return ByteWriter().u16(chair).u8(card).u32(kind).u16(0).take();
}

// The grid is always three groups of three cards, so the body stays 15 bytes long. One group {1,
// 2, 3} gives the count 1, then 1 2 3 and six zeros.
inline Bytes chiCard(uint16_t chair, uint8_t card, const std::vector<std::vector<uint8_t>>& groups) {
    ByteWriter out;
    out.u16(chair).u8(card).u8(static_cast<uint8_t>(groups.size()));
    for (std::size_t g = 0; g < 3; ++g) {
        for (std::size_t c = 0; c < 3; ++c) {
            out.u8(g < groups.size() && c < groups[g].size() ? groups[g][c] : 0);
        }
    }
    out.u16(0);
    return out.take();
}

inline Bytes operateNotify(uint8_t card, uint32_t mask) {
    return ByteWriter().u16(0).u8(card).u32(mask).take();
}

inline Bytes outCardNotify(uint16_t chair, uint8_t mustDiscard) {
    // The flag goes before the chair on the wire, the reverse of the parameters.
    return ByteWriter().u8(mustDiscard).u16(chair).take();
}

inline Bytes sendCard(uint16_t chair, uint8_t card) { return ByteWriter().u16(chair).u8(card).take(); }

inline Bytes putCard(uint8_t card, uint16_t chair, uint8_t shown) {
    // Here the card comes before the chair, unlike in sendCard, so the two bodies cannot be
    // swapped.
    return ByteWriter().u8(card).u16(chair).u8(shown).take();
}

inline Bytes outFoulCard(uint16_t chair, uint8_t card) { return ByteWriter().u16(chair).u8(card).take(); }

// The chair is a single byte in this message, where the other builders write 16 bits.
inline Bytes twoSaoChuan(uint8_t card, uint8_t chair) { return ByteWriter().u8(card).u8(chair).u8(0).take(); }

inline Bytes updateScore(int32_t a, int32_t b, int32_t c) { return ByteWriter().i32(a).i32(b).i32(c).take(); }

inline Bytes updateData(const CMD_S_UpdateData& data) {
    ByteWriter out;
    for (int32_t total : data.lTotalScore) {
        out.i32(total);
    }
    out.bytes(data.cbPingHu, 3).bytes(data.cbZimo, 3).bytes(data.cbDianPao, 3);
    for (int32_t xing : data.lFanXing) {
        out.i32(xing);
    }
    out.bytes(data.cbTianHu, 3).bytes(data.cbDiHu, 3).bytes(data.cbSanLongWuKan, 3);
    return out.take();
}

// Used for both the result and the reconnect scene, so a group has the same bytes in each. The
// buffer starts as zeros and its full fixed size is always written.
inline void weaveBytes(ByteWriter& out, const tagWeaveItem& item) {
    uint8_t bytes[kWeaveItemByteCount] = {};
    writeWeaveItem(item, bytes, sizeof(bytes));
    out.bytes(bytes, sizeof(bytes));
}

inline Bytes gameEnd(const CMD_S_GameEnd& end) {
    ByteWriter out;
    // The first byte and the 16-bit field between the two users are fixed zeros, so nothing set in
    // the struct reaches them.
    out.u8(0).u32(end.dwHuKind).u8(end.cbHuCard).u16(end.wHuUser).u16(0).u16(end.wDianPaoUser);
    out.bytes(end.cbLeftCards, sizeof(end.cbLeftCards));
    for (int32_t score : end.lScore) {
        out.i32(score);
    }
    out.bytes(end.cbHandCount, 3).bytes(end.cbHandCards, sizeof(end.cbHandCards)).u16(end.wLeftCount);
    out.bytes(end.cbXingCards, sizeof(end.cbXingCards));
    for (int32_t value : end.lXingValues) {
        out.i32(value);
    }
    out.i32(end.lHuDuo).i32(end.lTotalHuDuo);
    // Every slot is written, used or not, to keep the length fixed. The count after the slots
    // tells how many are meant.
    for (const tagWeaveItem& item : end.WeaveItems) {
        weaveBytes(out, item);
    }
    out.u8(end.cbWeaveCount);
    return out.take();
}

inline Bytes statusFree(uint16_t banker) { return ByteWriter().u32(0).u16(banker).take(); }

// The scene a client gets when it joins or returns during a game. Each chair's group slots all go
// out, and the counts written before them say how many are in use.
inline Bytes statusPlay(const CMD_S_StatusPlay& play) {
    ByteWriter out;
    out.u32(0).u16(play.wBankerUser).u16(play.wCurrentUser).u16(play.wLastUser).u8(play.cbMustOutCard);
    out.u16(play.wOutCardUser).u8(play.cbOutCardData).u8(play.cbLeftCardCount);
    out.bytes(play.cbCardIndex, sizeof(play.cbCardIndex)).zeros(3);
    for (const auto& counts : play.cbFoulCardIndex) {
        out.bytes(counts, sizeof(counts));
    }
    out.bytes(play.cbWeaveCount, 3);
    for (const auto& weaves : play.WeaveItemArray) {
        for (const tagWeaveItem& item : weaves) {
            weaveBytes(out, item);
        }
    }
    out.u8(play.bResponse).u32(play.dwActionMask).bytes(play.cbChairValue, 3);
    return out.take();
}

inline tagWeaveItem weave(uint32_t kind, uint8_t centre, std::initializer_list<uint8_t> cards) {
    // Starting from zeros leaves the slots after the last card at 0. The count comes from the
    // list, so three cards give 3.
    tagWeaveItem item{};
    item.dwWeaveKind = kind;
    item.cbCenterCard = centre;
    item.cbCardCount = static_cast<uint8_t>(cards.size());
    std::size_t i = 0;
    for (uint8_t card : cards) {
        item.cbCardData[i++] = card;
    }
    return item;
}

// One byte short and one byte long of a body.
inline Bytes shorter(Bytes body) {
    // The body is a copy, so the caller can still send the right one. It must not be empty: a
    // 6-byte statusFree becomes 5 bytes here.
    body.pop_back();
    return body;
}
inline Bytes longer(Bytes body) {
    body.push_back(0);
    return body;
}

}  // namespace tablerec
