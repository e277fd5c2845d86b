// The link's frame decoder: a byte stream from a server, cut into reads of sizes the input
// chooses. The frames must not depend on where the reads were cut, must be exactly the bytes
// of the stream, and a header announcing a body over the bound must stop the stream for good.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/framework/FrameCodec.h"

namespace {

using framework::Frame;
using framework::FrameDecoder;

// What one pass over the stream gave, kept so that two passes with different cuts can be compared.
struct Decoded {
    std::vector<Frame> frames;
    bool error = false;
    std::size_t consumed = 0;  // stream bytes the frames account for
};

// Takes out all that the bytes fed so far allow. It stops when the decoder needs more or fails,
// and a failed decoder is asked once more to prove that the error stays.
void drain(FrameDecoder& decoder, Decoded& out) {
    Frame frame;
    for (;;) {
        const FrameDecoder::Result result = decoder.next(frame);
        if (result == FrameDecoder::Result::NeedMore) {
            return;
        }
        if (result == FrameDecoder::Result::Error) {
            out.error = true;
            FUZZ_CHECK(decoder.failed(), "an error the decoder does not keep");
            FUZZ_CHECK(decoder.next(frame) == FrameDecoder::Result::Error,
                       "a decoder that goes on after an error");
            return;
        }
        FUZZ_CHECK(frame.body.size() <= framework::kMaxFrameBody, "a body over the bound");
        // Only whole frames are counted, so after an error this is the offset of the header that
        // caused it.
        out.consumed += framework::kFrameHeaderSize + frame.body.size();
        out.frames.push_back(frame);
    }
}

Decoded decodeInReads(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& cuts) {
    FrameDecoder decoder;
    Decoded out;
    std::size_t offset = 0;
    std::size_t cut = 0;
    while (offset < stream.size() && !out.error) {
        std::size_t size = stream.size() - offset;
        if (!cuts.empty()) {
            // A cut byte gives a read of 1 to 766 bytes: 0 gives 1 and 5 gives 16. The added 1
            // keeps the loop moving, and the modulo uses the cuts over again until the stream
            // ends. Without cuts the whole stream is one read.
            size = std::min<std::size_t>(size, 1 + cuts[cut++ % cuts.size()] * 3u);
        }
        decoder.feed(stream.data() + offset, size);
        offset += size;
        drain(decoder, out);
    }
    if (!out.error) {
        // After an error this does not apply, as feeding stops early and part of the stream may
        // never have been handed over.
        FUZZ_CHECK(decoder.buffered() == stream.size() - out.consumed,
                   "buffered bytes that are not the unread rest of the stream");
    }
    return out;
}

// The caller must have checked that a whole header remains at this offset. Copying avoids a
// misaligned read.
uint32_t announcedLength(const std::vector<uint8_t>& stream, std::size_t at) {
    uint32_t length = 0;
    std::memcpy(&length, stream.data() + at, sizeof(length));
    return length;  // little-endian host, as the wire
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader input(data, size);
    // At most 7 cut bytes are taken, and everything after them is the stream.
    const std::vector<uint8_t> cuts = input.bytes(input.u8() % 8);
    const std::vector<uint8_t> stream = input.rest();

    const Decoded whole = decodeInReads(stream, {});
    const Decoded pieces = decodeInReads(stream, cuts);

    FUZZ_CHECK(whole.error == pieces.error, "the read boundaries changed the outcome");
    FUZZ_CHECK(whole.frames.size() == pieces.frames.size(),
               "the read boundaries changed the frames");
    // Offset of the current frame in the stream. Encoding each frame again and comparing it there
    // shows that no byte was lost, added or changed; after the loop it marks where decoding
    // stopped.
    std::size_t at = 0;
    for (std::size_t i = 0; i < whole.frames.size(); ++i) {
        const Frame& a = whole.frames[i];
        const Frame& b = pieces.frames[i];
        FUZZ_CHECK(a.main == b.main && a.sub == b.sub && a.body == b.body,
                   "the read boundaries changed a frame");
        const std::vector<uint8_t> encoded = framework::encodeFrame(a.main, a.sub, a.body.data(),
                                                                    a.body.size());
        FUZZ_CHECK(encoded.size() == framework::kFrameHeaderSize + a.body.size() &&
                       std::equal(encoded.begin(), encoded.end(), stream.begin() + at),
                   "a frame that is not the bytes of the stream");
        at += encoded.size();
    }
    const std::size_t rest = stream.size() - at;
    // The unread rest must explain the outcome: an error needs a complete header with too large a
    // length, and a normal end needs either less than a header or a frame whose body is not all
    // there.
    if (whole.error) {
        FUZZ_CHECK(rest >= framework::kFrameHeaderSize &&
                       announcedLength(stream, at) > framework::kMaxFrameBody,
                   "an error without a header over the bound");
    } else if (rest >= framework::kFrameHeaderSize) {
        const uint32_t length = announcedLength(stream, at);
        FUZZ_CHECK(length <= framework::kMaxFrameBody, "a header over the bound went unnoticed");
        FUZZ_CHECK(rest < framework::kFrameHeaderSize + length, "a whole frame left undecoded");
    }
    return 0;
}
