#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Threads that the system starts for one piece of work (the start-up script loader) and never
// waits for. The platform keeps each of them and joins it before the engine is torn down
// (Director::reset, and the end of the process), so no such thread can outlive the tables and
// nodes it may still be filling. Callable from the main thread.
void startBackgroundThread(std::function<void()> work);

// Waits for every thread started so far to finish. Called by Director::reset.
void joinBackgroundThreads();

// Threads started and not yet joined (finished ones included).
std::size_t backgroundThreadCount();

}  // namespace engine
