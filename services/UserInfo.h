#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/FvSingleton.h"
#include "services/RoomUserRecords.h"

// One room of the player's record history.
struct RoomUserSumRecord {
    int32_t iGameID = 0;
    std::string kTime;
    std::vector<int64_t> kScore;         // the players' scores, in the reply's order
    std::vector<std::string> kNickName;  // wire code page, as the reply carries them
    int32_t iPlayerCount = 3;
};

// One game of a room.
struct RoomUserSingleRecord {
    uint16_t wValue = 0;
    int32_t iID = 0;
    std::string kText1;
    std::string kText2;
    std::vector<int64_t> kScore;
    std::vector<std::string> kNickName;
    int32_t iPlayerCount = 3;
};

// The logged-in user singleton. This part holds the rows of the record history, which the
// individual mission's record replies rebuild.
class UserInfo : public FvSingleton<UserInfo> {
public:
    using SumRecords = std::vector<std::unique_ptr<RoomUserSumRecord>>;
    using SingleRecords = std::vector<std::unique_ptr<RoomUserSingleRecord>>;

    UserInfo() = default;
    virtual ~UserInfo() = default;

    // Rebuild the rows from a decoded reply: one row per complete group of three entries of
    // the reply's id vector.
    void initSumRecord(DBO_GP_RoomUserSumRecord record);
    void initSingleRecord(DBO_GP_RoomUserSingleRecord record);

    void addSumRecord(std::unique_ptr<RoomUserSumRecord> row) {
        m_kSumRecord.push_back(std::move(row));
    }
    void addSingleRecord(std::unique_ptr<RoomUserSingleRecord> row) {
        m_kSingleRecord.push_back(std::move(row));
    }
    void clearSumRecord() { m_kSumRecord.clear(); }
    void clearSingleRecord() { m_kSingleRecord.clear(); }

    const SumRecords& getSumRecord() const { return m_kSumRecord; }
    const SingleRecords& getSingleRecord() const { return m_kSingleRecord; }

    // The lobby flag: 0 the next screen after start-up or a lost connection is the login
    // scene, 1 the player is in and the lobby is shown. The room connection manager writes it
    // when an attached table leaves.
    int m_iLobbyState = 0;

private:
    SumRecords m_kSumRecord;
    SingleRecords m_kSingleRecord;
};
