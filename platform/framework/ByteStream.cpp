/*
 * Implements the cursor reads and the appends behind packed little-endian records. Each sized read
 * checks the bytes left before touching the data, then moves the position by the full width, while
 * the writer only ever adds to the end of its buffer. The failure flag is set here but not
 * consulted: after a failed u32 with 3 bytes left, a u16 still reads, so check ok() before using
 * the values.
 */
#include "platform/framework/ByteStream.h"

namespace framework {

uint64_t ByteReader::little(std::size_t width) {
    if (!has(width)) {
        ok_ = false;
        return 0;
    }
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // The byte is widened before the shift, since a plain int could not hold shifts up to 56
        // bits. Bytes 34 12 (hex) give 0x1234.
        value |= static_cast<uint64_t>(data_[position_ + i]) << (8 * i);
    }
    position_ += width;
    return value;
}

bool ByteReader::bytes(void* out, std::size_t count) {
    if (!has(count)) {
        ok_ = false;
        if (count > 0) {
            std::memset(out, 0, count);
        }
        return false;
    }
    // An empty copy may come with a null pointer, which memcpy must not be given.
    if (count > 0) {
        std::memcpy(out, data_ + position_, count);
    }
    position_ += count;
    return true;
}

std::vector<uint8_t> ByteReader::bytes(std::size_t count) {
    if (!has(count)) {
        ok_ = false;
        return {};
    }
    std::vector<uint8_t> out(data_ + position_, data_ + position_ + count);
    position_ += count;
    return out;
}

bool ByteReader::skip(std::size_t count) {
    if (!has(count)) {
        ok_ = false;
        return false;
    }
    position_ += count;
    return true;
}

std::string ByteReader::fixedText(std::size_t width) {
    if (!has(width)) {
        ok_ = false;
        return {};
    }
    const auto* start = reinterpret_cast<const char*>(data_ + position_);
    const void* zero = width > 0 ? std::memchr(start, 0, width) : nullptr;
    const std::size_t length = zero ? static_cast<const char*>(zero) - start : width;
    // Moves past the whole field however short the text is, so the next read starts at the next
    // field.
    position_ += width;
    return std::string(start, length);
}

std::string ByteReader::restText() {
    const std::size_t count = remaining();
    const auto* start = reinterpret_cast<const char*>(data_ + position_);
    const void* zero = count > 0 ? std::memchr(start, 0, count) : nullptr;
    const std::size_t length = zero ? static_cast<const char*>(zero) - start : count;
    // Anything behind the first zero byte is consumed too and cannot be read afterwards.
    position_ = size_;
    return std::string(start, length);
}

ByteWriter& ByteWriter::little(uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        // The cast keeps the low 8 bits of each shift, so 0x1234 with width 2 appends 34, then 12
        // (hex).
        buffer_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return *this;
}

ByteWriter& ByteWriter::bytes(const void* data, std::size_t count) {
    if (count > 0 && data != nullptr) {
        const auto* start = static_cast<const uint8_t*>(data);
        buffer_.insert(buffer_.end(), start, start + count);
    }
    return *this;
}

ByteWriter& ByteWriter::zeros(std::size_t count) {
    buffer_.insert(buffer_.end(), count, 0);
    return *this;
}

ByteWriter& ByteWriter::fixedText(std::string_view text, std::size_t width) {
    // Must come first: width - 1 would wrap around to a huge count for a width of 0.
    if (width == 0) {
        return *this;
    }
    const std::size_t count = text.size() < width - 1 ? text.size() : width - 1;
    bytes(text.data(), count);
    // With width 8, a text of 10 bytes is cut to 7 plus one zero, and one of 3 bytes gets five
    // zeros.
    return zeros(width - count);
}

ByteWriter& ByteWriter::cText(std::string_view text) {
    bytes(text.data(), text.size());
    return u8(0);
}

}  // namespace framework
