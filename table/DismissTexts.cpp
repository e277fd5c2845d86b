/*
 * Composes the sentences of a dismiss vote from script texts and a player's name, and writes them
 * into text widgets found by name.
 */
#include "table/DismissTexts.h"

#include <cstdio>

#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"

namespace dismiss_texts {

// Row 2 gives "player2Result", so rows count from 0 as the callers' list indexes do.
std::string rowName(int row) {
    char name[64];
    std::snprintf(name, sizeof(name), "player%dResult", row);
    return name;
}

std::string bracketed(const std::string& name, const char* key) {
    return "[" + name + "]" + ui::scriptText(key);
}

std::string rejectedBy(const std::string& name) {
    return ui::scriptText("DissMissContentPre") + name + ui::scriptText("DissMissContentBeh");
}

bool setText(engine::Node* parent, const std::string& name, const std::string& text) {
    // A null parent counts as a widget not found, so callers can pass the result of a failed
    // lookup straight on.
    auto* label = parent ? ui::findWidget<ui::Text>(parent, name) : nullptr;
    if (label == nullptr) {
        return false;
    }
    label->setString(text);
    return true;
}

bool setRow(engine::Node* rows, int row, const std::string& text, engine::Color4B colour) {
    // Text and colour change together or not at all.
    auto* label = rows ? ui::findWidget<ui::Text>(rows, rowName(row)) : nullptr;
    if (label == nullptr) {
        return false;
    }
    label->setString(text);
    label->setTextColor(colour);
    return true;
}

}  // namespace dismiss_texts
