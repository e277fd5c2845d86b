#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ui {

// The key-value data a widget carries from its layout file (the attributes of its XML
// element), handed to named button callbacks.
class WidgetData {
public:
    void set(const std::string& key, const std::string& value) { m_values[key] = value; }
    // The empty text for a key the widget lacks.
    std::string value(std::string_view key) const {
        const auto it = m_values.find(key);
        return it != m_values.end() ? it->second : std::string();
    }
    bool has(std::string_view key) const { return m_values.find(key) != m_values.end(); }
    bool empty() const { return m_values.empty(); }
    const std::map<std::string, std::string, std::less<>>& values() const { return m_values; }

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace ui
