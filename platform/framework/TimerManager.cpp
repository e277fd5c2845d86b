/*
 * Keeps delayed callbacks in a map by id and runs them from the director's frame hook. The clock
 * is the sum of the frame times passed to update, so a delay counts from the last frame's time.
 * Adding a callback installs the hook if needed, and running or cancelling one removes its entry.
 */
#include "platform/framework/TimerManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/Director.h"

namespace {

// Frames add up their times in floating point; a callback due at 10 s runs on the frame that
// reaches 10 s even when the sum lands a hair below it.
constexpr double kDueSlack = 1e-6;

TimerManager*& instancePointer() {
    static TimerManager* manager = nullptr;
    return manager;
}

}  // namespace

TimerManager& TimerManager::getInstance() {
    if (instancePointer() == nullptr) {
        // Made once and kept: targets destroyed during shutdown still find it.
        instancePointer() = new TimerManager();
    }
    return *instancePointer();
}

TimerManager* TimerManager::pInstance() {
    return instancePointer();
}

int TimerManager::addTimer(TimeNode* target, Callback callback, float delay) {
    return add(target, std::move(callback), std::string(), delay);
}

void TimerManager::hookIntoMainLoop() {
    if (m_frameHook != 0) {
        return;
    }
    m_frameHook = engine::Director::getInstance()->addFrameHook(
        [this](double dt) { update(static_cast<float>(dt)); });
}

// The clock and the next id carry on; the next add installs a new hook.
void TimerManager::reset() {
    m_entries.clear();
    if (m_frameHook != 0) {
        engine::Director::getInstance()->removeFrameHook(m_frameHook);
        m_frameHook = 0;
    }
}

int TimerManager::add(const TimeNode* target, Callback callback, std::string key, float delay) {
    hookIntoMainLoop();
    const int id = m_nextId++;
    if (m_nextId <= 0) {
        m_nextId = 1;
    }
    Entry& entry = m_entries[id];
    entry.target = target;
    entry.callback = std::move(callback);
    entry.key = std::move(key);
    // A negative delay counts as 0 and runs on the next update.
    entry.due = m_now + std::max(0.0f, delay);
    return id;
}

bool TimerManager::cancelTimer(int id) {
    return m_entries.erase(id) > 0;
}

int TimerManager::cancelTimers(const TimeNode* target) {
    return static_cast<int>(
        std::erase_if(m_entries, [&](const auto& item) { return item.second.target == target; }));
}

int TimerManager::cancelMatching(const TimeNode* target, const std::string& key) {
    return static_cast<int>(std::erase_if(m_entries, [&](const auto& item) {
        return item.second.target == target && item.second.key == key;
    }));
}

bool TimerManager::isPending(int id) const {
    return m_entries.count(id) > 0;
}

std::size_t TimerManager::pendingCount(const TimeNode* target) const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [&](const auto& item) { return item.second.target == target; }));
}

void TimerManager::update(float dt) {
    m_now += std::max(0.0f, dt);
    // Collects ids first, because callbacks may add or cancel entries while they run. A callback
    // due at 10 runs when the clock reads 9.9999995, as the slack lifts that past 10.
    std::vector<std::pair<double, int>> due;
    for (const auto& [id, entry] : m_entries) {
        if (entry.due <= m_now + kDueSlack) {
            due.emplace_back(entry.due, id);
        }
    }
    // Equal due times are ordered by id.
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            continue;  // cancelled by a callback that ran before it
        }
        // The callback is moved out and its entry erased before the call, so it can destroy its
        // own target or cancel other timers without destroying the function being run. Its id is
        // then no longer pending.
        Callback callback = std::move(it->second.callback);
        m_entries.erase(it);
        callback();
    }
}
