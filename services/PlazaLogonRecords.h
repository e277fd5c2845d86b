#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/framework/GameDescription.h"
#include "services/PlazaUserService.h"

// The plaza logon and registration records (main 1). In memory they hold the fields the
// caller fills; the encoders lay them out byte for byte, with the constants and zero blocks
// the plaza expects. Text fields hold at most their width minus one byte.

// Sub 2, 106 bytes.
struct CMD_GP_LogonAccounts {
    static constexpr std::size_t kWireSize = 106;
    static constexpr std::size_t kPasswordOffset = 37;

    uint32_t dwPlazaVersion = GameDescription::kPlazaVersion;
    char szPassword[33] = {};  // never logged
    char szAccounts[32] = {};  // the WeiXin openid
};

// Sub 3, 238 bytes.
struct CMD_GP_RegisterAccounts {
    static constexpr std::size_t kWireSize = 238;
    static constexpr std::size_t kPasswordOffset = 37;

    uint32_t dwPlazaVersion = GameDescription::kPlazaVersion;
    char szPassword[33] = {};  // never logged
    uint8_t cbGender = 0;      // the WeiXin sex minus 1
    char szAccounts[32] = {};  // the WeiXin openid
    char szNickName[32] = {};  // UTF-8, as the WeiXin user record carries it
};

// Sub 5, 138 bytes, filled by the caller; the plaza version and the password field sit at
// the offsets below.
struct CMD_GP_VisitorLogon {
    static constexpr std::size_t kWireSize = 138;
    static constexpr std::size_t kVersionOffset = 3;
    static constexpr std::size_t kPasswordOffset = 72;

    uint8_t cbData[kWireSize] = {};
};

// 38 bytes, filled by the caller; never sent.
struct CMD_GP_LogonByUserID {
    static constexpr std::size_t kWireSize = 38;

    uint8_t cbData[kWireSize] = {};
};

namespace plaza_logon {

// The records' password field goes into the global user info's, which the user service
// requests then carry.
using plaza_user_service::kPasswordSize;

std::vector<uint8_t> encode(const CMD_GP_LogonAccounts& record);
std::vector<uint8_t> encode(const CMD_GP_RegisterAccounts& record);

// Fill a record for a WeiXin account. The openid is the account name: one that is empty or
// does not fit its field is refused (false, the record left as it was), since a shortened
// name could be another account's. The nickname is cut on a character boundary.
bool makeLogonAccounts(std::string_view openid, std::string_view password,
                       CMD_GP_LogonAccounts& out);
bool makeRegisterAccounts(std::string_view openid, std::string_view nickname, int sex,
                          std::string_view password, CMD_GP_RegisterAccounts& out);

}  // namespace plaza_logon
