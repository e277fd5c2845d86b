#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/PlazaUserService.h"

// The records of the plaza's user service (main 3) that the individual mission sends and reads.

// What a request of the individual mission asks for; the sink hears it as the kind of a reply.
enum class IndividualRequestKind : uint8_t {
    None = 0,
    Query = 1,        // sub 302: a user's individual items
    AccountInfo = 2,  // sub 304: a user's account information
    Modify = 3,       // sub 303: changes of the own user's items
    Spreader = 4,     // sub 105
    AllRecord = 5,    // sub 306: the own record history
    Record = 6,       // sub 307
};

// The changes an individual modify sends. Every text field holds at most its width minus one
// byte and is zero-filled behind it; an empty field is not sent.
struct tagModifyIndividual {
    uint8_t cbGender = 0;         // plaza gender: the WeiXin sex minus 1
    char szNickName[32] = {};     // item 1
    char szUnderWrite[32] = {};   // item 3: the player's location text
    char szItemText2[256] = {};   // item 2
    char szItemText8[16] = {};    // item 8
    char szItemText6[33] = {};    // item 6
    char szPhoneNumber[12] = {};  // item 7
    char szItemText4[16] = {};    // item 4
    char szItemText5[33] = {};    // item 5
    char szItemText9[128] = {};   // item 9
    char szHeadHttp[256] = {};    // item 10
    char szUserChannel[32] = {};  // item 12
};
static_assert(sizeof(tagModifyIndividual) == 847,
              "tagModifyIndividual is a packed record of 847 bytes");

// Fills a fixed text field: the longest start of the text that fits the
// field's width minus one byte without splitting a character, zero-filled behind.
template <std::size_t N>
void setFieldText(char (&field)[N], std::string_view text);

// The account information reply (sub 304), decoded field by field. The byte ranges the client
// does not interpret are kept as received; each text field is one byte wider than on the wire
// so that it always ends with a zero byte.
struct CMD_GP_UserAccountInfo {
    static constexpr std::size_t kWireSize = 212;

    uint16_t wValue16 = 0;
    uint32_t dwUserID = 0;
    uint32_t dwGameID = 0;
    uint8_t cbBytes10[12] = {};
    uint32_t dwValue32 = 0;
    uint8_t cbBytes26[4] = {};
    uint32_t dwSpreaderFlag = 0;
    uint8_t cbBytes34[33] = {};
    char szAccounts[33] = {};
    char szNickName[65] = {};  // wire code page
    char szLogonIp[33] = {};
    int64_t lUserScore = 0;
    int64_t lUserInsure = 0;
    uint8_t cbGender = 0;
};

// The items of an individual-items reply (sub 301) that the client knows.
struct IndividualItems {
    uint32_t dwUserID = 0;
    std::string ip;        // item 11, at most 32 bytes
    std::string headHttp;  // item 10, at most 256 bytes
    std::string channel;   // item 12, at most 32 bytes
    bool carriedItem = false;
};

// {i32 code; zero-terminated text}: operate success (900) and failure (901).
struct OperateResult {
    int32_t code = 0;
    std::string text;  // wire code page
};

// The spreader result (520): {i32 result; i64 score; zero-terminated text}.
struct SpreaderResult {
    int32_t result = 0;
    int64_t score = 0;
    std::string text;
};

namespace individual_records {

using plaza_user_service::kPasswordSize;
inline constexpr std::size_t kModifyHeaderSize = 38;
inline constexpr std::size_t kModifyItemsLimit = 20434;
inline constexpr std::size_t kSpreaderRequestSize = 69;
inline constexpr std::size_t kRecordRequestSize = 64;

// Sub 303: {u8 gender; u32 own user id; char[33] password field} and one item
// {u16 size; u16 type; text} per non-empty text field, in record order.
std::vector<uint8_t> modifyRequest(const tagModifyIndividual& record, uint32_t userId,
                                   const char (&password)[kPasswordSize]);
// Sub 105: {u32 own user id; char[33] password field; char[32] spreader text}.
std::vector<uint8_t> spreaderRequest(uint32_t userId, const char (&password)[kPasswordSize],
                                     std::string_view text);
// Sub 307: {u32 record id; char[60] record text}.
std::vector<uint8_t> recordRequest(uint32_t recordId, std::string_view text);

// False for a body too short to hold the record (the reply is then refused).
bool readIndividualItems(const void* data, int size, IndividualItems& out);
bool readAccountInfo(const void* data, int size, CMD_GP_UserAccountInfo& out);
bool readOperateResult(const void* data, int size, OperateResult& out);
bool readSpreaderResult(const void* data, int size, SpreaderResult& out);

// The longest start of a text within maxBytes that splits no character: UTF-8 characters
// for a text that is valid UTF-8, GB2312 pairs otherwise.
std::string cutText(std::string_view text, std::size_t maxBytes);

}  // namespace individual_records

template <std::size_t N>
void setFieldText(char (&field)[N], std::string_view text) {
    static_assert(N > 1);
    const std::string cut = individual_records::cutText(text, N - 1);
    std::fill(field, field + N, '\0');
    std::copy(cut.begin(), cut.end(), field);
}
