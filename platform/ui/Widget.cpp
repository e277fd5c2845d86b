/*
 * Routes each touch from the dispatcher through listener closures that first check or update the
 * ids the widget holds, then call the overridable handlers, which set the highlight before running
 * callbacks. A shared list names the widgets holding touches, so hiding a node can clear presses
 * beneath it without walking its subtree. That list and each widget's own ids must change
 * together. Size adaptation and cloning also live here, and both depend on the flag that tells a
 * size set by a caller from one computed from content.
 */
#include "platform/ui/Widget.h"

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/NodeLook.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/TouchDispatcher.h"

namespace ui {
namespace {

// The screen capture knows only the engine's kinds; widgets tell it their look.
void showWidgetsInCaptures() {
    // A function-local static runs its initialiser on the first call only, so constructing many
    // widgets still adds one look provider.
    static const bool added = [] {
        engine::addLookProvider([](const engine::Node& node, engine::NodeLook& look) {
            const auto* widget = dynamic_cast<const Widget*>(&node);
            if (widget == nullptr) {
                return false;
            }
            widget->describeLook(look);
            return true;
        });
        return true;
    }();
    (void)added;
}

// The widgets that hold a touch now: a handful at most, one per finger.
std::vector<Widget*>& widgetsHoldingTouches() {
    // Holds raw pointers without ownership. A widget is listed once, exactly while its
    // m_heldTouches is not empty.
    static std::vector<Widget*> widgets;
    return widgets;
}

// Starts at the node itself, so a hidden widget counts as lying within itself.
bool isWithin(const engine::Node* node, const engine::Node& ancestor) {
    for (; node != nullptr; node = node->getParent()) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A panel that closes while a finger is on one of its buttons must not leave that button
// drawn pressed, nor let the finger's later release click it when the panel is back.
void Widget::forgetTouchesUnder(const engine::Node& hidden) {
    if (widgetsHoldingTouches().empty()) {
        return;
    }
    // Iterates over a copy because forgetTouches erases from the shared list, which would
    // invalidate the iterators of a loop running on it.
    const std::vector<Widget*> holding = widgetsHoldingTouches();
    for (Widget* widget : holding) {
        if (isWithin(widget, hidden)) {
            widget->forgetTouches();
        }
    }
}

Widget::Widget() {
    showWidgetsInCaptures();
    // Registered once, with the first widget constructed; the one static observer serves every
    // widget through the shared list.
    static const bool watchingHides = [] {
        engine::addHideObserver(&Widget::forgetTouchesUnder);
        return true;
    }();
    (void)watchingHides;
}

Widget::~Widget() {
    // The shared list must not keep a pointer to a destroyed widget, and the listener's closures
    // capture this, so both ties are cut here.
    std::erase(widgetsHoldingTouches(), this);
    unregisterTouchListener();
}

Widget* Widget::create() {
    return engine::createObject<Widget>();
}

bool Widget::init() {
    if (!engine::Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void Widget::describe(std::string& out) const {
    engine::Node::describe(out);
    if (!m_enabled) {
        out += " disabled";
    }
    if (m_highlighted) {
        out += " pressed";
    }
}

void Widget::setEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    // Only the highlight is cleared; a held touch stays held. Its later release then finds
    // m_enabled false in onTouchEnded and reports Canceled instead of a click.
    if (!enabled) {
        setHighlighted(false);
    }
    onEnabledChanged();
}

void Widget::setTouchEnabled(bool enabled) {
    // Asked again while on, it registers again a listener that a dispatcher reset dropped.
    if (m_touchEnabled == enabled && !enabled) {
        return;
    }
    m_touchEnabled = enabled;
    if (enabled) {
        registerTouchListener();
    } else {
        unregisterTouchListener();
        // With the listener gone no release would arrive to clear the press, so the held touches
        // are dropped here, without a Canceled callback.
        forgetTouches();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    m_swallowTouches = swallow;
    if (m_touchListener != nullptr) {
        m_touchListener->setSwallowTouches(swallow);
    }
}

void Widget::registerTouchListener() {
    engine::TouchDispatcher* dispatcher = engine::Director::getInstance()->getTouchDispatcher();
    if (m_touchListener != nullptr) {
        // The existing listener is added again with its closures intact; one that is still
        // registered is left alone, so repeated calls do not register it twice.
        if (!m_touchListener->isRegistered()) {
            dispatcher->addListener(m_touchListener, this);
        }
        return;
    }
    m_touchListener = engine::TouchListener::create();
    // This reference belongs to the widget and is paired with the release in
    // unregisterTouchListener.
    m_touchListener->retain();
    m_touchListener->setSwallowTouches(m_swallowTouches);
    m_touchListener->onTouchBegan = [this](engine::Touch* touch, engine::TouchEvent*) {
        // A callback may drop the last outside reference to this widget; keep holds it alive until
        // the closure has finished using its members.
        engine::RefPtr<Widget> keep(this);
        // Held before the press is reported: a callback that closes the panel at once must find
        // the touch to forget.
        holdTouch(touch->getId());
        if (!onTouchBegan(touch)) {
            letGoOfTouch(touch->getId());
            return false;
        }
        return true;
    };
    m_touchListener->onTouchMoved = [this](engine::Touch* touch, engine::TouchEvent*) {
        engine::RefPtr<Widget> keep(this);
        // A touch forgotten after a hide or exit is no longer in m_heldTouches, so its remaining
        // events stop here.
        if (holdsTouch(touch->getId())) {
            onTouchMoved(touch);
        }
    };
    m_touchListener->onTouchEnded = [this](engine::Touch* touch, engine::TouchEvent*) {
        engine::RefPtr<Widget> keep(this);
        if (holdsTouch(touch->getId())) {
            // Let go before the handler runs, so a click callback that hides the panel no longer
            // finds this touch to forget.
            letGoOfTouch(touch->getId());
            onTouchEnded(touch);
        }
    };
    m_touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::TouchEvent*) {
        engine::RefPtr<Widget> keep(this);
        if (holdsTouch(touch->getId())) {
            letGoOfTouch(touch->getId());
            onTouchCancelled(touch);
        }
    };
    dispatcher->addListener(m_touchListener, this);
}

void Widget::unregisterTouchListener() {
    if (m_touchListener == nullptr) {
        return;
    }
    engine::Director::getInstance()->getTouchDispatcher()->removeListener(m_touchListener);
    m_touchListener->release();
    m_touchListener = nullptr;
}

bool Widget::holdsTouch(int id) const {
    return std::find(m_heldTouches.begin(), m_heldTouches.end(), id) != m_heldTouches.end();
}

void Widget::holdTouch(int id) {
    if (holdsTouch(id)) {
        return;
    }
    // Only the first held touch lists the widget. With ids 0 and 1 down it is listed once, and
    // letting go of 0 keeps it listed until 1 goes too.
    if (m_heldTouches.empty()) {
        widgetsHoldingTouches().push_back(this);
    }
    m_heldTouches.push_back(id);
}

void Widget::letGoOfTouch(int id) {
    std::erase(m_heldTouches, id);
    if (m_heldTouches.empty()) {
        std::erase(widgetsHoldingTouches(), this);
    }
}

void Widget::forgetTouches() {
    if (!m_heldTouches.empty()) {
        m_heldTouches.clear();
        std::erase(widgetsHoldingTouches(), this);
    }
    setHighlighted(false);
}

void Widget::onExit() {
    engine::Node::onExit();
    forgetTouches();
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
    m_ignoreContentAdapt = ignore;
    // Turning the flag on resizes at once; turning it off leaves the current size, as
    // adaptSizeToContent then returns early.
    adaptSizeToContent();
}

void Widget::setContentSize(engine::Size size) {
    // A size from outside ends content adaptation, while one coming from adaptSizeToContent must
    // not.
    if (!m_settingAdaptSize) {
        m_ignoreContentAdapt = false;
    }
    // Compared before the base call overwrites the old size; onSizeChanged runs only for a real
    // change.
    const bool changed = !(size == getContentSize());
    engine::Node::setContentSize(size);
    if (changed) {
        onSizeChanged();
    }
}

void Widget::adaptSizeToContent() {
    if (!m_ignoreContentAdapt) {
        return;
    }
    // Without this flag the call below would clear m_ignoreContentAdapt, and the size would follow
    // the content only once.
    m_settingAdaptSize = true;
    setContentSize(contentAdaptSize());
    m_settingAdaptSize = false;
}

void Widget::setActionScripts(std::shared_ptr<const ActionScript> entry,
                              std::shared_ptr<const ActionScript> exit) {
    m_entryAction = std::move(entry);
    m_exitAction = std::move(exit);
}

void Widget::describeLook(WidgetLook& look) const {
    look.clipsChildren = isClippingChildren();
}

bool Widget::isPointInside(engine::Vec2 worldPoint) const {
    if (!hitTest(worldPoint)) {
        return false;
    }
    for (const engine::Node* up = getParent(); up != nullptr; up = up->getParent()) {
        const auto* clipper = dynamic_cast<const Widget*>(up);
        if (clipper == nullptr) {
            // A plain node cannot clip, but a clipping widget may sit above it, so the walk goes
            // on.
            continue;
        }
        if (clipper->isClippingChildren() && !clipper->hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

bool Widget::onTouchBegan(engine::Touch* touch) {
    if (!m_enabled || !m_touchEnabled || !isPointInside(touch->getLocation())) {
        return false;
    }
    setHighlighted(true);
    fireTouchEvent(TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(engine::Touch* touch) {
    // Dragging out removes the highlight and dragging back in restores it; Moved is reported
    // either way.
    setHighlighted(m_enabled && isPointInside(touch->getLocation()));
    fireTouchEvent(TouchEventType::Moved);
}

void Widget::onTouchEnded(engine::Touch* touch) {
    // Decided once, before any callback runs, so moving the widget in the Ended callback does not
    // change whether onClicked follows.
    const bool inside = m_enabled && isPointInside(touch->getLocation());
    setHighlighted(false);
    if (!inside) {
        fireTouchEvent(TouchEventType::Canceled);
        return;
    }
    fireTouchEvent(TouchEventType::Ended);
    onClicked();
}

void Widget::onTouchCancelled(engine::Touch*) {
    setHighlighted(false);
    fireTouchEvent(TouchEventType::Canceled);
}

void Widget::onClicked() {
    if (m_clickCallback) {
        // A copy: the callback may replace itself or remove this widget.
        ClickCallback callback = m_clickCallback;
        callback(this);
    }
}

void Widget::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    onPressStateChanged();
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (m_touchCallback) {
        // Copied for the same reason as the click callback: replacing m_touchCallback during the
        // call would destroy the function being run.
        TouchCallback callback = m_touchCallback;
        callback(this, type);
    }
}

Widget* Widget::createCloneInstance() const {
    return Widget::create();
}

void Widget::copySpecialProperties(const Widget&) {}

void Widget::copyClonedChildren(const Widget& source) {
    for (const engine::Node* child : source.getChildren()) {
        // A child that cloneNode cannot copy is left out together with its subtree.
        if (engine::Node* copy = cloneNode(child)) {
            addChild(copy, child->getLocalZOrder());
        }
    }
}

Widget* Widget::clone() const {
    Widget* copy = createCloneInstance();
    if (copy == nullptr) {
        return nullptr;
    }
    copyNodeProperties(*this, *copy);
    copy->layoutInfo() = layoutInfo();
    copy->m_data = m_data;
    // The copy shares the same constant scripts, whereas m_data above becomes a separate map that
    // can change independently.
    copy->m_entryAction = m_entryAction;
    copy->m_exitAction = m_exitAction;
    copy->m_swallowTouches = m_swallowTouches;
    copy->setTouchEnabled(m_touchEnabled);
    copy->setEnabled(m_enabled);
    copy->copySpecialProperties(*this);
    // Set after the size and the special properties, because setContentSize clears this flag.
    // Assigning the member directly also keeps the copied size instead of computing it again.
    copy->m_ignoreContentAdapt = m_ignoreContentAdapt;
    copy->copyClonedChildren(*this);
    return copy;
}

void copyNodeProperties(const engine::Node& source, engine::Node& target) {
    target.setName(source.getName());
    target.setTag(source.getTag());
    target.setAnchorPoint(source.getAnchorPoint());
    target.setIgnoreAnchorPointForPosition(source.isIgnoreAnchorPointForPosition());
    // For a widget target this virtual call switches off its content adaptation, which clone
    // restores afterwards.
    target.setContentSize(source.getContentSize());
    target.setPosition(source.getPosition());
    target.setScale(source.getScaleX(), source.getScaleY());
    target.setRotation(source.getRotation());
    target.setVisible(source.isVisible());
    target.setLocalZOrder(source.getLocalZOrder());
    target.setCascadeColorEnabled(source.isCascadeColorEnabled());
    target.setCascadeOpacityEnabled(source.isCascadeOpacityEnabled());
    target.setColor(source.getColor());
    target.setOpacity(source.getOpacity());
}

}  // namespace ui
