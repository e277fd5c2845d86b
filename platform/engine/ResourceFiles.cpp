/*
 * Turns resource names into paths and reads the files behind them. Each folder is stored in one
 * normal form ending in "/", which both the duplicate checks and the prefix tests on absolute
 * names rely on. Lookups take the shared lock and changes take the exclusive one; file contents
 * are read after the lock is released. Methods ending in Locked expect the caller to hold m_mutex
 * already and must not call the public methods that lock it, because the mutex is not recursive.
 */
#include "platform/engine/ResourceFiles.h"

#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Resolves "." and ".." in the text alone and ends the result with one "/", so
// "/srv/assets/../pics" becomes "/srv/pics/". The slash makes a prefix test match whole folder
// names: "/srv/pics/" is no prefix of "/srv/pics2/a.png".
std::string asFolder(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    if (text.empty() || text.back() != '/') {
        text.push_back('/');
    }
    return text;
}

// The no-throw form: a failure leaves the path as given.
fs::path absoluteOf(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? fs::path(path) : absolute;
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Compares whole path parts, so "a/../b.png" is caught but a file called "a..b.png" is not.
bool hasParentStep(const fs::path& name) {
    return std::any_of(name.begin(), name.end(), [](const fs::path& part) { return part == ".."; });
}

template <class Container>
std::optional<Container> readWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    Container content;
    char buffer[16384];
    size_t n = 0;
    // A 40000-byte file arrives as 16384, 16384 and 7232 bytes, then 0 ends the loop. A read error
    // also ends it with 0, so ferror has to tell the two apart before the file is closed. An empty
    // file yields an empty container, not nullopt.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.insert(content.end(), buffer, buffer + n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    return content;
}

}  // namespace

ResourceFiles::ResourceFiles() { reset(); }

std::string ResourceFiles::assetDirectory() {
    const char* configured = std::getenv("ZK_ASSET_ROOT");
    if (configured != nullptr && configured[0] != '\0') {
        return asFolder(absoluteOf(configured));
    }
    return asFolder(ZK_ASSET_DIR);
}

void ResourceFiles::reset() {
    const std::string assets = assetDirectory();
    std::unique_lock lock(m_mutex);
    m_assetDirectory = assets;
    m_searchPaths = {assets};
    m_writablePath.clear();
}

std::string ResourceFiles::folderPathLocked(const std::string& folder) const {
    const fs::path path(folder);
    return path.is_absolute() ? asFolder(path) : asFolder(fs::path(m_assetDirectory) / path);
}

void ResourceFiles::addSearchPath(const std::string& folder, bool inFront) {
    std::unique_lock lock(m_mutex);
    const std::string path = folderPathLocked(folder);
    // A folder already listed keeps its place, even when `inFront` is set.
    if (std::find(m_searchPaths.begin(), m_searchPaths.end(), path) != m_searchPaths.end()) {
        return;
    }
    m_searchPaths.insert(inFront ? m_searchPaths.begin() : m_searchPaths.end(), path);
}

void ResourceFiles::setSearchPaths(const std::vector<std::string>& folders) {
    std::unique_lock lock(m_mutex);
    // Replaces the whole list, so the asset directory is no longer searched for relative names
    // unless it is given; an empty string names it. Of duplicates the first keeps its place.
    m_searchPaths.clear();
    for (const std::string& folder : folders) {
        const std::string path = folderPathLocked(folder);
        if (std::find(m_searchPaths.begin(), m_searchPaths.end(), path) == m_searchPaths.end()) {
            m_searchPaths.push_back(path);
        }
    }
}

std::vector<std::string> ResourceFiles::searchPaths() const {
    std::shared_lock lock(m_mutex);
    return m_searchPaths;
}

bool ResourceFiles::insideAllowedRootLocked(const std::string& normalPath) const {
    if (startsWith(normalPath, m_assetDirectory)) {
        return true;
    }
    // An empty m_writablePath stands for the default folder, which is worked out again on each
    // use.
    const std::string writable = m_writablePath.empty() ? asFolder(appDataFolder()) : m_writablePath;
    if (startsWith(normalPath, writable)) {
        return true;
    }
    return std::any_of(m_searchPaths.begin(), m_searchPaths.end(),
                       [&](const std::string& root) { return startsWith(normalPath, root); });
}

// Names come from asset files and from the server as well as from code, so a name may reach
// only the search folders and the writable folder.
std::string ResourceFiles::resolveLocked(const std::string& name) const {
    if (name.empty()) {
        return {};
    }
    const fs::path path(name);
    if (path.is_absolute()) {
        // Normalising comes before the root test; otherwise "/srv/assets/../x" would pass as lying
        // under "/srv/assets/".
        const std::string normal = path.lexically_normal().string();
        if (!insideAllowedRootLocked(normal)) {
            ZK_LOGW("files: refused \"%s\": outside the search folders", name.c_str());
            return {};
        }
        // An allowed name without a regular file behind it gives an empty string and no log line;
        // readBytes and readText log the miss themselves.
        return isRegularFile(normal) ? normal : std::string();
    }
    if (hasParentStep(path)) {
        ZK_LOGW("files: refused \"%s\": a name may not climb out of its folder", name.c_str());
        return {};
    }
    // The order of the list decides: when two folders hold the same name, the earlier one wins.
    for (const std::string& root : m_searchPaths) {
        const std::string candidate = (fs::path(root) / path).lexically_normal().string();
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

std::string ResourceFiles::fullPath(const std::string& name) const {
    std::shared_lock lock(m_mutex);
    return resolveLocked(name);
}

bool ResourceFiles::exists(const std::string& name) const { return !fullPath(name).empty(); }

std::optional<std::vector<std::uint8_t>> ResourceFiles::readBytes(const std::string& name) const {
    const std::string path = fullPath(name);
    if (path.empty()) {
        ZK_LOGW("files: \"%s\" not found", name.c_str());
        return std::nullopt;
    }
    // The lock is already released here, so the file may disappear after it was found; that ends
    // in the error below and nullopt.
    std::optional<std::vector<std::uint8_t>> content = readWholeFile<std::vector<std::uint8_t>>(path);
    if (!content) {
        ZK_LOGE("files: \"%s\" could not be read", path.c_str());
    }
    return content;
}

std::optional<std::string> ResourceFiles::readText(const std::string& name) const {
    const std::string path = fullPath(name);
    if (path.empty()) {
        ZK_LOGW("files: \"%s\" not found", name.c_str());
        return std::nullopt;
    }
    std::optional<std::string> content = readWholeFile<std::string>(path);
    if (!content) {
        ZK_LOGE("files: \"%s\" could not be read", path.c_str());
    }
    return content;
}

std::string ResourceFiles::writablePath() const {
    std::string folder;
    {
        // Only the choice of folder needs the lock; creating it on disk happens outside, so slow
        // disk work does not hold up other threads.
        std::shared_lock lock(m_mutex);
        folder = m_writablePath.empty() ? asFolder(appDataFolder()) : m_writablePath;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        ZK_LOGE("files: the writable folder %s cannot be made: %s", folder.c_str(), error.message().c_str());
    }
    // Returned even when creation failed, so callers still have to check their own writes.
    return folder;
}

void ResourceFiles::setWritablePath(const std::string& folder) {
    std::unique_lock lock(m_mutex);
    // A relative folder is resolved against the current working directory here, unlike search
    // folders, which lie under the asset directory. An empty one restores the default.
    m_writablePath = folder.empty() ? std::string() : asFolder(absoluteOf(folder));
}

}  // namespace engine
