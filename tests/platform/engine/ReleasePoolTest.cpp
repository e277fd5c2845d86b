/*
 * Checks when counted objects die: at the end of a frame if nobody holds them, otherwise with
 * their last reference. A tracked node raises a counter of the fixture in its destructor, so the
 * tests can tell the exact step at which it went. A new object starts with one reference that
 * belongs to the release pool, and running a frame drains that pool. Parents and RefPtr each add a
 * reference of their own.
 */
#include <gtest/gtest.h>

#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/Scene.h"
#include "support/EngineHarness.h"

namespace {

using engine::Node;
using engine::RefPtr;

// Counts its own destruction so the tests see exactly when the last reference went.
class Tracked : public Node {
public:
    static Tracked* create(int* destroyed, bool succeed = true) {
        return engine::createObject<Tracked>(destroyed, succeed);
    }
    using Node::init;
    // The counter is stored before success is decided, so an object whose init fails is counted
    // too. Declaring this overload would hide the base init without the using line above.
    bool init(int* destroyed, bool succeed) {
        destroyed_ = destroyed;
        return Node::init() && succeed;
    }
    ~Tracked() override {
        // The pointer is still null if init never ran.
        if (destroyed_ != nullptr) {
            ++*destroyed_;
        }
    }

private:
    int* destroyed_ = nullptr;
};

class ReleasePoolTest : public ::testing::Test {
protected:
    // Declared before the harness: nodes still in the scene count here when it resets.
    int destroyed = 0;
    testing_support::EngineHarness engine_;
};

TEST_F(ReleasePoolTest, MadeObjectLivesUntilTheEndOfTheFrameUnlessSomeoneHoldsIt) {
    Tracked* loose = Tracked::create(&destroyed);
    ASSERT_NE(loose, nullptr);
    // This one reference is the pool's; the raw pointer adds none.
    EXPECT_EQ(loose->referenceCount(), 1);
    loose->setName("still usable in this frame");
    EXPECT_EQ(destroyed, 0);
    engine_.frame();
    EXPECT_EQ(destroyed, 1);

    Tracked* kept = Tracked::create(&destroyed);
    engine_.scene()->addChild(kept);
    engine_.frame();
    EXPECT_EQ(destroyed, 1);
    // The frame dropped the pool's reference and left the scene's. Removing the node below
    // therefore destroys it at once, without another frame.
    EXPECT_EQ(kept->referenceCount(), 1);
    kept->removeFromParent();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ReleasePoolTest, FailedInitDestroysTheObjectAndGivesNone) {
    const std::size_t pending = engine::ReleasePool::instance().pending();
    EXPECT_EQ(Tracked::create(&destroyed, false), nullptr);
    EXPECT_EQ(destroyed, 1);
    // The failed object leaves no entry behind in the pool, which would otherwise release it a
    // second time.
    EXPECT_EQ(engine::ReleasePool::instance().pending(), pending);
}

TEST_F(ReleasePoolTest, RefPtrKeepsAnObjectAcrossFramesAndReleasesItOnce) {
    RefPtr<Tracked> held = Tracked::create(&destroyed);
    RefPtr<Node> second = held;
    engine_.frames(3);
    EXPECT_EQ(destroyed, 0);
    // One reference for each RefPtr; the pool's went with the first frame.
    EXPECT_EQ(held->referenceCount(), 2);
    held.reset();
    EXPECT_EQ(destroyed, 0);
    second = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ReleasePoolTest, RemovingWithoutCleanupWhileHeldKeepsTheNodeForAnotherParent) {
    Node* first = Node::create();
    Node* second = Node::create();
    engine_.scene()->addChild(first);
    engine_.scene()->addChild(second);
    Tracked* moving = Tracked::create(&destroyed);
    first->addChild(moving);
    engine_.frame();

    // After the frame above, the first parent holds the only reference. Without this retain the
    // removal would destroy the node before the second parent could take it.
    moving->retain();
    moving->removeFromParentAndCleanup(false);
    second->addChild(moving);
    moving->release();
    engine_.frame();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(moving->getParent(), second);
    EXPECT_TRUE(moving->isRunning());
}

TEST_F(ReleasePoolTest, DestroyingATreeFreesEveryNodeOnceAndResetLeavesNothingAlive) {
    {
        RefPtr<Node> root = Node::create();
        for (int i = 0; i < 5; ++i) {
            Tracked* child = Tracked::create(&destroyed);
            root->addChild(child);
            child->addChild(Tracked::create(&destroyed));
        }
        // Drains the pool, so that from here the root's RefPtr alone keeps the tree alive. Leaving
        // the block then frees 5 children and their 5 children, 10 in all.
        engine_.frame();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 10);
    testing_support::resetEngineState();
    EXPECT_EQ(engine::Ref::liveObjects(), 0u);
}

TEST_F(ReleasePoolTest, ObjectAutoreleasedTwiceIsReleasedTwice) {
    Tracked* node = Tracked::create(&destroyed);
    node->retain();
    // The node now has two references and two entries in the pool. One drain drops both, which
    // takes it to zero.
    node->autorelease();
    engine_.frame();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
