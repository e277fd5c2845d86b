#pragma once

#include "platform/engine/Ref.h"

namespace engine {

class Node;

// A timed change of a node. The action manager calls `start` once when the action is run,
// then `advance` every frame with the frame's duration until `isDone`. Containers (sequence,
// repeat) call the same two on their steps, so a new kind of action (a scene-file timeline, for
// one) only implements these.
class Action : public Ref {
public:
    static constexpr int kNoTag = -1;

    // Binds the action to its node and resets its progress; called again on every restart.
    virtual void start(Node* target);
    // Moves the action on by `dt` seconds. Returns the part of `dt` that was not needed once
    // the action has finished (0 while it runs on), so a sequence hands it to its next step.
    virtual double advance(double dt) = 0;
    // Called once when the action is removed from its node, done or not.
    virtual void stop();

    bool isDone() const { return done_; }
    bool isStopped() const { return stopped_; }
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // Seconds from start to end; negative for an action that never ends.
    virtual double getDuration() const { return -1.0; }

protected:
    void markDone() { done_ = true; }

    Node* target_ = nullptr;

private:
    int tag_ = kNoTag;
    bool done_ = false;
    bool stopped_ = false;
};

// An action of a fixed duration: `update` receives the progress from 0 to 1, and receives
// exactly 1 on the frame that reaches the duration.
class FiniteTimeAction : public Action {
public:
    void start(Node* target) override;
    double advance(double dt) override;
    double getDuration() const override { return duration_; }
    double getElapsed() const { return elapsed_; }

protected:
    virtual void update(float progress) = 0;
    void setDuration(double seconds);

private:
    double duration_ = 0.0;
    double elapsed_ = 0.0;
};

}  // namespace engine
