/*
 * Checks how nodes form a tree: the order of children, lookups, enter and exit calls, the change
 * of scene and the text dump. Journaled nodes write their enter and exit calls into a vector of
 * the fixture, so the order across several nodes can be compared as one list. Those calls come
 * only when a node joins or leaves a running scene, and a replaced scene gives way on the next
 * frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/EngineHarness.h"

namespace {

using engine::Node;

// Writes its enter and exit calls into a shared journal.
class Journaled : public Node {
public:
    // The journal is borrowed and set after creation. It has to be there before the node enters a
    // scene, since onEnter writes to it without a null check.
    static Journaled* create(const std::string& name, std::vector<std::string>* journal) {
        Journaled* node = engine::createObject<Journaled>();
        node->setName(name);
        node->journal_ = journal;
        return node;
    }
    // The base call comes first and enters the children, so a child's line is written before its
    // parent's.
    void onEnter() override {
        Node::onEnter();
        journal_->push_back("enter " + getName());
    }
    // Also calls the base first, which puts the exits in the same inner to outer order as the
    // enters.
    void onExit() override {
        Node::onExit();
        journal_->push_back("exit " + getName());
    }

private:
    std::vector<std::string>* journal_ = nullptr;
};

std::vector<std::string> childNames(const Node* parent) {
    std::vector<std::string> names;
    for (const Node* child : parent->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

class NodeTreeTest : public ::testing::Test {
protected:
    // The new node belongs to the release pool until it is added to a parent, so a test has to add
    // it before a frame runs.
    Node* named(const std::string& name, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        node->setLocalZOrder(z);
        return node;
    }

    // Declared before the harness: nodes still in the scene write here when it resets.
    std::vector<std::string> journal;
    testing_support::EngineHarness engine_;
};

TEST_F(NodeTreeTest, ChildrenAreKeptInDrawingOrderWithEqualOrdersInArrivalOrder) {
    Node* parent = engine_.scene();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    // Order -1 holds b and e, order 0 holds d and order 1 holds a and c, each group in the order
    // of adding.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "d", "a", "c"}));

    // Reordering puts a node after the siblings already at its new order.
    parent->getChildByName("a")->setLocalZOrder(0);
    // The list reads the same although a moved: it left order 1 and now stands behind d in order
    // 0.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "d", "a", "c"}));
    parent->reorderChild(parent->getChildByName("d"), 0);
    // Giving d the order it already has still moves it, now behind a.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "a", "d", "c"}));

    std::vector<std::string> drawn;
    parent->visitInDrawingOrder([&](const Node* node) { drawn.push_back(node->getName()); });
    // The entry between e and a is the scene itself. Children with a negative order are drawn
    // before their parent, the others after it.
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "e", "", "a", "d", "c"}));
}

TEST_F(NodeTreeTest, FindsChildrenByNameTagAndPath) {
    Node* panel = named("panel");
    Node* button = named("button");
    button->setTag(42);
    panel->addChild(button);
    // The last argument is the tag, the one before it the order.
    engine_.scene()->addChild(panel, 0, 7);

    EXPECT_EQ(engine_.scene()->getChildByTag(7), panel);
    EXPECT_EQ(panel->getChildByTag(42), button);
    EXPECT_EQ(engine_.scene()->getChildByTag(42), nullptr) << "tags are looked up among direct children";
    EXPECT_EQ(engine_.scene()->getChildByName("button"), nullptr);
    // Unlike getChildByName, this search goes below the direct children.
    EXPECT_EQ(engine_.scene()->findDescendantByName("button"), button);
    EXPECT_EQ(engine_.find("panel/button"), button);
    EXPECT_EQ(engine_.find("panel/missing"), nullptr);
}

TEST_F(NodeTreeTest, EnterAndExitFollowTheRunningScene) {
    Journaled* outer = Journaled::create("outer", &journal);
    outer->addChild(Journaled::create("inner", &journal));
    EXPECT_FALSE(outer->isRunning());

    engine_.scene()->addChild(outer);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter inner", "enter outer"}));
    EXPECT_TRUE(outer->getChildByName("inner")->isRunning());

    journal.clear();
    // Exit calls come even without cleanup. No frame has run since the nodes were made, so outer
    // is still alive afterwards.
    outer->removeFromParentAndCleanup(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit inner", "exit outer"}));
}

TEST_F(NodeTreeTest, AChildAlreadyParentedIsNotAddedTwice) {
    testing_support::LogCapture log;
    Node* child = named("child");
    Node* first = named("first");
    Node* second = named("second");
    first->addChild(child);
    second->addChild(child);
    // The second addChild is refused with a log message and leaves both parents as they were; the
    // child is not moved over.
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
    EXPECT_TRUE(log.contains("already has a parent"));
}

TEST_F(NodeTreeTest, ReplacedSceneTakesOverOnTheNextFrameAndTheOldOneExits) {
    engine_.scene()->addChild(Journaled::create("old", &journal));
    engine::Scene* next = engine::Scene::create();
    next->addChild(Journaled::create("new", &journal));

    engine::Director::getInstance()->replaceScene(next);
    // The call only notes the next scene. Until the frame runs, the old scene stays in place and
    // nothing enters or exits.
    EXPECT_NE(engine_.scene(), next);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter old"}));
    engine_.frame();
    EXPECT_EQ(engine_.scene(), next);
    // The old scene exits before the new one enters, so the two are never running side by side.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter old", "exit old", "enter new"}));
}

TEST_F(NodeTreeTest, DumpShowsTheTreeInDrawingOrder) {
    engine::LayerColor* layer = engine::LayerColor::create({10, 20, 30, 128}, 100, 50);
    layer->setName("shade");
    Node* badge = named("badge", 3);
    badge->setPosition(5, 6);
    badge->setVisible(false);
    layer->addChild(badge);
    engine_.scene()->addChild(layer);
    // Each level is indented by two spaces. The order and the hidden mark show up on the badge,
    // where they were changed, and are left out on the other lines.
    EXPECT_EQ(engine_.dump(),
              "Scene pos=(0,0) size=(1280,720) anchor=(0.5,0.5)\n"
              "  LayerColor \"shade\" pos=(0,0) size=(100,50) anchor=(0.5,0.5) opacity=128 "
              "color=(10,20,30)\n"
              "    Node \"badge\" pos=(5,6) size=(0,0) anchor=(0,0) z=3 hidden\n");
}

}  // namespace
