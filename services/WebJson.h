#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

// How the services read the JSON answers of the web: a member of the wrong kind reads like a
// missing one, so a hostile answer can only give empty texts and zeros.
namespace web_json {

// The member's string when it is a JSON string, else the empty text.
std::string textMember(const rapidjson::Value& object, const char* name);
// The member's value when it is a JSON integer that fits 32 bits, else 0.
int32_t intMember(const rapidjson::Value& object, const char* name);
// The member when it is a JSON object, else none.
const rapidjson::Value* objectMember(const rapidjson::Value& object, const char* name);
// True when "errcode" is missing or the integer 0. An error code of any other form (a wide
// integer, a text) is an error: it must never read as success.
bool errcodeIsZero(const rapidjson::Value& object);

}  // namespace web_json
