/*
 * Requests private-room records and decodes the nested replies: a list holds records, and a record
 * holds children. Both replies share `readRecord`, so a change to the record layout reaches the
 * list and the single record together. The handlers decode into a local, stop the connection and
 * then lend the result to the sink.
 */
#include "services/CGPGameRecordMission.h"

#include "platform/framework/ByteStream.h"
#include "services/PlazaUserService.h"

namespace {

using plaza_user_service::kMainUserService;

constexpr int kSubRecordList = 550;
constexpr int kSubTotalRecord = 551;
constexpr std::size_t kWordSize = 4;

// A counted run of records: none for a count of 0 or less, and none that would begin beyond
// the body.
template <class Record, class Decode>
std::vector<Record> readRecords(RecordStream& stream, Decode decode) {
    // The count comes from the body and nothing is reserved from it, so a huge count in a short
    // body costs no memory. With a count of 3 and only 2 bytes left after the first record, the
    // loop ends with one record.
    const int32_t count = stream.signedWord();
    std::vector<Record> out;
    for (int32_t i = 0; i < count; ++i) {
        if (stream.dry() || stream.remaining() < kWordSize) {
            break;
        }
        out.push_back(decode(stream));
    }
    return out;
}

// The reads follow the wire, not the field numbers: words 3 and 4 open a child, words 1 and 2
// close it. Each read moves the shared stream on, so their order must stay.
tagPrivateRandRecordChild readChild(RecordStream& stream) {
    tagPrivateRandRecordChild child;
    child.dwWord3 = stream.word();
    child.dwWord4 = stream.word();
    child.kNumbers = stream.i32Vector();
    child.kBytes = stream.byteList();
    child.kBlock = stream.block();
    child.kText = stream.text();
    child.dwWord1 = stream.word();
    child.dwWord2 = stream.word();
    return child;
}

tagPrivateRandTotalRecord readRecord(RecordStream& stream) {
    tagPrivateRandTotalRecord record;
    record.dwWord3 = stream.word();
    // `kNumbers2` comes before the texts and `kNumbers1` after them; both are the same type, so
    // the compiler would not notice a swap.
    record.kNumbers2 = stream.i32Vector();
    record.kTexts = stream.textVector();
    record.kNumbers1 = stream.i32Vector();
    record.kBlock = stream.block();
    // The children sit in the middle of the record, and its last words and text are read from
    // where the last child ended. A child read wrongly therefore spoils the rest of this record
    // and the records after it.
    record.kChildren = readRecords<tagPrivateRandRecordChild>(stream, readChild);
    record.dwWord4 = stream.word();
    record.kText = stream.text();
    record.dwWord1 = stream.word();
    record.dwWord2 = stream.word();
    return record;
}

}  // namespace

tagPrivateRandTotalRecordList decodeGameRecordList(const void* data, int size) {
    RecordStream stream(data, size);
    tagPrivateRandTotalRecordList list;
    // This word and the record count that follows stand only in the list reply; a total record
    // reply starts directly with the record.
    list.dwValue = stream.word();
    list.kRecords = readRecords<tagPrivateRandTotalRecord>(stream, readRecord);
    return list;
}

tagPrivateRandTotalRecord decodeTotalRecord(const void* data, int size) {
    RecordStream stream(data, size);
    return readRecord(stream);
}

CGPGameRecordMission::CGPGameRecordMission(const char* address, int port)
    : CallMission("CGPGameRecordMission", address, port) {
    addNetCall(
        kSubRecordList, [this](void* data, int size) { Net_GetGameRecordList(data, size); },
        "Net_GetGameRecordList");
    addNetCall(
        kSubTotalRecord, [this](void* data, int size) { Net_PrivateRandTotalRecord(data, size); },
        "Net_PrivateRandTotalRecord");
}

void CGPGameRecordMission::GetGameRecordList(int userId) {
    addLinkCall([this, userId] {
        const std::vector<uint8_t> body =
            framework::ByteWriter().u32(static_cast<uint32_t>(userId)).take();
        send(kMainUserService, kSubRecordList, body.data(), static_cast<int>(body.size()));
    });
}

void CGPGameRecordMission::GetPrivateRandTotalRecord(int id) {
    addLinkCall([this, id] {
        // The body is 8 bytes, a zero word and then the id; the list request is the 4-byte user id
        // alone.
        const std::vector<uint8_t> body =
            framework::ByteWriter().u32(0).u32(static_cast<uint32_t>(id)).take();
        send(kMainUserService, kSubTotalRecord, body.data(), static_cast<int>(body.size()));
    });
}

void CGPGameRecordMission::Net_GetGameRecordList(void* data, int size) {
    tagPrivateRandTotalRecordList list = decodeGameRecordList(data, size);
    stop();
    if (m_pSink != nullptr) {
        // The pointer is to a local, valid only during the call.
        m_pSink->onGPBackGameRecordList(&list);
    }
}

void CGPGameRecordMission::Net_PrivateRandTotalRecord(void* data, int size) {
    tagPrivateRandTotalRecord record = decodeTotalRecord(data, size);
    stop();
    if (m_pSink != nullptr) {
        m_pSink->onGPBackGameTotalRecord(&record);
    }
}
