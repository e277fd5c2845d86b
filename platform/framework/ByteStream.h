#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bounds-checked little-endian reading and writing of packed records. Every record that
// crosses the wire goes through these; nothing casts a buffer to a struct.
namespace framework {

// Reads values off the front of a byte range. A read past the end yields zero (or an empty
// text), consumes nothing and marks the reader failed; the failure sticks, so a caller may
// read a whole record and check `ok()` once.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data == nullptr ? 0 : size) {}
    explicit ByteReader(std::span<const uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool ok() const { return ok_; }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return size_ - position_; }
    std::size_t size() const { return size_; }
    bool has(std::size_t count) const { return remaining() >= count; }

    uint8_t u8() { return static_cast<uint8_t>(little(1)); }
    uint16_t u16() { return static_cast<uint16_t>(little(2)); }
    uint32_t u32() { return static_cast<uint32_t>(little(4)); }
    uint64_t u64() { return little(8); }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }

    // Copies `count` bytes out; on a short range the output is zero-filled and the reader fails.
    bool bytes(void* out, std::size_t count);
    std::vector<uint8_t> bytes(std::size_t count);
    // Skips `count` bytes (fails on a short range, consuming nothing).
    bool skip(std::size_t count);

    // A fixed text field of `width` bytes: the text up to its first zero byte (or the whole
    // field when it holds none).
    std::string fixedText(std::size_t width);
    // The rest of the range as text, up to the first zero byte; consumes the whole rest.
    std::string restText();
    // The unread bytes, without consuming them.
    std::span<const uint8_t> rest() const { return {data_ + position_, remaining()}; }

private:
    uint64_t little(std::size_t width);

    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// Appends little-endian values to a growing buffer.
class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { buffer_.reserve(reserve); }

    ByteWriter& u8(uint8_t value) { return little(value, 1); }
    ByteWriter& u16(uint16_t value) { return little(value, 2); }
    ByteWriter& u32(uint32_t value) { return little(value, 4); }
    ByteWriter& u64(uint64_t value) { return little(value, 8); }
    ByteWriter& i8(int8_t value) { return u8(static_cast<uint8_t>(value)); }
    ByteWriter& i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }
    ByteWriter& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
    ByteWriter& i64(int64_t value) { return u64(static_cast<uint64_t>(value)); }
    ByteWriter& bytes(const void* data, std::size_t count);
    ByteWriter& bytes(std::span<const uint8_t> data) { return bytes(data.data(), data.size()); }
    ByteWriter& zeros(std::size_t count);
    // A fixed text field: at most width - 1 bytes of the text, then zeros to the width, so
    // the field always ends with a zero byte.
    ByteWriter& fixedText(std::string_view text, std::size_t width);
    // The text's bytes and one terminating zero.
    ByteWriter& cText(std::string_view text);

    std::size_t size() const { return buffer_.size(); }
    const std::vector<uint8_t>& data() const { return buffer_; }
    std::vector<uint8_t> take() { return std::move(buffer_); }

private:
    ByteWriter& little(uint64_t value, std::size_t width);

    std::vector<uint8_t> buffer_;
};

// Writes a text into a fixed in-memory character field: at most N - 1 bytes, zero-filled
// behind, so the field always ends with a zero byte.
template <std::size_t N>
void setFixedText(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    const std::size_t count = text.size() < N - 1 ? text.size() : N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), count);
}

// The text of a fixed character field, up to its first zero byte.
template <std::size_t N>
std::string fixedFieldText(const char (&field)[N]) {
    const void* zero = std::memchr(field, 0, N);
    const std::size_t length = zero ? static_cast<const char*>(zero) - field : N;
    return std::string(field, length);
}

}  // namespace framework
