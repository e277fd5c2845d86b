#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/CallMission.h"
#include "services/RecordStream.h"

// The private-room records of a user (main 3, subs 550 and 551), stream coded. The client
// gives the words, lists, blocks and texts no meaning; it decodes them and hands them on.

// One game of a room.
struct tagPrivateRandRecordChild {
    uint32_t dwWord1 = 0;
    uint32_t dwWord2 = 0;
    uint32_t dwWord3 = 0;
    uint32_t dwWord4 = 0;
    std::vector<int32_t> kNumbers;
    RecordStream::Block kBlock{};
    std::vector<uint8_t> kBytes;
    std::string kText;
};

// One private room's total record.
struct tagPrivateRandTotalRecord {
    uint32_t dwWord1 = 0;
    uint32_t dwWord2 = 0;
    uint32_t dwWord3 = 0;
    uint32_t dwWord4 = 0;
    std::vector<int32_t> kNumbers1;
    std::vector<int32_t> kNumbers2;
    std::vector<std::string> kTexts;
    RecordStream::Block kBlock{};
    std::string kText;
    std::vector<tagPrivateRandRecordChild> kChildren;
};

// The list reply (550).
struct tagPrivateRandTotalRecordList {
    uint32_t dwValue = 0;
    std::vector<tagPrivateRandTotalRecord> kRecords;
};

// Decode as far as the body goes. A record (or child) begins only where the body still holds
// its first word, so a count larger than the body holds adds no records beyond it; one that
// the body cuts short is kept with what it read.
tagPrivateRandTotalRecordList decodeGameRecordList(const void* data, int size);
tagPrivateRandTotalRecord decodeTotalRecord(const void* data, int size);

class CGGameRecordSink {
public:
    virtual ~CGGameRecordSink() = default;
    virtual void onGPBackGameRecordList(tagPrivateRandTotalRecordList* list) { (void)list; }
    virtual void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* record) { (void)record; }
};

// Asks the plaza for a user's rooms and for one room's total record. Every reply closes the
// connection before the sink hears of it; a later call connects again.
class CGPGameRecordMission : public framework::CallMission {
public:
    CGPGameRecordMission(const char* address, int port);

    void setMissionSink(CGGameRecordSink* sink) { m_pSink = sink; }

    void GetGameRecordList(int userId);
    void GetPrivateRandTotalRecord(int id);

private:
    void Net_GetGameRecordList(void* data, int size);
    void Net_PrivateRandTotalRecord(void* data, int size);

    CGGameRecordSink* m_pSink = nullptr;
};
