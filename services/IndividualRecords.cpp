/*
 * Packs the individual mission's requests into byte bodies and unpacks the plaza's replies into
 * plain structs. Requests start with fixed fields; modifyRequest then appends items of size, type
 * and text, the same shape that readIndividualItems walks in a reply. The readers check the
 * smallest acceptable length before they touch the output, so a body refused there leaves it as it
 * was. Nothing is kept between calls.
 */
#include "services/IndividualRecords.h"

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/TextUtility.h"

namespace individual_records {

namespace {

using framework::ByteReader;
using framework::ByteWriter;

// The least a body or item must hold before it is read: an item head is u16 size plus u16 type, 4
// bytes; a spreader head is i32 plus i64, 12 bytes.
constexpr std::size_t kItemHeadSize = 4;
constexpr std::size_t kIndividualHeadSize = 4;
constexpr std::size_t kOperateHeadSize = 4;
constexpr std::size_t kSpreaderHeadSize = 12;
constexpr std::size_t kSpreaderTextWidth = 32;
constexpr std::size_t kRecordTextWidth = 60;

constexpr uint16_t kItemHeadHttp = 10;
constexpr uint16_t kItemIp = 11;
constexpr uint16_t kItemChannel = 12;
// An item longer than its limit is skipped whole, not cut; a size equal to the limit is still
// taken.
constexpr std::size_t kIpItemLimit = 32;
constexpr std::size_t kHeadHttpItemLimit = 256;
constexpr std::size_t kChannelItemLimit = 32;

// A field without a zero byte yields all N bytes. The view points into the field, so the record
// must outlive it.
template <std::size_t N>
std::string_view fieldText(const char (&field)[N]) {
    const auto* end = std::find(field, field + N, '\0');
    return std::string_view(field, static_cast<std::size_t>(end - field));
}

struct ModifyField {
    std::string_view text;
    uint16_t type;
};

// The text fields in record order, with their item types.
std::vector<ModifyField> modifyFields(const tagModifyIndividual& r) {
    return {{fieldText(r.szNickName), 1},    {fieldText(r.szUnderWrite), 3},
            {fieldText(r.szItemText2), 2},   {fieldText(r.szItemText8), 8},
            {fieldText(r.szItemText6), 6},   {fieldText(r.szPhoneNumber), 7},
            {fieldText(r.szItemText4), 4},   {fieldText(r.szItemText5), 5},
            {fieldText(r.szItemText9), 9},   {fieldText(r.szHeadHttp), 10},
            {fieldText(r.szUserChannel), 12}};
}

void writePassword(ByteWriter& writer, const char (&password)[kPasswordSize]) {
    writer.bytes(password, kPasswordSize);
}

// Writes a fixed field of `width` bytes, cut on a character boundary. A terminated field
// keeps room for its zero byte; an unterminated one may fill the whole width.
void writeField(ByteWriter& writer, std::string_view text, std::size_t width, bool terminated) {
    // With width 60 and a terminator, at most 59 text bytes go out and at least one zero follows;
    // an unterminated field of 32 may be all text.
    const std::string cut = cutText(text, terminated ? width - 1 : width);
    writer.bytes(cut.data(), cut.size()).zeros(width - cut.size());
}

// The text of an item: its bytes up to the first zero.
std::string itemText(ByteReader& reader, std::size_t size) {
    return reader.fixedText(size);
}

// The caller has checked that size bytes remain. A repeated item replaces the earlier text, and a
// known item of size 0 still counts as carried.
void takeItem(IndividualItems& out, uint16_t type, uint16_t size, ByteReader& reader) {
    if (type == kItemIp && size <= kIpItemLimit) {
        out.ip = itemText(reader, size);
    } else if (type == kItemHeadHttp && size <= kHeadHttpItemLimit) {
        out.headHttp = itemText(reader, size);
    } else if (type == kItemChannel && size <= kChannelItemLimit) {
        out.channel = itemText(reader, size);
    } else {
        // An unknown or oversized item must still be stepped over, or the next item head would be
        // read from the middle of this one.
        reader.skip(size);
        return;
    }
    out.carriedItem = true;
}

}  // namespace

// Plain ASCII counts as UTF-8. So does a GB2312 text whose bytes happen to form valid UTF-8, which
// is then cut by UTF-8 characters.
std::string cutText(std::string_view text, std::size_t maxBytes) {
    if (utility::isValidUtf8(text)) {
        return utility::cutUtf8(text, maxBytes);
    }
    return utility::cutGb2312(text, maxBytes);
}

std::vector<uint8_t> modifyRequest(const tagModifyIndividual& record, uint32_t userId,
                                   const char (&password)[kPasswordSize]) {
    ByteWriter writer(kModifyHeaderSize + 64);
    // The header takes 1 + 4 + 33 = 38 bytes. The gender goes out every time, even when no item
    // follows.
    writer.u8(record.cbGender).u32(userId);
    writePassword(writer, password);
    std::size_t itemBytes = 0;
    for (const ModifyField& field : modifyFields(record)) {
        if (field.text.empty()) {
            continue;
        }
        // The head counts towards the limit: a 6-byte nickname uses 10 bytes. An item that would
        // go over is left out whole, and the later ones are still tried.
        if (itemBytes + kItemHeadSize + field.text.size() > kModifyItemsLimit) {
            continue;
        }
        // The size covers the text alone, without head or zero byte. The widest field has 256
        // bytes, so the cast loses nothing.
        writer.u16(static_cast<uint16_t>(field.text.size())).u16(field.type);
        writer.bytes(field.text.data(), field.text.size());
        itemBytes += kItemHeadSize + field.text.size();
    }
    return writer.take();
}

std::vector<uint8_t> spreaderRequest(uint32_t userId, const char (&password)[kPasswordSize],
                                     std::string_view text) {
    // 4 + 33 + 32 = 69 bytes, the fixed length of this request.
    ByteWriter writer(kSpreaderRequestSize);
    writer.u32(userId);
    writePassword(writer, password);
    writeField(writer, text, kSpreaderTextWidth, false);
    return writer.take();
}

std::vector<uint8_t> recordRequest(uint32_t recordId, std::string_view text) {
    ByteWriter writer(kRecordRequestSize);
    writer.u32(recordId);
    writeField(writer, text, kRecordTextWidth, true);
    return writer.take();
}

bool readIndividualItems(const void* data, int size, IndividualItems& out) {
    // A negative size becomes 0 and fails the length check, instead of turning into a huge
    // unsigned count.
    ByteReader reader(data, size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!reader.has(kIndividualHeadSize)) {
        ZK_LOGW("CGPIndividualMission: individual items of %d bytes refused", size);
        return false;
    }
    out = IndividualItems{};
    out.dwUserID = reader.u32();
    // Ends at type 0, at a remainder shorter than an item head, or at an item that overruns the
    // body. Items taken before that stay valid and the result is still true, so a body of 4 bytes
    // gives a user id and no items.
    while (reader.has(kItemHeadSize)) {
        const uint16_t itemSize = reader.u16();
        const uint16_t type = reader.u16();
        if (type == 0) {
            break;
        }
        if (!reader.has(itemSize)) {
            ZK_LOGW("CGPIndividualMission: item %u of %u bytes runs past the body", type, itemSize);
            break;
        }
        takeItem(out, type, itemSize, reader);
    }
    return true;
}

bool readAccountInfo(const void* data, int size, CMD_GP_UserAccountInfo& out) {
    ByteReader reader(data, size > 0 ? static_cast<std::size_t>(size) : 0);
    // The reads below follow the wire order and add up to this size: 67 bytes up to the texts, 32
    // + 64 + 32 of text, then 8 + 8 + 1. Bytes beyond 212 are ignored.
    if (!reader.has(CMD_GP_UserAccountInfo::kWireSize)) {
        ZK_LOGW("CGPIndividualMission: account information of %d bytes refused", size);
        return false;
    }
    out = CMD_GP_UserAccountInfo{};
    out.wValue16 = reader.u16();
    out.dwUserID = reader.u32();
    out.dwGameID = reader.u32();
    reader.bytes(out.cbBytes10, sizeof(out.cbBytes10));
    out.dwValue32 = reader.u32();
    reader.bytes(out.cbBytes26, sizeof(out.cbBytes26));
    out.dwSpreaderFlag = reader.u32();
    reader.bytes(out.cbBytes34, sizeof(out.cbBytes34));
    // The wire width is one less than the field's size, which leaves the last byte for the
    // terminating zero.
    framework::setFixedText(out.szAccounts, reader.fixedText(sizeof(out.szAccounts) - 1));
    framework::setFixedText(out.szNickName, reader.fixedText(sizeof(out.szNickName) - 1));
    framework::setFixedText(out.szLogonIp, reader.fixedText(sizeof(out.szLogonIp) - 1));
    out.lUserScore = reader.i64();
    out.lUserInsure = reader.i64();
    out.cbGender = reader.u8();
    return reader.ok();
}

bool readOperateResult(const void* data, int size, OperateResult& out) {
    ByteReader reader(data, size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!reader.has(kOperateHeadSize)) {
        ZK_LOGW("CGPIndividualMission: operate result of %d bytes refused", size);
        return false;
    }
    out.code = reader.i32();
    out.text = reader.restText();
    return true;
}

bool readSpreaderResult(const void* data, int size, SpreaderResult& out) {
    ByteReader reader(data, size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!reader.has(kSpreaderHeadSize)) {
        ZK_LOGW("CGPIndividualMission: spreader result of %d bytes refused", size);
        return false;
    }
    out.result = reader.i32();
    out.score = reader.i64();
    out.text = reader.restText();
    return true;
}

}  // namespace individual_records
