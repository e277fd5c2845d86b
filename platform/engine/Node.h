#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RefPtr.h"

namespace engine {

class Action;

// A node of the scene graph. Parents hold a reference to each child; children are kept in
// drawing order (local z-order, then order of arrival), so children()[0] is drawn first.
//
// Rotation is in degrees, clockwise; the anchor is a fraction of the content size and is the
// point that `position` places in the parent and the pivot of scale and rotation.
//
// A node is "running" while it belongs to the running scene: only then do its schedules and
// actions advance and its touch listeners see touches. Subclasses that override onEnter,
// onEnterTransitionDidFinish, onExitTransitionDidStart, onExit or cleanup call the base first.
class Node : public Ref {
public:
    static constexpr int kNoTag = -1;
    static constexpr unsigned kRepeatForever = 0xFFFFFFFFu;

    Node();
    ~Node() override;

    static Node* create() { return createObject<Node>(); }
    virtual bool init();

    // Children.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // With cleanup the child's actions and schedules (and those of its subtree) are dropped;
    // without, they survive so the child can be added elsewhere and carry on.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // Moves the child within its siblings; it goes after the siblings of the same order.
    void reorderChild(Node* child, int localZOrder);

    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    // Direct children only; the first match in drawing order, or none.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth first through the whole subtree (children before grandchildren of later children).
    Node* findDescendantByName(const std::string& name) const;

    // Identity.
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // Geometry.
    void setPosition(Vec2 position) { position_ = position; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }
    Vec2 getAnchorPoint() const { return anchor_; }
    // The anchor in points of the content size.
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(Size size) { contentSize_ = size; }
    Size getContentSize() const { return contentSize_; }
    // When set, `position` places the bottom-left corner, while scale and rotation still
    // pivot about the anchor (scenes and layers).
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    void setScale(float scaleX, float scaleY) { scaleX_ = scaleX; scaleY_ = scaleY; }
    void setScaleX(float scale) { scaleX_ = scale; }
    void setScaleY(float scale) { scaleY_ = scale; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    // Transforms and conversions.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The same, with node points measured from the anchor.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    // The content rectangle in the parent's space.
    Rect getBoundingBox() const;
    // Whether a world point falls inside the content rectangle.
    bool hitTest(Vec2 worldPoint) const;

    // Drawing.
    // Hiding a visible node tells the hide observers (addHideObserver).
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // This node and every ancestor visible.
    bool isVisibleInTree() const;
    void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setColor(Color3B color) { color_ = color; }
    Color3B getColor() const { return color_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    // Colour and opacity as drawn: multiplied by the parent's when the parent cascades.
    Color3B getDisplayedColor() const;
    uint8_t getDisplayedOpacity() const;
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // Life in the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Drops the actions and schedules of this node and its subtree.
    virtual void cleanup();
    // Called every frame once scheduleUpdate has been called, while running.
    virtual void update(float dt);

    // Schedules by key. A key already pending for this node is left as it is.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0.0f,
                  unsigned repeat = kRepeatForever, float delay = 0.0f);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Lower priorities run first in a frame; equal priorities in the order scheduled.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    void unscheduleAllCallbacks();

    // Actions. The node keeps the action until it is done or stopped.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // Calls `visit` for this node and its visible subtree in drawing order: children of
    // negative order, the node itself, then the other children. Invisible subtrees are skipped.
    void visitInDrawingOrder(const std::function<void(const Node*)>& visit) const;

    // For scene dumps: a type name and extra "key=value" fields of the kind.
    virtual const char* typeName() const { return "Node"; }
    virtual void describe(std::string& out) const;

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(std::size_t index, bool cleanup);
    std::size_t indexOfChild(const Node* child) const;
    std::vector<RefPtr<Node>> childSnapshot() const;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::string name_;
    int tag_ = kNoTag;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool cascadeColor_ = false;
    bool cascadeOpacity_ = false;
    bool running_ = false;
};

// Called with the node each time a visible node is hidden, so that what depends on a node
// being seen (a pressed widget under a panel that closes) can let go. Observers stay for the
// whole run.
using HideObserver = std::function<void(const Node& hidden)>;
void addHideObserver(HideObserver observer);

}  // namespace engine
