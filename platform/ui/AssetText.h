#pragma once

#include <string>

namespace ui {

// Reads a whole asset file by its name in the resource search path. False (and `out` left
// empty) when the file cannot be found or read.
bool readAssetText(const std::string& fileName, std::string& out);

}  // namespace ui
