/*
 * Ties a Ref's count to the lifetime of a handle. Constructors from a pointer or another handle
 * retain, the destructor releases, and a move passes the reference on without touching the count.
 * Assignment is built from those constructors plus swap.
 */
#pragma once

#include <cstddef>
#include <utility>

#include "platform/engine/Ref.h"

namespace engine {

// An owning handle: holds one reference for as long as it points at the object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds a reference and does not take over the caller's: wrapping a fresh `new T` leaves the
    // count at 2, so the creator must still release its own.
    RefPtr(T* object) : object_(object) { retainObject(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { retainObject(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : object_(other.get()) {
        retainObject();
    }
    ~RefPtr() { releaseObject(); }

    RefPtr& operator=(const RefPtr& other) {
        // The new object is retained before the old one is released, when `copy` goes out of
        // scope. Assigning a handle to itself therefore never drops the count to zero.
        RefPtr copy(other);
        swap(copy);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr moved(std::move(other));
        swap(moved);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr copy(object);
        swap(copy);
        return *this;
    }

    void reset() {
        RefPtr empty;
        swap(empty);
    }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const RefPtr& left, const RefPtr& right) {
        return left.object_ == right.object_;
    }
    friend bool operator==(const RefPtr& left, const T* right) { return left.object_ == right; }
    friend bool operator==(const RefPtr& left, std::nullptr_t) { return left.object_ == nullptr; }

private:
    void retainObject() {
        if (object_ != nullptr) {
            object_->retain();
        }
    }
    void releaseObject() {
        if (object_ != nullptr) {
            object_->release();
        }
    }

    T* object_ = nullptr;
};

}  // namespace engine
