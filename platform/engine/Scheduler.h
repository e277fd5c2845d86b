#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// Timers by (owner, key) and per-frame updates by owner. A timer owned by a node runs only
// while that node is running; a timer of any other owner runs unless its owner is paused.
// Timers made during a frame start counting in the next frame, so a timer of d seconds fires
// after exactly d seconds of frames.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

    // `repeat` counts the firings after the first; `delay` (when > 0) replaces the interval
    // before the first firing. An interval of 0 fires every frame. Scheduling a key that is
    // still pending for the owner changes nothing and returns false.
    bool schedule(Callback callback, Node* node, const std::string& key, double interval,
                  unsigned repeat = kRepeatForever, double delay = 0.0);
    bool schedule(Callback callback, const void* owner, const std::string& key, double interval,
                  unsigned repeat = kRepeatForever, double delay = 0.0, bool paused = false);
    void unschedule(const std::string& key, const void* owner);
    bool isScheduled(const std::string& key, const void* owner) const;

    // One per-frame update per owner; a second call for the same owner changes nothing.
    bool scheduleUpdate(Callback callback, Node* node, int priority);
    bool scheduleUpdate(Callback callback, const void* owner, int priority, bool paused);
    void unscheduleUpdate(const void* owner);
    bool isUpdateScheduled(const void* owner) const;

    void unscheduleAll(const void* owner);
    void pauseTarget(const void* owner);
    void resumeTarget(const void* owner);

    // Runs one frame: the per-frame updates by priority, then the due timers in the order
    // they were made.
    void update(double dt, uint64_t frame);
    void clear();
    std::size_t timerCount() const;

    struct Entry;

private:
    std::shared_ptr<Entry> find(const std::vector<std::shared_ptr<Entry>>& list, const void* owner,
                                const std::string* key) const;
    std::shared_ptr<Entry> makeTimer(Callback callback, const void* owner, const std::string& key,
                                     double interval, unsigned repeat, double delay);
    std::shared_ptr<Entry> makeUpdate(Callback callback, const void* owner, int priority);
    bool add(std::shared_ptr<Entry> entry);
    void runUpdates(double dt, uint64_t frame);
    void runTimers(double dt, uint64_t frame);
    static void fireDue(Entry& entry, double dt);
    void compact();

    std::vector<std::shared_ptr<Entry>> updates_;
    std::vector<std::shared_ptr<Entry>> timers_;
    uint64_t currentFrame_ = 0;
    bool updating_ = false;
};

}  // namespace engine
