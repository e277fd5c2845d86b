/*
 * Makes the app read a chosen plaza address and port while the shipped tables stay as they are.
 * install loads each shipped table, changes one entry in memory and saves the result under the
 * same relative path in a fresh temporary folder, which then joins the resource search path. The
 * object owns that folder and deletes it when destroyed, so it has to outlive the reading of the
 * tables. shippedText works without an install.
 */
#include "host/ScriptOverlay.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/engine/ResourceFiles.h"

namespace host {
namespace {

constexpr const char* kTextTable = "Script/ZKScriptValueStr.xml";
constexpr const char* kNumberTable = "Script/ZKScriptValue.xml";
// Used for reading only; a copy is saved under the bare table name, such as
// "Script/ZKScriptValue.xml".
constexpr const char* kShippedFolder = "ClientZK_VEM/";

std::string shippedPath(const char* table) {
    return engine::ResourceFiles::getInstance()->fullPath(std::string(kShippedFolder) + table);
}

// Searches the direct children of the root, and the first entry with the key wins. The result
// belongs to `document` and dies with it; a document without a root gives nullptr.
tinyxml2::XMLElement* entryOf(tinyxml2::XMLDocument& document, const std::string& key) {
    tinyxml2::XMLElement* root = document.RootElement();
    for (tinyxml2::XMLElement* entry = root ? root->FirstChildElement() : nullptr; entry != nullptr;
         entry = entry->NextSiblingElement()) {
        // An entry without a "key" gives nullptr, which must not reach the string comparison.
        const char* name = entry->Attribute("key");
        if (name != nullptr && key == name) {
            return entry;
        }
    }
    return nullptr;
}

// Copies one shipped table into the folder with one entry changed by `change`.
bool copyWithChange(const char* table, const std::string& folder, const std::string& key,
                    void (*change)(tinyxml2::XMLElement&, const std::string&), const std::string& value,
                    std::string& error) {
    const std::string from = shippedPath(table);
    tinyxml2::XMLDocument document;
    if (from.empty() || document.LoadFile(from.c_str()) != tinyxml2::XML_SUCCESS) {
        error = std::string("cannot read the shipped ") + table;
        return false;
    }
    tinyxml2::XMLElement* entry = entryOf(document, key);
    if (entry == nullptr) {
        error = std::string("the shipped ") + table + " has no \"" + key + "\"";
        return false;
    }
    change(*entry, value);
    const std::filesystem::path to = std::filesystem::path(folder) / table;
    // The table name contains a subfolder that the fresh folder lacks. An error here is not lost:
    // SaveFile then fails and reports it.
    std::error_code ignored;
    std::filesystem::create_directories(to.parent_path(), ignored);
    if (document.SaveFile(to.c_str()) != tinyxml2::XML_SUCCESS) {
        error = "cannot write " + to.string();
        return false;
    }
    return true;
}

}  // namespace

ScriptOverlay::~ScriptOverlay() {
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string ScriptOverlay::shippedText(const std::string& key) {
    const std::string path = shippedPath(kTextTable);
    tinyxml2::XMLDocument document;
    if (path.empty() || document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        return "";
    }
    const tinyxml2::XMLElement* entry = entryOf(document, key);
    // GetText is nullptr for an element without text, and a std::string cannot be built from that.
    return entry != nullptr && entry->GetText() != nullptr ? entry->GetText() : "";
}

bool ScriptOverlay::install(const std::string& plazaAddress, uint16_t plazaPort, std::string& error) {
    // mkdtemp overwrites the six X in place, so the buffer must be writable and holds the real
    // path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "zkclient-script-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a folder for the script tables";
        return false;
    }
    // Stored before any copying, so the destructor also removes the folder of an install that
    // failed halfway.
    folder_ = pattern;
    // The text table keeps a value as element text, the number table in a "value" attribute.
    // Neither lambda captures anything, which lets both convert to the plain function pointer
    // copyWithChange takes.
    const auto setText = [](tinyxml2::XMLElement& entry, const std::string& value) { entry.SetText(value.c_str()); };
    const auto setValue = [](tinyxml2::XMLElement& entry, const std::string& value) {
        entry.SetAttribute("value", value.c_str());
    };
    if (!copyWithChange(kTextTable, folder_, "address", setText, plazaAddress, error) ||
        !copyWithChange(kNumberTable, folder_, "Port", setValue, std::to_string(plazaPort), error)) {
        return false;
    }
    // Reached only when both copies are written, so the app cannot find one table changed and the
    // other not.
    engine::ResourceFiles::getInstance()->addSearchPath(folder_, true);
    return true;
}

}  // namespace host
