#pragma once

#include <string>
#include <string_view>

// File helpers of the settings store: whole-file reads, atomic replacement and the copy kept of
// a damaged file. Paths are plain file-system paths chosen by the store, never outside input.
namespace engine::settingsfile {

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWhole(const std::string& path, std::string& out);

// Writes every byte to an open descriptor, resuming after interruptions; false on an error.
bool writeAll(int fd, std::string_view bytes);

// Writes the bytes to a fresh temporary file beside `path`, syncs it, renames it over `path`
// and syncs the folder. On any failure the temporary file is removed and `path` keeps its
// earlier content. The file is readable and writable by its owner only.
bool writeAtomically(const std::string& path, std::string_view bytes);

// Keeps the bytes of a file that could not be read as `path` + ".bad", so a later flush that
// replaces the damaged file loses nothing that was on disk.
bool keepDamagedCopy(const std::string& path, std::string_view bytes);

// Creates the folder and its parents; a new last folder gets mode 0700.
bool ensureFolder(const std::string& folder);

// Narrows a folder that others may enter or read to 0700, whoever made it (with a warning);
// false when that fails.
bool keepFolderToOwner(const std::string& folder);

}  // namespace engine::settingsfile
