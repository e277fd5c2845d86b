/*
 * Cuts a flat fuzz input into messages and writes the same layout back. Reads advance one shared
 * offset and stop at the end of the data, so a short input yields zeros and shorter bodies instead
 * of an error. The append functions mirror the reads field by field, so both sides must change
 * together.
 */
#include "fuzz/support/FuzzInput.h"

#include <algorithm>

namespace fuzzing {

uint8_t InputReader::u8() {
    if (empty()) {
        return 0;
    }
    return data_[offset_++];
}

uint16_t InputReader::u16() {
    const uint16_t low = u8();
    // Kept apart from the read above so that the low byte is taken first: bytes 34 12 give 0x1234.
    const uint16_t high = u8();
    return static_cast<uint16_t>(low | (high << 8));
}

std::vector<uint8_t> InputReader::bytes(std::size_t count) {
    // A claimed size of 500 with 3 bytes left takes 3.
    const std::size_t taken = std::min(count, left());
    std::vector<uint8_t> out(data_ + offset_, data_ + offset_ + taken);
    offset_ += taken;
    return out;
}

std::vector<Message> readMessages(InputReader& input, std::size_t limit) {
    std::vector<Message> messages;
    // A non-empty input loses at least one byte per pass, so the loop ends whatever the sizes
    // claim.
    while (!input.empty() && messages.size() < limit) {
        Message message;
        message.main = input.u16();
        message.sub = input.u16();
        message.body = input.sized();
        messages.push_back(std::move(message));
    }
    return messages;
}

void appendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void appendSized(std::vector<uint8_t>& out, std::string_view bytes) {
    // Cut to what the u16 prefix can state, so that prefix and run agree.
    const std::size_t size = std::min<std::size_t>(bytes.size(), 0xFFFF);
    appendU16(out, static_cast<uint16_t>(size));
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

void appendMessage(std::vector<uint8_t>& out, uint16_t main, uint16_t sub,
                   const std::vector<uint8_t>& body) {
    appendU16(out, main);
    appendU16(out, sub);
    appendSized(out, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace fuzzing
