#pragma once

#include <string>
#include <string_view>

// Base addresses of the two outside web services. Each is a text setting of the app (settings
// store), so a test or a staging build can point it elsewhere; without one the public address
// is used.
namespace framework {

enum class WebService { WeiXinApi, IpLocation };

// Settings keys of the two base addresses.
inline constexpr const char* kWeiXinApiAddressKey = "WeiXinApiAddress";
inline constexpr const char* kIpLocationAddressKey = "IpLocationAddress";

inline constexpr const char* kDefaultWeiXinApiAddress = "https://api.weixin.qq.com";
inline constexpr const char* kDefaultIpLocationAddress = "https://apis.map.qq.com";

// The base address of a service, without a trailing "/": the setting when it is not empty, else
// the default. Main thread (it reads the settings store).
std::string webServiceAddress(WebService service);

}  // namespace framework
