/*
 * Loads one-game.json from the asset directory and expects a script, printing the loader's error
 * text if none comes.
 */
#include <gtest/gtest.h>

#include "peers/MatchScript.h"

namespace {

TEST(MatchScriptTest, ShippedScriptsLoad) {
    for (const char* name : {"one-game.json"}) {
        std::string error;
        const auto script = peers::MatchScript::load(std::string(ZK_ASSET_DIR) + "/matches/" + name, error);
        EXPECT_TRUE(script.has_value()) << error;
    }
}

}  // namespace
