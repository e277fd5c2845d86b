/*
 * Keeps a tree of nodes together with their order, placement, inherited look and life in the
 * running scene. Each child is retained once on adding and released once on detaching or when its
 * parent dies, and the child list stays sorted by z order, then arrival, which both drawing and
 * lookups follow. Enter, exit and cleanup calls pass from parent to child over a snapshot of the
 * list, because those callbacks may change it. Schedules, actions and touch listeners live in the
 * Director's managers under the node's address, so the destructor must withdraw them.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {
namespace {

// One counter serves all nodes. The first call gives 1, and a node draws a fresh number at
// construction and again at every insertion.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

}  // namespace

Node::Node() : orderOfArrival_(nextOrderOfArrival()) {}

// The managers know this node by its address, so its entries go before the memory does. Children
// get no exit or cleanup call here, only the release that matches addChild's retain; one retained
// elsewhere lives on without a parent.
Node::~Node() {
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllFromTarget(this);
    director->getScheduler()->unscheduleAll(this);
    director->getTouchDispatcher()->removeListenersForNode(this);
    // The list is emptied before the first release, so code run by a dying child finds no
    // half-released siblings here.
    std::vector<Node*> children = std::move(children_);
    children_.clear();
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->release();
    }
}

bool Node::init() { return true; }

// ---- children ----------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child != nullptr ? child->localZOrder_ : 0); }

// Retains, links and sorts in the child before any callback runs, so onEnter already sees its
// parent and siblings. If this node is not running, the child enters later, with its parent.
void Node::addChild(Node* child, int localZOrder) {
    if (child == nullptr) {
        ZK_LOGW("Node::addChild without a child");
        return;
    }
    // A child must be removed from its old parent first. The test against this is needed because a
    // root node has no parent and would pass the first test.
    if (child->parent_ != nullptr || child == this) {
        ZK_LOGE("Node::addChild: '%s' already has a parent", child->name_.c_str());
        return;
    }
    child->retain();
    child->parent_ = this;
    insertChild(child, localZOrder);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that already has a parent is about to be refused, so its tag is left as it was.
    if (child != nullptr && child->parent_ == nullptr) {
        child->tag_ = tag;
    }
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child != nullptr && child->parent_ == nullptr) {
        child->name_ = name;
    }
    addChild(child, localZOrder);
}

// Needs children_ already sorted by z order and keeps it so. With orders -1, 0, 0, 2, a new 0 goes
// to index 3, after its equals and before the 2.
void Node::insertChild(Node* child, int localZOrder) {
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    // Newest arrival: after every sibling of the same or lower order.
    auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                               [](int z, const Node* other) { return z < other->localZOrder_; });
    children_.insert(at, child);
}

// Gives children_.size() when the child is not found. Only pointers are compared, so null is
// simply not found.
std::size_t Node::indexOfChild(const Node* child) const {
    auto found = std::find(children_.begin(), children_.end(), child);
    return static_cast<std::size_t>(found - children_.begin());
}

void Node::detachChild(std::size_t index, bool cleanup) {
    // Holds the child through the callbacks and the release below, which might otherwise drop the
    // last reference while it is still in use.
    RefPtr<Node> child(children_[index]);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and schedules and can be added again with them.
    if (cleanup) {
        child->cleanup();
    }
    // onExit may have rearranged the children; look the child up again.
    const std::size_t now = indexOfChild(child.get());
    // If a callback has already removed the child, the index equals the size and the release is
    // skipped, so addChild's single retain is not undone twice.
    if (now < children_.size()) {
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(now));
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    const std::size_t index = indexOfChild(child);
    if (index < children_.size()) {
        detachChild(index, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        ZK_LOGD("Node::removeChildByTag: no child with tag %d", tag);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    } else {
        ZK_LOGD("Node::removeChildByName: no child named '%s'", name.c_str());
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    for (const RefPtr<Node>& child : childSnapshot()) {
        // Removing one child may run code that removes or moves another, so each is checked again
        // before its turn.
        if (child->parent_ == this) {
            removeChild(child.get(), cleanup);
        }
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanup);
    }
}

// Moves the child without exit, enter or a change of its reference count. It lands behind its
// equals even when the order is unchanged: with A, B, C all at 0, reordering A to 0 gives B, C, A.
void Node::reorderChild(Node* child, int localZOrder) {
    const std::size_t index = indexOfChild(child);
    if (index >= children_.size()) {
        ZK_LOGW("Node::reorderChild: not a child");
        return;
    }
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int localZOrder) {
    // An unchanged order leaves the node's place among its equals alone, unlike a direct
    // reorderChild.
    if (localZOrder == localZOrder_) {
        return;
    }
    if (parent_ != nullptr) {
        parent_->reorderChild(this, localZOrder);
    } else {
        localZOrder_ = localZOrder;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

// Searches depth first and leaves out this node itself. A match below the first child wins over a
// match that is the second child.
Node* Node::findDescendantByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
        if (Node* found = child->findDescendantByName(name)) {
            return found;
        }
    }
    return nullptr;
}

// The copies keep the children alive and the loop valid while callbacks edit children_. Callers
// must still check parent_, since a child may have left meanwhile.
std::vector<RefPtr<Node>> Node::childSnapshot() const {
    return std::vector<RefPtr<Node>>(children_.begin(), children_.end());
}

// ---- geometry ----------------------------------------------------------------------------

Vec2 Node::getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

AffineTransform Node::nodeToParentTransform() const {
    // parent point = position + R * S * (point - anchor); R turns clockwise in a y-up space.
    const Vec2 anchor = getAnchorPointInPoints();
    const float radians = rotation_ * kDegreesToRadians;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    AffineTransform out;
    out.a = cosine * scaleX_;
    out.b = -sine * scaleX_;
    out.c = sine * scaleY_;
    out.d = cosine * scaleY_;
    Vec2 place = position_;
    // Position then means the unrotated, unscaled bottom-left corner. For size 100x50, anchor
    // (0.5,0.5) and position (10,20), place is (60,45) and the translation (10,20); otherwise it
    // would be (-40,-5). Rotation and scale still turn about the anchor.
    if (ignoreAnchor_) {
        place = place + anchor;
    }
    out.tx = place.x - (out.a * anchor.x + out.c * anchor.y);
    out.ty = place.y - (out.b * anchor.x + out.d * anchor.y);
    return out;
}

// Works outwards, applying each ancestor after what is already gathered. Nothing is cached, so the
// cost grows with depth.
AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform transform = nodeToParentTransform();
    for (const Node* up = parent_; up != nullptr; up = up->parent_) {
        transform = up->nodeToParentTransform().concat(transform);
    }
    return transform;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// The box is in the parent's space and covers this node's own content size, not its children.
Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

// Tests in the node's own space, so rotation and scale are respected where the bounding box would
// be too wide. Visibility is not considered.
bool Node::hitTest(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// ---- drawing -----------------------------------------------------------------------------

namespace {

std::vector<HideObserver>& hideObservers() {
    static std::vector<HideObserver> observers;
    return observers;
}

}  // namespace

void addHideObserver(HideObserver observer) {
    if (observer) {
        hideObservers().push_back(std::move(observer));
    }
}

void Node::setVisible(bool visible) {
    // Only the step from shown to hidden is reported. Hiding twice reports once, and children of a
    // hidden node are not reported.
    const bool hiding = visible_ && !visible;
    visible_ = visible;
    if (!hiding) {
        return;
    }
    for (const HideObserver& observer : hideObservers()) {
        observer(*this);
    }
}

bool Node::isVisibleInTree() const {
    for (const Node* node = this; node != nullptr; node = node->parent_) {
        if (!node->visible_) {
            return false;
        }
    }
    return true;
}

// Multiplies up the tree until a parent that does not cascade. The integer division rounds down:
// 200 under 128 gives 25600 / 255 = 100, while 255 leaves a channel unchanged.
Color3B Node::getDisplayedColor() const {
    if (parent_ == nullptr || !parent_->cascadeColor_) {
        return color_;
    }
    const Color3B above = parent_->getDisplayedColor();
    return {static_cast<uint8_t>(color_.r * above.r / 255), static_cast<uint8_t>(color_.g * above.g / 255),
            static_cast<uint8_t>(color_.b * above.b / 255)};
}

uint8_t Node::getDisplayedOpacity() const {
    if (parent_ == nullptr || !parent_->cascadeOpacity_) {
        return opacity_;
    }
    return static_cast<uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
}

// A hidden node hides its whole subtree. Because the children are sorted, one index splits them:
// orders -1, 0, 3 give the -1 child, this node, then 0 and 3.
void Node::visitInDrawingOrder(const std::function<void(const Node*)>& visit) const {
    if (!visible_) {
        return;
    }
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visitInDrawingOrder(visit);
    }
    visit(this);
    for (; i < children_.size(); ++i) {
        children_[i]->visitInDrawingOrder(visit);
    }
}

// ---- life in the running scene -----------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks enters through
    // addChild. The running_ test below keeps a child from entering twice.
    running_ = true;
    for (const RefPtr<Node>& child : childSnapshot()) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    for (const RefPtr<Node>& child : childSnapshot()) {
        if (child->parent_ == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : childSnapshot()) {
        if (child->parent_ == this) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    // Cleared first, so a child added during the exit does not enter a tree that is leaving.
    running_ = false;
    for (const RefPtr<Node>& child : childSnapshot()) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
}

// Stops actions and schedules in the whole subtree but leaves the children attached and touch
// listeners registered.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (const RefPtr<Node>& child : childSnapshot()) {
        if (child->parent_ == this) {
            child->cleanup();
        }
    }
}

void Node::update(float dt) { (void)dt; }

// ---- schedules ---------------------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    // This node is the target, so keys are looked up per node and the destructor can drop all its
    // timers at once.
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, key, interval, repeat,
                                                      delay);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), key, 0.0f, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Director::getInstance()->getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::scheduleUpdate(int priority) {
    // The lambda holds a bare pointer, so the schedule must not outlast the node; the destructor's
    // unscheduleAll ends it. The call is virtual and reaches a subclass's update.
    Director::getInstance()->getScheduler()->scheduleUpdate([this](float dt) { update(dt); }, this,
                                                            priority);
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAll(this); }

// ---- actions -----------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    Director::getInstance()->getActionManager()->add(action, this);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllFromTarget(this); }

void Node::stopAction(Action* action) {
    // An action running on another node is left alone.
    if (action != nullptr && action->getTarget() == this) {
        Director::getInstance()->getActionManager()->remove(action);
    }
}

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->countForTarget(this);
}

// ---- dumps -------------------------------------------------------------------------------

void Node::describe(std::string& out) const {
    char text[256];
    std::snprintf(text, sizeof text, "pos=(%g,%g) size=(%g,%g) anchor=(%g,%g)", double(position_.x),
                  double(position_.y), double(contentSize_.width), double(contentSize_.height),
                  double(anchor_.x), double(anchor_.y));
    out += text;
    if (tag_ != kNoTag) {
        out += " tag=" + std::to_string(tag_);
    }
    if (localZOrder_ != 0) {
        out += " z=" + std::to_string(localZOrder_);
    }
    if (scaleX_ != 1.0f || scaleY_ != 1.0f) {
        std::snprintf(text, sizeof text, " scale=(%g,%g)", double(scaleX_), double(scaleY_));
        out += text;
    }
    if (rotation_ != 0.0f) {
        std::snprintf(text, sizeof text, " rotation=%g", double(rotation_));
        out += text;
    }
    if (opacity_ != 255) {
        out += " opacity=" + std::to_string(opacity_);
    }
    if (!(color_ == Color3B::white())) {
        std::snprintf(text, sizeof text, " color=(%d,%d,%d)", color_.r, color_.g, color_.b);
        out += text;
    }
    // Reports the node's own flag; a node under a hidden parent is not marked.
    if (!visible_) {
        out += " hidden";
    }
}

}  // namespace engine
