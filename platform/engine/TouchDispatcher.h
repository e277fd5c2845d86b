#pragma once

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RefPtr.h"

namespace engine {

class Node;
class TouchListener;

// One finger on the screen, in world (design) coordinates.
class Touch {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

private:
    friend class TouchDispatcher;
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

// What a listener is told besides the touch: whose listener it is.
class TouchEvent {
public:
    Node* getCurrentTarget() const { return target_; }
    TouchListener* getListener() const { return listener_; }

private:
    friend class TouchDispatcher;
    Node* target_ = nullptr;
    TouchListener* listener_ = nullptr;
};

// A single-touch listener. Began returns true to claim the touch: only a claiming listener
// hears its moves and its end. A swallowing listener that claims a touch keeps it from every
// listener after it.
class TouchListener : public Ref {
public:
    static TouchListener* create() { return createObject<TouchListener>(); }
    bool init() { return true; }

    std::function<bool(Touch*, TouchEvent*)> onTouchBegan;
    std::function<void(Touch*, TouchEvent*)> onTouchMoved;
    std::function<void(Touch*, TouchEvent*)> onTouchEnded;
    std::function<void(Touch*, TouchEvent*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The node whose drawing place orders this listener; none for a fixed priority.
    Node* getNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

private:
    friend class TouchDispatcher;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool swallow_ = false;
    bool enabled_ = true;
    bool registered_ = false;
    std::set<int> claimed_;
};

// A listener that hears the touches all at once (the multi-touch handling of a layer): every
// touch that no single-touch listener swallowed, after all of them, in the drawing order of
// the listeners' nodes. It claims nothing and swallows nothing. The list passed holds the
// touches of one event (one touch each time on this platform's input).
class MultiTouchListener : public Ref {
public:
    using Callback = std::function<void(const std::vector<Touch*>&, TouchEvent*)>;

    static MultiTouchListener* create() { return createObject<MultiTouchListener>(); }
    bool init() { return true; }

    Callback onTouchesBegan;
    Callback onTouchesMoved;
    Callback onTouchesEnded;
    Callback onTouchesCancelled;

    Node* getNode() const { return node_; }
    bool isRegistered() const { return registered_; }

private:
    friend class TouchDispatcher;
    Node* node_ = nullptr;
    bool registered_ = false;
};

// Delivers touches to listeners in this order: fixed priorities below 0 (lowest first), then
// listeners of nodes by drawing place (the node drawn on top first), then fixed priorities
// above 0. A node's listener is skipped while the node is not in the running scene or it or
// an ancestor is invisible. Multi-touch listeners come after all of them.
class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    void addListener(TouchListener* listener, Node* node);
    // `priority` must not be 0 (that place belongs to the scene graph).
    void addListenerWithFixedPriority(TouchListener* listener, int priority);
    void removeListener(TouchListener* listener);
    void removeListenersForNode(Node* node);
    void addMultiTouchListener(MultiTouchListener* listener, Node* node);
    void removeMultiTouchListener(MultiTouchListener* listener);
    std::size_t multiTouchListenerCount() const { return multiListeners_.size(); }
    void clear();
    std::size_t listenerCount() const { return listeners_.size(); }

    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);

    // The listeners in delivery order as they stand now (for tests and the loading overlay).
    std::vector<TouchListener*> listenersInOrder() const;

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    bool registerListener(TouchListener* listener);
    bool isReachable(const TouchListener& listener) const;
    void deliverFollowUp(Phase phase, int id, Vec2 location);
    // Returns true when a listener swallowed the touch.
    bool deliverBegan(Touch& touch);
    void deliverToMultiTouch(Phase phase, const Touch& touch);

    std::vector<RefPtr<TouchListener>> listeners_;
    std::vector<RefPtr<MultiTouchListener>> multiListeners_;
    // Touches that a single-touch listener swallowed when they began: the multi-touch
    // listeners hear nothing of them.
    std::set<int> swallowed_;
    std::map<int, Touch> touches_;
};

}  // namespace engine
