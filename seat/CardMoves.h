#pragma once

#include "platform/engine/Action.h"
#include "platform/engine/Geometry.h"

// Moves of hand cards that add up when they overlap: each frame moves the card by its share
// of the way instead of setting a position. The hand closes gaps with relative drops and side
// shifts that may meet a card already on its way (two cards taken from one column drop the
// cards above them by two layers; a card coming to rest in a new column is carried along when
// the others close up), so the moves of one card compose as the hand expects.
class CardMoveBy : public engine::FiniteTimeAction {
public:
    static CardMoveBy* create(double seconds, engine::Vec2 delta) {
        return engine::createObject<CardMoveBy>(seconds, delta);
    }
    bool init(double seconds, engine::Vec2 delta);
    void start(engine::Node* target) override;

protected:
    void update(float progress) override;
    engine::Vec2 delta_;

private:
    engine::Vec2 applied_;
};

// A move to a place, taken as the way from where the card is when the move starts.
class CardMoveTo : public CardMoveBy {
public:
    static CardMoveTo* create(double seconds, engine::Vec2 to) {
        return engine::createObject<CardMoveTo>(seconds, to);
    }
    bool init(double seconds, engine::Vec2 to);
    void start(engine::Node* target) override;

private:
    engine::Vec2 to_;
};
