#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// Typed reading of one JSON object of a match script. A field that is absent reads as none;
// a field that is present but malformed reads as none and leaves an error that names the
// field, so a script with a typo fails to load with a message instead of playing something
// else. The first error is kept.
namespace peers {

class ScriptFields {
public:
    ScriptFields(const rapidjson::Value& object, std::string where);

    bool has(const char* key) const;
    // Refuses members not in the list (a misspelt field would be silently ignored otherwise).
    bool only(std::initializer_list<const char*> allowed);
    // Marks a required field missing.
    void require(const char* key);

    // A card: "s3", "b10", "0x13" or a number.
    std::optional<uint8_t> card(const char* key);
    // Cards: a string of cards separated by blanks, or an array of cards.
    std::optional<std::vector<uint8_t>> cards(const char* key);
    // A chair 0 to 2.
    std::optional<uint16_t> chair(const char* key);
    // Chairs 0 to 2, an array.
    std::optional<std::vector<uint16_t>> chairs(const char* key);
    // A non-negative number up to 0xFFFFFFFF: a JSON number or a text in hex ("0x1c0").
    std::optional<uint32_t> number(const char* key);
    std::optional<int64_t> integer(const char* key);
    std::optional<std::vector<int64_t>> integers(const char* key);
    std::optional<bool> flag(const char* key);
    std::optional<std::string> text(const char* key);
    // Action bits: a number, or names ("peng", ["peng", "chi"], "peng|chi").
    std::optional<uint32_t> mask(const char* key);
    // Bytes in hex, blanks allowed: "05 01 00".
    std::optional<std::vector<uint8_t>> hex(const char* key);
    const rapidjson::Value* member(const char* key) const;
    // Cards held by any JSON value, in the forms `cards` reads.
    static std::optional<std::vector<uint8_t>> cardsIn(const rapidjson::Value& value);

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    void fail(const std::string& message);
    const std::string& where() const { return where_; }

private:
    std::optional<uint32_t> numberOf(const rapidjson::Value& value);
    static std::optional<uint8_t> cardOf(const rapidjson::Value& value);

    const rapidjson::Value& object_;
    std::string where_;
    std::string error_;
};

}  // namespace peers
