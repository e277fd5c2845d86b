/*
 * Checks the key-value tables behind ui::ScriptValues: typed lookups, results for absent keys,
 * tolerance of bad entries, replacement by later loads, placeholder filling and the hand-over from
 * a loading thread. Most cases load inline XML or shipped files into the fixture's own table
 * object and read it back, while a log sink installed in SetUp collects the warnings that some of
 * them count. The cases that use the free functions ui::scriptText, ui::scriptNumber and
 * ui::scriptTextFilled load the process-wide shared() object instead, which TearDown empties
 * again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/ui/ScriptValues.h"
#include "support/EngineHarness.h"

namespace {

class ScriptValuesTest : public ::testing::Test {
protected:
    // The sink captures this and appends to a member, so it must not outlive the fixture; the sink
    // it replaces is kept for TearDown.
    void SetUp() override {
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        previousSink = engine::setLogSink([this](engine::LogLevel level, std::string_view text) {
            if (level >= engine::LogLevel::Warn) {
                warnings.emplace_back(text);
            }
        });
    }
    // The sink is put back first because it points into this object. The shared tables and the
    // search paths survive a single case and would otherwise affect the next one.
    void TearDown() override {
        engine::setLogSink(previousSink);
        ui::ScriptValues::shared().clear();
        engine::ResourceFiles::getInstance()->reset();
    }

    ui::ScriptValues tables;
    std::vector<std::string> warnings;
    engine::LogSink previousSink;
};

TEST_F(ScriptValuesTest, ShippedTablesCarryTheConstantsOfThePlazaAndItsMessages) {
    ASSERT_TRUE(tables.loadFile("Script/ZKScriptValue.xml"));
    ASSERT_TRUE(tables.loadFile("Script/ZKScriptValueStr.xml"));
    EXPECT_EQ(tables.text("address"), "127.0.0.1");
    // An absent number reads as 0, so the lower bound also proves that the key was loaded; the
    // upper bound keeps it in the 16-bit port range.
    EXPECT_GT(tables.number("Port"), 0);
    EXPECT_LT(tables.number("Port"), 65536);
    for (const char* key :
         {"NetError", "RoomFull", "JoinRoomNumError", "NetReconnectError", "Version",
          "PrivateTxtUrl", "PrivateTxt0", "PrivateTxt2", "PrivateTxt3", "Line"}) {
        // hasText is needed here because text() gives an empty string both for an absent key and
        // for an empty entry.
        EXPECT_TRUE(tables.hasText(key)) << key;
    }
    EXPECT_EQ(tables.text("RoomFull"), "房间已满，请稍后再试");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ScriptValuesTest, MissingKeysGiveEmptyTextAndZero) {
    ASSERT_TRUE(tables.loadDocument(
        R"(<ScriptValues><Text key="a">x</Text><Int key="n" value="7"/></ScriptValues>)",
        "inline"));
    EXPECT_EQ(tables.text("nope"), "");
    EXPECT_EQ(tables.number("nope"), 0);
    EXPECT_EQ(tables.real("nope"), 0.0f);
    // Texts and numbers are separate tables: a number key is no text and the other way round.
    EXPECT_EQ(tables.text("n"), "");
    EXPECT_EQ(tables.number("a"), 0);
    EXPECT_EQ(tables.number("n"), 7);
}

TEST_F(ScriptValuesTest, TypedEntriesAndBadEntriesOfOneDocument) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ScriptValues>
  <Int key="Port" value="8600"/>
  <Int key="Trunc" value="12.9"/>
  <Float key="Rate" value="0.25"/>
  <Int key="Bad" value="12abc"/>
  <Int value="3"/>
  <Text key="Spaces">  two  words </Text>
  <Text key="Empty"/>
  <Text key="Port2">8600</Text>
  <Unknown key="x" value="1"/>
  <Int key="Huge" value="1e40"/>
</ScriptValues>)";
    // Bad entries are dropped one at a time; the load as a whole still succeeds.
    ASSERT_TRUE(tables.loadDocument(xml, "inline"));
    EXPECT_EQ(tables.number("Port"), 8600);
    // The fraction is cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ(tables.number("Trunc"), 12);
    EXPECT_FLOAT_EQ(tables.real("Rate"), 0.25f);
    EXPECT_EQ(tables.number("Rate"), 0);
    // The trailing letters reject the whole entry; it is not read as 12.
    EXPECT_FALSE(tables.hasNumber("Bad"));
    EXPECT_EQ(tables.text("Spaces"), "  two  words ");
    EXPECT_TRUE(tables.hasText("Empty"));
    EXPECT_EQ(tables.text("Empty"), "");
    EXPECT_EQ(tables.number("Port2"), 0);
    EXPECT_EQ(tables.number("Huge"), 0);  // out of the integer range
    EXPECT_EQ(warnings.size(), 3u);       // Bad, the keyless entry, Unknown
}

TEST_F(ScriptValuesTest, LaterFilesReplaceEarlierKeys) {
    ASSERT_TRUE(
        tables.loadDocument(R"(<ScriptValues><Text key="k">old</Text></ScriptValues>)", "one"));
    ASSERT_TRUE(
        tables.loadDocument(R"(<ScriptValues><Text key="k">new</Text></ScriptValues>)", "two"));
    EXPECT_EQ(tables.text("k"), "new");
}

TEST_F(ScriptValuesTest, MissingOrDamagedFileLeavesTheTablesAsTheyWere) {
    ASSERT_TRUE(
        tables.loadDocument(R"(<ScriptValues><Text key="k">kept</Text></ScriptValues>)", "one"));
    EXPECT_FALSE(tables.loadFile("Script/NoSuchTable.xml"));
    // The new value x is complete before the input breaks off, so this shows that nothing is taken
    // from a document that fails later on.
    EXPECT_FALSE(tables.loadDocument("<ScriptValues><Text key=\"k\">x</Text>", "truncated"));
    EXPECT_FALSE(tables.loadDocument("<Other/>", "wrong root"));
    EXPECT_EQ(tables.text("k"), "kept");
    EXPECT_GE(warnings.size(), 3u);  // one line per failed load at least
}

TEST(FillPlaceholders, FillsInOrderAndSkipsEmptyValues) {
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> values;
        const char* expected;
    };
    // Each non-empty value goes to the next # of the original text. An empty value uses up no
    // mark, so {"", "34"} puts 34 in the first place and leaves the second # standing. Surplus
    // values are ignored, and a # that came in with a value, as in a#b, is not filled again.
    const Case cases[] = {
        {"room # of #", {"12", "34"}, "room 12 of 34"},
        {"room # of #", {"", "34"}, "room 34 of #"},
        {"room #", {"1", "2"}, "room 1"},
        {"no mark", {"1"}, "no mark"},
        {"# and #", {"a#b", "c"}, "a#b and c"},
        {"##", {"x", "y"}, "xy"},
        {"", {"x"}, ""},
        {"#", {}, "#"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::fillPlaceholders(c.text, c.values), c.expected) << c.text;
    }
}

TEST_F(ScriptValuesTest, ScriptTextFilledLooksTheKeyUpOnce) {
    ASSERT_TRUE(ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml"));
    EXPECT_EQ(ui::scriptTextFilled("PrivateYaoQing1", {"123456"}),
              "房间号：123456，三缺一，速来！");
    EXPECT_EQ(ui::scriptTextFilled("NoSuchKey", {"1", "2"}), "");
}

// The start-up loader fills the tables on a thread of its own and then publishes a flag; the
// main loop polls the flag every 0.5 s and reads the tables only once it is set.
TEST_F(ScriptValuesTest, TablesFilledOnAWorkerThreadAreCompleteOnceTheFlagIsSeen) {
    testing_support::EngineHarness engine;
    engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
    std::atomic<bool> loaded{false};
    std::string addressSeen;
    int portSeen = -1;
    engine::Node* poller = engine::Node::create();
    engine.scene()->addChild(poller);
    poller->schedule(
        [&](float) {
            // The acquire load pairs with the loader's release store: a poll that sees true also
            // sees the table writes made before it. Until then the callback must not touch the
            // tables, since the other thread is writing them.
            if (!loaded.load(std::memory_order_acquire)) {
                return;
            }
            addressSeen = ui::scriptText("address");
            portSeen = ui::scriptNumber("Port");
            poller->unschedule("poll");
        },
        "poll", 0.5f);
    std::thread loader([&loaded] {
        ui::ScriptValues::shared().loadFile("Script/ZKScriptValue.xml");
        ui::ScriptValues::shared().loadFile("Script/ZKScriptValueStr.xml");
        // This has to stay after both loads, or a poll could read half-filled tables.
        loaded.store(true, std::memory_order_release);
    });
    // Frames run while the loader works, however slow the machine; once the flag is up, the
    // next poll reads the tables.
    for (int polls = 0; !loaded.load(std::memory_order_acquire) && polls < 3000; ++polls) {
        engine.advance(0.5);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The flag may go up after the last poll of the loop, so one more interval is run.
    engine.advance(0.5);
    // A std::thread that is still joinable when destroyed terminates the process.
    loader.join();
    EXPECT_EQ(addressSeen, "127.0.0.1");
    EXPECT_EQ(portSeen, 8600);
}

}  // namespace
