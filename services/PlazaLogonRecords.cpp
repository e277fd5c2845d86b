/*
 * Fills logon and registration records from WeiXin account data and turns them into fixed-size
 * byte vectors. The make functions check the account name and fill a record, which the matching
 * encode overload then writes field by field. The order of the writes is the wire layout, so
 * moving or resizing one shifts everything behind it.
 */
#include "services/PlazaLogonRecords.h"

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/TextUtility.h"
#include "services/WxUserInfo.h"

namespace plaza_logon {

namespace {

using framework::ByteWriter;
using framework::fixedFieldText;

constexpr uint16_t kLogonTrailer = 3;
constexpr uint8_t kRegisterTrailer = 3;
constexpr std::size_t kLogonZeroBlock = 33;
constexpr std::size_t kRegisterZeroBlock = 33;
constexpr std::size_t kRegisterTailZeros = 67;

// N comes from the array type, so the width written follows the field's declaration.
template <std::size_t N>
void writeField(ByteWriter& writer, const char (&field)[N]) {
    writer.fixedText(fixedFieldText(field), N);
}

template <std::size_t N>
bool accountFits(std::string_view openid, const char (&)[N]) {
    if (openid.empty()) {
        ZK_LOGE("CGPLoginMission: no WeiXin account name to log on with");
        return false;
    }
    // One byte is kept for the terminator: a 32-byte field takes 31 bytes, and 32 are refused.
    if (openid.size() > N - 1) {
        ZK_LOGE("CGPLoginMission: a WeiXin account name of %zu bytes does not fit the logon record",
                openid.size());
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> encode(const CMD_GP_LogonAccounts& record) {
    ByteWriter writer(CMD_GP_LogonAccounts::kWireSize);
    // 4 + 33 bytes put the password at kPasswordOffset, 37. With 33 for the password, 32 for the
    // account and 4 for the trailer the total is 106.
    writer.u32(record.dwPlazaVersion).zeros(kLogonZeroBlock);
    writeField(writer, record.szPassword);
    writeField(writer, record.szAccounts);
    writer.u16(kLogonTrailer).u16(0);
    return writer.take();
}

std::vector<uint8_t> encode(const CMD_GP_RegisterAccounts& record) {
    ByteWriter writer(CMD_GP_RegisterAccounts::kWireSize);
    writer.u32(record.dwPlazaVersion).zeros(kLogonZeroBlock);
    writeField(writer, record.szPassword);
    // The password ends at byte 70; 33 zeros and three single bytes put the account at 106. Then
    // 32 + 32 + 67 + 1 bytes reach 238.
    writer.zeros(kRegisterZeroBlock).u8(0).u8(0).u8(record.cbGender);
    writeField(writer, record.szAccounts);
    writeField(writer, record.szNickName);
    writer.zeros(kRegisterTailZeros).u8(kRegisterTrailer);
    return writer.take();
}

bool makeLogonAccounts(std::string_view openid, std::string_view password,
                       CMD_GP_LogonAccounts& out) {
    // Work is done on a local record, so a refusal leaves the caller's record untouched.
    CMD_GP_LogonAccounts record;
    if (!accountFits(openid, record.szAccounts)) {
        return false;
    }
    framework::setFixedText(record.szPassword, password);
    framework::setFixedText(record.szAccounts, openid);
    out = record;
    return true;
}

bool makeRegisterAccounts(std::string_view openid, std::string_view nickname, int sex,
                          std::string_view password, CMD_GP_RegisterAccounts& out) {
    CMD_GP_RegisterAccounts record;
    if (!accountFits(openid, record.szAccounts)) {
        return false;
    }
    framework::setFixedText(record.szPassword, password);
    framework::setFixedText(record.szAccounts, openid);
    // Cutting by plain bytes could split a character: of eleven 3-byte characters (33 bytes), ten
    // are kept, 30 bytes, within the limit of 31.
    framework::setFixedText(record.szNickName,
                            utility::cutUtf8(nickname, sizeof(record.szNickName) - 1));
    // Never sex - 1 of whatever came: a missing sex (0) would register gender 255 for good.
    record.cbGender = plazaGenderOf(sex, kDefaultPlazaGender);
    out = record;
    return true;
}

}  // namespace plaza_logon
