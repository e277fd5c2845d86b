#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace engine {

// Durations on the frame clock are doubles in seconds; two times closer than this are equal,
// so that sixty frames of 1/60 s make exactly one second.
inline constexpr double kTimeEpsilon = 1e-6;

// Calendar fields of a moment in local time.
struct WallTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
};

// The source of the time of day. Nothing else in the program reads the wall clock; tests
// install a manual clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
    virtual WallTime localTime() const = 0;

    // Whole seconds since 1970-01-01 UTC.
    int64_t unixSeconds() const;
};

// The real clock and the machine's time zone.
class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override;
    WallTime localTime() const override;
};

// A clock that moves only when told; local time is UTC shifted by a fixed offset.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point start = {},
                         std::chrono::seconds utcOffset = std::chrono::seconds(0));
    std::chrono::system_clock::time_point now() const override;
    WallTime localTime() const override;

    void set(std::chrono::system_clock::time_point moment);
    void advance(double seconds);
    void setUtcOffset(std::chrono::seconds offset) { utcOffset_ = offset; }

private:
    // Advances are summed in seconds so that many short frames do not lose time to rounding.
    std::chrono::system_clock::time_point base_;
    double advanced_ = 0.0;
    std::chrono::seconds utcOffset_;
};

// The installed clock (a SystemClock until one is set). Main thread only.
Clock& clock();
// Installs a clock; none restores the system clock.
void setClock(std::shared_ptr<Clock> source);

// A monotonic seconds counter for the real-time frame driver only.
double monotonicSeconds();

}  // namespace engine
