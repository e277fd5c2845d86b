#include "platform/engine/Ref.h"

#include <atomic>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {
namespace {

std::atomic<std::size_t>& liveCounter() {
    static std::atomic<std::size_t> counter{0};
    return counter;
}

}  // namespace

Ref::Ref() { liveCounter().fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() { liveCounter().fetch_sub(1, std::memory_order_relaxed); }

void Ref::retain() { ++references_; }

void Ref::release() {
    if (references_ <= 0) {
        ZK_LOGE("Ref::release on an object with no references left");
        return;
    }
    if (--references_ == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    ReleasePool::instance().add(this);
    return this;
}

std::size_t Ref::liveObjects() { return liveCounter().load(std::memory_order_relaxed); }

ReleasePool& ReleasePool::instance() {
    // Never destroyed, so objects still queued at exit are not torn down after their owners.
    static ReleasePool* pool = new ReleasePool();
    return *pool;
}

void ReleasePool::add(Ref* object) {
    if (object != nullptr) {
        objects_.push_back(object);
    }
}

void ReleasePool::drain() {
    // A destructor may autorelease further objects; they are released in the same drain.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* object : batch) {
            object->release();
        }
    }
}

std::size_t ReleasePool::pending() const { return objects_.size(); }

}  // namespace engine
