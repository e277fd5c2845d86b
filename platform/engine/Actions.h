#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/RefPtr.h"

// The timed actions. Every `create` returns an autoreleased action (or none for bad input,
// with a log line); run it with node->runAction(action). Start values (position, scale,
// opacity, rotation) are taken when the action starts, which for a step of a sequence is when
// the sequence reaches it.
namespace engine {

class Delay : public FiniteTimeAction {
public:
    static Delay* create(double seconds) { return createObject<Delay>(seconds); }
    bool init(double seconds);

protected:
    void update(float) override {}
};

class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(double seconds, Vec2 to) { return createObject<MoveTo>(seconds, to); }
    bool init(double seconds, Vec2 to);
    void start(Node* target) override;

protected:
    void update(float progress) override;
    Vec2 from_, to_;
};

// A move to wherever the node is when the action starts, plus `delta`.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(double seconds, Vec2 delta) { return createObject<MoveBy>(seconds, delta); }
    bool init(double seconds, Vec2 delta);
    void start(Node* target) override;

private:
    Vec2 delta_;
};

// A hop (or several) along a straight move: each jump rises `height` above the line and lands.
class JumpBy : public MoveBy {
public:
    static JumpBy* create(double seconds, Vec2 delta, float height, int jumps) {
        return createObject<JumpBy>(seconds, delta, height, jumps);
    }
    bool init(double seconds, Vec2 delta, float height, int jumps);

protected:
    void update(float progress) override;

private:
    float height_ = 0.0f;
    int jumps_ = 1;
};

class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(double seconds, float scale) { return createObject<ScaleTo>(seconds, scale, scale); }
    static ScaleTo* create(double seconds, float scaleX, float scaleY) {
        return createObject<ScaleTo>(seconds, scaleX, scaleY);
    }
    bool init(double seconds, float scaleX, float scaleY);
    void start(Node* target) override;

protected:
    void update(float progress) override;
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(double seconds, float factor) { return createObject<ScaleBy>(seconds, factor, factor); }
    static ScaleBy* create(double seconds, float factorX, float factorY) {
        return createObject<ScaleBy>(seconds, factorX, factorY);
    }
    bool init(double seconds, float factorX, float factorY);
    void start(Node* target) override;

private:
    float factorX_ = 1, factorY_ = 1;
};

class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(double seconds, uint8_t opacity) { return createObject<FadeTo>(seconds, opacity); }
    bool init(double seconds, uint8_t opacity);
    void start(Node* target) override;

protected:
    void update(float progress) override;

private:
    uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(double seconds) { return createObject<FadeIn>(seconds); }
    using FadeTo::init;
    bool init(double seconds) { return FadeTo::init(seconds, 255); }
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(double seconds) { return createObject<FadeOut>(seconds); }
    using FadeTo::init;
    bool init(double seconds) { return FadeTo::init(seconds, 0); }
};

// Turns the node off and on `times` times; it ends (or stops) as visible as it began.
class Blink : public FiniteTimeAction {
public:
    static Blink* create(double seconds, int times) { return createObject<Blink>(seconds, times); }
    bool init(double seconds, int times);
    void start(Node* target) override;
    void stop() override;

protected:
    void update(float progress) override;

private:
    int times_ = 1;
    bool wasVisible_ = true;
};

// Turns the short way round and ends at exactly `degrees`.
class RotateTo : public FiniteTimeAction {
public:
    static RotateTo* create(double seconds, float degrees) { return createObject<RotateTo>(seconds, degrees); }
    bool init(double seconds, float degrees);
    void start(Node* target) override;

protected:
    void update(float progress) override;

private:
    float from_ = 0, to_ = 0, turn_ = 0;
};

class RotateBy : public FiniteTimeAction {
public:
    static RotateBy* create(double seconds, float degrees) { return createObject<RotateBy>(seconds, degrees); }
    bool init(double seconds, float degrees);
    void start(Node* target) override;

protected:
    void update(float progress) override;

private:
    float from_ = 0, turn_ = 0;
};

// Instant actions: they take no time, so a sequence runs them in the frame it reaches them.
class Show : public FiniteTimeAction {
public:
    static Show* create() { return createObject<Show>(); }
    bool init() { return true; }

protected:
    void update(float progress) override;
};

class Hide : public FiniteTimeAction {
public:
    static Hide* create() { return createObject<Hide>(); }
    bool init() { return true; }

protected:
    void update(float progress) override;
};

class Place : public FiniteTimeAction {
public:
    static Place* create(Vec2 position) { return createObject<Place>(position); }
    bool init(Vec2 position);

protected:
    void update(float progress) override;

private:
    Vec2 position_;
};

class CallFunction : public FiniteTimeAction {
public:
    static CallFunction* create(std::function<void()> function) {
        return createObject<CallFunction>(std::move(function));
    }
    bool init(std::function<void()> function);

protected:
    void update(float progress) override;

private:
    std::function<void()> function_;
    bool calling_ = false;
};

// Takes the node out of its parent (with cleanup by default, which also stops this action).
class RemoveSelf : public FiniteTimeAction {
public:
    static RemoveSelf* create(bool cleanup = true) { return createObject<RemoveSelf>(cleanup); }
    bool init(bool cleanup);

protected:
    void update(float progress) override;

private:
    bool cleanup_ = true;
};

// What sequences and spawns share: their steps, held for as long as the group lives.
class ActionGroup : public FiniteTimeAction {
protected:
    // False (with a log line naming `kind`) when a step is missing.
    bool collectSteps(const std::vector<FiniteTimeAction*>& steps, const char* kind);
    void update(float) override {}

    std::vector<RefPtr<FiniteTimeAction>> steps_;
};

// Steps one after another. A frame that ends a step hands the rest of its time to the next
// step, so steps whose boundaries fall inside one frame all run in that frame, in order.
class Sequence : public ActionGroup {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> steps) {
        return createObject<Sequence>(std::vector<FiniteTimeAction*>(steps));
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& steps) { return createObject<Sequence>(steps); }
    bool init(const std::vector<FiniteTimeAction*>& steps);
    void start(Node* target) override;
    double advance(double dt) override;
    void stop() override;

private:
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Steps side by side, all started together; done when the longest is done.
class Spawn : public ActionGroup {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> steps) {
        return createObject<Spawn>(std::vector<FiniteTimeAction*>(steps));
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& steps) { return createObject<Spawn>(steps); }
    bool init(const std::vector<FiniteTimeAction*>& steps);
    void start(Node* target) override;
    double advance(double dt) override;
    void stop() override;
};

// The action `times` times in a row, each run starting where the last one left off.
class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times) { return createObject<Repeat>(action, times); }
    bool init(FiniteTimeAction* action, unsigned times);
    void start(Node* target) override;
    double advance(double dt) override;
    void stop() override;

protected:
    void update(float) override {}

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned done_ = 0;
};

// The action again and again until stopped. An action that takes no time runs once a frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action) { return createObject<RepeatForever>(action); }
    bool init(FiniteTimeAction* action);
    void start(Node* target) override;
    double advance(double dt) override;
    void stop() override;

private:
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace engine
