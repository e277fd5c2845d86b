#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <typeindex>

#include "platform/framework/TimeNode.h"

// One-shot delayed callbacks on TimeNode targets, run from the main loop: the manager hooks
// itself into the director's frame hooks when its first callback is armed. Every callback has an
// id (never 0) and can be cancelled by that id, by its target and member function, or with all
// other callbacks of its target. Main thread only.
class TimerManager {
public:
    using Callback = std::function<void()>;

    // The manager of the program, made on first use; it lives for the whole run.
    static TimerManager& getInstance();
    // The manager when it has been made, else none.
    static TimerManager* pInstance();

    // Calls (target->*function)() once, `delay` seconds from now. Returns the callback's id.
    template <class T>
    int addTimer(T* target, void (T::*function)(), float delay) {
        static_assert(std::is_base_of_v<TimeNode, T>, "a timer target is a TimeNode");
        return add(
            target, [target, function] { (target->*function)(); }, functionKey(function), delay);
    }
    // Calls `callback` once after `delay` seconds; cancelled with its target like any other.
    int addTimer(TimeNode* target, Callback callback, float delay);

    // False when no such callback was pending.
    bool cancelTimer(int id);
    // Cancels the target's callbacks of one member function; returns how many.
    template <class T>
    int cancelTimers(T* target, void (T::*function)()) {
        return cancelMatching(target, functionKey(function));
    }
    // Cancels every callback of the target; returns how many.
    int cancelTimers(const TimeNode* target);

    bool isPending(int id) const;
    std::size_t pendingCount() const { return m_entries.size(); }
    std::size_t pendingCount(const TimeNode* target) const;

    // Advances the clock by `dt` seconds and runs the callbacks that have come due, earliest
    // first; callbacks added meanwhile run on a later call at the soonest. The frame hook calls
    // it once a frame.
    void update(float dt);

    // Drops every callback and forgets the frame hook (tests, after the director's reset).
    void reset();

private:
    struct Entry {
        const TimeNode* target = nullptr;
        Callback callback;
        std::string key;  // the member function, empty for a plain callback
        double due = 0;
    };

    TimerManager() = default;

    template <class F>
    static std::string functionKey(F function) {
        std::string key(typeid(F).name());
        key.push_back(':');
        char bytes[sizeof(F)];
        std::memcpy(bytes, &function, sizeof(F));
        key.append(bytes, sizeof(F));
        return key;
    }

    int add(const TimeNode* target, Callback callback, std::string key, float delay);
    void hookIntoMainLoop();
    int cancelMatching(const TimeNode* target, const std::string& key);

    std::map<int, Entry> m_entries;
    int m_nextId = 1;
    double m_now = 0;
    int m_frameHook = 0;
};
