/*
 * Reads JSON members through one lookup that yields null for a missing member; each reader then
 * checks the type before taking the value.
 */
#include "services/WebJson.h"

namespace web_json {
namespace {

// RapidJSON's FindMember may only be called on an object, so any other value is answered with null
// first.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

}  // namespace

std::string textMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    if (value == nullptr || !value->IsString()) {
        return {};
    }
    // The explicit length keeps text after an embedded NUL.
    return std::string(value->GetString(), value->GetStringLength());
}

int32_t intMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    return value != nullptr && value->IsInt() ? value->GetInt() : 0;
}

const rapidjson::Value* objectMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = member(object, name);
    return value != nullptr && value->IsObject() ? value : nullptr;
}

bool errcodeIsZero(const rapidjson::Value& object) {
    const rapidjson::Value* value = member(object, "errcode");
    if (value == nullptr) {
        return true;
    }
    // Testing the type first makes "0" as text or 0.0 count as an error.
    return value->IsInt64() && value->GetInt64() == 0;
}

}  // namespace web_json
