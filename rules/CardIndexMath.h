#pragma once

// Index arithmetic shared by the parts of the rules engine (not for callers outside rules/).

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "rules/GameLogicDefine.h"

namespace card_math {

using Counts = std::array<uint8_t, kCardIndexCount>;

inline constexpr uint8_t kNoIndex = 0xFF;

inline bool isValidCode(uint8_t code) {
    return static_cast<uint8_t>((code & 0x0F) - 1) <= 9 && code <= 0x1F;
}

// The index of a valid code, kNoIndex for anything else (0 included).
inline uint8_t indexOf(uint8_t code) {
    if (!isValidCode(code)) {
        return kNoIndex;
    }
    return static_cast<uint8_t>((code >> 4) * 10 + (code & 0x0F) - 1);
}

// The hot paths convert indexes all the time: a table read is cheaper than a division.
template <class Convert>
constexpr std::array<uint8_t, 256> byteTable(Convert convert) {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[i] = convert(static_cast<uint8_t>(i));
    }
    return table;
}

inline constexpr std::array<uint8_t, 256> kCodeOfIndex = byteTable(
    [](uint8_t index) { return static_cast<uint8_t>(((index / 10) << 4) | (index % 10 + 1)); });
inline constexpr std::array<uint8_t, 256> kValueOfIndex =
    byteTable([](uint8_t index) { return static_cast<uint8_t>(index % 10 + 1); });

inline uint8_t codeOf(uint8_t index) {
    return kCodeOfIndex[index];
}

// The same value in the other colour.
inline uint8_t partnerOf(uint8_t index) {
    return static_cast<uint8_t>((index + 10) % 20);
}

inline uint8_t valueOf(uint8_t index) {
    return kValueOfIndex[index];
}

inline bool isBig(uint8_t index) {
    return index >= 10;
}

// The index of value 1 to 10 in the colour of the given index.
inline uint8_t sameColour(uint8_t index, uint8_t value) {
    return static_cast<uint8_t>(index / 10 * 10 + value - 1);
}

// Clears a packed record with plain 16-byte stores, the last one overlapping. A memset or a
// value-initialisation of these records of 170 bytes and more compiles to a string instruction
// whose start-up alone costs more than the searches that fill them.
template <class Record>
void clearRecord(Record& record) {
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) >= 16);
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    const std::array<unsigned char, 16> zeros{};
    for (std::size_t at = 0; at + 16 < sizeof(Record); at += 16) {
        std::memcpy(bytes + at, zeros.data(), 16);
    }
    std::memcpy(bytes + sizeof(Record) - 16, zeros.data(), 16);
}

inline Counts toCounts(const uint8_t cbCardIndex[kCardIndexCount]) {
    Counts counts{};
    for (uint8_t i = 0; i < kCardIndexCount; ++i) {
        counts[i] = cbCardIndex[i];
    }
    return counts;
}

}  // namespace card_math
