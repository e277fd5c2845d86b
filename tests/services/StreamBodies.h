/*
 * Chains append calls into one ByteWriter and ends with take(), which hands out the bytes. The
 * list methods and text() write a u32 count or length first, while word() and bytes() append their
 * data bare, so a body can also carry a count that disagrees with what follows. The free functions
 * make predictable input for such bodies.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"

// Builds stream-coded reply bodies for the plaza's record replies: u32-counted vectors of
// little-endian integers and of u32-length texts.
namespace svctest {

class StreamBody {
public:
    StreamBody& word(uint32_t value) {
        writer_.u32(value);
        return *this;
    }
    StreamBody& i32s(std::initializer_list<int32_t> values) {
        writer_.u32(static_cast<uint32_t>(values.size()));
        for (int32_t v : values) {
            writer_.i32(v);
        }
        return *this;
    }
    StreamBody& i32s(const std::vector<int32_t>& values) {
        writer_.u32(static_cast<uint32_t>(values.size()));
        for (int32_t v : values) {
            writer_.i32(v);
        }
        return *this;
    }
    StreamBody& u16s(std::initializer_list<uint16_t> values) {
        writer_.u32(static_cast<uint32_t>(values.size()));
        for (uint16_t v : values) {
            writer_.u16(v);
        }
        return *this;
    }
    // The count stays 32 bits wide although the entries are 64: two values take 4 + 16 = 20 bytes.
    StreamBody& i64s(const std::vector<int64_t>& values) {
        writer_.u32(static_cast<uint32_t>(values.size()));
        for (int64_t v : values) {
            writer_.i64(v);
        }
        return *this;
    }
    // The length counts bytes, not characters, and no terminator is written: "ab" becomes 02 00 00
    // 00 61 62.
    StreamBody& text(const std::string& value) {
        writer_.u32(static_cast<uint32_t>(value.size()));
        writer_.bytes(value.data(), value.size());
        return *this;
    }
    // Lengths nest here: {"a", "bc"} takes 4 + 5 + 6 = 15 bytes.
    StreamBody& texts(const std::vector<std::string>& values) {
        writer_.u32(static_cast<uint32_t>(values.size()));
        for (const std::string& v : values) {
            text(v);
        }
        return *this;
    }
    StreamBody& bytes(const std::vector<uint8_t>& values) {
        writer_.bytes(values.data(), values.size());
        return *this;
    }
    std::vector<uint8_t> take() { return writer_.take(); }

private:
    framework::ByteWriter writer_;
};

// Numbered values, for parallel vectors whose entries a test must tell apart.
inline std::vector<int32_t> numbered(int count, int32_t base = 0) {
    std::vector<int32_t> out;
    // numbered(3, 10) gives 10, 11, 12; a count of zero or less gives an empty vector.
    for (int i = 0; i < count; ++i) {
        out.push_back(base + i);
    }
    return out;
}
inline std::vector<int64_t> numbered64(int count, int64_t base) {
    std::vector<int64_t> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(base + i);
    }
    return out;
}
inline std::vector<std::string> labelled(int count, const std::string& prefix) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(prefix + std::to_string(i));
    }
    return out;
}

// A deterministic byte pattern for hostile bodies.
inline std::vector<uint8_t> noiseBytes(std::size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    // The + 1 keeps seed 0 from starting at state 0. Unsigned arithmetic wraps, so equal seeds
    // give equal bytes.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : out) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, as the low bits of such a generator repeat after short cycles. Seed
        // 0 starts at state 1, moves to 1103527590 and yields 0xC6 first.
        b = static_cast<uint8_t>(state >> 16);
    }
    return out;
}

}  // namespace svctest
