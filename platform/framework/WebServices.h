#pragma once

#include <functional>
#include <string>
#include <string_view>

// Base addresses of the two outside web services. Each is a setting of the app, so a test or a
// staging build can point it elsewhere; without a setting the public address is used.
namespace framework {

enum class WebService { WeiXinApi, IpLocation };

// Settings keys of the two base addresses.
inline constexpr std::string_view kWeiXinApiAddressKey = "WeiXinApiAddress";
inline constexpr std::string_view kIpLocationAddressKey = "IpLocationAddress";

inline constexpr std::string_view kDefaultWeiXinApiAddress = "https://api.weixin.qq.com";
inline constexpr std::string_view kDefaultIpLocationAddress = "https://apis.map.qq.com";

// The base address of a service, without a trailing "/": the setting when it is not empty, else
// the default.
std::string webServiceAddress(WebService service);

// Where the settings are read from: a function from key to text (empty when unset). An empty
// source restores the default. Main thread.
using SettingTextSource = std::function<std::string(std::string_view key)>;
void setWebServiceSettingSource(SettingTextSource source);

}  // namespace framework
