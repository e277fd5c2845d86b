/*
 * Checks which listeners hear a touch, in what order, and what happens when nodes or listeners
 * disappear while a touch is under way. Most tests place named squares in a scene, send simulated
 * touches through the harness and compare a shared journal of phases with the expected sequence. A
 * listener is first asked whether it claims a touch; claiming brings it the later phases, and
 * swallowing also hides the touch from listeners further down. The later tests cover layers, which
 * receive touches through overridden methods, either one by one or all at once. Because the
 * journal is compared as a whole, an extra, missing or misplaced call fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "support/EngineHarness.h"

namespace {

using namespace engine;

class TouchTest : public ::testing::Test {
protected:
    TouchDispatcher& dispatcher() { return *Director::getInstance()->getTouchDispatcher(); }

    // A 100x100 square at `origin` whose listener journals every phase; it claims a touch that
    // begins inside it when `claims`.
    Node* square(const std::string& name, Vec2 origin, Node* parent, int z = 0, bool claims = true,
                 bool swallows = true) {
        Node* node = Node::create();
        node->setName(name);
        node->setContentSize({100, 100});
        node->setPosition(origin);
        parent->addChild(node, z);
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(swallows);
        // The entry is written before the decision, so a listener that refuses a touch still shows
        // up as "began". That is how the tests see who was asked and not just who claimed.
        listener->onTouchBegan = [this, node, name, claims](Touch* touch, TouchEvent* event) {
            EXPECT_EQ(event->getCurrentTarget(), node);
            journal_.push_back(name + " began");
            return claims && node->hitTest(touch->getLocation());
        };
        listener->onTouchMoved = [this, name](Touch* touch, TouchEvent*) {
            // The delta is cut to a whole number to keep the journal text simple, so the tests
            // move touches by whole units.
            journal_.push_back(name + " moved " + std::to_string(int(touch->getDelta().x)));
        };
        listener->onTouchEnded = [this, name](Touch*, TouchEvent*) { journal_.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, TouchEvent*) {
            journal_.push_back(name + " cancelled");
        };
        // The listener is tied to the node, so its place in the order follows from where the node
        // is drawn, and it leaves together with the node.
        dispatcher().addListener(listener, node);
        return node;
    }

    using Journal = std::vector<std::string>;
    // Members are destroyed in reverse order, so the harness goes before the journal that the
    // listeners write to.
    Journal journal_;
    testing_support::EngineHarness engine_;
};

TEST_F(TouchTest, TheNodeDrawnOnTopSeesTheTouchFirstAndSwallowsIt) {
    Node* scene = engine_.scene();
    Node* back = Node::create();
    Node* front = Node::create();
    // The front node is added first but has the higher z, and the squares are registered in mixed
    // order. Neither the order of adding nor that of registering can therefore produce the
    // expected result by chance.
    scene->addChild(front, 5);
    scene->addChild(back, 0);
    square("low", {0, 0}, back);
    square("high", {50, 0}, front);
    square("top of back", {0, 0}, back, 1);
    // A z of -1 draws this square beneath its own parent, yet still above everything in the back
    // subtree.
    square("under front", {0, 0}, front, -1);

    engine_.tap({75, 50});
    EXPECT_EQ(journal_, (Journal{"high began", "high ended"}));

    journal_.clear();
    // At x = 25 the touch misses "high", which spans 50 to 150, so that one is asked and refuses.
    // "under front" then claims and swallows it, and neither square of the back subtree hears of
    // it.
    engine_.tap({25, 50});
    EXPECT_EQ(journal_, (Journal{"high began", "under front began", "under front ended"}));
}

TEST_F(TouchTest, AListenerThatDoesNotSwallowLetsTheTouchOnAndOnlyClaimersHearTheRest) {
    Node* scene = engine_.scene();
    square("below", {0, 0}, scene, 0);
    square("watcher", {0, 0}, scene, 1, true, false);
    square("passer", {0, 0}, scene, 2, false);
    // The touch goes down at 10, moves by 20 and by 5, then lifts. The passer refuses and hears
    // nothing more, while the watcher claims without swallowing, so the square below can claim the
    // same touch; each later phase reaches both, the upper one first.
    engine_.drag({{10, 10}, {30, 10}, {35, 10}});
    EXPECT_EQ(journal_, (Journal{"passer began", "watcher began", "below began", "watcher moved 20",
                                 "below moved 20", "watcher moved 5", "below moved 5", "watcher ended",
                                 "below ended"}));
}

TEST_F(TouchTest, ListenersOfHiddenOrOffSceneNodesAreSkipped) {
    Node* scene = engine_.scene();
    Node* panel = Node::create();
    scene->addChild(panel, 1);
    square("in hidden panel", {0, 0}, panel);
    square("visible", {0, 0}, scene, 0);
    // Only the panel is hidden, not the square inside it, so the dispatcher has to take hidden
    // ancestors into account.
    panel->setVisible(false);
    engine_.tap({50, 50});
    EXPECT_EQ(journal_, (Journal{"visible began", "visible ended"}));

    journal_.clear();
    panel->setVisible(true);
    // This reference keeps the panel alive while no parent holds it. It is given back once the
    // scene owns the panel again.
    panel->retain();
    panel->removeFromParentAndCleanup(false);
    engine_.tap({50, 50});
    EXPECT_EQ(journal_, (Journal{"visible began", "visible ended"}));
    // The listener was not registered again. That it hears the next tap shows that it outlived the
    // time off the scene, since removal was done without cleanup.
    scene->addChild(panel, 1);
    panel->release();
    journal_.clear();
    engine_.tap({50, 50});
    EXPECT_EQ(journal_, (Journal{"in hidden panel began", "in hidden panel ended"}));
}

TEST_F(TouchTest, FixedPrioritiesSurroundTheSceneGraph) {
    square("node", {0, 0}, engine_.scene());
    auto fixed = [this](const std::string& name, int priority, bool claims) {
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this, name, claims](Touch*, TouchEvent* event) {
            // A listener with a fixed priority belongs to no node, so the event carries no target.
            EXPECT_EQ(event->getCurrentTarget(), nullptr);
            journal_.push_back(name + " began");
            return claims;
        };
        dispatcher().addListenerWithFixedPriority(listener, priority);
        return listener;
    };
    // Lower numbers are asked first. Negative priorities come before the scene's listeners and
    // positive ones after them, whatever the order of adding.
    fixed("after", 1, true);
    fixed("first", -10, false);
    TouchListener* overlay = fixed("overlay", -1, true);
    // The overlay claims and swallows at -1, so neither the node nor "after" is asked. It has no
    // handler for the end of the touch, so the journal stops at its "began".
    engine_.tap({50, 50});
    EXPECT_EQ(journal_, (Journal{"first began", "overlay began"})) << "the overlay blocks everything";

    journal_.clear();
    dispatcher().removeListener(overlay);
    engine_.tap({50, 50});
    EXPECT_EQ(journal_, (Journal{"first began", "node began", "node ended"}));
    journal_.clear();
    // This point lies outside the square. The node refuses the touch, which is why it now gets
    // through to "after"; the previous tap was swallowed before reaching it.
    engine_.tap({500, 500});
    EXPECT_EQ(journal_, (Journal{"first began", "node began", "after began"}));
}

TEST_F(TouchTest, ANodeRemovedDuringItsTouchHearsNoMoreAndItsListenerGoesWithIt) {
    Node* node = square("doomed", {0, 0}, engine_.scene());
    engine_.touchDown({50, 50});
    // The node had claimed the touch, yet after its removal it gets neither the move nor the end,
    // and no cancel either.
    node->removeFromParent();
    engine_.touchMove({60, 50});
    engine_.touchUp({60, 50});
    EXPECT_EQ(journal_, (Journal{"doomed began"}));
    // The node is freed when a frame empties the release pool, so the count is checked after one
    // more frame.
    engine_.frame();
    EXPECT_EQ(dispatcher().listenerCount(), 0u) << "the node was freed and took its listener along";
}

TEST_F(TouchTest, AListenerMayRemoveItselfWhileHandlingATouch) {
    square("under", {0, 0}, engine_.scene(), 0);
    Node* top = Node::create();
    engine_.scene()->addChild(top, 1);
    TouchListener* closer = TouchListener::create();
    // This handler writes nothing, so the expected journal opens with "under began" although the
    // closer is asked first. The closer does not swallow, which lets both claim the touch.
    closer->onTouchBegan = [](Touch*, TouchEvent*) { return true; };
    closer->onTouchEnded = [this, closer](Touch*, TouchEvent*) {
        journal_.push_back("closing");
        // The removal happens while the dispatcher is still delivering this phase. The square
        // below must nevertheless get its "ended", and the second tap must reach that square
        // alone.
        dispatcher().removeListener(closer);
    };
    dispatcher().addListener(closer, top);
    engine_.tap({50, 50});
    engine_.tap({50, 50});
    EXPECT_EQ(journal_, (Journal{"under began", "closing", "under ended", "under began", "under ended"}));
}

class Pad : public Layer {
public:
    static Pad* create() { return createObject<Pad>(); }
    bool onTouchBegan(Touch* touch, TouchEvent*) override {
        began.push_back(touch->getId());
        // Claims the first finger only, so one layer can show both a touch it keeps and one it
        // lets through.
        return touch->getId() == 0;
    }
    void onTouchEnded(Touch*, TouchEvent*) override { ++ended; }
    std::vector<int> began;
    int ended = 0;
};

TEST_F(TouchTest, ATouchEnabledLayerReceivesItsOwnTouchesAndSwallowsThem) {
    square("under", {0, 0}, engine_.scene(), 0);
    Pad* pad = Pad::create();
    engine_.scene()->addChild(pad, 1);
    pad->setTouchEnabled(true);
    engine_.tap({50, 50}, 0);
    engine_.tap({50, 50}, 1);
    EXPECT_EQ(pad->began, (std::vector<int>{0, 1}));
    EXPECT_EQ(pad->ended, 1);
    EXPECT_EQ(journal_, (Journal{"under began", "under ended"})) << "only the second finger went through";
    pad->setTouchEnabled(false);
    engine_.tap({50, 50}, 0);
    // The tap after switching touches off adds no third entry.
    EXPECT_EQ(pad->began.size(), 2u);
}

// A panel that closes itself when tapped, as a pop-up does: the scene held its last reference,
// and the handler goes on after the removal.
class ClosingPanel : public Layer {
public:
    static ClosingPanel* create(bool* destroyed, bool* goneInside) {
        return createObject<ClosingPanel>(destroyed, goneInside);
    }
    using Layer::init;
    // Both flags belong to the caller and must outlive the panel, because the destructor still
    // writes to one of them.
    bool init(bool* destroyed, bool* goneInside) {
        destroyed_ = destroyed;
        goneInside_ = goneInside;
        return Layer::init();
    }
    ~ClosingPanel() override { *destroyed_ = true; }
    bool onTouchBegan(Touch*, TouchEvent*) override { return true; }
    void onTouchEnded(Touch*, TouchEvent*) override {
        // This drops the scene's reference, the last one. The next line still reads members, so
        // the dispatcher has to keep the panel alive until the handler returns.
        removeFromParent();
        *goneInside_ = *destroyed_;
    }

private:
    bool* destroyed_ = nullptr;
    bool* goneInside_ = nullptr;
};

TEST_F(TouchTest, ALayerThatRemovesItselfInItsTouchHandlerLivesUntilTheHandlerReturns) {
    bool destroyed = false;
    // Starts as true so that the check also fails if the handler never runs: only the handler can
    // set it to false.
    bool goneInside = true;
    ClosingPanel* panel = ClosingPanel::create(&destroyed, &goneInside);
    engine_.scene()->addChild(panel);
    panel->setTouchEnabled(true);
    engine_.frame();  // the release pool lets go: the scene holds the only reference
    engine_.tap({640, 360});
    EXPECT_FALSE(goneInside) << "freed while its own handler still ran";
    EXPECT_TRUE(destroyed) << "freed once its handler returned";
}


using Journal = std::vector<std::string>;

// A layer in the all-at-once mode that journals what it hears.
class TouchesLayer : public Layer {
public:
    static TouchesLayer* create(Journal* journal) {
        TouchesLayer* layer = createObject<TouchesLayer>();
        if (layer != nullptr) {
            layer->journal_ = journal;
        }
        return layer;
    }
    void onTouchesBegan(const std::vector<Touch*>& touches, TouchEvent*) override { note("began", touches); }
    void onTouchesMoved(const std::vector<Touch*>& touches, TouchEvent*) override { note("moved", touches); }
    void onTouchesEnded(const std::vector<Touch*>& touches, TouchEvent*) override { note("ended", touches); }

private:
    // Writes one entry per touch in the list with the finger's id, so the journal looks the same
    // however touches are grouped into calls.
    void note(const char* phase, const std::vector<Touch*>& touches) {
        for (Touch* touch : touches) {
            journal_->push_back(std::string("layer ") + phase + " " + std::to_string(touch->getId()));
        }
    }
    Journal* journal_ = nullptr;
};

TEST_F(TouchTest, AnAllAtOnceLayerHearsEveryTouchAfterTheSingleListenersUnlessOneSwallowedIt) {
    Node* scene = engine_.scene();
    TouchesLayer* layer = TouchesLayer::create(&journal_);
    layer->setTouchMode(Layer::TouchMode::AllAtOnce);
    layer->setTouchEnabled(true);
    // The layer has the higher z, yet the square is asked first: listeners for single touches come
    // before the all-at-once ones, whatever is drawn on top.
    scene->addChild(layer, 10);
    square("square", {0, 0}, scene, 0);

    // Two fingers at once: the square swallows the one it claims; the other reaches the layer.
    engine_.touchDown({10, 10}, 0);
    engine_.touchDown({500, 500}, 1);
    engine_.touchMove({520, 500}, 1);
    engine_.touchUp({520, 500}, 1);
    engine_.touchUp({10, 10}, 0);
    EXPECT_EQ(journal_, (Journal{"square began", "square began", "layer began 1", "layer moved 1",
                                 "layer ended 1", "square ended"}));

    // Back to one by one: the layer claims nothing and hears no touch any more.
    journal_.clear();
    // Changing the mode while touches are enabled moves the layer to the other kind of listener at
    // once. It stays enabled, and its all-at-once listener is gone.
    layer->setTouchMode(Layer::TouchMode::OneByOne);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(dispatcher().multiTouchListenerCount(), 0u);
    engine_.tap({500, 500});
    EXPECT_EQ(journal_, (Journal{"square began"}));
}

TEST_F(TouchTest, AnAllAtOnceLayerLeavesWithItsNodeAndHearsNothingWhileHidden) {
    Node* scene = engine_.scene();
    TouchesLayer* layer = TouchesLayer::create(&journal_);
    layer->setTouchMode(Layer::TouchMode::AllAtOnce);
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    layer->setVisible(false);
    engine_.tap({500, 500});
    EXPECT_TRUE(journal_.empty());
    layer->setVisible(true);
    engine_.tap({500, 500});
    EXPECT_EQ(journal_, (Journal{"layer began 0", "layer ended 0"}));
    layer->removeFromParent();
    // As with single listeners, a frame has to pass before the removed layer is freed and its
    // listener leaves the count.
    engine_.frame();
    EXPECT_EQ(dispatcher().multiTouchListenerCount(), 0u);
}

}  // namespace
