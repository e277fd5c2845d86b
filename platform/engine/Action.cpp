/*
 * Keeps the state that actions share and turns elapsed seconds into progress for the timed ones.
 */
#include "platform/engine/Action.h"

#include <algorithm>

#include "platform/engine/Clock.h"

namespace engine {

void Action::start(Node* target) {
    target_ = target;
    done_ = false;
    stopped_ = false;
}

void Action::stop() { stopped_ = true; }

void FiniteTimeAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0;
}

void FiniteTimeAction::setDuration(double seconds) { duration_ = std::max(0.0, seconds); }

double FiniteTimeAction::advance(double dt) {
    if (isDone()) {
        return dt;
    }
    elapsed_ += dt;
    // A zero duration always ends here, so the division below is never by zero. With duration 1.0,
    // elapsed 0.9 and dt 0.25, 0.15 is handed back.
    if (elapsed_ + kTimeEpsilon >= duration_) {
        update(1.0f);
        markDone();
        return std::max(0.0, elapsed_ - duration_);
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0.0;
}

}  // namespace engine
