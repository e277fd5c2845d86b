#include "services/UserInfo.h"

namespace {

constexpr std::size_t kPlayersPerRoom = 3;

// Entry i of a vector, or the empty value when the vector is shorter.
template <class T>
T entryOr(const std::vector<T>& values, std::size_t i) {
    return i < values.size() ? values[i] : T{};
}

// The entries of one room's three players, as far as the vector reaches.
template <class T>
void appendPlayers(std::vector<T>& out, std::vector<T>& values, std::size_t first) {
    for (std::size_t i = first; i < first + kPlayersPerRoom && i < values.size(); ++i) {
        out.push_back(std::move(values[i]));
    }
}

}  // namespace

void UserInfo::initSumRecord(DBO_GP_RoomUserSumRecord record) {
    clearSumRecord();
    const std::size_t rows = record.kGameID.size() / kPlayersPerRoom;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t first = r * kPlayersPerRoom;
        auto row = std::make_unique<RoomUserSumRecord>();
        row->iGameID = record.kGameID[first];
        row->kTime = entryOr(record.kTime, first);
        appendPlayers(row->kNickName, record.kNickName, first);
        appendPlayers(row->kScore, record.kScore, first);
        addSumRecord(std::move(row));
    }
}

void UserInfo::initSingleRecord(DBO_GP_RoomUserSingleRecord record) {
    clearSingleRecord();
    const std::size_t rows = record.kID.size() / kPlayersPerRoom;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t first = r * kPlayersPerRoom;
        auto row = std::make_unique<RoomUserSingleRecord>();
        row->wValue = entryOr(record.kValue, first);
        row->iID = record.kID[first];
        row->kText1 = entryOr(record.kText1, first);
        row->kText2 = entryOr(record.kText2, first);
        appendPlayers(row->kScore, record.kScore, first);
        appendPlayers(row->kNickName, record.kNickName, first);
        addSingleRecord(std::move(row));
    }
}
