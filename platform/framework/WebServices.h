#pragma once

#include <string>
#include <string_view>

// Base addresses of the two outside web services. Each is a text setting of the app (settings
// store): a deployment stores the services' real addresses there, a test points them at its
// loopback peer. The defaults name hosts under the reserved ".invalid" domain, which never
// resolve, so a build that was never configured fails its requests visibly instead of sending
// them anywhere.
namespace framework {

enum class WebService { WeiXinApi, IpLocation };

// Settings keys of the two base addresses.
inline constexpr const char* kWeiXinApiAddressKey = "WeiXinApiAddress";
inline constexpr const char* kIpLocationAddressKey = "IpLocationAddress";

inline constexpr const char* kDefaultWeiXinApiAddress = "https://weixin-api.invalid";
inline constexpr const char* kDefaultIpLocationAddress = "https://ip-location.invalid";

// The base address of a service, without a trailing "/": the setting when it is not empty, else
// the default. Main thread (it reads the settings store).
std::string webServiceAddress(WebService service);

}  // namespace framework
