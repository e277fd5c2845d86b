#pragma once

// The weave record as it travels in the game messages: 23 bytes, little-endian, fields in the
// order of tagWeaveItem. Messages are read field by field, never by casting a buffer.

#include <cstddef>
#include <cstdint>

#include "rules/GameLogicDefine.h"

inline constexpr size_t kWeaveItemByteCount = 23;

// False, with the record untouched, when fewer than 23 bytes are given.
bool readWeaveItem(const uint8_t* data, size_t size, tagWeaveItem& item);

// False, with nothing written, when fewer than 23 bytes of room are given.
bool writeWeaveItem(const tagWeaveItem& item, uint8_t* data, size_t size);
