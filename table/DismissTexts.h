#pragma once

#include <string>

#include "platform/engine/Geometry.h"

namespace engine {
class Node;
}

// The vocabulary of a dismiss vote, shared by the table's dismiss panel and the stand-alone
// dismiss dialog: the script texts, the row colours and the row texts' names.
namespace dismiss_texts {

inline constexpr engine::Color4B kWaitingColour{0xE2, 0x3D, 0x10, 0xFF};
inline constexpr engine::Color4B kAgreedColour{0x33, 0xA3, 0x06, 0xFF};

// "player%dResult"
std::string rowName(int row);
// "[" + name + "]" followed by the script text of the key.
std::string bracketed(const std::string& name, const char* key);
// "DissMissContentPre" + name + "DissMissContentBeh".
std::string rejectedBy(const std::string& name);

// Sets the text (and, when given, the colour) of a text widget found below `parent`; false
// when there is none.
bool setText(engine::Node* parent, const std::string& name, const std::string& text);
bool setRow(engine::Node* rows, int row, const std::string& text, engine::Color4B colour);

}  // namespace dismiss_texts
