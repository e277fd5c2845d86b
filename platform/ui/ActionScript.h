#pragma once

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace engine {
class FiniteTimeAction;
}

namespace ui {

// A widget's entry or exit animation as an XML layout gives it: steps run one after another.
struct ActionScript {
    struct Step {
        enum class Kind {
            Show,
            Hide,
            Delay,
            MoveTo,
            MoveBy,
            Place,
            ScaleTo,
            SetScale,
            FadeTo,
            SetOpacity,
            RotateTo
        };
        Kind kind = Kind::Delay;
        double seconds = 0.0;
        engine::Vec2 point;
        float value = 0.0f;
    };
    std::vector<Step> steps;

    // The steps as one sequence of engine actions (autoreleased); none when there are none.
    engine::FiniteTimeAction* build() const;
};

}  // namespace ui
