#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readable names of cards and action bits, as match scripts and mismatch reports write them.
// A card is "s1" to "s10" (small) or "b1" to "b10" (big); a code that is no card is written in
// hex ("0x1b").
namespace peers {

std::string cardName(uint8_t code);
// Also accepts a code in hex ("0x13") or decimal ("19"); none for anything else. A named card
// is always a valid code; a number is taken as it is (so a script can name a broken code).
std::optional<uint8_t> parseCard(std::string_view text);
// Cards separated by blanks ("s1 s1 b3").
std::optional<std::vector<uint8_t>> parseCardList(std::string_view text);
std::string cardListName(const std::vector<uint8_t>& cards);

// Action bits by name: ti, pao, wei, chi, chiBi, peng, hu, kan.
std::optional<uint32_t> parseActionName(std::string_view name);
// "peng|chi", "0" for none.
std::string actionMaskName(uint32_t mask);

}  // namespace peers
