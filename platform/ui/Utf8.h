#pragma once

#include <cstddef>
#include <string_view>

namespace ui::utf8 {

// The byte length of the first `count` characters of `text` (a broken byte counts as one).
inline std::size_t prefixBytes(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
            ++next;
        }
        at = next;
    }
    return at;
}

inline std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80) {
            ++count;
        }
    }
    // Continuation bytes with no lead byte before them count as characters of their own.
    std::size_t at = 0;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        ++count;
        ++at;
    }
    return count;
}

}  // namespace ui::utf8
