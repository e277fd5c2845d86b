#pragma once

#include <string>

// The app's configuration for the WeiXin login and the location lookup, kept in the settings
// store. The logon password and the location key are secrets: they live only in the store's
// protected form and are never logged or shown.
namespace weixin_settings {

// The WeiXin app id of the refresh requests (plain text: WeiXin publishes app ids).
inline constexpr const char* kAppIdKey = "WeiXinAppId";
// The password that every WeiXin account sends to the plaza with its logon and registration;
// the plaza expects the same text for all of them.
inline constexpr const char* kLogonPasswordKey = "WeiXinLogonPassword";
// The app's key for the IP-location service.
inline constexpr const char* kIpLocationKeyKey = "IpLocationKey";

// The login state written by the WeiXin mission.
inline constexpr const char* kAccessToken = "access_token";    // protected
inline constexpr const char* kRefreshToken = "refresh_token";  // protected
inline constexpr const char* kExpiresIn = "expires_in";        // float seconds
inline constexpr const char* kOpenId = "openid";                // protected
inline constexpr const char* kUnionId = "unionid";

// Each reader logs (by key only) when its setting is missing and returns the empty text.
std::string appId();
std::string logonPassword();
std::string ipLocationKey();

}  // namespace weixin_settings
