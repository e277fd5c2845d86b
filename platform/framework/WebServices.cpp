/*
 * Picks a service's base address from its setting or default, then strips trailing slashes.
 */
#include "platform/framework/WebServices.h"

#include "platform/engine/SettingsStore.h"

namespace framework {

std::string webServiceAddress(WebService service) {
    const bool weixin = service == WebService::WeiXinApi;
    std::string address = engine::SettingsStore::getInstance()->getString(
        weixin ? kWeiXinApiAddressKey : kIpLocationAddressKey);
    if (address.empty()) {
        address = weixin ? kDefaultWeiXinApiAddress : kDefaultIpLocationAddress;
    }
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address;
}

}  // namespace framework
