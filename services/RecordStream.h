#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/ByteStream.h"

// The stream coding of the plaza's record replies: u32-counted vectors of little-endian
// integers and of u32-length texts (no terminator), one after the other, bounded only by the
// message size. The decoder never reads past the body and never grows a vector past what the
// body can hold: an element the body cannot complete is not appended and ends its vector, so
// a hostile count costs nothing. Once a due item could not be read the stream is dry: every
// later item reads as empty.
class RecordStream {
public:
    using Block = std::array<uint8_t, 16>;

    RecordStream(const void* data, int size);

    std::size_t remaining() const { return reader_.remaining(); }
    // A due item did not fit: what follows reads as empty.
    bool dry() const { return dry_; }

    // A u32 word or count; 0 (and the stream dry) when fewer than 4 bytes are left.
    uint32_t word();
    int32_t signedWord() { return static_cast<int32_t>(word()); }

    std::vector<uint16_t> u16Vector() { return scalarVector<uint16_t>(); }
    std::vector<int32_t> i32Vector() { return scalarVector<int32_t>(); }
    std::vector<int64_t> i64Vector() { return scalarVector<int64_t>(); }
    std::vector<std::string> textVector();

    // One text: u32 length, then that many bytes. A length that runs past the body leaves the
    // text empty and drains the stream, since nothing behind it can be trusted.
    std::string text();
    // A 16-byte block, taken whole when 16 bytes are left; otherwise nothing is consumed and
    // the block stays zero.
    Block block();
    // A u32 length L and L bytes, taken when 0 < L and the body holds them; otherwise only the
    // length is consumed and the list stays empty.
    std::vector<uint8_t> byteList();

private:
    template <class T>
    std::vector<T> scalarVector();
    // The count of a vector whose elements take at least `minimumWidth` bytes each, with
    // room reserved for no more than the body can hold.
    uint32_t count(std::size_t minimumWidth, std::size_t& reserve);
    bool readText(std::string& out);
    void markDry() { dry_ = true; }

    framework::ByteReader reader_;
    bool dry_ = false;
};

template <class T>
std::vector<T> RecordStream::scalarVector() {
    std::size_t reserve = 0;
    const uint32_t n = count(sizeof(T), reserve);
    std::vector<T> out;
    out.reserve(reserve);
    for (uint32_t i = 0; i < n; ++i) {
        if (!reader_.has(sizeof(T))) {
            markDry();
            break;
        }
        T value{};
        if constexpr (sizeof(T) == 2) {
            value = static_cast<T>(reader_.u16());
        } else if constexpr (sizeof(T) == 4) {
            value = static_cast<T>(reader_.u32());
        } else {
            static_assert(sizeof(T) == 8);
            value = static_cast<T>(reader_.u64());
        }
        out.push_back(value);
    }
    return out;
}
