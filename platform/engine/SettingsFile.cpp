/*
 * Does the disk work of the settings store with POSIX calls: reading a file whole, replacing one
 * in a single step, and creating or narrowing folders. A replacement goes through writeAll into a
 * temporary file, then a rename and a sync of the folder; the copy of a damaged file takes the
 * same path under another name. Results come back as return values, so the caller decides whether
 * to go on.
 */
#include "platform/engine/SettingsFile.h"

#include "platform/engine/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine::settingsfile {
namespace {

// A rename is durable only once the folder entry itself is on disk.
void syncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Not reported: the rename has already taken effect, so writeAtomically still counts as
        // successful.
        return;
    }
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes: if 4096 of 10000 are accepted, the next round
        // continues at offset 4096.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

ReadResult readWhole(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Missing is kept apart from Failed because the store starts empty on the first but treats
        // the second as damage.
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            // A failed read leaves out empty rather than holding the first part of the file.
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool writeAtomically(const std::string& path, std::string_view bytes) {
    // The temporary file lies in the same folder because rename cannot cross file systems.
    std::string pattern = path + ".tmpXXXXXX";
    // mkostemp replaces the six X in place, so it needs a writable buffer that ends in a zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        ZK_LOGE("settings: cannot create a temporary file beside %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(name.data(), path.c_str()) != 0) {
        const int reason = written && closed ? errno : savedErrno;
        ZK_LOGE("settings: writing %s failed: %s; the earlier file is kept", path.c_str(), std::strerror(reason));
        ::unlink(name.data());
        return false;
    }
    syncFolderOf(path);
    return true;
}

bool keepDamagedCopy(const std::string& path, std::string_view bytes) {
    // There is one copy per path: a later damaged file replaces an earlier copy.
    const std::string copy = path + ".bad";
    if (!writeAtomically(copy, bytes)) {
        ZK_LOGE("settings: could not keep a copy of the damaged file %s", path.c_str());
        return false;
    }
    ZK_LOGW("settings: the damaged file %s is kept as %s", path.c_str(), copy.c_str());
    return true;
}

bool ensureFolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path target(folder);
    if (std::filesystem::is_directory(target, error)) {
        return true;
    }
    if (target.has_parent_path()) {
        std::filesystem::create_directories(target.parent_path(), error);
    }
    // EEXIST may mean that another process made the folder meanwhile, or that a plain file has the
    // name; the check at the end tells them apart. Parents made above get the default mode, only
    // this folder gets 0700.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ZK_LOGE("settings: cannot create the folder %s: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    return std::filesystem::is_directory(target, error);
}

bool keepFolderToOwner(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    // The mode must match exactly, special bits included: 0755 is changed, and so is a stricter
    // 0500.
    if ((info.st_mode & 07777) == 0700) {
        return true;
    }
    if (::chmod(folder.c_str(), 0700) != 0) {
        ZK_LOGE("settings: cannot keep the folder %s to its owner: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    ZK_LOGW("settings: the folder %s was open to others; its mode is set to 0700", folder.c_str());
    return true;
}

}  // namespace engine::settingsfile
