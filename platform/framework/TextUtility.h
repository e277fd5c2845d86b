#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class Node;
}

// Text helpers of the framework. The servers speak GB2312 in every fixed text field; the engine
// and the web speak UTF-8. The text functions are pure and safe on any thread.
namespace utility {

// GB2312 (as the servers send it) to UTF-8. A text that does not convert completely comes back
// unchanged, so a caller never loses what it was given.
std::string gb2312ToUtf8(std::string_view text);

// UTF-8 to GB2312 for the wire; a text with a character GB2312 lacks comes back unchanged.
std::string utf8ToGb2312(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isValidUtf8(std::string_view text);

// The longest start of the text of at most maxBytes bytes that does not split a character.
// Bytes that do not form a character count as one byte each.
std::string cutUtf8(std::string_view text, std::size_t maxBytes);
std::string cutGb2312(std::string_view text, std::size_t maxBytes);

// The number in decimal with leading zeros up to `width` characters ("000123"); a wider number
// is written whole. A negative number keeps its sign in front of the zeros.
std::string zeroPadded(long long value, int width);

// A number as plain decimal text: integers exactly, floating values in their shortest form that
// reads back to the same value ("0.5", "10").
std::string numberToText(long long value);
std::string numberToText(double value);

// A version text of three numbers ("1.2.3"), blanks around it ignored. Each part reads its
// leading digits ("2b" reads 2, "b" reads 0); missing parts read as 0 and parts past the third
// are ignored.
using VersionParts = std::array<std::uint32_t, 3>;
VersionParts parseVersion(std::string_view text, char separator = '.');

// Orders two versions part by part, numerically (1.10.0 is after 1.2.3): -1, 0 or 1.
int compareVersion(std::string_view left, std::string_view right, char separator = '.');

// True when in at least one of the three places the first version's number is smaller than the
// second's, the places not weighed against each other. This is the check the app's update prompt
// asks for (local 1.2.0 against server 1.1.5 counts, since 0 < 5).
bool anyVersionPartLess(std::string_view local, std::string_view server, char separator = '.');

// The address part of an IP text: "1.2.3.4:5678" gives "1.2.3.4", "[::1]:80" gives "::1"; a
// text without a port comes back as it is.
std::string ipAddressPart(std::string_view text);

// True when the node and every one of its ancestors are visible; false for none. Main thread.
bool isNodeVisible(const engine::Node* node);

}  // namespace utility
