/*
 * Supplies the time of day through one replaceable clock, plus a separate monotonic counter. Both
 * clocks turn their now() into calendar fields through fromTm, the system clock by the machine's
 * time zone and the manual one by a fixed offset.
 */
#include "platform/engine/Clock.h"

#include <ctime>

namespace engine {
namespace {

WallTime fromTm(const std::tm& fields) {
    WallTime out;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    out.year = fields.tm_year + 1900;
    out.month = fields.tm_mon + 1;
    out.day = fields.tm_mday;
    out.hour = fields.tm_hour;
    out.minute = fields.tm_min;
    out.second = fields.tm_sec;
    out.weekday = fields.tm_wday;
    return out;
}

std::shared_ptr<Clock>& installedClock() {
    static std::shared_ptr<Clock> source = std::make_shared<SystemClock>();
    return source;
}

}  // namespace

int64_t Clock::unixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point SystemClock::now() const {
    return std::chrono::system_clock::now();
}

WallTime SystemClock::localTime() const {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now());
    std::tm fields{};
    localtime_r(&seconds, &fields);
    return fromTm(fields);
}

ManualClock::ManualClock(std::chrono::system_clock::time_point start, std::chrono::seconds utcOffset)
    : base_(start), utcOffset_(utcOffset) {}

std::chrono::system_clock::time_point ManualClock::now() const {
    // Rounded to the microsecond: sixty frames of 1/60 s sum to a hair under one second.
    return base_ + std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(advanced_));
}

void ManualClock::set(std::chrono::system_clock::time_point moment) {
    // The new moment replaces the advances too; otherwise they would be added on top of it.
    base_ = moment;
    advanced_ = 0.0;
}

WallTime ManualClock::localTime() const {
    // The offset is added before a UTC conversion, so the machine's time zone plays no part: 23:30
    // UTC with 3600 s gives 00:30 the next day.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now() + utcOffset_);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fromTm(fields);
}

void ManualClock::advance(double seconds) { advanced_ += seconds; }

Clock& clock() { return *installedClock(); }

void setClock(std::shared_ptr<Clock> source) {
    // References got from clock() earlier must not be used after this, as the old clock may be
    // destroyed here.
    installedClock() = source ? std::move(source) : std::make_shared<SystemClock>();
}

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace engine
