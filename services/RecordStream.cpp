/*
 * Decodes counted vectors, texts and byte blocks from a message body, front to back. The reader
 * holds the position and the dry flag is shared by all items: once it is set, word returns 0, so
 * later counts are 0 and later vectors empty.
 */
#include "services/RecordStream.h"

#include <algorithm>

#include "platform/engine/Log.h"

// A negative size becomes 0; cast directly, it would turn into a huge length.
RecordStream::RecordStream(const void* data, int size)
    : reader_(data, size > 0 ? static_cast<std::size_t>(size) : 0) {}

uint32_t RecordStream::word() {
    if (dry_ || !reader_.has(4)) {
        markDry();
        return 0;
    }
    return reader_.u32();
}

uint32_t RecordStream::count(std::size_t minimumWidth, std::size_t& reserve) {
    const uint32_t n = word();
    const std::size_t fits = remaining() / minimumWidth;
    if (n > fits) {
        ZK_LOGW("RecordStream: a count of %u where the body holds at most %zu elements", n, fits);
    }
    // Only the reservation is capped; the announced count is returned. With 20 bytes left, 4-byte
    // elements and a count of 1000, room for 5 is reserved, and the caller's loop fails on the
    // sixth and marks the stream dry.
    reserve = std::min<std::size_t>(n, fits);
    return n;
}

bool RecordStream::readText(std::string& out) {
    if (dry_ || !reader_.has(4)) {
        markDry();
        return false;
    }
    const uint32_t length = reader_.u32();
    if (length > remaining()) {
        ZK_LOGW("RecordStream: a text of %u bytes where %zu are left", length, remaining());
        reader_.skip(remaining());
        markDry();
        return false;
    }
    const std::vector<uint8_t> bytes = reader_.bytes(length);
    out.assign(bytes.begin(), bytes.end());
    return true;
}

std::vector<std::string> RecordStream::textVector() {
    std::size_t reserve = 0;
    // An empty text is just its length word, so 4 bytes is the least an element takes.
    const uint32_t n = count(4, reserve);
    std::vector<std::string> out;
    out.reserve(reserve);
    for (uint32_t i = 0; i < n; ++i) {
        std::string element;
        if (!readText(element)) {
            break;
        }
        out.push_back(std::move(element));
    }
    return out;
}

std::string RecordStream::text() {
    std::string out;
    readText(out);
    return out;
}

RecordStream::Block RecordStream::block() {
    Block out{};
    // A short block does not mark the stream dry, so a smaller item can still be read from the
    // bytes left.
    if (!dry_ && reader_.has(out.size())) {
        reader_.bytes(out.data(), out.size());
    }
    return out;
}

std::vector<uint8_t> RecordStream::byteList() {
    const uint32_t length = word();
    // A dry stream also ends here, as word gives 0 for it.
    if (length == 0 || length > remaining()) {
        if (length > remaining()) {
            ZK_LOGW("RecordStream: a byte list of %u bytes where %zu are left", length,
                    remaining());
        }
        return {};
    }
    return reader_.bytes(length);
}
