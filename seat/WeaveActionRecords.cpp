#include "seat/WeaveActionRecords.h"

#include "platform/framework/ByteStream.h"

bool readUserTiCard(const void* data, std::size_t size, CMD_S_UserTiCard& record) {
    if (size != sizeof(CMD_S_UserTiCard)) {
        return false;
    }
    framework::ByteReader reader(data, size);
    CMD_S_UserTiCard read;
    read.wActionUser = reader.u16();
    read.cbActionCard = reader.u8();
    read.cbRemoveCount = reader.u8();
    read.wActionExtra = reader.u16();
    read.cbTurnFlag = reader.u8();
    read.isHaveTwo = reader.u8();
    if (!reader.ok()) {
        return false;
    }
    record = read;
    return true;
}

bool readUserPaoCard(const void* data, std::size_t size, CMD_S_UserPaoCard& record) {
    if (size != sizeof(CMD_S_UserPaoCard)) {
        return false;
    }
    framework::ByteReader reader(data, size);
    CMD_S_UserPaoCard read;
    read.wActionUser = reader.u16();
    read.cbActionCard = reader.u8();
    read.cbRemoveCount = reader.u8();
    read.wActionExtra = reader.u16();
    if (!reader.ok()) {
        return false;
    }
    record = read;
    return true;
}

bool readUserWeiCard(const void* data, std::size_t size, CMD_S_UserWeiCard& record) {
    if (size != sizeof(CMD_S_UserWeiCard)) {
        return false;
    }
    framework::ByteReader reader(data, size);
    CMD_S_UserWeiCard read;
    read.wActionUser = reader.u16();
    read.cbActionCard = reader.u8();
    read.wActionOperate = reader.u32();
    read.wActionExtra = reader.u16();
    if (!reader.ok()) {
        return false;
    }
    record = read;
    return true;
}

bool readUserChiCard(const void* data, std::size_t size, CMD_S_UserChiCard& record) {
    if (size != sizeof(CMD_S_UserChiCard)) {
        return false;
    }
    framework::ByteReader reader(data, size);
    CMD_S_UserChiCard read;
    read.wActionUser = reader.u16();
    read.cbActionCard = reader.u8();
    read.cbChiCount = reader.u8();
    for (auto& group : read.cbChiCardData) {
        for (uint8_t& card : group) {
            card = reader.u8();
        }
    }
    read.wActionExtra = reader.u16();
    if (!reader.ok()) {
        return false;
    }
    record = read;
    return true;
}
