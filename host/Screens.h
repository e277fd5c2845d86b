#pragma once

#include <string>

#include "platform/engine/Geometry.h"

namespace engine {
class Node;
}
class ZKMJGameScence;
class ZKScenceManager;

// What the host program reads of the screen and how it touches it: the lobby scenes by tag,
// the table when it is on the stage, widget texts, and single-finger touches at world points,
// delivered through the platform's touch dispatcher as the phone delivers them.
namespace host::screens {

bool visible(const engine::Node* node);
engine::Vec2 centreOf(const engine::Node* node);

// A lobby scene of the scene manager's root (200 home, 201 login, 202 private room) while it
// is shown on the running scene; none otherwise.
engine::Node* shownLobbyScene(int tag);
// The table while it is in the running scene.
ZKMJGameScence* shownTable();
bool overlayShown();
// The notice banner's top message is on the screen (it slides over the top edge for a while).
bool topMessageShown();

// The text of a text or digit-atlas widget below `root` as the screen shows it, "" when there
// is none.
std::string textOf(const engine::Node* root, const std::string& name);

void touchDown(engine::Vec2 point);
void touchMove(engine::Vec2 point);
void touchUp(engine::Vec2 point);
void tap(engine::Vec2 point);
// A tap on the middle of the node; false when it is missing or hidden.
bool tapNode(const engine::Node* node);

}  // namespace host::screens
