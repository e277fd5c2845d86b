#pragma once

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

// The lookup that turns the player's IP address into the location text other players see:
// the IP-location service answers with province and city, joined by the script text "Line".
namespace player_location {

inline constexpr const char* kPath = "/ws/location/v1/ip";

// The part of the account's IP text before its first blank (the whole text without one).
std::string requestIp(std::string_view ipText);
// The request: the service's base address (a setting), the path, then "ip" and "key", both
// percent-encoded so that an IP text from the plaza cannot change the request.
std::string requestAddress(std::string_view ipText, std::string_view serviceKey);
// The location text of a good answer: "status" 0 and objects "result" and "result.ad_info";
// none otherwise. A missing province or city is an empty part.
std::optional<std::string> locationText(const rapidjson::Document& answer, std::string_view line);

}  // namespace player_location
