/*
 * Converts card codes and action masks to text and back. A code holds the value in its low four
 * bits and 0x10 for a big card. Codes that are no card are written in hex, which parseCard
 * accepts, so a list written by cardListName reads back through parseCardList unchanged. Both
 * action functions share one table, so a name added there works in both directions.
 */
#include "peers/CardNames.h"

#include <charconv>
#include <cstdio>

#include "rules/GameLogicDefine.h"

namespace peers {

namespace {

struct ActionName {
    const char* name;
    uint32_t bit;
};

constexpr ActionName kActionNames[] = {
    {"ti", kActionTi},     {"pao", kActionPao},   {"wei", kActionWei}, {"chi", kActionChi},
    {"chiBi", kActionChiBi}, {"peng", kActionPeng}, {"hu", kActionHu},   {"kan", kActionKan},
};

// 0x13 is valid (big, 3), while 0x1b fails because its low bits give 11, and 0x23 because it lies
// above 0x1F.
bool isValidCode(uint8_t code) {
    const uint8_t value = code & 0x0F;
    return code <= 0x1F && value >= 1 && value <= 10;
}

// The whole text must be a number: "12x", a sign, a leading blank and a value too large for
// unsigned all give none. from_chars takes no "0x" either, so the caller strips it.
std::optional<unsigned> parseNumber(std::string_view text, int base) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc() || last != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string cardName(uint8_t code) {
    if (!isValidCode(code)) {
        char hex[8];
        std::snprintf(hex, sizeof(hex), "0x%02x", code);
        return hex;
    }
    // 0x1a gives "b10" and 0x05 gives "s5".
    return std::string(code >= 0x10 ? "b" : "s") + std::to_string(code & 0x0F);
}

std::optional<uint8_t> parseCard(std::string_view text) {
    // A lone "s" or "b" falls through to the number branch and is refused there.
    if (text.size() >= 2 && (text[0] == 's' || text[0] == 'b')) {
        const auto value = parseNumber(text.substr(1), 10);
        if (!value || *value < 1 || *value > 10) {
            return std::nullopt;
        }
        // "b10" becomes 0x10 | 0x0A = 0x1A; the range check above keeps the value inside the low
        // four bits.
        return static_cast<uint8_t>((text[0] == 'b' ? 0x10 : 0x00) | *value);
    }
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const auto number = hex ? parseNumber(text.substr(2), 16) : parseNumber(text, 10);
    // Checked before the cast, which would otherwise turn 256 into 0.
    if (!number || *number > 0xFF) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(*number);
}

// One bad word refuses the whole list, whereas an empty or blank text is a valid empty list.
std::optional<std::vector<uint8_t>> parseCardList(std::string_view text) {
    std::vector<uint8_t> cards;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t\n", position);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t end = text.find_first_of(" \t\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const auto card = parseCard(text.substr(start, end - start));
        if (!card) {
            return std::nullopt;
        }
        cards.push_back(*card);
        position = end;
    }
    return cards;
}

std::string cardListName(const std::vector<uint8_t>& cards) {
    std::string text;
    for (uint8_t card : cards) {
        if (!text.empty()) {
            text += ' ';
        }
        text += cardName(card);
    }
    return text;
}

// Names must match exactly, including case, as in "chiBi".
std::optional<uint32_t> parseActionName(std::string_view name) {
    for (const ActionName& action : kActionNames) {
        if (name == action.name) {
            return action.bit;
        }
    }
    return std::nullopt;
}

// Names follow the table's order, not the order of the bits. Bits without a name are gathered into
// one hex number at the end, so no part of the mask goes unreported.
std::string actionMaskName(uint32_t mask) {
    std::string text;
    uint32_t named = 0;
    for (const ActionName& action : kActionNames) {
        if ((mask & action.bit) != 0) {
            text += text.empty() ? "" : "|";
            text += action.name;
            named |= action.bit;
        }
    }
    if ((mask & ~named) != 0) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "0x%x", mask & ~named);
        text += text.empty() ? "" : "|";
        text += hex;
    }
    return text.empty() ? "0" : text;
}

}  // namespace peers
