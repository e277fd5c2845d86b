#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/FvSingleton.h"
#include "platform/engine/Geometry.h"
#include "platform/ui/WidgetData.h"

namespace engine {
class Node;
}

namespace ui {

// A named button callback of the XML layouts: the clicked button and its key-value data (the
// attributes of its XML element). Called with none and none when a caller invokes it directly.
using XmlButtonCallback = std::function<void(engine::Node* sender, const WidgetData* data)>;
// The same as a member function of a node class, for callers that keep the function itself.
using XmlButtonHandler = void (engine::Node::*)(engine::Node* sender, const WidgetData* data);

// The screen metrics the XML layouts place their widgets in: the visible size and origin of
// the display when made (or refreshed). Layouts built while none exists use the display's.
class XmlWindowMetrics : public FvSingleton<XmlWindowMetrics> {
public:
    XmlWindowMetrics();
    void refresh();
    engine::Size visibleSize() const { return m_visibleSize; }
    engine::Vec2 visibleOrigin() const { return m_visibleOrigin; }

private:
    engine::Size m_visibleSize;
    engine::Vec2 m_visibleOrigin;
};

// Named attribute sets that layout elements take their defaults from (skin="name"); an
// element's own attributes win.
class WidgetSkins {
public:
    static WidgetSkins& shared();

    // False (with a log line) for a missing or malformed file; skins of the same name are
    // replaced.
    bool loadFile(const std::string& fileName);
    bool loadDocument(std::string_view xml, std::string_view origin);
    // None when there is no skin of that name.
    const WidgetData* find(std::string_view name) const;
    void clear() { m_skins.clear(); }

private:
    std::map<std::string, WidgetData, std::less<>> m_skins;
};

// Widget trees described in XML files (docs/assets.md), built into a node, and the calls that
// work on them by XML name.
class XmlLayout {
public:
    // Builds the file's widgets as children of `into`. False (with a log line, nothing added)
    // when the file is missing or malformed; elements of an unknown kind are skipped.
    static bool build(engine::Node* into, const std::string& fileName);
    static bool buildDocument(engine::Node* into, std::string_view xml, std::string_view origin);

    // The widget of that XML name: `root` itself, then its children, then each child's subtree
    // depth first. None when there is none.
    static engine::Node* find(engine::Node* root, std::string_view name);
    template <class T>
    static T* find(engine::Node* root, std::string_view name) {
        return dynamic_cast<T*>(find(root, name));
    }

    // Binds every button under `root` whose layout names the callback (action="name") to it,
    // replacing an earlier binding; returns how many buttons were bound.
    static int bindButton(engine::Node* root, std::string_view action, XmlButtonCallback callback);
    static int bindButton(engine::Node* root, std::string_view action, engine::Node* target,
                          XmlButtonHandler handler);
    template <class T>
    static int bindButton(engine::Node* root, std::string_view action, T* target,
                          void (T::*handler)(engine::Node*, const WidgetData*)) {
        return bindButton(root, action,
                          [target, handler](engine::Node* sender, const WidgetData* data) {
                              (target->*handler)(sender, data);
                          });
    }

    // The text of a text, text field, digit atlas or button title of that name. False (and a
    // log line) when there is no such widget.
    static bool setText(engine::Node* root, std::string_view name, const std::string& text);
    static bool setVisible(engine::Node* root, std::string_view name, bool visible);

    // Stops the widget's actions and runs its entry (exit) action; a widget whose layout gives
    // none is simply shown (hidden). False for none.
    static bool runEntryAction(engine::Node* widget);
    static bool runExitAction(engine::Node* widget);
};

}  // namespace ui
