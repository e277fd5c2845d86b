#pragma once

#include "common/FvSingleton.h"
#include "platform/engine/SettingsCipher.h"

#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

// The app's data folder, shared by the settings store and the writable folder of the resource
// files: $ZK_DATA_DIR when set, else $XDG_DATA_HOME/zkgame, else ~/.local/share/zkgame.
std::string appDataFolder();

// Persistent user settings: integer, float, boolean and text values by key, and a protected form
// for secrets (encrypted at rest, never in the plain file). Values change in memory; flush()
// writes them to disk atomically. A missing key, or a key that holds another type, reads as the
// caller's default. File formats: docs/settings.md. Main thread only.
class SettingsStore : public FvSingleton<SettingsStore> {
public:
    static constexpr const char* kValuesFileName = "settings.json";
    static constexpr const char* kProtectedFileName = "protected.json";
    static constexpr const char* kKeyFileName = "settings.key";
    // The key lives apart from the values, in a folder of its own that only the owner enters.
    static constexpr const char* kKeyFolderName = "key";

    SettingsStore();
    ~SettingsStore();

    // Forgets the values in memory and loads those stored in `folder` (created when missing).
    // Without a call the first use opens appDataFolder(). A damaged file loads as empty, with a
    // log line and a ".bad" copy beside it. False when the folder cannot be made.
    bool open(const std::string& folder);
    // Forgets every value in memory and the folder, without writing; the next use opens
    // appDataFolder() again.
    void reset();
    // The folder in use (opening the default one first).
    const std::string& folder();

    int getInt(const std::string& key, int defaultValue = 0);
    float getFloat(const std::string& key, float defaultValue = 0.0f);
    bool getBool(const std::string& key, bool defaultValue = false);
    std::string getString(const std::string& key, const std::string& defaultValue = {});

    void setInt(const std::string& key, int value);
    // A value that is not finite is refused with a log line.
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    // Secrets (login tokens). A plain value under the same key is dropped, so the plain file
    // never holds the secret. A value that fails to decrypt when loaded reads as missing.
    void setProtectedString(const std::string& key, const std::string& value);
    std::string getProtectedString(const std::string& key, const std::string& defaultValue = {});

    // Writes both files; false (with a log line) when either could not be written, in which case
    // that file keeps its earlier content on disk.
    bool flush();

private:
    std::string keyFolder() const;
    void moveKeyIntoItsFolder();
    using Value = std::variant<int, float, bool, std::string>;

    void ensureOpen();
    std::string pathOf(const char* fileName) const;
    void loadValues();
    void loadProtected();
    bool writeValues();
    bool writeProtected();
    template <class T>
    T read(const std::string& key, T defaultValue, const char* typeName);

    bool m_open = false;
    std::string m_folder;
    std::map<std::string, Value> m_values;
    std::map<std::string, std::string> m_protected;
    std::unique_ptr<SettingsCipher> m_cipher;
};

}  // namespace engine
