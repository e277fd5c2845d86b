#pragma once

#include <string>

#include "platform/engine/Node.h"

namespace ui {

// A direct child by name (for a scroll view or list, a child of its inner container); none
// when there is none.
engine::Node* childByName(const engine::Node* parent, const std::string& name);
// `root` itself when it has the name, else the first node of that name below it, depth first
// (a child's subtree before the next child).
engine::Node* seekByName(const engine::Node* root, const std::string& name);

// The same, typed: none when the node is missing or of another kind.
template <class T>
T* findChild(const engine::Node* parent, const std::string& name) {
    return dynamic_cast<T*>(childByName(parent, name));
}
template <class T>
T* findWidget(const engine::Node* root, const std::string& name) {
    return dynamic_cast<T*>(seekByName(root, name));
}

}  // namespace ui
