/*
 * Drops log lines below a minimum level and writes the others to the installed sink or to standard
 * error. logf formats its text and hands it to logText, which checks the level again and writes
 * under one mutex. The level is atomic and is read without that mutex.
 */
#include "platform/engine/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// The match is case-sensitive; an unset or unknown value gives Info.
LogLevel levelFromEnvironment() {
    const char* value = std::getenv("ZK_LOG_LEVEL");
    if (value == nullptr) {
        return LogLevel::Info;
    }
    if (std::strcmp(value, "debug") == 0) return LogLevel::Debug;
    if (std::strcmp(value, "warn") == 0) return LogLevel::Warn;
    if (std::strcmp(value, "error") == 0) return LogLevel::Error;
    return LogLevel::Info;
}

std::atomic<int>& minimumLevel() {
    static std::atomic<int> level{static_cast<int>(levelFromEnvironment())};
    return level;
}

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

const char* levelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warn: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

}  // namespace

void setLogLevel(LogLevel minimum) { minimumLevel().store(static_cast<int>(minimum)); }

LogLevel logLevel() { return static_cast<LogLevel>(minimumLevel().load()); }

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    // logText holds the same mutex while it calls the sink, so no line is still inside the old
    // sink when this returns.
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void logText(LogLevel level, std::string_view text) {
    if (static_cast<int>(level) < minimumLevel().load()) {
        return;
    }
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) {
        // Runs with the mutex held, and the mutex is not recursive: a sink must not call
        // setLogSink or log a line that passes the level check.
        currentSink()(level, text);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelTag(level), static_cast<int>(text.size()), text.data());
}

void logf(LogLevel level, const char* format, ...) {
    if (static_cast<int>(level) < minimumLevel().load()) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        // One byte more for the terminator: "abc" needs 3, the buffer has 4 and the text keeps 3.
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    logText(level, text);
}

}  // namespace engine
