#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/LayoutInfo.h"

namespace ui {

// The plain node of an editor scene file: an engine node that carries the file's layout rules.
class SceneNode : public engine::Node, public LayoutTarget {
public:
    static SceneNode* create() { return engine::createObject<SceneNode>(); }
    const char* typeName() const override { return "Node"; }
    // A copy with its subtree of widgets and scene-file nodes (see cloneNode).
    SceneNode* clone() const;
};

// The sprite of an editor scene file: an engine sprite that carries the file's layout rules.
class SceneSprite : public engine::Sprite, public LayoutTarget {
public:
    static SceneSprite* create() { return engine::createObject<SceneSprite>(); }
    using engine::Sprite::init;
    SceneSprite* clone() const;
};

}  // namespace ui
