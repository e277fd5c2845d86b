// The end of a private-room match at the table: the summary layer with its ranking, and the
// per-game record that the game result opens.

#include <algorithm>
#include <array>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "seat/ZKMJPlayer.h"
#include "table/GameEndLayer.h"
#include "table/GameRecord.h"
#include "table/ZKMJGameScence.h"

namespace {

struct RankedRow {
    ZKMJPlayer* seat = nullptr;
    GameEndLayer::tagPlayerInfo row;
};

// The summary's order: highest total first; equal totals never swap, so tied players keep
// their chair order.
void rankByScore(std::array<RankedRow, 3>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RankedRow& a, const RankedRow& b) { return a.row.score > b.row.score; });
}

}  // namespace

void ZKMJGameScence::OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) {
    m_bPrivateEnd = 1;
    // The room's kind at its end decides the summary: a room info that comes after it changes
    // the table's kind, not what that match owes the player.
    m_cbEndedGameType = m_cbGameType;
    // While a game result is pending or shown, its ready (or its time-out) opens the summary;
    // otherwise it opens now, also when the end comes after the last result was dismissed.
    if (m_bWinLayerShow != 0) {
        return;
    }
    showGameEndLayer();
}

GameEndLayer::tagPlayerInfo ZKMJGameScence::summaryRowOfChair(int chair) const {
    auto byteAt = [this](std::size_t offset) { return static_cast<int32_t>(m_pUpdateData[offset]); };
    auto intAt = [this](std::size_t offset) {
        framework::ByteReader reader(m_pUpdateData + offset, 4);
        return reader.i32();
    };
    const auto c = static_cast<std::size_t>(chair);
    GameEndLayer::tagPlayerInfo row;
    row.name = getPlayerByChairID(chair)->GetNickName();
    row.score = intAt(4 * c);
    row.pinghu = byteAt(12 + c);
    row.zimo = byteAt(15 + c);
    row.dianpao = byteAt(18 + c);
    row.fanxing = intAt(21 + 4 * c);
    row.tianhu = byteAt(33 + c);
    row.dihu = byteAt(36 + c);
    row.sanLongWuKan = byteAt(39 + c);
    return row;
}

void ZKMJGameScence::showGameEndLayer() {
    if (m_cbEndedGameType == 1) {
        return;
    }
    // One summary at a time: a second call must not stack another over it.
    if (getChildByTag(kMatchSummaryTag) != nullptr) {
        return;
    }
    GameEndLayer* summary = GameEndLayer::create(this);
    if (summary == nullptr) {
        return;
    }
    addChild(summary, 0, kMatchSummaryTag);
    moveLife(GameLifeCycle::Event::RoomEnd);
    std::array<RankedRow, 3> ranked;
    for (int chair = 0; chair < 3; ++chair) {
        ranked[static_cast<std::size_t>(chair)] = {getPlayerByChairID(chair), summaryRowOfChair(chair)};
    }
    rankByScore(ranked);
    ZKMJPlayer* seats[3] = {};
    GameEndLayer::tagPlayerInfo rows[3];
    for (std::size_t i = 0; i < 3; ++i) {
        seats[i] = ranked[i].seat;
        rows[i] = ranked[i].row;
    }
    summary->showGameEndInfo(seats, static_cast<int>(m_dwRoomNumber), gettimecurrent(true),
                             m_iPlayCount, rows, 3, static_cast<int>(m_dwCreatorUserID));
}

void ZKMJGameScence::keepGameScoresOfRoom(uint32_t roomNumber) {
    // Entering the table again mid-match (a rejoin) is the same room: its games stay on the
    // sheet. Another room starts a sheet of its own.
    if (roomNumber != m_dwScoresRoomNumber) {
        m_vecGameScores.clear();
        m_dwScoresRoomNumber = roomNumber;
    }
}

engine::Node* ZKMJGameScence::createGameRecord() {
    GameRecord* record = GameRecord::create();
    if (record == nullptr) {
        return nullptr;
    }
    // The sheet shows the games this table has seen, by chair, with the players' names.
    std::array<std::string, 3> names;
    int ownerColumn = -1;
    for (int chair = 0; chair < 3; ++chair) {
        ZKMJPlayer* seat = getPlayerByChairID(chair);
        const bool seated = seat->getUserItem() != nullptr && seat->GetChairID() == chair;
        names[static_cast<std::size_t>(chair)] = seated ? seat->GetNickName() : std::string();
        if (seated && seat->GetUserID() == m_dwCreatorUserID) {
            ownerColumn = chair;
        }
    }
    record->showCurrentRecord(names, m_vecGameScores, static_cast<int>(m_vecGameScores.size()),
                              ownerColumn);
    return record;
}
