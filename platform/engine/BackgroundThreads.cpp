/*
 * Keeps the threads started for single pieces of work in one list behind a mutex, so that they can
 * be joined together. The list is made on first use, and its destructor joins what is left at
 * process exit.
 */
#include "platform/engine/BackgroundThreads.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

class ThreadKeeper {
public:
    ~ThreadKeeper() { joinAll(); }

    void start(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.emplace_back(std::move(work));
    }

    void joinAll() {
        std::vector<std::thread> running;
        {
            // Emptied under the lock but joined outside it, so work that itself starts a thread
            // does not deadlock with the join.
            std::lock_guard<std::mutex> lock(mutex_);
            running.swap(threads_);
        }
        for (std::thread& thread : running) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    std::size_t count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

ThreadKeeper& keeper() {
    static ThreadKeeper threads;
    return threads;
}

}  // namespace

void startBackgroundThread(std::function<void()> work) {
    if (work) {
        keeper().start(std::move(work));
    }
}

void joinBackgroundThreads() { keeper().joinAll(); }

std::size_t backgroundThreadCount() { return keeper().count(); }

}  // namespace engine
