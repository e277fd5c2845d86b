/*
 * Keeps two lists of shared entries, per-frame updates sorted by priority and timers in the order
 * they were made, and runs both once per frame. The schedule calls build an entry and hand it to
 * add, which refuses a duplicate and stamps the entry with the current frame so that it first runs
 * in a later one. Cancelling only marks an entry and drops its closure; compact erases marked
 * entries, but never during a frame, so erasing cannot shift entries under the running loops. The
 * loops hold their own reference to the entry and a copy of its callback, so a callback may cancel
 * itself.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Clock.h"
#include "platform/engine/Node.h"
#include "platform/engine/RefPtr.h"

namespace engine {

struct Scheduler::Entry {
    const void* owner = nullptr;
    // Set only for node-owned entries, where owner holds the same node. It ties the entry to the
    // node's running state and is what the loops retain during a call.
    Node* node = nullptr;
    std::string key;
    Callback callback;
    bool isUpdate = false;
    int priority = 0;
    double interval = 0.0;
    unsigned repeat = kRepeatForever;
    // Firings so far. The firing that finds this equal to repeat is the last, so a repeat of 2
    // gives three firings.
    unsigned fired = 0;
    // Seconds until the next firing.
    double untilDue = 0.0;
    bool paused = false;
    bool cancelled = false;
    uint64_t madeInFrame = 0;

    bool active() const {
        if (cancelled || paused) {
            return false;
        }
        return node == nullptr || node->isRunning();
    }
};

// A null key matches on the owner alone, as updates need. Cancelled entries are passed over, so a
// key cancelled during a frame can be scheduled again before compact has erased the old entry.
std::shared_ptr<Scheduler::Entry> Scheduler::find(const std::vector<std::shared_ptr<Entry>>& list,
                                                  const void* owner,
                                                  const std::string* key) const {
    for (const auto& entry : list) {
        if (!entry->cancelled && entry->owner == owner && (key == nullptr || entry->key == *key)) {
            return entry;
        }
    }
    return nullptr;
}

bool Scheduler::add(std::shared_ptr<Entry> entry) {
    auto& list = entry->isUpdate ? updates_ : timers_;
    if (find(list, entry->owner, entry->isUpdate ? nullptr : &entry->key)) {
        return false;
    }
    // Between frames this is still the number of the last frame run, so such an entry starts with
    // the next frame as long as the caller passes a new number.
    entry->madeInFrame = currentFrame_;
    if (!entry->isUpdate) {
        list.push_back(std::move(entry));
        return true;
    }
    // Stable by priority: after every update of the same or lower priority.
    auto at = std::upper_bound(list.begin(), list.end(), entry->priority,
                               [](int priority, const std::shared_ptr<Entry>& other) {
                                   // With priorities 0, 0, 5 in the list, a new 0 goes in at index
                                   // 2, behind its equals and before the 5.
                                   return priority < other->priority;
                               });
    list.insert(at, std::move(entry));
    return true;
}

std::shared_ptr<Scheduler::Entry> Scheduler::makeTimer(Callback callback, const void* owner,
                                                       const std::string& key, double interval,
                                                       unsigned repeat, double delay) {
    auto entry = std::make_shared<Entry>();
    entry->owner = owner;
    entry->key = key;
    entry->callback = std::move(callback);
    entry->interval = std::max(0.0, interval);
    entry->repeat = repeat;
    // A delay of zero or less means the first wait is one full interval.
    entry->untilDue = delay > 0.0 ? delay : entry->interval;
    return entry;
}

std::shared_ptr<Scheduler::Entry> Scheduler::makeUpdate(Callback callback, const void* owner,
                                                        int priority) {
    auto entry = std::make_shared<Entry>();
    entry->owner = owner;
    entry->callback = std::move(callback);
    entry->isUpdate = true;
    entry->priority = priority;
    return entry;
}

bool Scheduler::schedule(Callback callback, Node* node, const std::string& key, double interval,
                         unsigned repeat, double delay) {
    // The node is passed as the owner too, so the calls that take an owner pointer find this entry
    // by the node's address.
    auto entry = makeTimer(std::move(callback), node, key, interval, repeat, delay);
    entry->node = node;
    return add(std::move(entry));
}

bool Scheduler::schedule(Callback callback, const void* owner, const std::string& key,
                         double interval, unsigned repeat, double delay, bool paused) {
    auto entry = makeTimer(std::move(callback), owner, key, interval, repeat, delay);
    entry->paused = paused;
    return add(std::move(entry));
}

bool Scheduler::scheduleUpdate(Callback callback, Node* node, int priority) {
    auto entry = makeUpdate(std::move(callback), node, priority);
    entry->node = node;
    return add(std::move(entry));
}

bool Scheduler::scheduleUpdate(Callback callback, const void* owner, int priority, bool paused) {
    auto entry = makeUpdate(std::move(callback), owner, priority);
    entry->paused = paused;
    return add(std::move(entry));
}

void Scheduler::unschedule(const std::string& key, const void* owner) {
    for (auto& entry : timers_) {
        if (entry->owner == owner && entry->key == key && !entry->cancelled) {
            entry->cancelled = true;
            // Dropped at once: a closure that unschedules itself stays alive through its
            // caller's copy of the entry.
            entry->callback = nullptr;
        }
    }
    compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* owner) const {
    return find(timers_, owner, &key) != nullptr;
}

void Scheduler::unscheduleUpdate(const void* owner) {
    for (auto& entry : updates_) {
        if (entry->owner == owner) {
            entry->cancelled = true;
            entry->callback = nullptr;
        }
    }
    compact();
}

bool Scheduler::isUpdateScheduled(const void* owner) const {
    return find(updates_, owner, nullptr) != nullptr;
}

void Scheduler::unscheduleAll(const void* owner) {
    for (auto* list : {&updates_, &timers_}) {
        for (auto& entry : *list) {
            if (entry->owner == owner) {
                entry->cancelled = true;
                entry->callback = nullptr;
            }
        }
    }
    compact();
}

void Scheduler::pauseTarget(const void* owner) {
    for (auto* list : {&updates_, &timers_}) {
        for (auto& entry : *list) {
            if (entry->owner == owner) {
                // Time stands still for a paused timer: runTimers skips it before fireDue can
                // count down, so on resume it waits only for what was left. Entries scheduled for
                // the owner later are not affected.
                entry->paused = true;
            }
        }
    }
}

void Scheduler::resumeTarget(const void* owner) {
    for (auto* list : {&updates_, &timers_}) {
        for (auto& entry : *list) {
            if (entry->owner == owner) {
                entry->paused = false;
            }
        }
    }
}

void Scheduler::update(double dt, uint64_t frame) {
    currentFrame_ = frame;
    updating_ = true;
    runUpdates(dt, frame);
    runTimers(dt, frame);
    // Must be reset before compact, which returns at once while the flag is set.
    updating_ = false;
    compact();
}

void Scheduler::runUpdates(double dt, uint64_t frame) {
    // Indexes, not iterators: a callback may schedule more (appended, skipped this frame).
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        std::shared_ptr<Entry> entry = updates_[i];
        if (entry->madeInFrame == frame || !entry->active()) {
            continue;
        }
        // Held while it runs: an update may take its own node off the screen.
        RefPtr<Node> keep(entry->node);
        // Copied because unscheduling from inside the callback clears entry->callback, which would
        // destroy the closure while it is running.
        Callback callback = entry->callback;
        callback(static_cast<float>(dt));
    }
}

void Scheduler::runTimers(double dt, uint64_t frame) {
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        std::shared_ptr<Entry> entry = timers_[i];
        if (entry->madeInFrame == frame || !entry->active()) {
            continue;
        }
        RefPtr<Node> keep(entry->node);
        fireDue(*entry, dt);
    }
}

// With an interval of 0.5 and a frame of 1.2, untilDue goes from 0.5 to -0.7; one firing brings it
// to -0.2, a second to 0.3, and the loop ends. Both calls receive 0.5, not the frame time.
void Scheduler::fireDue(Entry& entry, double dt) {
    entry.untilDue -= dt;
    // A long frame fires an interval timer once for every interval it covers.
    while (entry.untilDue <= kTimeEpsilon && entry.active()) {
        const double firedAfter = entry.interval > kTimeEpsilon ? entry.interval : dt;
        const bool last = entry.repeat != kRepeatForever && entry.fired >= entry.repeat;
        ++entry.fired;
        Callback callback = entry.callback;
        if (last) {
            // Marked before the call, so the last callback already sees its key as free and may
            // schedule it again.
            entry.cancelled = true;
            entry.callback = nullptr;
        }
        callback(static_cast<float>(firedAfter));
        // An interval of zero would never lift untilDue above the tolerance, so the loop has to
        // stop after one firing per frame.
        if (last || entry.interval <= kTimeEpsilon) {
            entry.untilDue = std::max(entry.untilDue, 0.0);
            break;
        }
        // Fired within the tolerance before its time: the next interval counts from now, so
        // that a float interval such as 0.2f does not creep a frame late over a long run.
        entry.untilDue = std::min(entry.untilDue, 0.0) + entry.interval;
    }
}

void Scheduler::compact() {
    if (updating_) {
        // Cancelled entries are inert; the frame's loop drops them when it is done.
        return;
    }
    for (auto* list : {&updates_, &timers_}) {
        std::erase_if(*list, [](const std::shared_ptr<Entry>& entry) { return entry->cancelled; });
    }
}

void Scheduler::clear() {
    // Moved out first: a closure's destructor may reach back into the scheduler.
    auto updates = std::move(updates_);
    // The closures die with these locals at the end of the function, when the members are already
    // empty.
    auto timers = std::move(timers_);
    updates_.clear();
    timers_.clear();
    currentFrame_ = 0;
}

// Updates count as well, and so do entries cancelled during a frame that is still running.
std::size_t Scheduler::timerCount() const { return updates_.size() + timers_.size(); }

}  // namespace engine
