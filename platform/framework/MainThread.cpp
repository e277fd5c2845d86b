#include "platform/framework/MainThread.h"

#include <mutex>
#include <utility>

#include "platform/engine/Director.h"

namespace framework {
namespace {

struct Route {
    std::mutex mutex;
    MainThreadPoster poster;
};

// Never destroyed: a worker may still post while the program's statics are being torn down.
// The director is never destroyed either.
Route& route() {
    static Route* r = new Route;
    return *r;
}

}  // namespace

void postToMainThread(MainThreadTask task) {
    Route& r = route();
    std::unique_lock<std::mutex> lock(r.mutex);
    MainThreadPoster poster = r.poster;
    lock.unlock();
    if (poster) {
        poster(std::move(task));
        return;
    }
    engine::Director::getInstance()->runOnMainThread(std::move(task));
}

MainThreadPoster setMainThreadPoster(MainThreadPoster poster) {
    Route& r = route();
    std::lock_guard<std::mutex> lock(r.mutex);
    return std::exchange(r.poster, std::move(poster));
}

}  // namespace framework
