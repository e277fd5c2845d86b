/*
 * Builds length-prefixed frames for sending and cuts received bytes back into them. The decoder
 * gathers fed bytes in one buffer, and next moves a read offset past each whole frame, so a caller
 * repeats it until it answers NeedMore. An oversized header sets a failure flag that only reset
 * clears.
 */
#include "platform/framework/FrameCodec.h"

#include "platform/framework/ByteStream.h"

namespace framework {

std::vector<uint8_t> encodeFrame(uint16_t main, uint16_t sub, const void* body, std::size_t size) {
    if (size > kMaxFrameBody || (body == nullptr && size > 0)) {
        return {};
    }
    ByteWriter writer(kFrameHeaderSize + size);
    writer.u32(static_cast<uint32_t>(size)).u16(main).u16(sub).bytes(body, size);
    return writer.take();
}

void FrameDecoder::feed(const void* data, std::size_t size) {
    if (failed_ || size == 0) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
}

FrameDecoder::Result FrameDecoder::next(Frame& out) {
    if (failed_) {
        return Result::Error;
    }
    ByteReader header(buffer_.data() + start_, buffered());
    const uint32_t length = header.u32();
    const uint16_t main = header.u16();
    const uint16_t sub = header.u16();
    // Fewer than 8 buffered bytes end here with nothing consumed, since start_ moves only once a
    // whole frame is copied out.
    if (!header.ok()) {
        return Result::NeedMore;
    }
    if (length > kMaxFrameBody) {
        failed_ = true;
        return Result::Error;
    }
    if (header.remaining() < length) {
        return Result::NeedMore;
    }
    const uint8_t* body = buffer_.data() + start_ + kFrameHeaderSize;
    out.main = main;
    out.sub = sub;
    out.body.assign(body, body + length);
    start_ += kFrameHeaderSize + length;
    compact();
    return Result::Frame;
}

void FrameDecoder::reset() {
    buffer_.clear();
    start_ = 0;
    failed_ = false;
}

void FrameDecoder::compact() {
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 4096 && start_ * 2 > buffer_.size()) {
        // Erasing shifts the unread bytes, so it waits until they are the smaller part: with
        // start_ at 5000, a buffer of 9000 is compacted, one of 12000 is not.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
}

}  // namespace framework
