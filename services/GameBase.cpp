/*
 * Keeps a game table's seats in step with the users of the room connection and passes messages and
 * voices on to the shared table services. User events find a seat by its user item, then create,
 * refresh or remove it; the own user's arrival also seats those already at the table. Individual
 * items are requested through a separate mission, whose answers come back to the table as its sink
 * and are written into the seat's user record. Seat objects are pooled and reused, so a removed
 * seat is not destroyed.
 */
#include "services/GameBase.h"

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/RoomServerConnection.h"
#include "platform/ui/ScriptValues.h"
#include "services/GameManagerBase.h"

namespace {

// Looks the connection up afresh on every call and gives null when there is no manager, so callers
// must check the result. The services receive the function itself rather than a pointer that could
// go stale.
framework::RoomServerConnection* roomConnection() {
    GameManagerBase* manager = GameManagerBase::pInstance();
    return manager ? manager->getRoomConnection() : nullptr;
}

}  // namespace

GameBase::GameBase()
    : m_kIndividualMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")),
      m_kServices(&roomConnection) {
    // The mission keeps a plain pointer to this table, which is why the destructor takes it back
    // first.
    m_kIndividualMission.setMissionSink(this);
}

// Unlike ExitGame, this empties the seat list without calling PlayerLeave or any other seat
// method. The services are detached last, when no seat can be found through the table any more.
GameBase::~GameBase() {
    m_kIndividualMission.setMissionSink(nullptr);
    // The table's own seats may be gone already: the room connection must not clear them.
    m_kSeats.clear();
    m_pSelfGamePlayer = nullptr;
    m_kServices.detachTable(this);
}

// Leaving -------------------------------------------------------------------------------------

void GameBase::ExitGame() {
    m_kServices.detachTable(this);
    clearInfo();
    m_kIndividualMission.stop();
    // The manager may be absent; the table has still been detached and emptied by then, and only
    // the disconnect is skipped.
    if (GameManagerBase* manager = GameManagerBase::pInstance()) {
        manager->disconnectServer();
    }
}

void GameBase::CloseGameClient() {
    m_bReconnecting = 0;
    ExitGame();
}

void GameBase::Button_ExitGameBase(engine::Node*, const ui::WidgetData*) {
    // When standUp() succeeds the table stays as it is for now. The own seat is then removed by
    // the later user event, not here.
    if (roomConnection() != nullptr && m_kServices.standUp()) {
        return;
    }
    // No connection to ask: the player is not kept at a table the server cannot release.
    ExitGame();
}

void GameBase::clearInfo() {
    // The list is copied because removeSeat takes entries out of m_kSeats while the loop runs.
    const std::vector<GamePlayer*> seats = m_kSeats.seats();
    for (GamePlayer* seat : seats) {
        removeSeat(seat);
    }
    m_kServices.clearVoice();
}

// Kernel events the table may replace ---------------------------------------------------------

bool GameBase::SetupGameClient() { return true; }
void GameBase::ResetGameClient() {}
void GameBase::OnGFTableMessage(const char*) {}
void GameBase::OnGFMatchInfo() {}
void GameBase::OnGFMatchWaitTips() {}
void GameBase::OnGFMatchResult() {}
void GameBase::OnEventLookonMode(void*, int) {}
bool GameBase::OnEventSceneMessage(uint8_t, bool, void*, int) {
    return true;
}
void GameBase::OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info*) {}
void GameBase::OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) {}
void GameBase::OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) {}
void GameBase::onGPAccountInfo(CMD_GP_UserAccountInfo*) {}

bool GameBase::OnEventGameMessage(int sub, void* data, int size) {
    // An override that does not call this version keeps the message from reaching the services.
    return m_kServices.OnEventGameMessage(sub, data, size);
}

// Users at the table ----------------------------------------------------------------------------

void GameBase::OnEventUserEnter(IClientUserItem* item, bool) {
    if (item == nullptr) {
        return;
    }
    // A repeated arrival of a seated user only refreshes the display, so no second seat is made
    // for the same user item.
    if (GamePlayer* seat = m_kSeats.byUserItem(item)) {
        seat->upPlayerInfo();
        return;
    }
    framework::RoomServerConnection* room = roomConnection();
    IClientUserItem* own = room ? room->GetMeUserItem() : nullptr;
    if (own == nullptr || item->GetTableID() != own->GetTableID() ||
        item->GetUserStatus() == US_LOOKON) {
        return;
    }
    if (item == own) {
        // The own seat pointer is set before the seat is listed, so upSelfPlayerInfo and the
        // seat's own callbacks already find it.
        m_pSelfGamePlayer = CreatePlayer(item);
        addGamePlayerToList(m_pSelfGamePlayer);
        upSelfPlayerInfo();
        seatUsersAlreadyAtTable(own);
        queryIndividual(own);
        return;
    }
    // Users who came before the own user are seated when the own user enters.
    if (m_pSelfGamePlayer != nullptr) {
        addGamePlayerToList(CreatePlayer(item));
    }
    queryIndividual(item);
}

void GameBase::seatUsersAlreadyAtTable(IClientUserItem* own) {
    framework::RoomServerConnection* room = roomConnection();
    for (int index = 0; room != nullptr; ++index) {
        // Indexes are walked from 0 up to the first null, which marks the end of the list. With
        // the own user at table 5 and users at tables 5, 3 and 5, the one at table 3 is skipped
        // and the walk goes on.
        IClientUserItem* user = room->GetUserItemByIndex(index);
        if (user == nullptr) {
            break;
        }
        if (user->GetTableID() != own->GetTableID() || user->GetUserStatus() == US_LOOKON) {
            continue;
        }
        queryIndividual(user);
        // The own user appears in this list too and already has a seat from OnEventUserEnter.
        if (user != own) {
            addGamePlayerToList(CreatePlayer(user));
        }
    }
}

void GameBase::queryIndividual(IClientUserItem* item) {
    if (m_bQueryIndividual != 0) {
        // Passing false keeps the mission's connection open after a reply, so the queries for
        // several users can share it.
        m_kIndividualMission.query(static_cast<int>(item->GetUserID()), false);
    }
}

void GameBase::OnEventUserLeave(IClientUserItem* item, bool) {
    if (GamePlayer* seat = m_kSeats.byUserItem(item)) {
        removeSeat(seat);
    }
}

// The order matters: the seat leaves the list and the own pointer is cleared first, so lookups no
// longer return it, while PlayerLeave still runs with the user item attached. The item is dropped
// before the seat goes back to the pool, so a pooled seat holds no user.
void GameBase::removeSeat(GamePlayer* seat) {
    m_kSeats.remove(seat);
    if (seat == m_pSelfGamePlayer) {
        m_pSelfGamePlayer = nullptr;
    }
    seat->PlayerLeave();
    seat->setUserItem(nullptr);
    DeletePlayer(seat);
}

void GameBase::OnEventUserScore(IClientUserItem* item, bool) {
    GamePlayer* seat = m_kSeats.byUserItem(item);
    if (seat == nullptr) {
        return;
    }
    seat->upPlayerInfo();
    if (seat == m_pSelfGamePlayer) {
        upSelfPlayerInfo();
    }
}

void GameBase::OnEventUserStatus(IClientUserItem* item, bool lookon) {
    if (item == nullptr) {
        return;
    }
    GamePlayer* seat = m_kSeats.byUserItem(item);
    const bool atOwnTable = sitsAtOwnTable(item);
    // The room server seats a user who is already in the room, and stands one up who stays
    // in it, by a status change alone: the table must see that as an arrival or a leave.
    if (seat == nullptr) {
        if (atOwnTable) {
            OnEventUserEnter(item, lookon);
        }
        return;
    }
    // A seated user who stands up, turns to looking on or moves to another table ends here. If the
    // own user is at table 4 and a seated user's table changes from 4 to 7, that user's seat is
    // removed.
    if (!atOwnTable) {
        OnEventUserLeave(item, lookon);
        return;
    }
    seat->upPlayerState();
    OnEventUserStatus(seat);
}

bool GameBase::sitsAtOwnTable(const IClientUserItem* item) const {
    framework::RoomServerConnection* room = roomConnection();
    const IClientUserItem* own = room ? room->GetMeUserItem() : nullptr;
    // Without a room connection or an own user the answer is false, so OnEventUserStatus then
    // treats a seated user as leaving.
    return own != nullptr && item->IsSeated() && !item->IsLookon() &&
           item->GetTableID() == own->GetTableID();
}

void GameBase::OnEventUserStatus(GamePlayer*) {}

void GameBase::OnEventUserAttrib(IClientUserItem* item, bool) {
    GamePlayer* seat = m_kSeats.byUserItem(item);
    if (seat != nullptr) {
        seat->upPlayerInfo();
    }
    if (seat == m_pSelfGamePlayer) {
        upSelfPlayerInfo();
    }
}

void GameBase::OnEventCustomFace(IClientUserItem* item, bool) {
    if (GamePlayer* seat = m_kSeats.byUserItem(item)) {
        seat->upPlayerInfo();
    }
}

void GameBase::onGPAccountInfoHttpIP(unsigned int userId, std::string ip, std::string headHttp) {
    // The answer arrives some time after the query, and the user may have left or never been
    // seated meanwhile; it is then logged and dropped.
    GamePlayer* seat = m_kSeats.byUserId(userId);
    tagUserInfo* record = seat ? seat->GetUserInfo() : nullptr;
    if (record == nullptr) {
        ZK_LOGD("GameBase: individual items of user %u without a seat dropped", userId);
        return;
    }
    framework::setFixedText(record->szLogonIp, ip);
    framework::setFixedText(record->szHeadHttp, headHttp);
    upSelfPlayerInfo();
}

// Seats ---------------------------------------------------------------------------------------

GamePlayer* GameBase::CreatePlayer(IClientUserItem* item) {
    // A pooled seat is taken before a new one is made. New seats are owned by m_kMadeSeats for the
    // table's lifetime, and the returned raw pointer stays valid when that vector grows, because
    // only the unique_ptr moves.
    if (GamePlayer* seat = m_kSeats.takeFromPool()) {
        seat->setUserItem(item);
        return seat;
    }
    m_kMadeSeats.push_back(std::make_unique<GamePlayer>(item));
    return m_kMadeSeats.back().get();
}

void GameBase::DeletePlayer(GamePlayer* seat) {
    // Nothing is freed here; the seat waits in the pool for the next CreatePlayer.
    m_kSeats.giveBack(seat);
}

void GameBase::addGamePlayerToList(GamePlayer* seat) {
    if (seat == nullptr) {
        return;
    }
    // The seat is listed before PlayerEnter runs, so code called from there can already look it
    // up.
    m_kSeats.add(seat);
    seat->PlayerEnter();
    seat->upPlayerInfo();
    seat->upPlayerState();
}

GamePlayer* GameBase::getPlayerByChairID(uint16_t chair) const {
    return m_kSeats.byChair(chair);
}
GamePlayer* GameBase::getPlayerByUserID(uint32_t userId) const {
    return m_kSeats.byUserId(userId);
}

GamePlayer* GameBase::getGamePlayerByUserItem(IClientUserItem* item) const {
    return m_kSeats.byUserItem(item);
}

uint16_t GameBase::getSelfChairID() const {
    // INVALID_CHAIR means the own user has no seat, and sendTalkFile passes that value on
    // unchanged.
    return m_pSelfGamePlayer ? m_pSelfGamePlayer->GetChairID() : INVALID_CHAIR;
}

// Messages and voices -------------------------------------------------------------------------

void GameBase::addNetCB(int sub, const void* target, std::function<void(void*, int)> handler,
                        std::string name) {
    m_kServices.addNetCB(sub, target, std::move(handler), std::move(name));
}

bool GameBase::SendSocketData(int sub) {
    return m_kServices.SendSocketData(sub);
}

bool GameBase::SendSocketData(int sub, const void* data, int size) {
    return m_kServices.SendSocketData(sub, data, size);
}

bool GameBase::sendReady() {
    return m_kServices.sendReady();
}

bool GameBase::IsPrivateGame() const {
    return m_kServices.IsPrivateGame();
}

bool GameBase::sendTalkFile(const std::string& path) {
    return m_kServices.sendTalkFile(getSelfChairID(), path);
}

float GameBase::PlayTalkFile(const std::string& path) {
    return m_kServices.PlayTalkFile(path);
}

float GameBase::playLastTalkOfChair(uint16_t chair) {
    return m_kServices.playLastVoice(chair);
}

void GameBase::RevTalkFile(void* data, int size) {
    // The voice action plays only if the services return a voice for the data; otherwise nothing
    // happens at the table.
    if (const auto voice = m_kServices.RevTalkFile(data, size)) {
        playVoiceAction(voice->wChairID, voice->fSeconds);
    }
}
