#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/RefPtr.h"

namespace engine {

class Node;

// The running actions of every node, in the order they were run. An action advances only
// while its node is running; one run during a frame starts with the next frame. A removed
// action is stopped and released at once (its closures with it), except that the one being
// advanced stays alive until its advance returns.
class ActionManager {
public:
    void add(Action* action, Node* target);
    void remove(Action* action);
    void removeAllFromTarget(Node* target);
    void removeByTag(int tag, Node* target);
    void removeAllByTag(int tag, Node* target);
    Action* getByTag(int tag, const Node* target) const;
    std::size_t countForTarget(const Node* target) const;
    std::size_t count() const;

    void update(double dt, uint64_t frame);
    void clear();

private:
    struct Entry {
        Node* target = nullptr;
        RefPtr<Action> action;
        uint64_t madeInFrame = 0;
    };
    void drop(Entry& entry);
    void compact();

    std::vector<Entry> entries_;
    uint64_t currentFrame_ = 0;
    bool updating_ = false;
};

}  // namespace engine
