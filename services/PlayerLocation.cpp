/*
 * Builds the request for an IP location lookup and reads the location text out of the parsed
 * answer. The functions keep no state; requestAddress cleans its IP text through requestIp, and
 * sending the request and parsing the reply are left to the caller.
 */
#include "services/PlayerLocation.h"

#include "platform/framework/WebRequest.h"
#include "platform/framework/WebServices.h"
#include "services/WebJson.h"

namespace player_location {

std::string requestIp(std::string_view ipText) {
    // Without a blank, find gives npos and substr takes the whole text; "abc def" gives "abc".
    const std::size_t blank = ipText.find(' ');
    return std::string(ipText.substr(0, blank));
}

std::string requestAddress(std::string_view ipText, std::string_view serviceKey) {
    return framework::makeQueryAddress(
        framework::webServiceAddress(framework::WebService::IpLocation), kPath,
        {{"ip", requestIp(ipText)}, {"key", std::string(serviceKey)}});
}

std::optional<std::string> locationText(const rapidjson::Document& answer, std::string_view line) {
    if (web_json::intMember(answer, "status") != 0) {
        return std::nullopt;
    }
    const rapidjson::Value* result = web_json::objectMember(answer, "result");
    // A missing "result" is carried on as null, so the one test below covers both objects.
    const rapidjson::Value* adInfo = result ? web_json::objectMember(*result, "ad_info") : nullptr;
    if (adInfo == nullptr) {
        return std::nullopt;
    }
    return web_json::textMember(*adInfo, "province") + std::string(line) +
           web_json::textMember(*adInfo, "city");
}

}  // namespace player_location
