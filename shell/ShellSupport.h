#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/engine/Geometry.h"

namespace engine {
class Node;
}
namespace ui {
class Button;
}

// Chores that every lobby screen does the same way.
namespace shell {

// A scene file loaded, given the visible size and laid out; none (logged) when it is missing.
engine::Node* loadScreen(const std::string& fileName);

// The uniform scale that keeps a design-sized picture inside the visible area:
// min(visible width / design width, visible height / design height).
float uniformScreenScale();
// Visible width / design width.
float screenWidthScale();
// Gives each of the named children of `parent` that exists the scale.
void scaleChildren(engine::Node* parent, std::initializer_list<const char*> names, float scale);

// A black cover added to `parent` that fades out over the seconds and then removes itself:
// the screen fades in from black.
void fadeInFromBlack(engine::Node* parent, float seconds);

using ClickHandler = std::function<void(engine::Node* sender)>;

// Finds the button `name` below `root` (depth first), gives it the pressed zoom when `zoom`
// and the click handler; none when the layout has no such button.
ui::Button* bindClick(engine::Node* root, const std::string& name, bool zoom, ClickHandler onClick);

// Sets the text of the text or digit-atlas widget `name` below `parent` (depth first); false
// when there is none.
bool setTextOf(engine::Node* parent, const std::string& name, const std::string& text);

// A user id as the lobby writes it: decimal, padded with "0" on the left to six digits; an id
// of seven or more digits is written whole.
std::string paddedUserId(uint32_t userId);

// The player's head image in a round clip under `holder`: a clipping node "clipping" with the
// mask picture `maskFile` (alpha threshold 0.5), holding an empty sprite "head" of `headSize`,
// made once per holder at its centre (local drawing order 1). The head image of the address
// is then loaded into "head". Nothing when `holder` is none.
void showRoundHead(engine::Node* holder, const std::string& maskFile, engine::Size headSize,
                   const std::string& address, uint32_t userId);

// A text read as a decimal integer: blanks before it are skipped, a sign is allowed, and only
// blanks or tabs may follow the digits. Anything else, no number at all, or a number past the
// 32-bit range gives 0.
int parseWholeNumber(const std::string& text);

// The local time now from the engine's clock, as "%m-%d %X" or, with the year, "%Y-%m-%d %X"
// in the C locale (the time of day as hh:mm:ss).
std::string localTimeText(bool withYear);

}  // namespace shell
