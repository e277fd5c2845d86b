/*
 * Reads the fields of one JSON object as typed values and collects the first thing wrong with it.
 * The typed readers look their key up through member, return none for an absent field, and call
 * fail for a malformed one. Callers can therefore read a whole object with defaults and test
 * failed() once at the end, before they use the values. Since none stands for both absent and
 * malformed, only failed() tells the two apart.
 */
#include "peers/ScriptFields.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "peers/CardNames.h"

namespace peers {

// Only a reference to the object is kept, so the JSON document must outlive this reader. A value
// that is not an object is reported at once, and each later lookup then finds nothing.
ScriptFields::ScriptFields(const rapidjson::Value& object, std::string where)
    : object_(object), where_(std::move(where)) {
    if (!object_.IsObject()) {
        fail("is not a JSON object");
    }
}

void ScriptFields::fail(const std::string& message) {
    // where_ leads the message, as in: seat 2: needs the field "chair". Later failures are dropped
    // because they may merely follow from the first.
    if (error_.empty()) {
        error_ = where_ + ": " + message;
    }
}

const rapidjson::Value* ScriptFields::member(const char* key) const {
    // FindMember may only be called on an object, so this guard lets the readers run even after
    // the constructor has failed.
    if (!object_.IsObject()) {
        return nullptr;
    }
    const auto found = object_.FindMember(key);
    return found == object_.MemberEnd() ? nullptr : &found->value;
}

bool ScriptFields::has(const char* key) const {
    return member(key) != nullptr;
}

bool ScriptFields::only(std::initializer_list<const char*> allowed) {
    if (!object_.IsObject()) {
        // No new error is needed: the constructor has already recorded that this is not an object.
        return false;
    }
    for (auto it = object_.MemberBegin(); it != object_.MemberEnd(); ++it) {
        const char* name = it->name.GetString();
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const char* key) { return std::strcmp(key, name) == 0; });
        if (!known) {
            fail(std::string("unknown field \"") + name + "\"");
            return false;
        }
    }
    return true;
}

void ScriptFields::require(const char* key) {
    // Only presence is checked. A field of the wrong type passes here and is reported by the typed
    // reader that reads it.
    if (!has(key)) {
        fail(std::string("needs the field \"") + key + "\"");
    }
}

std::optional<uint32_t> ScriptFields::numberOf(const rapidjson::Value& value) {
    if (value.IsUint()) {
        return value.GetUint();
    }
    if (value.IsString()) {
        const std::string text = value.GetString();
        // "0x1c0" skips its prefix and reads in base 16 as 448, while "448" reads in base 10. A
        // bare "0x" is too short to count as hex and then fails as a decimal, because parsing
        // stops at the x.
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const char* first = text.data() + (hex ? 2 : 0);
        const char* last = text.data() + text.size();
        uint32_t number = 0;
        auto [end, problem] = std::from_chars(first, last, number, hex ? 16 : 10);
        // The whole text must be used up, so "12a" is refused, and from_chars reports a value that
        // does not fit 32 bits, such as "4294967296".
        if (problem == std::errc() && end == last && first != last) {
            return number;
        }
    }
    return std::nullopt;
}

std::optional<uint8_t> ScriptFields::cardOf(const rapidjson::Value& value) {
    // Any code that fits a byte is accepted here; whether the deck holds such a card is not
    // checked at this point.
    if (value.IsUint() && value.GetUint() <= 0xFF) {
        return static_cast<uint8_t>(value.GetUint());
    }
    if (value.IsString()) {
        return parseCard(value.GetString());
    }
    return std::nullopt;
}

std::optional<uint8_t> ScriptFields::card(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto read = cardOf(*value);
    if (!read) {
        fail(std::string("\"") + key + "\" is not a card (s1 to s10, b1 to b10 or a code)");
    }
    return read;
}

// One bad entry makes the whole list none, while an empty array is a valid empty list. Being
// static, this cannot record an error, so the caller reports it: cards names the field, and
// parseDeal names the chair.
std::optional<std::vector<uint8_t>> ScriptFields::cardsIn(const rapidjson::Value& value) {
    if (value.IsString()) {
        return parseCardList(value.GetString());
    }
    if (!value.IsArray()) {
        return std::nullopt;
    }
    std::vector<uint8_t> read;
    for (const rapidjson::Value& entry : value.GetArray()) {
        const auto one = cardOf(entry);
        if (!one) {
            return std::nullopt;
        }
        read.push_back(*one);
    }
    return read;
}

std::optional<std::vector<uint8_t>> ScriptFields::cards(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    auto read = cardsIn(*value);
    if (!read) {
        fail(std::string("\"") + key + "\" is not a list of cards");
    }
    return read;
}

std::optional<uint16_t> ScriptFields::chair(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // A negative number is not a Uint, so the upper bound is the only range check needed. The
    // result can index the per-chair arrays.
    if (!value->IsUint() || value->GetUint() > 2) {
        fail(std::string("\"") + key + "\" is not a chair 0 to 2");
        return std::nullopt;
    }
    return static_cast<uint16_t>(value->GetUint());
}

std::optional<std::vector<uint16_t>> ScriptFields::chairs(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::vector<uint16_t> read;
    const bool array = value->IsArray();
    if (array) {
        for (const rapidjson::Value& entry : value->GetArray()) {
            if (!entry.IsUint() || entry.GetUint() > 2) {
                // Stopping at the first bad entry leaves the result shorter than the array, which
                // the size check below detects: [0, 3, 1] reads one chair out of three.
                break;
            }
            read.push_back(static_cast<uint16_t>(entry.GetUint()));
        }
    }
    // The array test must come first, because Size() may only be called on an array.
    if (!array || read.size() != value->Size()) {
        fail(std::string("\"") + key + "\" is not a list of chairs 0 to 2");
        return std::nullopt;
    }
    return read;
}

std::optional<uint32_t> ScriptFields::number(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    const auto read = numberOf(*value);
    if (!read) {
        fail(std::string("\"") + key + "\" is not a number");
    }
    return read;
}

std::optional<int64_t> ScriptFields::integer(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Unlike number, this takes negative values but no numbers written as text.
    if (!value->IsInt64()) {
        fail(std::string("\"") + key + "\" is not an integer");
        return std::nullopt;
    }
    return value->GetInt64();
}

std::optional<std::vector<int64_t>> ScriptFields::integers(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::vector<int64_t> read;
    if (value->IsArray()) {
        for (const rapidjson::Value& entry : value->GetArray()) {
            if (!entry.IsInt64()) {
                break;
            }
            read.push_back(entry.GetInt64());
        }
    }
    // As in chairs, a shorter result means that the loop met an entry it could not read.
    if (!value->IsArray() || read.size() != value->Size()) {
        fail(std::string("\"") + key + "\" is not a list of integers");
        return std::nullopt;
    }
    return read;
}

std::optional<bool> ScriptFields::flag(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->IsBool()) {
        return value->GetBool();
    }
    // 0 and 1 are accepted as well as true and false; any other number is an error.
    if (value->IsUint() && value->GetUint() <= 1) {
        return value->GetUint() == 1;
    }
    fail(std::string("\"") + key + "\" is not true or false");
    return std::nullopt;
}

std::optional<std::string> ScriptFields::text(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->IsString()) {
        fail(std::string("\"") + key + "\" is not a text");
        return std::nullopt;
    }
    // The length is passed along so that a zero character inside the text does not cut it short.
    return std::string(value->GetString(), value->GetStringLength());
}

std::optional<uint32_t> ScriptFields::mask(const char* key) {
    const rapidjson::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // Numbers are tried first, so a text such as "0x3" is taken as bits and not looked up as an
    // action name.
    if (const auto direct = numberOf(*value)) {
        return direct;
    }
    std::vector<std::string> names;
    if (value->IsString()) {
        std::string text = value->GetString();
        std::size_t start = 0;
        while (start <= text.size()) {
            // With no bar left, find returns npos and min turns it into the end of the text.
            // "peng|chi" gives a bar at 4, then start 5 and the end 8; start becomes 9 and the
            // loop stops.
            const std::size_t bar = std::min(text.find('|', start), text.size());
            names.push_back(text.substr(start, bar - start));
            start = bar + 1;
        }
    } else if (value->IsArray()) {
        for (const rapidjson::Value& entry : value->GetArray()) {
            // An entry that is not a text becomes "?" so that it still goes through the name
            // lookup instead of being skipped.
            names.push_back(entry.IsString() ? entry.GetString() : "?");
        }
    }
    uint32_t bits = 0;
    for (const std::string& name : names) {
        const auto bit = parseActionName(name);
        if (!bit) {
            fail(std::string("\"") + key + "\" names no action: " + name);
            return std::nullopt;
        }
        bits |= *bit;
    }
    // Reached with no names when the value is an empty array or neither a number, a text nor an
    // array.
    if (names.empty()) {
        fail(std::string("\"") + key + "\" is not an action mask");
        return std::nullopt;
    }
    return bits;
}

std::optional<std::vector<uint8_t>> ScriptFields::hex(const char* key) {
    const auto written = text(key);
    if (!written) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : *written) {
        // Blanks are dropped before pairing, so they need not fall between bytes: "0 5" reads as
        // the byte 05.
        if (c != ' ' && c != '\t') {
            digits += c;
        }
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        uint8_t byte = 0;
        const char* first = digits.data() + i;
        const char* last = first + std::min<std::size_t>(2, digits.size() - i);
        auto [end, problem] = std::from_chars(first, last, byte, 16);
        // from_chars would accept a single digit, so the length is tested too: "05 01 0" leaves a
        // lone 0 at the end and is refused. A pair like "5g" fails because parsing stops before
        // its end.
        if (problem != std::errc() || end != last || last - first != 2) {
            fail(std::string("\"") + key + "\" is not bytes in hex");
            return std::nullopt;
        }
        bytes.push_back(byte);
    }
    return bytes;
}

}  // namespace peers
