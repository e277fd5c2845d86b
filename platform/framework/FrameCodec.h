#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The channel's framing (docs/protocol.md): an 8-byte header {u32 body length; u16 main;
// u16 sub}, little-endian, then the body. A header that announces a body over the bound is a
// broken stream: nothing after it can be trusted, so the decoder stops for good.
namespace framework {

inline constexpr std::size_t kFrameHeaderSize = 8;
inline constexpr uint32_t kMaxFrameBody = 65536;

struct Frame {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> body;
};

// The bytes of one frame; empty when the body is over the bound, or when a size is given
// without the body (a header must never announce bytes that do not follow).
std::vector<uint8_t> encodeFrame(uint16_t main, uint16_t sub, const void* body, std::size_t size);

// Cuts a byte stream into frames, whatever the reads' boundaries are.
class FrameDecoder {
public:
    enum class Result { NeedMore, Frame, Error };

    void feed(const void* data, std::size_t size);
    // Takes the next complete frame off the stream. Error once a header is over the bound;
    // from then on every call answers Error.
    Result next(Frame& out);
    bool failed() const { return failed_; }
    std::size_t buffered() const { return buffer_.size() - start_; }
    void reset();

private:
    void compact();

    std::vector<uint8_t> buffer_;
    std::size_t start_ = 0;
    bool failed_ = false;
};

}  // namespace framework
