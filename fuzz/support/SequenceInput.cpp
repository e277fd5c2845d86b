/*
 * Decodes fuzz input into a list of events and, for the seed corpus, writes events back in the
 * same layout. Each event is a head byte and three argument bytes; a size and a body follow for
 * the raw kinds only. The reader decides by the kind whether to expect a body, so a raw kind has
 * to be written with appendRaw and the others with appendEvent, or every later event is read from
 * the wrong place.
 */
#include "fuzz/support/SequenceInput.h"

#include <algorithm>
#include <cmath>

namespace fuzzing::sequence {

namespace {

constexpr int kShortFrames = 120;  // kTime below this: frames of 1/60 s
// The longest time one event holds: 119 + 136 = 255, the largest argument byte.
constexpr int kLongTenths = 136;   // kTime at most this many tenths

}  // namespace

// The range test relies on the order of the enum. Both reconnect kinds fall outside it, so
// readEvents drops the burst bit on them.
bool isServerRecord(Kind kind) {
    return (kind >= kDeal && kind <= kRoomEnd) || kind == kRawGame || kind == kRawScene || kind == kRawRoom;
}

bool isRaw(Kind kind) { return kind >= kRawGame && kind <= kRawReconnect; }

std::vector<Event> readEvents(InputReader& input, std::size_t limit) {
    std::vector<Event> events;
    while (!input.empty() && events.size() < limit) {
        const uint8_t head = input.u8();
        Event event;
        // With 39 kinds, head 40 wraps round to kDeal, and 0x81 is kDeal in a burst.
        event.kind = static_cast<Kind>((head & 0x7F) % kKindCount);
        event.burst = (head & kBurst) != 0 && isServerRecord(event.kind);
        event.a = input.u8();
        event.b = input.u8();
        event.c = input.u8();
        if (isRaw(event.kind)) {
            event.body = input.sized();
        }
        events.push_back(std::move(event));
    }
    return events;
}

void appendEvent(std::vector<uint8_t>& out, Kind kind, uint8_t a, uint8_t b, uint8_t c, bool burst) {
    out.push_back(static_cast<uint8_t>(kind | (burst ? kBurst : 0)));
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

void appendRaw(std::vector<uint8_t>& out, Kind kind, uint8_t a, uint8_t b, uint8_t c,
               const std::vector<uint8_t>& body, bool burst) {
    appendEvent(out, kind, a, b, c, burst);
    appendSized(out, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

void appendSeconds(std::vector<uint8_t>& out, double seconds) {
    if (seconds <= 0.0) {
        return;
    }
    if (seconds < 2.0) {
        // Rounding can reach either end: 0.001 s gives 0 frames and is raised to 1, 1.999 s gives
        // 120.
        const int frames = std::clamp(static_cast<int>(std::lround(seconds * 60.0)), 1, kShortFrames);
        appendEvent(out, kTime, static_cast<uint8_t>(frames - 1));
        return;
    }
    int tenths = static_cast<int>(std::lround(seconds * 10.0));
    while (tenths > 0) {
        const int now = std::min(tenths, kLongTenths);
        // 20 s is 200 tenths, written as 136 and 64: argument bytes 255 and 183.
        appendEvent(out, kTime, static_cast<uint8_t>(kShortFrames - 1 + now));
        tenths -= now;
    }
}

}  // namespace fuzzing::sequence
