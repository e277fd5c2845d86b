#pragma once

// What the rules tests share: hands written the way players say them ("3" is a small 3, "B3" a
// big 3, "3x2" two of them), the one engine instance, and a check for cleared records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "rules/CGameLogic.h"
#include "rules/GameLogicDefine.h"

// A copy of a field of a packed record: the test macros bind references to their arguments,
// and a reference to a misaligned field is undefined.
template <class T>
constexpr T field(T value) {
    return value;
}

namespace hand_text {

using Counts = std::array<uint8_t, kCardIndexCount>;

inline CGameLogic& logic() {
    return *CGameLogic::getInstance();
}

// Whether every byte of a record is 0 (the search writes only the records it fills).
inline bool allZero(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// The card code of one word: "7" is 0x07, "B10" is 0x1A.
inline uint8_t code(const std::string& word) {
    const bool big = !word.empty() && word[0] == 'B';
    const int value = std::stoi(big ? word.substr(1) : word);
    return static_cast<uint8_t>((big ? 0x10 : 0x00) | value);
}

inline uint8_t indexOf(uint8_t code) {
    return static_cast<uint8_t>((code >> 4) * 10 + (code & 0x0F) - 1);
}

// The card codes of a text, each repeated by its "xN".
inline std::vector<uint8_t> codes(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        int times = 1;
        const auto x = word.find('x');
        if (x != std::string::npos) {
            times = std::stoi(word.substr(x + 1));
            word = word.substr(0, x);
        }
        for (int n = 0; n < times; ++n) {
            out.push_back(code(word));
        }
    }
    return out;
}

inline Counts counts(const std::string& text) {
    Counts hand{};
    for (uint8_t c : codes(text)) {
        ++hand[indexOf(c)];
    }
    return hand;
}

}  // namespace hand_text
