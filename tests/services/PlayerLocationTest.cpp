/*
 * Checks both ends of an IP location lookup without touching the network: the request address
 * built from the configured base, the IP text and a key, and the place name taken from the JSON
 * answer. The address test reads the built-in default first and only then overrides the base in
 * the settings store, so the order of its steps matters. The answer test feeds a table of
 * documents through one helper.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/engine/SettingsStore.h"
#include "platform/framework/WebServices.h"
#include "services/PlayerLocation.h"
#include "services/ServicesTestSupport.h"

namespace {

// Text that does not parse becomes an empty object, because RapidJSON member lookups require an
// object. A mistyped case would thus behave like "{}" and give no text.
rapidjson::Document parse(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) {
        document.SetObject();
    }
    return document;
}

TEST(PlayerLocationTest, RequestGoesToTheConfiguredServiceWithTheIpBeforeItsBlankEncoded) {
    svctest::TempSettings settings;
    const std::string byDefault = framework::kDefaultIpLocationAddress;
    EXPECT_EQ(byDefault.rfind("https://", 0), 0u) << "https by default";
    EXPECT_EQ(player_location::requestAddress("58.20.1.9", "ABCDE-FGHIJ"),
              byDefault + "/ws/location/v1/ip?ip=58.20.1.9&key=ABCDE-FGHIJ");
    engine::SettingsStore::getInstance()->setString(framework::kIpLocationAddressKey,
                                                    "https://127.0.0.1:4443/");
    // The base now ends in a slash and the path begins with one, yet the address holds just one
    // between them. The IP text is cut at its first blank, leaving 58.20.1.9.
    EXPECT_EQ(player_location::requestAddress("58.20.1.9 湖南电信", "K"),
              "https://127.0.0.1:4443/ws/location/v1/ip?ip=58.20.1.9&key=K");
    // The characters &, = and # become %26, %3D and %23. Left as they are, they would add a second
    // key parameter and turn the rest of the query into a fragment.
    EXPECT_EQ(player_location::requestAddress("1.2.3.4&key=forged#x", "K"),
              "https://127.0.0.1:4443/ws/location/v1/ip?ip=1.2.3.4%26key%3Dforged%23x&key=K");
    // A blank in first place leaves nothing before it, hence the empty result; text without a
    // blank comes back whole.
    EXPECT_EQ(player_location::requestIp(" 1.2.3.4"), "");
    EXPECT_EQ(player_location::requestIp("::1"), "::1");
}

// Answers of the location service: only "status" 0 with objects "result" and "ad_info" gives
// a text; a missing or odd name is an empty part.
TEST(PlayerLocationTest, AnswerTable) {
    struct Case {
        const char* name;
        std::string json;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"good", R"({"status":0,"result":{"ad_info":{"province":"湖南省","city":"长沙市"}}})",
         "湖南省-长沙市"},
        {"status missing counts as 0", R"({"result":{"ad_info":{"province":"P","city":"C"}}})",
         "P-C"},
        {"status not 0", R"({"status":311,"result":{"ad_info":{"province":"P","city":"C"}}})",
         std::nullopt},
        {"no result", R"({"status":0,"message":"ok"})", std::nullopt},
        {"result not an object", R"({"status":0,"result":"x"})", std::nullopt},
        {"result an array", R"({"status":0,"result":[{"ad_info":{}}]})", std::nullopt},
        {"no ad_info", R"({"status":0,"result":{"ip":"1.2.3.4"}})", std::nullopt},
        {"ad_info null", R"({"status":0,"result":{"ad_info":null}})", std::nullopt},
        {"province missing", R"({"status":0,"result":{"ad_info":{"city":"长沙市"}}})", "-长沙市"},
        {"both missing", R"({"status":0,"result":{"ad_info":{}}})", "-"},
        {"names of the wrong kind",
         R"({"status":0,"result":{"ad_info":{"province":12,"city":["C"]}}})", "-"},
        {"empty document", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "-" joins province and city, so an answer without both names still gives "-".
        // Comparing optionals keeps that apart from no text at all.
        EXPECT_EQ(player_location::locationText(parse(c.json), "-"), c.text);
    }
}

}  // namespace
