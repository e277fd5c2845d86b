/*
 * Picks the page address to hand out: the stored setting first, then the configured text, each put
 * through the same check, so a caller gets an http or https address or an empty string.
 */
#include "services/DownloadPage.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/ui/ScriptValues.h"

namespace download_page {

bool isWebPageAddress(const std::string& address) {
    const std::size_t separator = address.find("://");
    if (separator == std::string::npos || separator + 3 >= address.size()) {
        return false;
    }
    std::string scheme = address.substr(0, separator);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Bytes are compared unsigned, so those from 0x80 up, as in UTF-8 text, pass, while spaces,
    // tabs and line breaks fail.
    const bool printable = std::all_of(address.begin(), address.end(), [](unsigned char c) {
        return c > ' ' && c != 0x7F;
    });
    return printable && (scheme == "http" || scheme == "https");
}

std::string current() {
    const std::string stored = engine::SettingsStore::getInstance()->getString(kSettingsKey);
    // The stored page came from the network: only a web page is opened or passed on.
    if (isWebPageAddress(stored)) {
        return stored;
    }
    if (!stored.empty()) {
        ZK_LOGW("Download page: the server's is not a web page; the configured one is used");
    }
    const std::string configured = ui::scriptText("PrivateTxtUrl");
    return isWebPageAddress(configured) ? configured : std::string();
}

}  // namespace download_page
