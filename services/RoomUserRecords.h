#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The plaza's record-history replies (main 3), stream coded. The vectors are parallel and
// grouped in threes: entries 3k to 3k + 2 belong to the k-th room (or game) and stand for its
// three players. Texts are in the wire code page, as received.

// Reply 306: one summary per private room the user played.
struct DBO_GP_RoomUserSumRecord {
    std::vector<int32_t> kGameID;        // the room id of the entry
    std::vector<std::string> kTime;      // the room's time text
    std::vector<int64_t> kScore;         // the player's score in that room
    std::vector<std::string> kNickName;  // the player's nickname
};

// Reply 307: one entry per game of a room.
struct DBO_GP_RoomUserSingleRecord {
    std::vector<uint16_t> kValue;  // a 16-bit value of the entry, carried as it is
    std::vector<int32_t> kID;      // a 32-bit id of the entry
    std::vector<std::string> kText1;
    std::vector<std::string> kText2;
    std::vector<int64_t> kScore;
    std::vector<std::string> kNickName;
};

// Decodes as far as the body goes; a short or broken body gives short or empty vectors.
DBO_GP_RoomUserSumRecord decodeRoomUserSumRecord(const void* data, int size);
DBO_GP_RoomUserSingleRecord decodeRoomUserSingleRecord(const void* data, int size);
