#pragma once

#include <cstdint>
#include <string>

// The WeiXin user record that a login hands to every sink, by value. The openid becomes the
// plaza account name; sex is WeiXin's (1 male, 2 female, 0 not given).
struct WxUserInfo {
    std::string openid;
    std::string nickname;  // UTF-8, as WeiXin sends it
    int32_t sex = 0;
    std::string province;
    std::string city;
    std::string country;
    std::string headimgurl;
    std::string unionid;
};
