/*
 * Checks that utility::getScriptReplaceValue looks up a text by key and puts the given values in
 * place of its "#" marks, from left to right. The texts come from a small document loaded into the
 * shared ScriptValues before each test and cleared afterwards.
 */
#include <gtest/gtest.h>

#include "platform/ui/ScriptValues.h"
#include "services/ScriptReplaceValue.h"

namespace {

class ScriptReplaceValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui::ScriptValues::shared().loadDocument(
            R"(<ScriptValues><Text key="one">room #, come!</Text><Text key="two">#-#</Text>
               <Text key="none">plain</Text></ScriptValues>)",
            "test"));
    }
    void TearDown() override { ui::ScriptValues::shared().clear(); }
};

// The search goes on behind an inserted value; starting over would turn "#" and "b" into "b-#".
// Surplus values are dropped, and an unknown key gives an empty text.
TEST_F(ScriptReplaceValueTest, ValuesFillThePlaceholdersInOrder) {
    const struct {
        const char* key;
        const char* first;
        const char* second;
        const char* result;
    } cases[] = {
        {"two", "a", "b", "a-b"},
        {"two", "", "b", "b-#"},  // an empty value leaves its "#" to the next value
        {"two", "a", "", "a-#"},
        {"two", "#", "b", "#-b"},  // an inserted "#" is no placeholder
        {"one", "1", "2", "room 1, come!"},
        {"none", "1", "2", "plain"},
        {"missing", "1", "2", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utility::getScriptReplaceValue(c.key, c.first, c.second), c.result) << c.key;
    }
    EXPECT_EQ(utility::getScriptReplaceValue("one", "123456"), "room 123456, come!");
    EXPECT_EQ(utility::getScriptReplaceValue("two", "x"), "x-#");
}

}  // namespace
