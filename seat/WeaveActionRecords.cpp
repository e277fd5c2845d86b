/*
 * Decodes the bodies of the weave-action messages into their structs. Each public reader passes
 * its record and a lambda of field reads to one shared template, which checks the size before the
 * reads and the reader's state after them. The order of reads in a lambda is the wire layout, so
 * it has to follow the order of the struct's fields.
 */
#include "seat/WeaveActionRecords.h"

#include "platform/framework/ByteStream.h"

namespace {

// A record of exactly its packed size, read field by field by `fill`; `record` changes only
// when the whole read succeeds.
template <class Record, class Fill>
bool readExact(const void* data, std::size_t size, Record& record, Fill fill) {
    // The structs are packed, so sizeof is the wire size: 2 + 1 + 4 + 2 = 9 bytes for a wei. A
    // longer body is refused just like a shorter one.
    if (size != sizeof(Record)) {
        return false;
    }
    framework::ByteReader reader(data, size);
    Record read{};
    fill(reader, read);
    if (!reader.ok()) {
        return false;
    }
    record = read;
    return true;
}

}  // namespace

bool readUserTiCard(const void* data, std::size_t size, CMD_S_UserTiCard& record) {
    return readExact(data, size, record, [](framework::ByteReader& reader, CMD_S_UserTiCard& read) {
        read.wActionUser = reader.u16();
        read.cbActionCard = reader.u8();
        read.cbRemoveCount = reader.u8();
        read.wActionExtra = reader.u16();
        read.cbTurnFlag = reader.u8();
        read.isHaveTwo = reader.u8();
    });
}

bool readUserPaoCard(const void* data, std::size_t size, CMD_S_UserPaoCard& record) {
    return readExact(data, size, record,
                     [](framework::ByteReader& reader, CMD_S_UserPaoCard& read) {
                         read.wActionUser = reader.u16();
                         read.cbActionCard = reader.u8();
                         read.cbRemoveCount = reader.u8();
                         read.wActionExtra = reader.u16();
                     });
}

bool readUserWeiCard(const void* data, std::size_t size, CMD_S_UserWeiCard& record) {
    return readExact(data, size, record,
                     [](framework::ByteReader& reader, CMD_S_UserWeiCard& read) {
                         read.wActionUser = reader.u16();
                         read.cbActionCard = reader.u8();
                         // Four bytes wide, because the kan kind 0x10000 does not fit in 16 bits.
                         read.wActionOperate = reader.u32();
                         read.wActionExtra = reader.u16();
                     });
}

bool readUserChiCard(const void* data, std::size_t size, CMD_S_UserChiCard& record) {
    return readExact(data, size, record,
                     [](framework::ByteReader& reader, CMD_S_UserChiCard& read) {
                         read.wActionUser = reader.u16();
                         read.cbActionCard = reader.u8();
                         read.cbChiCount = reader.u8();
                         // All nine codes are read whatever cbChiCount says: unused groups still
                         // take their place on the wire, and skipping them would shift
                         // wActionExtra.
                         for (auto& group : read.cbChiCardData) {
                             for (uint8_t& card : group) {
                                 card = reader.u8();
                             }
                         }
                         read.wActionExtra = reader.u16();
                     });
}
