/*
 * Turns the steps of an animation script into engine actions. Each step maps to one action in
 * script order, nulls are dropped, and what remains is wrapped in a single sequence.
 */
#include "platform/ui/ActionScript.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Actions.h"

namespace ui {
namespace {

// Rounds, then clamps, then narrows: 127.5 gives 128, -3 gives 0 and 300 gives 255. Without the
// clamp the cast would wrap 300 to 44.
uint8_t opacityOf(float value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

engine::FiniteTimeAction* ActionScript::build() const {
    using Kind = Step::Kind;
    std::vector<engine::FiniteTimeAction*> actions;
    // The switch has no default, so a Kind added to the enum produces no action until it gets a
    // case here.
    for (const Step& step : steps) {
        switch (step.kind) {
            case Kind::Show:
                actions.push_back(engine::Show::create());
                break;
            case Kind::Hide:
                actions.push_back(engine::Hide::create());
                break;
            case Kind::Delay:
                actions.push_back(engine::Delay::create(step.seconds));
                break;
            case Kind::MoveTo:
                actions.push_back(engine::MoveTo::create(step.seconds, step.point));
                break;
            case Kind::MoveBy:
                actions.push_back(engine::MoveBy::create(step.seconds, step.point));
                break;
            case Kind::Place:
                actions.push_back(engine::Place::create(step.point));
                break;
            case Kind::ScaleTo:
                actions.push_back(engine::ScaleTo::create(step.seconds, step.value));
                break;
            // An instant change is the timed action with a duration of zero; step.seconds is
            // ignored.
            case Kind::SetScale:
                actions.push_back(engine::ScaleTo::create(0.0, step.value));
                break;
            case Kind::FadeTo:
                actions.push_back(engine::FadeTo::create(step.seconds, opacityOf(step.value)));
                break;
            case Kind::SetOpacity:
                actions.push_back(engine::FadeTo::create(0.0, opacityOf(step.value)));
                break;
            case Kind::RotateTo:
                actions.push_back(engine::RotateTo::create(step.seconds, step.value));
                break;
        }
    }
    // Runs before the emptiness test, so a list of nothing but nulls also returns nullptr and the
    // sequence gets at least one action.
    std::erase(actions, nullptr);
    if (actions.empty()) {
        return nullptr;
    }
    return engine::Sequence::create(actions);
}

}  // namespace ui
