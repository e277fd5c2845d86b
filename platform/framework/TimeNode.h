#pragma once

// The base of every object that the timer manager calls back. When a TimeNode goes, the
// callbacks aimed at it go with it, so a delayed call never reaches a destroyed object.
class TimeNode {
public:
    TimeNode() = default;
    // A copy is a target of its own, with no callbacks.
    TimeNode(const TimeNode&) {}
    TimeNode& operator=(const TimeNode&) { return *this; }
    ~TimeNode();
};
