/*
 * Reads the configured texts from the settings store on each call, so a changed setting takes
 * effect with the next read.
 */
#include "services/WeiXinSettings.h"

#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"

namespace weixin_settings {
namespace {

// The flag must match how the key is stored, protected or plain; only the key is logged.
std::string readSetting(const char* key, bool secret) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    std::string value = secret ? store->getProtectedString(key) : store->getString(key);
    if (value.empty()) {
        ZK_LOGW("WeiXin settings: \"%s\" is not configured", key);
    }
    return value;
}

}  // namespace

std::string appId() {
    return readSetting(kAppIdKey, false);
}

std::string logonPassword() {
    return readSetting(kLogonPasswordKey, true);
}

std::string ipLocationKey() {
    return readSetting(kIpLocationKeyKey, true);
}

}  // namespace weixin_settings
