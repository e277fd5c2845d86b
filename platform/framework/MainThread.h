#pragma once

#include <functional>

// How the framework's worker threads hand a result to the main loop. Everything the system
// receives arrives on the main thread; a worker never calls into the system itself.
namespace framework {

using MainThreadTask = std::function<void()>;
using MainThreadPoster = std::function<void(MainThreadTask)>;

// Queues the task for the main loop; safe from any thread. By default the task goes to the
// director's hand-over queue and runs in the next frame.
void postToMainThread(MainThreadTask task);

// Replaces where posted tasks go (a test's own queue); an empty poster restores the director's
// queue. Returns the previous poster.
MainThreadPoster setMainThreadPoster(MainThreadPoster poster);

}  // namespace framework
