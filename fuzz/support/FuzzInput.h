#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the harnesses cut one fuzz input into the pieces they hand to the system. The layout is
// the harnesses' own, chosen so that a mutated byte changes one message rather than the
// framing of everything after it; fuzz/README.md describes it and the seed maker writes it.
namespace fuzzing {

// Reads little-endian numbers and byte runs off the input; past the end every read gives 0
// or an empty run.
class InputReader {
public:
    InputReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return offset_ >= size_; }
    std::size_t left() const { return empty() ? 0 : size_ - offset_; }
    uint8_t u8();
    uint16_t u16();
    // At most `count` bytes, fewer at the end of the input.
    std::vector<uint8_t> bytes(std::size_t count);
    std::vector<uint8_t> rest() { return bytes(left()); }
    // A run prefixed by its u16 length.
    std::vector<uint8_t> sized() { return bytes(u16()); }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

// One message of a server: main and sub command and the body, as a frame would carry them.
struct Message {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> body;
};

// The input's messages, each `u16 main; u16 sub; u16 size; size bytes`, at most `limit` of them.
std::vector<Message> readMessages(InputReader& input, std::size_t limit = 64);

// The other way round, for the seed corpus.
void appendMessage(std::vector<uint8_t>& out, uint16_t main, uint16_t sub,
                   const std::vector<uint8_t>& body);
void appendU16(std::vector<uint8_t>& out, uint16_t value);
void appendSized(std::vector<uint8_t>& out, std::string_view bytes);

}  // namespace fuzzing
