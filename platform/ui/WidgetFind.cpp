/*
 * Looks nodes up by name and answers null for a null start; a scroll view is asked through its own
 * type, so its own lookup decides where to search.
 */
#include "platform/ui/WidgetFind.h"

#include "platform/ui/ScrollView.h"

namespace ui {

engine::Node* childByName(const engine::Node* parent, const std::string& name) {
    if (parent == nullptr) {
        return nullptr;
    }
    if (const auto* scroll = dynamic_cast<const ScrollView*>(parent)) {
        return scroll->getChildByName(name);
    }
    return parent->getChildByName(name);
}

engine::Node* seekByName(const engine::Node* root, const std::string& name) {
    if (root == nullptr) {
        return nullptr;
    }
    if (root->getName() == name) {
        return const_cast<engine::Node*>(root);
    }
    return root->findDescendantByName(name);
}

}  // namespace ui
