#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/WidgetData.h"
#include "platform/ui/WidgetLook.h"

namespace engine {
class Touch;
class TouchEvent;
class TouchListener;
}  // namespace engine

namespace ui {

// Where an image comes from: an image file of the asset tree, or a frame of a registered
// sprite sheet.
enum class ImageSource { File, Frame };

enum class TouchEventType { Began, Moved, Ended, Canceled };

struct ActionScript;

// The base of every widget: a node that can take single touches, knows whether it is enabled,
// reports clicks and the four touch phases to callbacks, carries key-value data and layout
// rules, and can be cloned with its subtree.
//
// A touch-enabled widget claims a touch that begins inside its content rectangle (and inside
// every clipping ancestor) while it is enabled; claimed touches are swallowed by default. A
// click is a touch released inside. A disabled widget claims nothing, so the touch goes on to
// what lies below. A widget that is hidden (itself or an ancestor) or leaves the stage while
// it holds a touch forgets that touch: it is drawn unpressed, and the rest of the touch (its
// moves, its release) reaches it no more, so no click comes of it and no callback is told.
class Widget : public engine::Node, public LayoutTarget {
public:
    using ClickCallback = std::function<void(engine::Node* sender)>;
    using TouchCallback = std::function<void(engine::Node* sender, TouchEventType type)>;

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    static Widget* create();
    bool init() override;
    const char* typeName() const override { return "Widget"; }
    void describe(std::string& out) const override;
    void onExit() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return m_swallowTouches; }
    // Pressed: a claimed touch is down and inside.
    bool isHighlighted() const { return m_highlighted; }

    // Each replaces the earlier callback of its kind; an empty function removes it.
    void addClickEventListener(ClickCallback callback) { m_clickCallback = std::move(callback); }
    void addTouchEventListener(TouchCallback callback) { m_touchCallback = std::move(callback); }

    // When set, the content size follows the widget's image or text; a size given by a scene
    // file or by setContentSize clears it.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return m_ignoreContentAdapt; }
    void setContentSize(engine::Size size) override;

    WidgetData& data() { return m_data; }
    const WidgetData& data() const { return m_data; }

    // Entry and exit actions of an XML layout (none when the layout gives none).
    void setActionScripts(std::shared_ptr<const ActionScript> entry,
                          std::shared_ptr<const ActionScript> exit);
    const std::shared_ptr<const ActionScript>& entryAction() const { return m_entryAction; }
    const std::shared_ptr<const ActionScript>& exitAction() const { return m_exitAction; }

    // A copy of this widget and of its subtree of widgets and scene-file nodes, with the same
    // properties, data and layout rules; callbacks are not copied. Handed to the release pool.
    Widget* clone() const;

    // What to draw for this widget (for the screen capture).
    virtual void describeLook(WidgetLook& look) const;
    // Children are drawn and touched only inside the content rectangle.
    virtual bool isClippingChildren() const { return false; }

    // Whether a world point lies inside the content rectangle and every clipping ancestor.
    bool isPointInside(engine::Vec2 worldPoint) const;

protected:
    virtual Widget* createCloneInstance() const;
    // Copies the properties of the widget's own kind; called after the common ones.
    virtual void copySpecialProperties(const Widget& source);
    virtual void copyClonedChildren(const Widget& source);

    // Content size to take while the size follows the content.
    virtual engine::Size contentAdaptSize() const { return getContentSize(); }
    // Re-applies contentAdaptSize when the size follows the content.
    void adaptSizeToContent();
    virtual void onSizeChanged() {}
    virtual void onPressStateChanged() {}
    virtual void onEnabledChanged() {}

    // Touch handling; the defaults implement press, release and click.
    virtual bool onTouchBegan(engine::Touch* touch);
    virtual void onTouchMoved(engine::Touch* touch);
    virtual void onTouchEnded(engine::Touch* touch);
    virtual void onTouchCancelled(engine::Touch* touch);
    // A release inside; the default calls the click callback.
    virtual void onClicked();

    void setHighlighted(bool highlighted);
    void fireTouchEvent(TouchEventType type);

private:
    // Every widget under `hidden` (itself included) forgets the touches it holds.
    static void forgetTouchesUnder(const engine::Node& hidden);

    void registerTouchListener();
    void unregisterTouchListener();
    bool holdsTouch(int id) const;
    void holdTouch(int id);
    void letGoOfTouch(int id);
    // Drops every touch the widget holds and draws it unpressed; tells no one.
    void forgetTouches();

    bool m_enabled = true;
    bool m_touchEnabled = false;
    bool m_swallowTouches = true;
    bool m_highlighted = false;
    bool m_ignoreContentAdapt = false;
    bool m_settingAdaptSize = false;
    engine::TouchListener* m_touchListener = nullptr;
    // The touches this widget claimed and still follows (one per finger on it).
    std::vector<int> m_heldTouches;
    ClickCallback m_clickCallback;
    TouchCallback m_touchCallback;
    WidgetData m_data;
    std::shared_ptr<const ActionScript> m_entryAction;
    std::shared_ptr<const ActionScript> m_exitAction;
};

// Copies what every node has (name, tag, geometry, visibility, order, colour, opacity).
void copyNodeProperties(const engine::Node& source, engine::Node& target);

// A copy of a widget or of a scene-file node with its subtree; none for other nodes.
engine::Node* cloneNode(const engine::Node* source);

}  // namespace ui
