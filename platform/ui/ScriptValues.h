#pragma once

#include <initializer_list>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace ui {

// The app's tables of named constants: texts and numbers by key, read from XML files of the
// asset tree. A worker thread may fill them while the main thread keeps running; lookups and
// loads are serialised by a reader-writer lock, so a reader never sees a half-written entry.
// The caller still publishes "tables complete" itself (an atomic flag stored with release
// order after the last load), as the start-up loader does.
class ScriptValues {
public:
    static ScriptValues& shared();

    // Reads one file by its asset name ("Script/ZKScriptValue.xml"). Entries replace earlier
    // ones of the same key. A missing or malformed file logs a line, adds nothing and
    // returns false; bad entries are skipped one by one.
    bool loadFile(const std::string& fileName);
    // The same on a document already in memory; `origin` names it in log lines.
    bool loadDocument(std::string_view xml, std::string_view origin);

    // A key the tables lack gives the empty text, or 0.
    std::string text(std::string_view key) const;
    int number(std::string_view key) const;
    float real(std::string_view key) const;
    bool hasText(std::string_view key) const;
    bool hasNumber(std::string_view key) const;

    void clear();

private:
    mutable std::shared_mutex m_lock;
    std::map<std::string, std::string, std::less<>> m_texts;
    std::map<std::string, double, std::less<>> m_numbers;
};

// Shorthands for ScriptValues::shared().
std::string scriptText(std::string_view key);
int scriptNumber(std::string_view key);

// Fills "#" placeholders in order: each non-empty value replaces the first "#" not yet
// filled; an empty value leaves its "#" for the next value; surplus values and surplus "#"
// stay as they are. A "#" inside an inserted value is never taken for a placeholder.
std::string fillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values);

// The script text of `key` with its placeholders filled.
std::string scriptTextFilled(std::string_view key, std::initializer_list<std::string_view> values);

}  // namespace ui
