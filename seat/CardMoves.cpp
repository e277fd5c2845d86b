/*
 * Moves a node by adding, each frame, the share of the way now due minus the share already added.
 */
#include "seat/CardMoves.h"

#include "platform/engine/Node.h"

bool CardMoveBy::init(double seconds, engine::Vec2 delta) {
    // Written as a negated comparison so that NaN is refused along with negative durations.
    if (!(seconds >= 0.0)) {
        return false;
    }
    setDuration(seconds);
    delta_ = delta;
    return true;
}

void CardMoveBy::start(engine::Node* target) {
    engine::FiniteTimeAction::start(target);
    applied_ = engine::Vec2();
}

void CardMoveBy::update(float progress) {
    // The last frame adds exactly what is left, so the whole way is covered without drift.
    const engine::Vec2 wanted = progress >= 1.0f ? delta_ : delta_ * progress;
    target_->setPosition(target_->getPosition() + (wanted - applied_));
    applied_ = wanted;
}

bool CardMoveTo::init(double seconds, engine::Vec2 to) {
    to_ = to;
    // The zero way only fills the slot; start() sets the real one.
    return CardMoveBy::init(seconds, engine::Vec2());
}

void CardMoveTo::start(engine::Node* target) {
    delta_ = to_ - target->getPosition();
    CardMoveBy::start(target);
}
