/*
 * Reads a whole asset file into a string, taking the root from ZK_ASSET_ROOT or else the
 * compiled-in ZK_ASSET_DIR.
 */
#include "platform/ui/AssetText.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ui {

bool readAssetText(const std::string& fileName, std::string& out) {
    out.clear();
    const char* root = std::getenv("ZK_ASSET_ROOT");
    const std::string base = std::string(root != nullptr ? root : ZK_ASSET_DIR) + "/ClientZK_VEM/";
    // Binary mode keeps line endings as stored.
    std::ifstream in(base + fileName, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

}  // namespace ui
