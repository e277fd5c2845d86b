/*
 * Converts text between GB2312 and UTF-8, cuts it to byte limits and reads or writes numbers,
 * versions and addresses as text. Both conversions go through one iconv helper that yields a whole
 * result or none, and on none the caller gets its input back. The two cutting functions share one
 * loop and differ in how they measure a character. Both version comparisons work on the three
 * numbers parseVersion returns. No state is kept between calls.
 */
#include "platform/framework/TextUtility.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/engine/Node.h"

namespace utility {
namespace {

// One conversion through iconv; none when the text does not convert completely.
std::optional<std::string> convert(std::string_view text, const char* to, const char* from) {
    // iconv_open reports an unsupported pair of encodings with the value -1 cast to iconv_t, not
    // with null.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string out;
    // Four output bytes per input byte is more than either direction needs, and the extra 8 leave
    // room for the flush. Output that did not fit would count as a failed conversion.
    out.resize(text.size() * 4 + 8);
    // iconv takes a non-const pointer to its input but does not write through it.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
            ok = false;
            break;
        }
    }
    // Flush any shift state so a stateful encoding ends cleanly.
    if (ok && iconv(cd, nullptr, nullptr, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
        ok = false;
    }
    iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    // Drops the unused tail. Three two-byte characters get 6 * 4 + 8 = 32 bytes of room, fill 9 as
    // UTF-8 and leave 23, so 32 - 23 = 9 remain.
    out.resize(out.size() - outLeft);
    return out;
}

// Length of the well-formed UTF-8 character at the start of `text`, 0 when there is none.
std::size_t utf8CharLength(std::string_view text) {
    // The text must not be empty, since the lead byte is read before any length check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // The second byte's range narrows for the leads that could spell an overlong form, a
    // surrogate or a value past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // For example, E0 80 80 is refused as an overlong form, and ED A0 80 is refused because it
        // would spell the surrogate U+D800.
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        // Stray continuation bytes (80 to BF), the overlong leads C0 and C1, and F5 upwards cannot
        // start a character.
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Length of the GB2312 character at the start of `text`: two bytes for a lead byte followed by a
// trail byte, one otherwise. The wider GBK ranges are accepted so a peer's GBK name is not split.
std::size_t gbCharLength(std::string_view text) {
    // Needs at least one byte of text. The result is 1 or 2, so a lead byte alone at the end
    // counts as one.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x81 || lead == 0xFF || text.size() < 2) {
        return 1;
    }
    const auto trail = static_cast<unsigned char>(text[1]);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
        return 2;
    }
    return 1;
}

// Walks from the start because a GB2312 trail byte can look like a lead byte, so a boundary cannot
// be found by looking back from the limit. With two three-byte UTF-8 characters and maxBytes 5,
// the first ends at 3, the second would end at 6, and 3 bytes are returned.
template <class CharLength>
std::string cutOnBoundary(std::string_view text, std::size_t maxBytes, CharLength charLength) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = charLength(text.substr(end));
        if (length == 0) {
            // Counting a malformed byte as one keeps the loop moving; a length of 0 would repeat
            // forever.
            length = 1;
        }
        if (end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return std::string(text.substr(0, end));
}

// from_chars leaves the value untouched on failure, so a part without leading digits reads 0, and
// so does one too large for 32 bits, such as 4294967296.
std::uint32_t readPart(std::string_view part) {
    std::uint32_t value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    return value;
}

}  // namespace

// One character that fails leaves the whole text in its old encoding, so the result is not certain
// to be UTF-8.
std::string gb2312ToUtf8(std::string_view text) {
    if (auto converted = convert(text, "UTF-8", "GB2312")) {
        return *converted;
    }
    return std::string(text);
}

std::string utf8ToGb2312(std::string_view text) {
    if (auto converted = convert(text, "GB2312", "UTF-8")) {
        return *converted;
    }
    return std::string(text);
}

bool isValidUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = utf8CharLength(text.substr(at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string cutUtf8(std::string_view text, std::size_t maxBytes) {
    return cutOnBoundary(text, maxBytes, utf8CharLength);
}

std::string cutGb2312(std::string_view text, std::size_t maxBytes) {
    return cutOnBoundary(text, maxBytes, gbCharLength);
}

std::string zeroPadded(long long value, int width) {
    char buffer[48];
    // A negative width would make printf pad on the right, and the upper bound of 40 keeps the
    // result within the buffer. Value -5 at width 4 gives "-005".
    const int widthBound = width < 0 ? 0 : (width > 40 ? 40 : width);
    std::snprintf(buffer, sizeof buffer, "%0*lld", widthBound, value);
    return buffer;
}

std::string numberToText(long long value) {
    return std::to_string(value);
}

std::string numberToText(double value) {
    char buffer[64];
    // The shortest form may use an exponent: 1e30 comes out as "1e+30". to_chars writes no
    // terminating zero, so the string is built from the end pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) {
        return "0";
    }
    return std::string(buffer, result.ptr);
}

VersionParts parseVersion(std::string_view text, char separator) {
    VersionParts parts{0, 0, 0};
    // Leading blanks are removed because from_chars does not skip them; trailing ones merely end
    // the last part's digits.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    for (std::size_t i = 0; i < parts.size() && !text.empty(); ++i) {
        const std::size_t cut = text.find(separator);
        parts[i] = readPart(text.substr(0, cut));
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    }
    return parts;
}

// The first differing part decides. Missing parts read 0, so "1.2" equals "1.2.0".
int compareVersion(std::string_view left, std::string_view right, char separator) {
    const VersionParts a = parseVersion(left, separator);
    const VersionParts b = parseVersion(right, separator);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

// This is no ordering: 1.2.0 against 1.1.5 is true, and so is 1.1.5 against 1.2.0.
bool anyVersionPartLess(std::string_view local, std::string_view server, char separator) {
    const VersionParts a = parseVersion(local, separator);
    const VersionParts b = parseVersion(server, separator);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] < b[i]) {
            return true;
        }
    }
    return false;
}

std::string ipAddressPart(std::string_view text) {
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close != std::string_view::npos) {
            return std::string(text.substr(1, close - 1));
        }
        // Without a closing bracket the text is returned whole.
        return std::string(text);
    }
    const std::size_t colon = text.find(':');
    // More than one colon is a bare IPv6 address, which has no port to strip.
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) {
        return std::string(text);
    }
    return std::string(text.substr(0, colon));
}

bool isNodeVisible(const engine::Node* node) {
    return node != nullptr && node->isVisibleInTree();
}

}  // namespace utility
