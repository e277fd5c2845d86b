/*
 * Parses XML documents of keyed entries into two in-memory maps, one for texts and one for
 * numbers, and answers lookups from them. A load runs from file text through the XML parser to the
 * maps; entries are checked one by one on the way in, so lookups need no parsing. Loads and
 * clearing take the lock exclusively, while lookups share it. The free functions at the end read
 * the process-wide instance and splice values into its texts.
 */
#include "platform/ui/ScriptValues.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"

namespace ui {
namespace {

// Accepts a finite number with optional trailing spaces or tabs, so "12 " passes but "12px" and ""
// fail. On failure `out` keeps its old value.
bool parseNumber(const char* text, double& out) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtod reports a range error only through errno and never resets it, so a stale value would
    // reject good input.
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || !std::isfinite(value)) {
        return false;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

ScriptValues& ScriptValues::shared() {
    static ScriptValues tables;
    return tables;
}

bool ScriptValues::loadFile(const std::string& fileName) {
    const std::optional<std::string> xml = engine::ResourceFiles::getInstance()->readText(fileName);
    if (!xml) {
        ZK_LOGW("ScriptValues: cannot read %s", fileName.c_str());
        return false;
    }
    return loadDocument(*xml, fileName);
}

bool ScriptValues::loadDocument(std::string_view xml, std::string_view origin) {
    // A string_view need not end in a null character, which the %s in the log calls requires.
    const std::string where(origin);
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        ZK_LOGW("ScriptValues: %s is not well-formed XML (%s)", where.c_str(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr || std::string_view(root->Name()) != "ScriptValues") {
        ZK_LOGW("ScriptValues: %s has no <ScriptValues> root", where.c_str());
        return false;
    }
    // Taken only after parsing, so readers are not held up by it, then kept for the whole loop: no
    // lookup can fall between two entries of one document.
    std::unique_lock lock(m_lock);
    for (const auto* item = root->FirstChildElement(); item != nullptr;
         item = item->NextSiblingElement()) {
        const char* key = item->Attribute("key");
        const std::string_view kind(item->Name());
        if (key == nullptr || *key == '\0') {
            ZK_LOGW("ScriptValues: %s line %d: entry without a key", where.c_str(),
                    item->GetLineNum());
            continue;
        }
        if (kind == "Text") {
            const char* body = item->GetText();
            // An empty element is stored as an empty text, so hasText() still finds its key.
            m_texts.insert_or_assign(key, body != nullptr ? std::string(body) : std::string());
            continue;
        }
        double value = 0;
        if ((kind == "Int" || kind == "Float") && parseNumber(item->Attribute("value"), value)) {
            // "2.9" is stored as 2 for an Int and as 2.9 for a Float.
            m_numbers.insert_or_assign(key, kind == "Int" ? std::trunc(value) : value);
            continue;
        }
        ZK_LOGW("ScriptValues: %s line %d: bad entry <%s key=\"%s\">", where.c_str(),
                item->GetLineNum(), item->Name(), key);
    }
    return true;
}

// Returns a copy, which stays valid when a later load replaces the entry.
std::string ScriptValues::text(std::string_view key) const {
    std::shared_lock lock(m_lock);
    const auto it = m_texts.find(key);
    return it != m_texts.end() ? it->second : std::string();
}

int ScriptValues::number(std::string_view key) const {
    std::shared_lock lock(m_lock);
    const auto it = m_numbers.find(key);
    if (it == m_numbers.end()) {
        return 0;
    }
    // Truncating before the range check lets 2147483647.9 through as 2147483647. Casting a value
    // outside int's range would be undefined, so those give 0.
    const double value = std::trunc(it->second);
    if (value > 2147483647.0 || value < -2147483648.0) {
        return 0;
    }
    return static_cast<int>(value);
}

float ScriptValues::real(std::string_view key) const {
    std::shared_lock lock(m_lock);
    const auto it = m_numbers.find(key);
    return it != m_numbers.end() ? static_cast<float>(it->second) : 0.0f;
}

bool ScriptValues::hasText(std::string_view key) const {
    std::shared_lock lock(m_lock);
    return m_texts.find(key) != m_texts.end();
}

bool ScriptValues::hasNumber(std::string_view key) const {
    std::shared_lock lock(m_lock);
    return m_numbers.find(key) != m_numbers.end();
}

void ScriptValues::clear() {
    std::unique_lock lock(m_lock);
    m_texts.clear();
    m_numbers.clear();
}

std::string scriptText(std::string_view key) {
    return ScriptValues::shared().text(key);
}

int scriptNumber(std::string_view key) {
    return ScriptValues::shared().number(key);
}

std::string fillPlaceholders(std::string_view text,
                             std::initializer_list<std::string_view> values) {
    std::string result(text);
    size_t searchFrom = 0;
    for (std::string_view value : values) {
        if (value.empty()) {
            continue;
        }
        const size_t at = result.find('#', searchFrom);
        if (at == std::string::npos) {
            break;
        }
        result.replace(at, 1, value);
        // Continues after the inserted value: "#-#" with "a#" and "b" becomes "a#-#", then "a#-b".
        searchFrom = at + value.size();
    }
    return result;
}

// An unknown key yields an empty text with no "#", so the values are dropped.
std::string scriptTextFilled(std::string_view key, std::initializer_list<std::string_view> values) {
    return fillPlaceholders(scriptText(key), values);
}

}  // namespace ui
