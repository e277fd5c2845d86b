/*
 * Each timed action turns a progress value into one property of its target node: start() reads the
 * node's current value, and update() blends from it or sets a result outright. Sequence, Spawn,
 * Repeat and RepeatForever override advance() instead, passing frame time to inner actions and
 * returning what is left over. An inner action may run a callback that stops the whole tree, so
 * the containers look at isStopped() after an inner advance before they touch further state. The
 * init() methods report bad input through their return value.
 */
#include "platform/engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/RefPtr.h"

namespace engine {
namespace {

// Returns `to` itself at the end, so the last frame lands on the exact target and not on a rounded
// sum.
float mix(float from, float to, float progress) {
    return progress >= 1.0f ? to : from + (to - from) * progress;
}

Vec2 mix(Vec2 from, Vec2 to, float progress) {
    return {mix(from.x, to.x, progress), mix(from.y, to.y, progress)};
}

bool validDuration(double seconds, const char* what) {
    // The comparison is negated so that NaN, for which it is false, is refused along with
    // negatives; infinity needs the second test. Zero is a valid duration.
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
        ZK_LOGW("%s: bad duration %g", what, seconds);
        return false;
    }
    return true;
}

}  // namespace

// ---- interval actions --------------------------------------------------------------------

bool Delay::init(double seconds) {
    setDuration(seconds);
    return validDuration(seconds, "Delay");
}

bool MoveTo::init(double seconds, Vec2 to) {
    setDuration(seconds);
    to_ = to;
    return validDuration(seconds, "MoveTo");
}

void MoveTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = target->getPosition();
}

void MoveTo::update(float progress) { target_->setPosition(mix(from_, to_, progress)); }

bool MoveBy::init(double seconds, Vec2 delta) {
    delta_ = delta;
    // The empty target is only a placeholder, since start() works out the real one.
    return MoveTo::init(seconds, {});
}

void MoveBy::start(Node* target) {
    // The base start must come first because it fills from_. The target is worked out anew on each
    // start, so a move by 10 repeated three times from x = 0 ends at 10, 20, then 30.
    MoveTo::start(target);
    to_ = from_ + delta_;
}

bool JumpBy::init(double seconds, Vec2 delta, float height, int jumps) {
    height_ = height;
    // Zero or negative counts become a single jump.
    jumps_ = std::max(1, jumps);
    return MoveBy::init(seconds, delta);
}

void JumpBy::update(float progress) {
    // This sets the position outright to the point on the straight line, so the rise added below
    // never piles up from frame to frame.
    MoveBy::update(progress);
    const float phase = std::fmod(progress * static_cast<float>(jumps_), 1.0f);
    // A parabola that is 0 at both ends of a jump and peaks at height_ in its middle. With 2
    // jumps, progress 0.25 gives phase 0.5 and a rise of height_ * 4 * 0.5 * 0.5 = height_.
    const float rise = progress >= 1.0f ? 0.0f : height_ * 4.0f * phase * (1.0f - phase);
    target_->setPositionY(target_->getPositionY() + rise);
}

bool ScaleTo::init(double seconds, float scaleX, float scaleY) {
    setDuration(seconds);
    toX_ = scaleX;
    toY_ = scaleY;
    return validDuration(seconds, "ScaleTo");
}

void ScaleTo::start(Node* target) {
    FiniteTimeAction::start(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
    target_->setScale(mix(fromX_, toX_, progress), mix(fromY_, toY_, progress));
}

bool ScaleBy::init(double seconds, float factorX, float factorY) {
    factorX_ = factorX;
    factorY_ = factorY;
    return ScaleTo::init(seconds, factorX, factorY);
}

void ScaleBy::start(Node* target) {
    ScaleTo::start(target);
    // Replaces the bare factors that init() handed to ScaleTo: a node at scale 2 with factor 1.5
    // heads for 3.
    toX_ = fromX_ * factorX_;
    toY_ = fromY_ * factorY_;
}

bool FadeTo::init(double seconds, uint8_t opacity) {
    setDuration(seconds);
    to_ = opacity;
    return validDuration(seconds, "FadeTo");
}

void FadeTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    const float value = mix(static_cast<float>(from_), static_cast<float>(to_), progress);
    // Clamped before the cast so the value fits in 8 bits, and rounded rather than cut off:
    // halfway from 255 to 0 is 127.5, stored as 128.
    target_->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

bool Blink::init(double seconds, int times) {
    setDuration(seconds);
    if (times < 1) {
        ZK_LOGW("Blink: %d blinks", times);
        return false;
    }
    times_ = times;
    return validDuration(seconds, "Blink");
}

void Blink::start(Node* target) {
    FiniteTimeAction::start(target);
    wasVisible_ = target->isVisible();
}

void Blink::update(float progress) {
    if (progress >= 1.0f) {
        target_->setVisible(wasVisible_);
        return;
    }
    // Each blink is one slice: hidden in its first half, shown in its second.
    const float slice = 1.0f / static_cast<float>(times_);
    const float within = std::fmod(progress, slice);
    // With 2 blinks a slice is 0.5, so the node is hidden up to progress 0.25, shown until 0.5,
    // then hidden again. A node that began hidden is also shown in these halves.
    target_->setVisible(within > slice / 2);
}

void Blink::stop() {
    // Restores visibility only when cut short while running; it is tested before the base stop()
    // changes the stopped state.
    if (target_ != nullptr && !isStopped()) {
        target_->setVisible(wasVisible_);
    }
    FiniteTimeAction::stop();
}

bool RotateTo::init(double seconds, float degrees) {
    setDuration(seconds);
    to_ = degrees;
    return validDuration(seconds, "RotateTo");
}

void RotateTo::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = target->getRotation();
    // The difference is cut to under one full turn, then folded into -180 to 180. From 350 to 10
    // it is -340, which becomes +20; a difference of exactly 180 keeps its sign.
    turn_ = std::fmod(to_ - from_, 360.0f);
    if (turn_ > 180.0f) {
        turn_ -= 360.0f;
    } else if (turn_ < -180.0f) {
        turn_ += 360.0f;
    }
}

void RotateTo::update(float progress) {
    // The last step sets to_ itself, because from_ + turn_ may be a whole turn away from it: 370
    // where 10 was asked for.
    target_->setRotation(progress >= 1.0f ? to_ : from_ + turn_ * progress);
}

bool RotateBy::init(double seconds, float degrees) {
    setDuration(seconds);
    turn_ = degrees;
    return validDuration(seconds, "RotateBy");
}

void RotateBy::start(Node* target) {
    FiniteTimeAction::start(target);
    from_ = target->getRotation();
}

// The turn is not folded, so 720 degrees really spins twice.
void RotateBy::update(float progress) { target_->setRotation(mix(from_, from_ + turn_, progress)); }

// ---- instant actions ---------------------------------------------------------------------

void Show::update(float) { target_->setVisible(true); }

void Hide::update(float) { target_->setVisible(false); }

bool Place::init(Vec2 position) {
    position_ = position;
    return true;
}

void Place::update(float) { target_->setPosition(position_); }

bool CallFunction::init(std::function<void()> function) {
    function_ = std::move(function);
    return true;
}

void CallFunction::update(float) {
    // A call that leads back into its own sequence (landing the moves it belongs to) must not
    // run it again; the action lives on until the call is over, even if the call stops it.
    if (!function_ || calling_) {
        return;
    }
    RefPtr<CallFunction> self(this);
    calling_ = true;
    function_();
    calling_ = false;
}

bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}

void RemoveSelf::update(float) { target_->removeFromParentAndCleanup(cleanup_); }

// ---- containers --------------------------------------------------------------------------

bool ActionGroup::collectSteps(const std::vector<FiniteTimeAction*>& steps, const char* kind) {
    for (FiniteTimeAction* step : steps) {
        if (step == nullptr) {
            ZK_LOGW("%s: a step is missing", kind);
            return false;
        }
        // Steps ahead of a missing one have already been added when the function returns false.
        steps_.emplace_back(step);
    }
    return true;
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& steps) {
    if (!collectSteps(steps, "Sequence")) {
        return false;
    }
    double total = 0.0;
    for (const auto& step : steps_) {
        // The sum matters to an enclosing Spawn or repeat: a sequence of instant steps totals 0,
        // which RepeatForever relies on to run it once a frame.
        total += step->getDuration();
    }
    setDuration(total);
    return true;
}

void Sequence::start(Node* target) {
    FiniteTimeAction::start(target);
    current_ = 0;
    currentStarted_ = false;
}

double Sequence::advance(double dt) {
    if (isDone()) {
        return dt;
    }
    double remaining = dt;
    while (current_ < steps_.size()) {
        // A local reference keeps the step alive while its own callback runs.
        RefPtr<FiniteTimeAction> step = steps_[current_];
        if (!currentStarted_) {
            // Set before start(), so a stop() arriving from inside it still reaches this step.
            currentStarted_ = true;
            step->start(target_);
        }
        remaining = step->advance(remaining);
        // A step may have stopped the whole action (a callback, a self-removal).
        if (isStopped() || !step->isDone()) {
            return 0.0;
        }
        ++current_;
        currentStarted_ = false;
    }
    markDone();
    return remaining;
}

void Sequence::stop() {
    // Only the current step can be running: earlier ones have ended and later ones have not
    // started.
    if (current_ < steps_.size() && currentStarted_ && !isStopped()) {
        steps_[current_]->stop();
    }
    FiniteTimeAction::stop();
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& steps) {
    if (!collectSteps(steps, "Spawn")) {
        return false;
    }
    double longest = 0.0;
    for (const auto& step : steps_) {
        longest = std::max(longest, step->getDuration());
    }
    setDuration(longest);
    return true;
}

void Spawn::start(Node* target) {
    FiniteTimeAction::start(target);
    for (const auto& step : steps_) {
        step->start(target);
    }
}

double Spawn::advance(double dt) {
    if (isDone()) {
        return dt;
    }
    bool allDone = true;
    // An empty group keeps this value, so it finishes at once and hands on the whole frame.
    double left = dt;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        RefPtr<FiniteTimeAction> step = steps_[i];
        if (step->isDone()) {
            continue;
        }
        const double stepLeft = step->advance(dt);
        if (isStopped()) {
            return 0.0;
        }
        if (step->isDone()) {
            // The step that ends last leaves the least time over.
            left = std::min(left, stepLeft);
        } else {
            allDone = false;
        }
    }
    if (!allDone) {
        return 0.0;
    }
    markDone();
    return left;
}

void Spawn::stop() {
    if (!isStopped()) {
        for (const auto& step : steps_) {
            if (!step->isDone()) {
                step->stop();
            }
        }
    }
    FiniteTimeAction::stop();
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (action == nullptr) {
        ZK_LOGW("Repeat: no action");
        return false;
    }
    inner_ = action;
    times_ = times;
    setDuration(action->getDuration() * times);
    return true;
}

void Repeat::start(Node* target) {
    FiniteTimeAction::start(target);
    done_ = 0;
    // With zero runs the inner action is never started; advance() then finishes at once with all
    // of dt, and stop() leaves the inner action alone.
    if (times_ > 0) {
        inner_->start(target);
    }
}

double Repeat::advance(double dt) {
    if (isDone()) {
        return dt;
    }
    double remaining = dt;
    while (done_ < times_) {
        remaining = inner_->advance(remaining);
        if (isStopped() || !inner_->isDone()) {
            return 0.0;
        }
        // Restarted only if another run is due, so the inner action stays finished after the last
        // one.
        if (++done_ < times_) {
            inner_->start(target_);
        }
    }
    markDone();
    return remaining;
}

void Repeat::stop() {
    if (!isStopped() && done_ < times_) {
        inner_->stop();
    }
    FiniteTimeAction::stop();
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (action == nullptr) {
        ZK_LOGW("RepeatForever: no action");
        return false;
    }
    inner_ = action;
    return true;
}

void RepeatForever::start(Node* target) {
    // Calls Action directly, as this class has no duration of its own.
    Action::start(target);
    inner_->start(target);
}

double RepeatForever::advance(double dt) {
    double remaining = dt;
    for (;;) {
        remaining = inner_->advance(remaining);
        if (isStopped() || !inner_->isDone()) {
            return 0.0;
        }
        inner_->start(target_);
        // Without this exit, an inner action that uses up no time would keep the loop spinning
        // forever. It has already been restarted, ready for the next frame.
        if (inner_->getDuration() <= kTimeEpsilon) {
            return 0.0;
        }
    }
}

void RepeatForever::stop() {
    if (!isStopped()) {
        inner_->stop();
    }
    Action::stop();
}

}  // namespace engine
