#include "platform/framework/WebServices.h"

#include <utility>

namespace framework {
namespace {

SettingTextSource& source() {
    static SettingTextSource s;
    return s;
}

}  // namespace

void setWebServiceSettingSource(SettingTextSource newSource) { source() = std::move(newSource); }

std::string webServiceAddress(WebService service) {
    const bool weixin = service == WebService::WeiXinApi;
    const std::string_view key = weixin ? kWeiXinApiAddressKey : kIpLocationAddressKey;
    std::string address = source() ? source()(key) : std::string();
    if (address.empty()) {
        address = weixin ? kDefaultWeiXinApiAddress : kDefaultIpLocationAddress;
    }
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    return address;
}

}  // namespace framework
