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

// The gender of a new plaza account whose WeiXin record gives no sex: the plaza's own default,
// the value of a cleared record. WeiXin leaves the sex out (0) for most users.
inline constexpr uint8_t kDefaultPlazaGender = 0;

// WeiXin's sex as the plaza's gender: 1 (male) gives 0 and 2 (female) gives 1. Any other value
// ("not given") keeps the gender the account has, rather than sending the byte 255. Every
// profile push after a WeiXin login uses it.
inline uint8_t plazaGenderOf(int32_t sex, uint8_t currentGender) {
    if (sex == 1 || sex == 2) {
        return static_cast<uint8_t>(sex - 1);
    }
    return currentGender;
}
