#pragma once

#include "platform/engine/Node.h"

namespace engine {

// The root of what the director shows: the size of the design area, placed at the origin.
class Scene : public Node {
public:
    static Scene* create() { return createObject<Scene>(); }
    bool init() override;
    const char* typeName() const override { return "Scene"; }
};

}  // namespace engine
