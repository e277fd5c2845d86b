/*
 * Routes each touch by its id to listeners kept in two lists, one for single touches and one for
 * multi-touch. A beginning touch walks the single-touch listeners in delivery order. Those that
 * accept it record the id as a claim, and a swallowing one ends the walk and hides the touch from
 * the multi-touch list until it ends. Moves and ends go back only to the claimers, then to the
 * multi-touch list unless the touch was swallowed. Callbacks may add or remove listeners while
 * they run, so every delivery works on its own list of held references and checks each listener
 * again just before calling it.
 */
#include "platform/engine/TouchDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

namespace engine {
namespace {

// Drawing place of every visible node of the running scene: higher is drawn later (on top).
std::unordered_map<const Node*, std::size_t> drawingPlaces() {
    std::unordered_map<const Node*, std::size_t> places;
    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a running scene the map stays empty, so listeners bound to nodes drop out of the
    // order while fixed priorities still take part.
    if (scene == nullptr) {
        return places;
    }
    std::size_t next = 0;
    // The map is rebuilt by a walk of the scene on each call, so it reflects the nodes as they
    // stand now; the first node visited gets 0.
    scene->visitInDrawingOrder([&](const Node* node) { places[node] = next++; });
    return places;
}

}  // namespace

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher() { clear(); }

// Callers set the node and priority only after this returns true, so a refused second add leaves
// the listener's first binding as it was.
bool TouchDispatcher::registerListener(TouchListener* listener) {
    if (listener == nullptr) {
        ZK_LOGW("TouchDispatcher: no listener to add");
        return false;
    }
    if (listener->registered_) {
        ZK_LOGW("TouchDispatcher: the listener is already added");
        return false;
    }
    listener->registered_ = true;
    // Claims left over from an earlier registration would let the listener hear moves of a touch
    // it never accepted here.
    listener->claimed_.clear();
    listeners_.emplace_back(listener);
    return true;
}

void TouchDispatcher::addListener(TouchListener* listener, Node* node) {
    if (node == nullptr) {
        ZK_LOGW("TouchDispatcher::addListener without a node");
        return;
    }
    if (registerListener(listener)) {
        listener->node_ = node;
        // Zero marks the listener as ordered by its node; it also wipes a fixed priority left from
        // an earlier registration.
        listener->fixedPriority_ = 0;
    }
}

void TouchDispatcher::addListenerWithFixedPriority(TouchListener* listener, int priority) {
    if (priority == 0) {
        ZK_LOGW("TouchDispatcher: fixed priority 0 is the scene graph's; listener not added");
        return;
    }
    if (registerListener(listener)) {
        listener->node_ = nullptr;
        listener->fixedPriority_ = priority;
    }
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    if (listener == nullptr || !listener->registered_) {
        return;
    }
    // Held until the end of this call: it may be the listener now being called.
    RefPtr<TouchListener> hold(listener);
    // A delivery under way still holds this listener in its own list; the cleared flag is what
    // makes isReachable turn it down there.
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->claimed_.clear();
    std::erase_if(listeners_, [&](const RefPtr<TouchListener>& entry) { return entry == listener; });
}

void TouchDispatcher::removeListenersForNode(Node* node) {
    // The matches are gathered first because removeListener erases from listeners_, which would
    // invalidate the iterators of a loop over that same vector.
    std::vector<RefPtr<TouchListener>> matching;
    for (const auto& entry : listeners_) {
        if (entry->node_ == node) {
            matching.push_back(entry);
        }
    }
    for (const auto& entry : matching) {
        removeListener(entry.get());
    }
    std::vector<RefPtr<MultiTouchListener>> multi;
    for (const auto& entry : multiListeners_) {
        if (entry->node_ == node) {
            multi.push_back(entry);
        }
    }
    for (const auto& entry : multi) {
        removeMultiTouchListener(entry.get());
    }
}

void TouchDispatcher::addMultiTouchListener(MultiTouchListener* listener, Node* node) {
    if (listener == nullptr || node == nullptr) {
        ZK_LOGW("TouchDispatcher::addMultiTouchListener without a listener or a node");
        return;
    }
    if (listener->registered_) {
        ZK_LOGW("TouchDispatcher: the multi-touch listener is already added");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    multiListeners_.emplace_back(listener);
}

void TouchDispatcher::removeMultiTouchListener(MultiTouchListener* listener) {
    if (listener == nullptr || !listener->registered_) {
        return;
    }
    RefPtr<MultiTouchListener> hold(listener);
    listener->registered_ = false;
    listener->node_ = nullptr;
    std::erase_if(multiListeners_,
                  [&](const RefPtr<MultiTouchListener>& entry) { return entry == listener; });
}

void TouchDispatcher::clear() {
    // The entries move to a local list, so they stay referenced while their fields are reset and
    // are let go only when this call returns.
    std::vector<RefPtr<TouchListener>> all = std::move(listeners_);
    listeners_.clear();
    for (const auto& entry : all) {
        entry->registered_ = false;
        entry->node_ = nullptr;
        entry->claimed_.clear();
    }
    std::vector<RefPtr<MultiTouchListener>> multi = std::move(multiListeners_);
    multiListeners_.clear();
    for (const auto& entry : multi) {
        entry->registered_ = false;
        entry->node_ = nullptr;
    }
    touches_.clear();
    swallowed_.clear();
}

// Splits the listeners into three groups by the sign of the priority, sorts each and joins them.
// Priorities 3, -1 and -5 with nodes at places 2 and 7 give: -5, -1, place 7, place 2, 3. The
// pointers returned own nothing, so a caller that runs callbacks must hold references itself.
std::vector<TouchListener*> TouchDispatcher::listenersInOrder() const {
    const auto places = drawingPlaces();
    std::vector<TouchListener*> before, graph, after;
    for (const auto& entry : listeners_) {
        if (entry->fixedPriority_ < 0) {
            before.push_back(entry.get());
        } else if (entry->fixedPriority_ > 0) {
            // A listener whose node has no drawing place is left out here, so the lookups with
            // at() in the sort below always find their key.
            after.push_back(entry.get());
        } else if (places.count(entry->node_) != 0) {
            graph.push_back(entry.get());
        }
    }
    auto byPriority = [](const TouchListener* a, const TouchListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    // Stable sorting keeps listeners of equal priority, or of the same node, in the order they
    // were added.
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    std::stable_sort(graph.begin(), graph.end(), [&](const TouchListener* a, const TouchListener* b) {
        return places.at(a->node_) > places.at(b->node_);
    });
    before.insert(before.end(), graph.begin(), graph.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Asked right before each call, since an earlier callback may have removed the listener or hidden
// its node. The enabled flag plays no part: it is read only when a touch begins, so a listener
// disabled midway still hears the rest of a touch it claimed.
bool TouchDispatcher::isReachable(const TouchListener& listener) const {
    if (!listener.registered_) {
        return false;
    }
    if (listener.fixedPriority_ != 0) {
        return true;
    }
    const Node* node = listener.node_;
    return node != nullptr && node->isRunning() && node->isVisibleInTree();
}

void TouchDispatcher::touchBegan(int id, Vec2 location) {
    // An id that is still known is simply started over: its entry is reused and all three
    // locations are set to the new point.
    Touch& touch = touches_[id];
    touch.id_ = id;
    touch.location_ = touch.previous_ = touch.start_ = location;
    // Delivery uses a copy because a callback may call clear(), which empties touches_ and would
    // leave the reference dangling.
    Touch began = touch;
    if (deliverBegan(began)) {
        swallowed_.insert(id);
        return;
    }
    // Drops a mark left by an earlier touch with the same id, which would otherwise hide this
    // one's moves from the multi-touch listeners.
    swallowed_.erase(id);
    deliverToMultiTouch(Phase::Began, began);
}

bool TouchDispatcher::deliverBegan(Touch& touch) {
    const int id = touch.id_;
    // Held for the whole delivery: a callback may remove listeners (or their nodes).
    for (const auto& listener : listeners_) {
        // Ids are reused, so a claim from an earlier touch must not pass for a claim on this one.
        listener->claimed_.erase(id);
    }
    std::vector<RefPtr<TouchListener>> order;
    for (TouchListener* listener : listenersInOrder()) {
        order.emplace_back(listener);
    }
    for (const auto& listener : order) {
        if (!listener->enabled_ || !listener->onTouchBegan || !isReachable(*listener)) {
            continue;
        }
        TouchEvent event;
        event.target_ = listener->node_;
        event.listener_ = listener.get();
        // Each listener gets its own copy, so changes made through the pointer don't reach the
        // next one; the pointer is good only during the call.
        Touch copy = touch;
        if (!listener->onTouchBegan(&copy, &event)) {
            continue;
        }
        // The callback may have removed its own listener; a claim stored then would remain on an
        // unregistered listener.
        if (listener->registered_) {
            listener->claimed_.insert(id);
        }
        // Reached only after the listener accepted the touch; a swallowing listener that declines
        // lets it pass on.
        if (listener->swallow_) {
            return true;
        }
    }
    return false;
}

void TouchDispatcher::deliverToMultiTouch(Phase phase, const Touch& touch) {
    if (multiListeners_.empty()) {
        return;
    }
    const auto places = drawingPlaces();
    std::vector<RefPtr<MultiTouchListener>> order;
    for (const auto& entry : multiListeners_) {
        if (places.count(entry->node_) != 0) {
            order.push_back(entry);
        }
    }
    // All lookups happen before the first callback, while every node in the list is known to have
    // a place.
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return places.at(a->node_) > places.at(b->node_);
    });
    for (const auto& listener : order) {
        const Node* node = listener->node_;
        if (!listener->registered_ || node == nullptr || !node->isRunning() ||
            !node->isVisibleInTree()) {
            continue;
        }
        const auto& callback = phase == Phase::Began   ? listener->onTouchesBegan
                               : phase == Phase::Moved ? listener->onTouchesMoved
                               : phase == Phase::Ended ? listener->onTouchesEnded
                                                       : listener->onTouchesCancelled;
        if (!callback) {
            continue;
        }
        TouchEvent event;
        event.target_ = listener->node_;
        Touch copy = touch;
        std::vector<Touch*> touches{&copy};
        // The copy keeps the function alive while it runs, even if the callback replaces or clears
        // it on the listener.
        auto call = callback;
        call(touches, &event);
    }
}

void TouchDispatcher::deliverFollowUp(Phase phase, int id, Vec2 location) {
    auto found = touches_.find(id);
    if (found == touches_.end()) {
        ZK_LOGD("TouchDispatcher: touch %d was never begun", id);
        return;
    }
    Touch touch = found->second;
    // The last known location becomes the previous one: after a begin at (10, 10), a move to (14,
    // 10) gives a delta of (4, 0). The start location stays.
    touch.previous_ = touch.location_;
    touch.location_ = location;
    // Read now, because the mark is erased below when the touch ends, before the multi-touch
    // listeners have their turn.
    const bool toMultiTouch = swallowed_.count(id) == 0;
    if (phase == Phase::Moved) {
        found->second = touch;
    } else {
        // The touch is forgotten before any callback runs, so one that begins a touch with the
        // same id does not have its new entry erased afterwards.
        touches_.erase(found);
        swallowed_.erase(id);
    }
    // The claimers are collected before the claims are erased below; afterwards nothing would tell
    // who should hear the end.
    std::vector<RefPtr<TouchListener>> order;
    for (TouchListener* listener : listenersInOrder()) {
        if (listener->claimed_.count(id) != 0) {
            order.emplace_back(listener);
        }
    }
    if (phase != Phase::Moved) {
        // A claim of a listener that cannot be reached now must not outlive the touch.
        for (const auto& listener : listeners_) {
            listener->claimed_.erase(id);
        }
    }
    for (const auto& listener : order) {
        if (!isReachable(*listener)) {
            continue;
        }
        const auto& callback = phase == Phase::Moved   ? listener->onTouchMoved
                               : phase == Phase::Ended ? listener->onTouchEnded
                                                       : listener->onTouchCancelled;
        if (callback) {
            TouchEvent event;
            event.target_ = listener->node_;
            event.listener_ = listener.get();
            Touch copy = touch;
            auto call = callback;
            call(&copy, &event);
        }
        // Ends the walk even when the listener has no callback for this phase; an unreachable
        // listener was skipped above and does not end it.
        if (listener->swallow_) {
            break;
        }
    }
    if (toMultiTouch) {
        deliverToMultiTouch(phase, touch);
    }
}

void TouchDispatcher::touchMoved(int id, Vec2 location) { deliverFollowUp(Phase::Moved, id, location); }

void TouchDispatcher::touchEnded(int id, Vec2 location) { deliverFollowUp(Phase::Ended, id, location); }

void TouchDispatcher::touchCancelled(int id, Vec2 location) {
    deliverFollowUp(Phase::Cancelled, id, location);
}

}  // namespace engine
