#pragma once

#include <cstdint>
#include <string>

// Points the app at a plaza through its own script tables, as a deployment ships them: copies
// of the shipped "Script/ZKScriptValueStr.xml" and "Script/ZKScriptValue.xml" with the plaza's
// "address" and "Port" changed, in a folder put first in the resource search path, so the
// start-up loader reads them in place of the shipped ones.
namespace host {

class ScriptOverlay {
public:
    ScriptOverlay() = default;
    ~ScriptOverlay();
    ScriptOverlay(const ScriptOverlay&) = delete;
    ScriptOverlay& operator=(const ScriptOverlay&) = delete;

    // False with `error` set when a shipped table cannot be read or the copies not written.
    bool install(const std::string& plazaAddress, uint16_t plazaPort, std::string& error);
    // A text of the shipped text table ("Version"), "" when it has none.
    static std::string shippedText(const std::string& key);

private:
    std::string folder_;
};

}  // namespace host
