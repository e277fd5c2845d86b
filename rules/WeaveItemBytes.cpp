/*
 * Converts a weave record between its struct and its 23 message bytes, one field at a time at
 * fixed offsets. The reader and the writer share those offsets and low-byte-first helpers, so a
 * change to one side has to be made on the other too.
 */
#include "rules/WeaveItemBytes.h"

namespace {

uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p) {
    // Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void writeU16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void writeU32(uint8_t* p, uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        p[k] = static_cast<uint8_t>(value >> (8 * k));
    }
}

}  // namespace

bool readWeaveItem(const uint8_t* data, size_t size, tagWeaveItem& item) {
    if (data == nullptr || size < kWeaveItemByteCount) {
        return false;
    }
    tagWeaveItem read{};
    // Several fields start at odd offsets (5, 7, 11, 15), so the helpers work on single bytes and
    // need no alignment.
    read.dwWeaveKind = readU32(data + 0);
    read.cbCardCount = data[4];
    read.cbCenterCard = readU16(data + 5);
    for (int k = 0; k < 4; ++k) {
        read.cbCardData[k] = data[7 + k];
    }
    read.dwSecondKind = readU32(data + 11);
    read.wExtra1 = readU16(data + 15);
    read.wExtra2 = readU16(data + 17);
    read.cbExtra3 = data[19];
    read.cbWeaveHuXi = data[20];
    read.cbHasHuCard = data[21];
    read.cbHuCard = data[22];
    item = read;
    return true;
}

bool writeWeaveItem(const tagWeaveItem& item, uint8_t* data, size_t size) {
    if (data == nullptr || size < kWeaveItemByteCount) {
        return false;
    }
    writeU32(data + 0, item.dwWeaveKind);
    data[4] = item.cbCardCount;
    writeU16(data + 5, item.cbCenterCard);
    for (int k = 0; k < 4; ++k) {
        data[7 + k] = item.cbCardData[k];
    }
    writeU32(data + 11, item.dwSecondKind);
    writeU16(data + 15, item.wExtra1);
    writeU16(data + 17, item.wExtra2);
    data[19] = item.cbExtra3;
    data[20] = item.cbWeaveHuXi;
    data[21] = item.cbHasHuCard;
    data[22] = item.cbHuCard;
    return true;
}
