#pragma once

#include "common/FvSingleton.h"
#include "platform/engine/Node.h"

// The rule scene: a rules layout, and the strings file it reads at start. Nothing makes it
// in the app; it is a component of its own. It initialises itself when constructed.
class ZKRuleScene : public engine::Node, public FvSingleton<ZKRuleScene> {
public:
    static constexpr const char* kLayoutFile = "Rule_res/Rule.csb";
    static constexpr const char* kStringsFile = "config/strings.xml";

    ZKRuleScene();
    ~ZKRuleScene() override;
    using engine::Node::init;
    bool init() override;
    const char* typeName() const override { return "ZKRuleScene"; }

    void EnterScence();
    void hideAll();
};
