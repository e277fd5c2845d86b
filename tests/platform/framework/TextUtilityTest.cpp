/*
 * Checks text helpers: conversion between GB2312 and UTF-8, cutting to a byte bound, number
 * formatting, version comparison, taking the address out of an address with port, and node
 * visibility. Most tests walk a table of inputs and expected results through one or two functions
 * that keep no state. The conversion and cutting tests share one three-character name in both
 * encodings. Only the visibility test needs an engine.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/RefPtr.h"
#include "platform/framework/TextUtility.h"
#include "support/EngineHarness.h"

namespace {

// "中文名" in GB2312 and in UTF-8.
const std::string kGbName = "\xD6\xD0\xCE\xC4\xC3\xFB";
// Three bytes per character here against two in GB2312, so the same name takes 9 bytes in one and
// 6 in the other.
const std::string kUtf8Name = "中文名";

// Every row is checked in both directions, so a new row must hold text that converts back to
// exactly the same bytes.
TEST(Gb2312Test, RoundTripsChineseAndAscii) {
    struct Case {
        std::string gb;
        std::string utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"Player1", "Player1"},
        {kGbName, kUtf8Name},
        {"ab" + kGbName + "12", "ab" + kUtf8Name + "12"},
        {"\xA1\xA3", "。"},  // full stop of the symbol rows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utility::gb2312ToUtf8(c.gb), c.utf8);
        EXPECT_EQ(utility::utf8ToGb2312(c.utf8), c.gb);
    }
}

// Conversion is all or nothing: in the second case a good character precedes the bad byte, yet the
// whole input comes back. No error is reported, so a caller sees a failure only as unchanged text.
TEST(Gb2312Test, UnconvertibleTextComesBackUnchanged) {
    const std::string cases[] = {
        "\xD6",                      // lead byte without its trail
        "ok\xD6\xD0\xFF",            // a byte GB2312 never uses
        std::string(kGbName, 0, 3),  // a name cut inside its second character
        "\x81\x40",                  // GBK-only character
    };
    for (const std::string& bad : cases) {
        EXPECT_EQ(utility::gb2312ToUtf8(bad), bad);
    }
    // UTF-8 side: a character GB2312 lacks, and bytes that are not UTF-8 at all.
    EXPECT_EQ(utility::utf8ToGb2312("名😀"), "名😀");
    EXPECT_EQ(utility::utf8ToGb2312("\xC3"), "\xC3");
}

// The GB2312 name fails because its first byte opens a two-byte sequence and the next is no
// continuation byte. That makes this check a way to tell the two encodings apart for such text.
TEST(Utf8Test, ValidityFollowsTheStrictForm) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {kUtf8Name, true},
        {"😀", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {kGbName, false},
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE4\xB8", false},          // cut short
        {"\x80", false},              // lone continuation
        {"a\xFF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utility::isValidUtf8(c.text), c.valid) << c.text;
    }
}

// The bound counts bytes, not characters, and a character that does not fit is dropped whole. With
// bound 5 the first character takes 3 bytes and the second would end at 6, so 3 bytes remain.
TEST(CutTextTest, CutsOnCharacterBoundaries) {
    // 中 (3 bytes) 文 (3 bytes) a
    const std::string utf8 = "中文a";
    struct Case {
        std::size_t bound;
        std::string utf8Cut;
    };
    const Case utf8Cases[] = {
        {0, ""}, {1, ""}, {2, ""}, {3, "中"}, {5, "中"}, {6, "中文"}, {7, "中文a"}, {100, "中文a"},
    };
    for (const Case& c : utf8Cases) {
        EXPECT_EQ(utility::cutUtf8(utf8, c.bound), c.utf8Cut) << c.bound;
    }

    // 中 文 名 in GB2312: two bytes each.
    EXPECT_EQ(utility::cutGb2312(kGbName, 0), "");
    EXPECT_EQ(utility::cutGb2312(kGbName, 1), "");
    EXPECT_EQ(utility::cutGb2312(kGbName, 3), "\xD6\xD0");
    EXPECT_EQ(utility::cutGb2312(kGbName, 4), "\xD6\xD0\xCE\xC4");
    // The leading ASCII byte shifts the pairs to odd offsets: 1 + 2 = 3 fits, 5 does not.
    // Boundaries must therefore be found by walking from the start, not by rounding the bound to
    // an even number.
    EXPECT_EQ(utility::cutGb2312("a" + kGbName, 4), "a\xD6\xD0");
    EXPECT_EQ(utility::cutGb2312(kGbName, 31), kGbName);
}

// A byte that starts no complete character is kept and counted as one, so damaged text can still
// be cut to any bound.
TEST(CutTextTest, BadBytesCountAsSingleBytes) {
    EXPECT_EQ(utility::cutUtf8("\xFF\xFF\xFF", 2), "\xFF\xFF");
    EXPECT_EQ(utility::cutUtf8("ab\xE4\xB8", 3), "ab\xE4");  // a cut-short character
    EXPECT_EQ(utility::cutGb2312("\xD6", 5), "\xD6");        // lead byte at the very end
    // The literal is split because the hex escape would otherwise take the digit 1 as part of
    // itself.
    EXPECT_EQ(utility::cutGb2312("\xD6"
                                 "1",
                                 1),
              "\xD6");  // lead byte without a trail
    // This pair has no GB2312 meaning but is still treated as one character, so a bound of 1
    // leaves nothing.
    EXPECT_EQ(utility::cutGb2312("\x81\x40"
                                 "a",
                                 1),
              "");  // a GBK pair stays whole
}

// The width is a minimum and includes the sign: -12 at width 6 gets three zeros, and a seven-digit
// number is not shortened.
TEST(NumberTextTest, PaddingAndPlainNumbers) {
    EXPECT_EQ(utility::zeroPadded(123, 6), "000123");
    EXPECT_EQ(utility::zeroPadded(0, 6), "000000");
    EXPECT_EQ(utility::zeroPadded(1234567, 6), "1234567");
    EXPECT_EQ(utility::zeroPadded(-12, 6), "-00012");
    EXPECT_EQ(utility::zeroPadded(5, 0), "5");
    // The largest unsigned 32-bit value must not turn negative on its way through the function.
    EXPECT_EQ(utility::zeroPadded(4294967295LL, 6), "4294967295");

    EXPECT_EQ(utility::numberToText(0LL), "0");
    EXPECT_EQ(utility::numberToText(-407LL), "-407");
    EXPECT_EQ(utility::numberToText(10.0), "10");
    EXPECT_EQ(utility::numberToText(0.5), "0.5");
    EXPECT_EQ(utility::numberToText(2.25), "2.25");
}

// compareVersion stops at the first differing part, while anyVersionPartLess looks at every place.
// For 1.10.0 against 1.2.3 the first says 1 because 10 > 2, and the second is still true because 0
// < 3. Missing or unreadable parts count as 0, a part is read up to its first non-digit, and a
// fourth part is ignored.
TEST(VersionTest, ComparesPartByPartNumerically) {
    struct Case {
        const char* left;
        const char* right;
        int order;
        bool anyLess;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3", 0, false},
        {"1.2.3", "1.10.0", -1, true},
        {"1.10.0", "1.2.3", 1, true},  // 0 < 3 in the last place
        {"1.2.0", "1.1.5", 1, true},   // the update prompt's own rule: 0 < 5
        {"2.0.0", "1.5.0", 1, true},
        {"1.5.0", "2.0.0", -1, true},
        {"1.2", "1.2.0", 0, false},
        {"", "0.0.1", -1, true},
        {"", "", 0, false},
        {"1.2.3.9", "1.2.3", 0, false},
        {" 1.2.3\n", "1.2.3", 0, false},
        {"1.x.3", "1.0.3", 0, false},
        {"1.2b.3", "1.2.3", 0, false},
        {"99999999999.0.0", "0.0.0", 0, false},  // out of range reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        EXPECT_EQ(utility::compareVersion(c.left, c.right), c.order);
        EXPECT_EQ(utility::anyVersionPartLess(c.left, c.right), c.anyLess);
    }
    EXPECT_EQ(utility::parseVersion("6,9,3", ','), (utility::VersionParts{6, 9, 3}));
}

// An unbracketed address loses its port only when it has a single colon, so fe80::1 stays whole.
// An opening bracket without its partner leaves the text as it was.
TEST(IpTextTest, AddressPartDropsThePort) {
    struct Case {
        const char* text;
        const char* address;
    };
    const Case cases[] = {
        {"1.2.3.4:5678", "1.2.3.4"}, {"1.2.3.4", "1.2.3.4"}, {"", ""},         {"[::1]:80", "::1"},
        {"fe80::1", "fe80::1"},      {"host:", "host"},      {"[::1", "[::1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utility::ipAddressPart(c.text), c.address) << c.text;
    }
}

TEST(NodeVisibilityTest, EveryAncestorMustBeVisible) {
    testing_support::EngineHarness engine(false);
    // Only the root is held by the test. The parents keep middle and leaf alive, so the plain
    // pointers are good as long as root is.
    engine::RefPtr<engine::Node> root(engine::Node::create());
    engine::Node* middle = engine::Node::create();
    engine::Node* leaf = engine::Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    EXPECT_TRUE(utility::isNodeVisible(leaf));
    middle->setVisible(false);
    EXPECT_FALSE(utility::isNodeVisible(leaf));
    // Hiding a node affects what is below it, not its parent.
    EXPECT_TRUE(utility::isNodeVisible(root.get()));
    middle->setVisible(true);
    leaf->setVisible(false);
    EXPECT_FALSE(utility::isNodeVisible(leaf));
    EXPECT_FALSE(utility::isNodeVisible(nullptr));
}

}  // namespace
