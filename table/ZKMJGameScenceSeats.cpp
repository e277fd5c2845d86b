// The table scene's seats: which seat view a chair has, users entering and leaving, and the
// head poll.

#include "platform/engine/Log.h"
#include "seat/ZKMJPlayer.h"
#include "services/NoticeMsg.h"
#include "services/UserInfo.h"
#include "table/ZKMJGameScence.h"

namespace {

// (chair - local chair + 3) mod 3, kept in 0..2 for any chair: a local chair of 0xFFFF (a
// user not seated) must still name a seat, never an index outside the three.
int viewIndexOf(int chair, int localChair) {
    const int index = (chair - localChair + 3) % 3;
    return index < 0 ? index + 3 : index;
}

}  // namespace

ZKMJPlayer* ZKMJGameScence::getPlayerByChairID(int chair) const {
    IClientUserItem* own = m_pSelfPlayer->getUserItem();
    if (own == nullptr) {
        return m_pSelfPlayer;
    }
    return m_pPlayers[static_cast<std::size_t>(viewIndexOf(chair, own->GetChairID()))];
}

ZKMJPlayer* ZKMJGameScence::getSeatByViewIndex(int viewIndex) const {
    if (viewIndex < 0 || viewIndex >= 3) {
        return nullptr;
    }
    return m_pPlayers[static_cast<std::size_t>(viewIndex)];
}

GamePlayer* ZKMJGameScence::CreatePlayer(IClientUserItem* item) {
    if (item == nullptr) {
        return nullptr;
    }
    if (item->GetUserID() == UserInfo::getInstance()->getUserID()) {
        m_pSelfPlayer->setUserItem(item);
        return m_pSelfPlayer;
    }
    // Another player never takes the local seat: a chair that is no seat, or the local
    // player's own chair, names no place for him.
    const uint16_t chair = item->GetChairID();
    ZKMJPlayer* seat = getPlayerByChairID(chair);
    if (!game_records::isChair(chair) || seat == m_pSelfPlayer) {
        ZK_LOGW("ZKMJGameScence: no seat for a player at chair %u", static_cast<unsigned>(chair));
        return nullptr;
    }
    seat->setUserItem(item);
    return seat;
}

// Seat views live as long as the table.
void ZKMJGameScence::DeletePlayer(GamePlayer*) {}

void ZKMJGameScence::upSelfPlayerInfo() {
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->upPlayerInfo();
    }
}

void ZKMJGameScence::OnEventUserLeave(IClientUserItem* item, bool lookon) {
    if (getGamePlayerByUserItem(item) == nullptr) {
        return;
    }
    // After the match, and while the connection comes back, a seat keeps its player: the
    // summary still names him, and a reconnect brings him back.
    if (m_bPrivateEnd != 0 || m_bReconnecting != 0) {
        return;
    }
    GameBase::OnEventUserLeave(item, lookon);
    // The card-info panel and the invitation follow how many seats are taken: a leave or a
    // stand-up changes that as much as a status change does.
    updateCardInfo(false);
}

void ZKMJGameScence::OnEventUserStatus(GamePlayer* seat) {
    updateCardInfo(false);
    ZK_LOGD("ZKMJGameScence::OnEventUserStatus = %d  chair = %d", seat ? seat->GetUserStatus() : 0,
            seat ? seat->GetChairID() : 0);
}

void ZKMJGameScence::updatePlayerHead(float) {
    bool allComplete = true;
    for (ZKMJPlayer* seat : m_pPlayers) {
        if (seat->getUserItem() == nullptr) {
            allComplete = false;
            continue;
        }
        if (seat->GetHeadHttp().empty()) {
            // One query a second at most: the first seat still without an address.
            m_kIndividualMission.query(static_cast<int>(seat->GetUserID()), false);
            return;
        }
    }
    if (!allComplete) {
        return;
    }
    unschedule(kHeadScheduleKey);
    NoticeMsg::getInstance()->ShowTopMsg("Head is Ok");
}
