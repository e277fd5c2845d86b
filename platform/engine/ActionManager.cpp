/*
 * Keeps the running actions in one vector and advances them once per frame. Removal empties an
 * entry at once, but the vector is only compacted outside the update loop, so indexes stay steady
 * while callbacks add or remove actions. An entry without an action is thus a normal state that
 * lookups have to skip.
 */
#include "platform/engine/ActionManager.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace engine {

void ActionManager::add(Action* action, Node* target) {
    if (action == nullptr || target == nullptr) {
        ZK_LOGW("ActionManager::add without an action or a node");
        return;
    }
    // One action object holds one target and one progress, so it cannot run twice at the same
    // time.
    for (const Entry& entry : entries_) {
        if (entry.action.get() == action) {
            ZK_LOGW("ActionManager::add: the action is already running");
            return;
        }
    }
    // Stamped with the frame of the latest update. An action added after update 5 carries 5 and
    // advances in update 6; one added during update 6 waits for 7.
    entries_.push_back({target, RefPtr<Action>(action), currentFrame_});
    action->start(target);
}

void ActionManager::drop(Entry& entry) {
    if (!entry.action) {
        return;
    }
    // Moved out first, so a closure destroyed here cannot see a half-removed entry.
    RefPtr<Action> action = std::move(entry.action);
    entry.action.reset();
    entry.target = nullptr;
    // Comes last because stop runs the action's own code, which may add an action and move the
    // vector; the entry is not touched afterwards.
    action->stop();
}

void ActionManager::remove(Action* action) {
    for (Entry& entry : entries_) {
        if (entry.action.get() == action) {
            drop(entry);
        }
    }
    compact();
}

void ActionManager::removeAllFromTarget(Node* target) {
    // Walked by index because a stop called from drop may grow the vector.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target == target) {
            drop(entries_[i]);
        }
    }
    compact();
}

void ActionManager::removeByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.target == target && entry.action && entry.action->getTag() == tag) {
            drop(entry);
            // Only the earliest-run match goes; removeAllByTag takes them all.
            break;
        }
    }
    compact();
}

void ActionManager::removeAllByTag(int tag, Node* target) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.target == target && entry.action && entry.action->getTag() == tag) {
            drop(entry);
        }
    }
    compact();
}

Action* ActionManager::getByTag(int tag, const Node* target) const {
    for (const Entry& entry : entries_) {
        if (entry.target == target && entry.action && entry.action->getTag() == tag) {
            return entry.action.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::countForTarget(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.target == target && e.action;
    }));
}

std::size_t ActionManager::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.action); }));
}

void ActionManager::update(double dt, uint64_t frame) {
    currentFrame_ = frame;
    updating_ = true;
    // Indexes, not iterators: an action's callback may run or stop actions.
    const std::size_t existing = entries_.size();
    for (std::size_t i = 0; i < existing; ++i) {
        if (!entries_[i].action || entries_[i].madeInFrame == frame) {
            continue;
        }
        // Holds the node through the advance, since the action may remove it from its parent and
        // give up the last other reference.
        RefPtr<Node> target(entries_[i].target);
        if (!target->isRunning()) {
            continue;
        }
        // A second reference keeps the action alive when its own callback removes it, as drop
        // releases the one in the entry.
        RefPtr<Action> action = entries_[i].action;
        action->advance(dt);
        // The entry may have been dropped (and the vector grown) during the advance.
        if (action->isDone() && !action->isStopped()) {
            // A finished action is also stopped on its way out. One that was dropped during its
            // advance has had its stop already, hence the isStopped check.
            remove(action.get());
        }
    }
    updating_ = false;
    // Works only after the flag is cleared, because compact does nothing during an update.
    compact();
}

void ActionManager::compact() {
    if (updating_) {
        return;
    }
    std::erase_if(entries_, [](const Entry& entry) { return !entry.action; });
}

void ActionManager::clear() {
    // The list is detached first, so a stop that calls back into the manager cannot disturb the
    // vector being walked.
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    currentFrame_ = 0;
    for (Entry& entry : entries) {
        drop(entry);
    }
}

}  // namespace engine
