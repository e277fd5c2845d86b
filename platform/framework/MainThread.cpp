#include "platform/framework/MainThread.h"

#include <deque>
#include <mutex>
#include <utility>

namespace framework {
namespace {

struct Route {
    std::mutex mutex;
    MainThreadPoster poster;
    std::deque<MainThreadTask> queue;
};

// Never destroyed: a worker may still post while the program's statics are being torn down.
Route& route() {
    static Route* r = new Route;
    return *r;
}

}  // namespace

void postToMainThread(MainThreadTask task) {
    Route& r = route();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (r.poster) {
        MainThreadPoster poster = r.poster;
        lock.unlock();
        poster(std::move(task));
        return;
    }
    r.queue.push_back(std::move(task));
}

MainThreadPoster setMainThreadPoster(MainThreadPoster poster) {
    Route& r = route();
    std::lock_guard<std::mutex> lock(r.mutex);
    return std::exchange(r.poster, std::move(poster));
}

int runMainThreadTasks() {
    Route& r = route();
    std::deque<MainThreadTask> tasks;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        tasks.swap(r.queue);
    }
    int count = 0;
    for (MainThreadTask& task : tasks) {
        task();
        ++count;
    }
    return count;
}

}  // namespace framework
