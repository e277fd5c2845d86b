#pragma once

#include <functional>
#include <string>
#include <string_view>

// The debug log. Lines go to standard error (or to a sink a test installs); nothing in the
// program depends on them. Callers never pass tokens, passwords or keys.
namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void logf(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logText(LogLevel level, std::string_view text);

// Lines below this level are dropped. Default Info; ZK_LOG_LEVEL=debug|info|warn|error.
void setLogLevel(LogLevel minimum);
LogLevel logLevel();

// Replaces the output (standard error) with a sink; an empty sink restores it. Returns the
// previous sink. Lines reach the sink from whichever thread logged them, one at a time.
LogSink setLogSink(LogSink sink);

}  // namespace engine

#define ZK_LOGD(...) ::engine::logf(::engine::LogLevel::Debug, __VA_ARGS__)
#define ZK_LOGI(...) ::engine::logf(::engine::LogLevel::Info, __VA_ARGS__)
#define ZK_LOGW(...) ::engine::logf(::engine::LogLevel::Warn, __VA_ARGS__)
#define ZK_LOGE(...) ::engine::logf(::engine::LogLevel::Error, __VA_ARGS__)
