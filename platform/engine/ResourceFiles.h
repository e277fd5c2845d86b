#pragma once

#include "common/FvSingleton.h"

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace engine {

// The app's files: assets found through search paths, and a writable folder for what the app
// makes (voice messages, captures). Names are relative to the search paths; a name with a ".."
// part, or an absolute name outside every search path and the writable folder, is refused with a
// log line. Every operation may be called from any thread (the start-up loader reads files).
class ResourceFiles : public FvSingleton<ResourceFiles> {
public:
    ResourceFiles();

    // The folder holding the asset roots: $ZK_ASSET_ROOT when set, else the project's assets/.
    static std::string assetDirectory();

    // Adds a search folder; a relative one (the asset root "ClientZK_VEM") lies under
    // assetDirectory(). The asset directory itself is the first search path from the start.
    void addSearchPath(const std::string& folder, bool inFront = false);
    void setSearchPaths(const std::vector<std::string>& folders);
    std::vector<std::string> searchPaths() const;

    // The path of the first search folder holding a regular file of that name; empty when none.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The whole file; none (with a log line) when it is missing, refused or unreadable.
    std::optional<std::vector<std::uint8_t>> readBytes(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;

    // The folder for files the app writes, ending in "/"; made when missing. Default: the app's
    // data folder (appDataFolder()).
    std::string writablePath() const;
    void setWritablePath(const std::string& folder);

    // Back to the start-up state: only the asset directory (read again from the environment)
    // as search path, the default writable folder.
    void reset();

private:
    std::string resolveLocked(const std::string& name) const;
    bool insideAllowedRootLocked(const std::string& normalPath) const;
    std::string folderPathLocked(const std::string& folder) const;

    mutable std::shared_mutex m_mutex;
    std::string m_assetDirectory;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
};

}  // namespace engine
