#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Intrusive reference counting. An object starts with one reference, owned by whoever made
// it; `autorelease` hands that reference to the release pool, which gives it back at the end
// of the current frame. A parent node, a running action or a RefPtr keeps its own reference.
// All counting happens on the main thread.
namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Drops one reference; the last one destroys the object.
    void release();
    // Queues one release for the end of the frame and returns the object.
    Ref* autorelease();
    int referenceCount() const { return references_; }

    // Objects alive now, for leak checks in tests.
    static std::size_t liveObjects();

protected:
    Ref();
    virtual ~Ref();

private:
    int references_ = 1;
};

// Holds the references handed over by `autorelease` until `drain`, which the director calls
// at the end of every frame.
class ReleasePool {
public:
    static ReleasePool& instance();

    void add(Ref* object);
    // Releases every queued object; objects queued while draining are released too.
    void drain();
    std::size_t pending() const;

private:
    ReleasePool() = default;
    std::vector<Ref*> objects_;
};

// Two-phase creation: allocate, then `init(args...)`. A failed init destroys the object and
// gives none; a made object is handed to the release pool, so the caller adds it to a parent
// (or retains it) within the frame.
//
// Kept out of line: callers check for none where init can fail, and the compiler's
// null-dereference warning must not trip on the failure path of an init that cannot fail.
template <class T, class... Args>
[[gnu::noinline]] T* createObject(Args&&... args) {
    T* object = new T();
    if (!object->init(std::forward<Args>(args)...)) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
