/*
 * Keeps one connection to a game room server and turns its messages into calls on the item,
 * string, private and kernel receivers. ConnectServer starts the link, onLink sends the logon, and
 * the logon-finish message moves the status to Service, which the seat requests need. onMessage
 * routes a body by main command to a handler; a handler that returns false reports a body that
 * does not parse, and the connection is closed. Users present in the room are listed in
 * m_roomUsers, while m_knownUsers owns their items. A receiver may close the connection or destroy
 * this object from inside a callback, so methods that go on afterwards hold a copy of m_alive and
 * check it first.
 */
#include "platform/framework/RoomServerConnection.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"

namespace framework {

namespace {

// For texts that go to the item sink. Texts for the string sink stay in the wire code page and do
// not pass through here.
std::string utf8Of(const std::string& wireText) {
    return utility::gb2312ToUtf8(wireText);
}

// The order of the reads is the wire layout. reader.ok() is not asked here, so the caller must
// have checked the body against kUserRecordSize first.
void readUserRecord(ByteReader& reader, tagUserInfo& user) {
    user.dwUserID = reader.u32();
    user.dwGameID = reader.u32();
    user.cbGender = reader.u8();
    user.wFaceID = reader.u16();
    user.wTableID = reader.u16();
    user.wChairID = reader.u16();
    user.cbUserStatus = reader.u8();
    user.lScore = reader.i64();
    setFixedText(user.szNickName, reader.fixedText(32));
    setFixedText(user.szUnderWrite, reader.fixedText(32));
    setFixedText(user.szLogonIp, reader.fixedText(32));
    setFixedText(user.szHeadHttp, reader.fixedText(256));
}

// The sum of the reads above: 24 bytes of numbers (4+4+1+2+2+2+1+8), three texts of 32 and one of
// 256, so 24 + 96 + 256 = 376. A field added to readUserRecord must change this too.
constexpr std::size_t kUserRecordSize = 376;

}  // namespace

RoomServerConnection::RoomServerConnection() = default;

// Methods still on the stack, when a receiver destroys this object from a callback, hold their own
// copy of the m_alive pointer. They read false there and return without touching a member.
RoomServerConnection::~RoomServerConnection() {
    *m_alive = false;
    // Quietly: the receivers may be gone already.
    m_connection.close();
}

// Replaces the table's receiver; null detaches it. The new pointer is stored before clearInfo()
// runs, so a call back into this object from there already sees the new state. Setting the same
// sink again clears nothing.
void RoomServerConnection::SetClientKernelSink(IClientKernelSink* sink) {
    IClientKernelSink* previous = m_pKernelSink;
    m_pKernelSink = sink;
    if (previous != nullptr && previous != sink) {
        previous->clearInfo();
    }
}

// True means only that the attempt has started; the logon follows in onLink. The two numbers are
// ignored. The entry is kept in m_pServerEntry and read again in onLink for its kind ID.
bool RoomServerConnection::ConnectServer(GameServerItem* entry, uint16_t, uint16_t) {
    if (entry == nullptr) {
        ZK_LOGW("RoomServerConnection: no server entry");
        return false;
    }
    // Refused without a text to the player, unlike the failures below, because the running attempt
    // goes on undisturbed.
    if (m_status == Status::Connecting || linked()) {
        ZK_LOGW("RoomServerConnection: a connection is already on its way");
        return false;
    }
    if (entry->GetServerID() == 0) {
        showConnectFailure("房间ID等于0");
        return false;
    }
    const tagGameServer& server = entry->m_GameServer;
    m_pServerEntry = entry;
    // CloseConnect reads this flag to decide whether to report the shut. A value left from an
    // earlier lost connection would suppress that report for the new one.
    m_bSocketLost = false;
    // Users of the former room would otherwise still be found by ID and by index in the new one.
    dropRoomUsers();
    if (!m_connection.connect(fixedFieldText(server.szServerAddr), server.wServerPort)) {
        ZK_LOGW("RoomServerConnection: connect to server %u failed (%d)", server.wServerID,
                m_connection.lastError());
        m_status = Status::Closed;
        showConnectFailure("连接失败");
        return false;
    }
    ZK_LOGI("RoomServerConnection: connecting to server %u", server.wServerID);
    m_status = Status::Connecting;
    return true;
}

// Ends the connection from the client's side: first the table, then the socket, then the user
// list, and last the report to the item sink. False means there was nothing to close.
bool RoomServerConnection::CloseConnect(int reason) {
    if (m_status == Status::Idle || m_status == Status::Closed) {
        return false;
    }
    ZK_LOGI("RoomServerConnection: close, reason %d", reason);
    // Asked before the status changes below. After a socket error the item sink has already heard
    // onEventTCPSocketError, so m_bSocketLost keeps it from hearing a shut as well.
    const bool wasLinked = linked() && !m_bSocketLost;
    // Set before any receiver is called: a CloseConnect from inside the close hook or a sink then
    // returns false at the top instead of closing a second time.
    m_status = Status::Closed;
    auto alive = m_alive;
    CloseGame(reason);
    if (!*alive) {
        return true;
    }
    m_connection.close();
    dropRoomUsers();
    // Closing the socket from this side raises no event of its own, so the shut is reported by
    // hand.
    if (wasLinked && m_pItemSink != nullptr) {
        m_pItemSink->onEventTCPSocketShut();
    }
    return true;
}

// Takes down the table, if there is one. Reason 10 leaves it standing: CloseConnect(10) closes the
// socket and empties the user list, but the kernel sink stays attached and the hook is not run.
void RoomServerConnection::CloseGame(int reason) {
    if (m_pKernelSink == nullptr || reason == 10) {
        return;
    }
    auto alive = m_alive;
    if (m_gameCloseHook) {
        // Called through a copy, so a hook that replaces or clears m_gameCloseHook does not
        // destroy the function object it is running in.
        GameCloseHook hook = m_gameCloseHook;
        hook(reason);
    }
    // Read again, because the hook may have detached the table.
    if (IClientKernelSink* kernel = m_pKernelSink) {
        kernel->CloseGameClient();
    }
    if (!*alive) {
        return;
    }
    // Detaching also calls clearInfo() on the old sink. It comes after CloseGameClient(), which
    // still runs with the sink attached.
    SetClientKernelSink(nullptr);
    if (m_pItemSink != nullptr) {
        m_pItemSink->OnGFServerClose("");
    }
}

// Null until the own user's enter record has arrived, and again after the list is dropped or the
// own user leaves.
IClientUserItem* RoomServerConnection::GetMeUserItem() const {
    const uint32_t own = GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID;
    return SearchUserByUserID(own);
}

// The index follows the order of entry and is not stable: when the user at 0 leaves, the one at 1
// moves to 0. An index outside the list gives null.
IClientUserItem* RoomServerConnection::GetUserItemByIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_roomUsers.size()) {
        return nullptr;
    }
    return m_roomUsers[static_cast<std::size_t>(index)];
}

// Finds only users now in the room. One who has left still has an item in m_knownUsers but is not
// found here.
IClientUserItem* RoomServerConnection::SearchUserByUserID(uint32_t userId) const {
    for (IClientUserItem* item : m_roomUsers) {
        if (item->GetUserID() == userId) {
            return item;
        }
    }
    return nullptr;
}

bool RoomServerConnection::QuickSitDown() {
    if (!IsService()) {
        return false;
    }
    return SendSocketData(room::kMainUser, room::kSubQuickSitDown);
}

// Asks for the seat to be given up, naming the table and chair from the own record. The record
// itself stays as it is until a status message changes it in onUserStatus.
bool RoomServerConnection::StandUp() {
    IClientUserItem* own = GetMeUserItem();
    if (!IsService() || own == nullptr) {
        return false;
    }
    ByteWriter body;
    body.u16(own->GetTableID()).u16(own->GetChairID()).u8(0);
    return SendSocketData(room::kMainUser, room::kSubStandUp, body.data().data(),
                          static_cast<int>(body.size()));
}

bool RoomServerConnection::SendGameReady() {
    // The table is set up before the option goes out, since onFrameMessage drops a scene that
    // finds no kernel sink. Without a kernel sink the option is sent all the same.
    if (m_pKernelSink != nullptr && !m_pKernelSink->SetupGameClient()) {
        ZK_LOGW("RoomServerConnection: the table is not ready, no game option sent");
        return false;
    }
    ByteWriter body;
    body.u8(0).u32(room::kFrameVersion).u32(GameDescription::getInstance()->GetGameVersion());
    return SendSocketData(room::kMainFrame, room::kSubGameOption, body.data().data(),
                          static_cast<int>(body.size()));
}

bool RoomServerConnection::SendUserReady() {
    return SendSocketData(room::kMainFrame, room::kSubUserReady);
}

// The commands arrive as int and travel as 16 bits. The range is checked before the cast, since
// 0x10001 would otherwise go out as command 1 and a negative size would become a huge one.
bool RoomServerConnection::SendSocketData(int main, int sub, const void* data, int size) {
    if (!linked() || main < 0 || main > 0xFFFF || sub < 0 || sub > 0xFFFF || size < 0) {
        return false;
    }
    return m_connection.send(static_cast<uint16_t>(main), static_cast<uint16_t>(sub), data,
                             static_cast<std::size_t>(size));
}

void RoomServerConnection::onLink() {
    // Linked but not yet in service: the status stays here until the logon-finish message arrives.
    m_status = Status::Logon;
    const tagGlobalUserData* user = GlobalUserInfo::getInstance()->GetGlobalUserData();
    const GameDescription* game = GameDescription::getInstance();
    ByteWriter logon(room::kLogonUserIDSize);
    logon.u32(game->GetPlazaVersion()).u32(game->GetGameVersion()).u32(user->dwUserID);
    // Sent at the full size of the array, whatever the length of the text in it, so the kind ID
    // behind it keeps its offset.
    logon.bytes(user->szPassword, sizeof(user->szPassword));
    logon.u16(m_pServerEntry != nullptr ? m_pServerEntry->GetKindID() : game->GetKindID());
    ZK_LOGD("RoomServerConnection: linked, logging on user %u", user->dwUserID);
    SendSocketData(room::kMainLogon, room::kSubLogonUserID, logon.data().data(),
                   static_cast<int>(logon.size()));
}

// The server ended the connection. The table is not closed here and the kernel sink stays
// attached; as the status is already Closed, a later CloseConnect returns false without running
// CloseGame.
void RoomServerConnection::onShut() {
    ZK_LOGI("RoomServerConnection: the server closed the connection");
    m_status = Status::Closed;
    dropRoomUsers();
    if (m_pItemSink != nullptr) {
        m_pItemSink->onEventTCPSocketShut();
    }
}

void RoomServerConnection::onError(int code) {
    ZK_LOGW("RoomServerConnection: socket error %d", code);
    // Set before the sink is called: a CloseConnect from inside the callback then closes the table
    // and socket without reporting a shut on top of the error.
    m_bSocketLost = true;
    auto alive = m_alive;
    // Reported while the connection can still be closed with a reason.
    if (m_pItemSink != nullptr) {
        m_pItemSink->onEventTCPSocketError(code);
    }
    // If the sink has already called CloseConnect, the status is Closed and the list is empty, so
    // nothing is left to do.
    if (*alive && m_status != Status::Closed) {
        m_status = Status::Closed;
        dropRoomUsers();
    }
}

void RoomServerConnection::onHeartbeat() {
    if (m_pItemSink != nullptr) {
        m_pItemSink->HeartTick();
    }
}

// Returns true even for a body that does not parse, because the close and the error report are
// done here and not left to the caller. Unknown commands are logged and dropped without ending the
// connection.
bool RoomServerConnection::onMessage(uint16_t main, uint16_t sub, uint8_t* data, std::size_t size) {
    auto alive = m_alive;
    bool parsed = true;
    switch (main) {
        case room::kMainLogon:
            parsed = onLogonMessage(sub, data, size);
            break;
        case room::kMainConfig:
            parsed = onConfigMessage(sub, data, size);
            break;
        case room::kMainUser:
            parsed = onUserMessage(sub, data, size);
            break;
        case room::kMainSystem:
            parsed = onSystemMessage(sub, data, size);
            break;
        case room::kMainPrivate:
            parsed = onPrivateMessage(sub, data, size);
            break;
        case room::kMainFrame:
            parsed = onFrameMessage(sub, data, size);
            break;
        case room::kMainGame:
            onGameMessage(sub, data, size);
            break;
        default:
            ZK_LOGW("RoomServerConnection: message %u/%u dropped", main, sub);
            break;
    }
    // The order of the tests matters: the handler may have led a receiver to destroy this object,
    // so *alive comes before linked(), which needs the object. A connection the handler already
    // closed is not reported again.
    if (!parsed && *alive && linked()) {
        // Nothing after a message that does not parse can be trusted.
        ZK_LOGE("RoomServerConnection: message %u/%u of %zu bytes does not parse, closing", main,
                sub, size);
        m_connection.close();
        // The close raises no event, so the error path is run by hand; it tells the item sink and
        // drops the users.
        onError(NetError::kBadMessage);
    }
    return true;
}

bool RoomServerConnection::onLogonMessage(uint16_t sub, uint8_t* data, std::size_t size) {
    ByteReader reader(data, size);
    switch (sub) {
        case room::kSubLogonSuccess:
            // The body is passed on unread. Success alone does not open the service; only the
            // finish message below does.
            if (m_pItemSink != nullptr) {
                m_pItemSink->OnGRLogonSuccess(data, static_cast<int>(size));
            }
            return true;
        case room::kSubLogonFailure: {
            const int32_t code = reader.i32();
            // The code is required, the text is not: a body that ends after the code gives an
            // empty text.
            if (!reader.ok()) {
                return false;
            }
            const std::string text = utf8Of(reader.restText());
            ZK_LOGI("RoomServerConnection: logon refused, code %d", code);
            if (m_pItemSink != nullptr) {
                m_pItemSink->OnGRLogonFailure(code, text.c_str());
            }
            return true;
        }
        case room::kSubLogonFinish:
            // Changed before the sink is told, so that the sink can send requests that need
            // IsService(), such as QuickSitDown, from inside OnGRLogonFinish.
            m_status = Status::Service;
            ZK_LOGI("RoomServerConnection: logon finished");
            if (m_pItemSink != nullptr) {
                m_pItemSink->OnGRLogonFinish();
            }
            return true;
        case room::kSubUpdateNotify: {
            const uint8_t mustUpdate = reader.u8();
            if (!reader.ok()) {
                return false;
            }
            const std::string text = utf8Of(reader.restText());
            if (m_pItemSink != nullptr) {
                m_pItemSink->OnGRUpdateNotify(mustUpdate, text.c_str());
            }
            return true;
        }
        default:
            ZK_LOGW("RoomServerConnection: logon message %u dropped", sub);
            return true;
    }
}

// Only the server configuration has fields read here; the other parts are passed on as bare
// events. An unknown part is logged and dropped.
bool RoomServerConnection::onConfigMessage(uint16_t sub, uint8_t* data, std::size_t size) {
    if (sub == room::kSubConfigServer) {
        if (size != room::kConfigServerSize) {
            return false;
        }
        ByteReader reader(data, size);
        // Stored before the sink is looked at, so the values are there even when nobody listens:
        // isChairOfTable checks later user messages against wChairCount.
        m_config.wTableCount = reader.u16();
        m_config.wChairCount = reader.u16();
        m_config.wServerType = reader.u16();
        m_config.dwServerRule = reader.u32();
    }
    IServerItemSink* sink = m_pItemSink;
    if (sink == nullptr) {
        return true;
    }
    switch (sub) {
        case room::kSubConfigColumn:
            sink->OnGRConfigColumn();
            break;
        case room::kSubConfigServer:
            sink->OnGRConfigServer();
            break;
        case room::kSubConfigProperty:
            sink->OnGRConfigProperty();
            break;
        case room::kSubConfigUserRight:
            sink->OnGRConfigUserRight();
            break;
        case room::kSubConfigFinish:
            sink->OnGRConfigFinish();
            break;
        default:
            ZK_LOGW("RoomServerConnection: configuration message %u dropped", sub);
            break;
    }
    return true;
}

bool RoomServerConnection::onUserMessage(uint16_t sub, uint8_t* data, std::size_t size) {
    switch (sub) {
        case room::kSubUserEnter:
            return onUserEnter(data, size);
        case room::kSubUserScore:
            return onUserScore(data, size);
        case room::kSubUserStatus:
            return onUserStatus(data, size);
        case room::kSubUserLeave:
            return onUserLeave(data, size);
        case room::kSubRequestFailure: {
            ByteReader reader(data, size);
            // The code must be present but is not passed on; the receiver gets the text alone.
            reader.i32();
            if (!reader.ok()) {
                return false;
            }
            const std::string text = utf8Of(reader.restText());
            if (m_pItemSink != nullptr) {
                m_pItemSink->onGRRequestFailure(text.c_str());
            }
            return true;
        }
        default:
            ZK_LOGW("RoomServerConnection: user message %u dropped", sub);
            return true;
    }
}

// Gives the same item for the same user ID each time, creating it on first sight. A user who
// leaves and returns keeps the item, and with it the record of the last stay until the caller
// overwrites it.
IClientUserItem* RoomServerConnection::itemFor(uint32_t userId) {
    auto found = m_knownUsers.find(userId);
    if (found != m_knownUsers.end()) {
        return found->second.get();
    }
    auto* item = new IClientUserItem();
    // The map has to hold the item before release() gives up the creator's reference, or the item
    // would be gone at once.
    m_knownUsers[userId] = item;
    item->release();  // the map's handle keeps it
    return item;
}

bool RoomServerConnection::isOwnUser(const IClientUserItem* item) const {
    return item != nullptr &&
           item->GetUserID() == GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID;
}

// Tells the item sink first, then the table. False means the connection was closed or this object
// destroyed during a callback; the caller must then touch no member, which is why the callers test
// this result before isOwnUser().
bool RoomServerConnection::reportUser(IClientUserItem* item, ItemSinkUserEvent itemEvent,
                                      KernelSinkUserEvent kernelEvent) {
    auto alive = m_alive;
    if (m_pItemSink != nullptr) {
        (m_pItemSink->*itemEvent)(item);
        if (closedDuring(alive)) {
            return false;
        }
    }
    // Read only now, since the item sink may have attached or detached the table in its callback.
    if (m_pKernelSink != nullptr) {
        (m_pKernelSink->*kernelEvent)(item, item->IsLookon());
        if (closedDuring(alive)) {
            return false;
        }
    }
    return true;
}

bool RoomServerConnection::onUserEnter(uint8_t* data, std::size_t size) {
    if (size != kUserRecordSize) {
        return false;
    }
    ByteReader reader(data, size);
    tagUserInfo record;
    readUserRecord(reader, record);
    // A bad chair costs only this record. True keeps the connection open, whereas a wrong size
    // above ends it.
    if (!isChairOfTable(record.wChairID)) {
        ZK_LOGW("RoomServerConnection: user %u at chair %u dropped (the tables have %u)", record.dwUserID,
                record.wChairID, m_config.wChairCount);
        return true;
    }
    IClientUserItem* item = itemFor(record.dwUserID);
    // Taken before the record is overwritten, and only for a user still in the list. An item left
    // from an earlier stay may still say seated; counting that would hide the change, and an own
    // user who returns straight to a chair would not get StartGame.
    const bool wasSeated = SearchUserByUserID(record.dwUserID) != nullptr && item->IsSeated();
    *item->GetUserInfo() = record;
    // A second enter record for a user already present updates the item and adds no second entry.
    if (SearchUserByUserID(record.dwUserID) == nullptr) {
        m_roomUsers.push_back(item);
    }
    if (reportUser(item, &IServerItemSink::OnGRUserEnter, &IClientKernelSink::OnEventUserEnter) &&
        isOwnUser(item)) {
        onOwnSeatChange(wasSeated, item->IsSeated());
    }
    return true;
}

bool RoomServerConnection::onUserScore(uint8_t* data, std::size_t size) {
    if (size != room::kUserScoreSize) {
        return false;
    }
    ByteReader reader(data, size);
    const uint32_t userId = reader.u32();
    const int64_t score = reader.i64();
    // Only an enter record adds a user, so a score that comes before it has no item to go to and
    // is dropped.
    IClientUserItem* item = SearchUserByUserID(userId);
    if (item == nullptr) {
        ZK_LOGW("RoomServerConnection: score of unknown user %u dropped", userId);
        return true;
    }
    // Written before the report, because the sinks receive only the item and read the new score
    // from it.
    item->GetUserInfo()->lScore = score;
    reportUser(item, &IServerItemSink::OnGRUserUpdate, &IClientKernelSink::OnEventUserScore);
    return true;
}

// A chair the room's tables have, or none (0xFFFF); before the room's configuration came, any.
bool RoomServerConnection::isChairOfTable(uint16_t chair) const {
    // With 4 chairs, 0 to 3 and 0xFFFF pass and 4 is refused.
    return chair == INVALID_CHAIR || m_config.wChairCount == 0 || chair < m_config.wChairCount;
}

bool RoomServerConnection::onUserStatus(uint8_t* data, std::size_t size) {
    if (size != room::kUserStatusSize) {
        return false;
    }
    ByteReader reader(data, size);
    const uint32_t userId = reader.u32();
    const uint16_t table = reader.u16();
    const uint16_t chair = reader.u16();
    const uint8_t status = reader.u8();
    IClientUserItem* item = SearchUserByUserID(userId);
    if (item == nullptr) {
        ZK_LOGW("RoomServerConnection: status of unknown user %u dropped", userId);
        return true;
    }
    // Checked before anything is stored, so a refused message leaves table, chair and status as
    // they were.
    if (!isChairOfTable(chair)) {
        ZK_LOGW("RoomServerConnection: status of user %u at chair %u dropped (the tables have %u)",
                userId, chair, m_config.wChairCount);
        return true;
    }
    // Must be read before the record changes below, or old and new state would be equal and
    // onOwnSeatChange would do nothing.
    const bool wasSeated = item->IsSeated();
    tagUserInfo* record = item->GetUserInfo();
    record->wTableID = table;
    record->wChairID = chair;
    record->cbUserStatus = status;
    if (reportUser(item, &IServerItemSink::OnGRUserUpdate, &IClientKernelSink::OnEventUserStatus) &&
        isOwnUser(item)) {
        onOwnSeatChange(wasSeated, item->IsSeated());
    }
    return true;
}

bool RoomServerConnection::onUserLeave(uint8_t* data, std::size_t size) {
    if (size != room::kUserLeaveSize) {
        return false;
    }
    ByteReader reader(data, size);
    const uint32_t userId = reader.u32();
    IClientUserItem* item = SearchUserByUserID(userId);
    if (item == nullptr) {
        ZK_LOGW("RoomServerConnection: leave of unknown user %u dropped", userId);
        return true;
    }
    const bool wasSeated = item->IsSeated();
    // Removed before the report, so a sink that walks the list no longer meets the user. The
    // pointer stays good during the callbacks because m_knownUsers still holds the item.
    std::erase(m_roomUsers, item);
    if (reportUser(item, &IServerItemSink::OnGRUserDelete, &IClientKernelSink::OnEventUserLeave) &&
        isOwnUser(item)) {
        // False is passed outright, since the item's record still shows the seat the user had when
        // leaving.
        onOwnSeatChange(wasSeated, false);
    }
    return true;
}

// Acts on a change only: not seated to seated starts the game, seated to not seated closes it. A
// move from one chair to another is seated on both sides and does nothing.
void RoomServerConnection::onOwnSeatChange(bool wasSeated, bool isSeated) {
    // Before the logon finishes the room connection manager decides from the own status.
    if (!IsService() || wasSeated == isSeated) {
        return;
    }
    if (isSeated) {
        if (m_pItemSink != nullptr) {
            m_pItemSink->StartGame();
        }
        return;
    }
    // With a table open the whole room connection goes, not just the table, and reason 0 makes
    // CloseGame run. Without one, standing up leaves the connection in place.
    if (m_pKernelSink != nullptr) {
        // The own user left the table: the game is over for this table.
        CloseConnect(0);
    }
}

bool RoomServerConnection::onSystemMessage(uint16_t sub, uint8_t* data, std::size_t size) {
    ByteReader reader(data, size);
    // The text is handed on and nothing more; the status and the socket are left alone here.
    if (sub == room::kSubServerClose) {
        const std::string text = utf8Of(reader.restText());
        if (m_pItemSink != nullptr) {
            m_pItemSink->OnGFServerClose(text.c_str());
        }
        return true;
    }
    if (sub != room::kSubSystemMessage) {
        ZK_LOGW("RoomServerConnection: system message %u dropped", sub);
        return true;
    }
    const uint16_t type = reader.u16();
    // Tested before the sink, so a body too short for the type ends the connection whether or not
    // anyone listens.
    if (!reader.ok()) {
        return false;
    }
    // Left in the wire code page, which the string sink takes; the close text above is converted
    // because it goes to the item sink.
    const std::string text = reader.restText();
    if (m_pStringSink == nullptr) {
        return true;
    }
    switch (type) {
        case room::kMessageNormal:
            m_pStringSink->InsertNormalString(text.c_str());
            break;
        case room::kMessageSystem:
            m_pStringSink->InsertSystemString(text.c_str());
            break;
        case room::kMessagePrompt:
            m_pStringSink->InsertPromptString(text.c_str(), type);
            break;
        case room::kMessageScript:
            m_pStringSink->InsertSystemStringScript(text.c_str());
            break;
        default:
            ZK_LOGW("RoomServerConnection: text of type %u dropped", type);
            break;
    }
    return true;
}

// No case here returns false, so a private-room message never ends the connection. The records
// live on the stack: a receiver that needs one after its callback has to copy it.
bool RoomServerConnection::onPrivateMessage(uint16_t sub, uint8_t* data, std::size_t size) {
    switch (sub) {
        case room::kSubPrivateInfo: {
            CMD_GR_Private_Info info;
            readPrivateInfo(data, size, info);
            if (m_pPrivateSink != nullptr) {
                m_pPrivateSink->OnSocketSubPrivateInfo(&info);
            }
            return true;
        }
        case room::kSubCreateSuccess: {
            CMD_GR_Create_Private_Sucess record;
            if (!readCreatePrivateSuccess(data, size, record)) {
                // A room record, not the connection's own: one the client cannot read is
                // dropped, as a game message is, and the room goes on.
                ZK_LOGW("RoomServerConnection: create success of %zu bytes dropped", size);
                return true;
            }
            if (m_pPrivateSink != nullptr) {
                m_pPrivateSink->OnSocketSubPrivateCreateSuceess(&record);
            }
            return true;
        }
        case room::kSubPrivateRoomInfo: {
            CMD_GF_Private_Room_Info info;
            readPrivateRoomInfo(data, size, info);
            // Room info, dismiss and end records are reported with a method for the private sink
            // and one for the table; the two records above go to the private sink alone.
            reportPrivate(info, &IServerPrivateSink::OnSocketSubPrivateRoomInfo,
                          &IClientKernelSink::OnSocketSubPrivateRoomInfo);
            return true;
        }
        case room::kSubPrivateDismiss: {
            CMD_GF_Private_Dismiss_Info info;
            // The 809 bytes are two counts of 4, two lists of 100 chairs at 4 bytes each and the
            // running byte: 4 + 400 + 4 + 400 + 1. Any other size drops the record.
            if (!readPrivateDismissInfo(data, size, info)) {
                ZK_LOGW("RoomServerConnection: dismiss info of %zu bytes dropped", size);
                return true;
            }
            reportPrivate(info, &IServerPrivateSink::OnSocketSubPrivateDismissInfo,
                          &IClientKernelSink::OnSocketSubPrivateDismissInfo);
            return true;
        }
        case room::kSubPrivateEnd: {
            CMD_GF_Private_End_Info info;
            readPrivateEndInfo(data, size, info);
            reportPrivate(info, &IServerPrivateSink::OnSocketSubPrivateEnd,
                          &IClientKernelSink::OnSocketSubPrivateEnd);
            return true;
        }
        default:
            ZK_LOGW("RoomServerConnection: private-room message %u dropped", sub);
            return true;
    }
}

bool RoomServerConnection::onFrameMessage(uint16_t sub, uint8_t* data, std::size_t size) {
    switch (sub) {
        case room::kSubGameStatus: {
            if (size != room::kGameStatusSize) {
                return false;
            }
            // Kept for the scene message, which does not carry it as a separate value. The status
            // therefore has to arrive before its scene; otherwise the table is given the value
            // from before.
            m_cbGameStatus = data[0];
            return true;
        }
        case room::kSubGameScene: {
            IClientUserItem* own = GetMeUserItem();
            if (m_pKernelSink == nullptr) {
                ZK_LOGW("RoomServerConnection: scene without a table dropped");
                return true;
            }
            // If the own user is not in the list, the table is told that the user is not looking
            // on.
            m_pKernelSink->OnEventSceneMessage(m_cbGameStatus, own != nullptr && own->IsLookon(),
                                               data, static_cast<int>(size));
            return true;
        }
        case room::kSubVoice: {
            ByteReader reader(data, size);
            reader.u16();
            const uint32_t length = reader.u32();
            // The stated length must match the rest of the body exactly: after 6 bytes of header,
            // a body of 106 bytes must say 100. Both a longer and a shorter claim end the
            // connection.
            if (!reader.ok() || length > room::kMaxVoiceBytes || reader.remaining() != length) {
                return false;
            }
            if (m_pKernelSink != nullptr) {
                // The table gets the whole body, header included, so it has to step over the 6
                // bytes itself.
                m_pKernelSink->RevTalkFile(data, static_cast<int>(size));
            }
            return true;
        }
        default:
            ZK_LOGW("RoomServerConnection: frame message %u dropped", sub);
            return true;
    }
}

// Passed on unread with no result to return, so no game message ends the connection through the
// parse check. The table does its own checking of the size.
void RoomServerConnection::onGameMessage(uint16_t sub, uint8_t* data, std::size_t size) {
    if (m_pKernelSink == nullptr) {
        ZK_LOGW("RoomServerConnection: game message %u without a table dropped", sub);
        return;
    }
    m_pKernelSink->OnEventGameMessage(sub, data, static_cast<int>(size));
}

// Empties the list only. The items stay in m_knownUsers, so pointers the receivers hold remain
// good and a reconnect uses the same items again.
void RoomServerConnection::dropRoomUsers() {
    m_roomUsers.clear();
}

// Takes UTF-8, as the literals in ConnectServer are written. The log gets the text as it is, the
// string sink a converted copy.
void RoomServerConnection::showConnectFailure(const char* utf8Text) {
    ZK_LOGW("RoomServerConnection: %s", utf8Text);
    if (m_pStringSink != nullptr) {
        // Shown like a server's text, which arrives in the wire code page.
        const std::string text = utility::utf8ToGb2312(utf8Text);
        m_pStringSink->InsertSystemString(text.c_str());
    }
}

}  // namespace framework
