#pragma once

#include <cstddef>

#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/NetProtocol.h"

// What the missions of the plaza's user service (main 3) share: the command, the operate
// replies that answer a change, and the account's password field that heads the requests
// which change something.
namespace plaza_user_service {

inline constexpr int kMainUserService = framework::plaza::kMainUserService;
// {i32 code; zero-terminated text}.
inline constexpr int kSubOperateSuccess = 900;
inline constexpr int kSubOperateFailure = 901;
// The global user info's password field as the requests carry it: 33 bytes.
inline constexpr std::size_t kPasswordSize = sizeof(tagGlobalUserData::szPassword);
static_assert(kPasswordSize == 33);

}  // namespace plaza_user_service
