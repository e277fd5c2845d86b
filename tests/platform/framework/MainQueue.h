#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/framework/MainThread.h"

namespace zktest {

// Stands in for the main loop's hand-over queue: workers post into it, and the test thread,
// playing the main thread, runs what arrived.
class MainQueue {
public:
    framework::MainThreadPoster poster() {
        return [this](framework::MainThreadTask task) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        };
    }

    int runPending() {
        std::deque<framework::MainThreadTask> tasks;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks) {
            task();
        }
        return static_cast<int>(tasks.size());
    }

    // Runs arriving tasks until `done` holds or the time-out passes (then false).
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0) {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            if (runPending() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return true;
    }

    std::size_t queued() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tasks.size();
    }

private:
    std::mutex m_mutex;
    std::deque<framework::MainThreadTask> m_tasks;
};

}  // namespace zktest
