/*
 * Carries private-room requests from the buttons to the room server. Creating or joining takes two
 * steps: a connection is started and the wish noted in m_iPendingAction, then the server's private
 * info message triggers the actual request and clears the note. The join pad collects digits in
 * m_szJoinNum, with m_iJoinNumCount as the length, and joins when the last one is typed.
 * Dismissing sends a vote, after a confirmation if no game has been played. The object receives
 * messages as the connection's private sink from construction to destruction.
 */
#include "services/ZKPrivateScenceBase.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/engine/Log.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/WidgetData.h"
#include "platform/ui/XmlLayout.h"
#include "services/GameManagerBase.h"
#include "services/NoticeMsg.h"
#include "services/PopScence.h"

namespace room = framework::room;

namespace {

// Looked up on each use instead of being kept, and null when there is no manager or no connection.
framework::RoomServerConnection* roomConnection() {
    GameManagerBase* manager = GameManagerBase::pInstance();
    return manager ? manager->getRoomConnection() : nullptr;
}

// Sends one private-room message. With no connection or a refused send it only logs the request
// number; the caller is not told and nothing is queued for later.
void sendPrivate(uint16_t sub, const std::vector<uint8_t>& body) {
    framework::RoomServerConnection* connection = roomConnection();
    if (connection == nullptr || !connection->SendSocketData(room::kMainPrivate, sub, body.data(),
                                                             static_cast<int>(body.size()))) {
        ZK_LOGW("ZKPrivateScenceBase: private-room request %u not sent", sub);
    }
}

}  // namespace

ZKPrivateScenceBase::ZKPrivateScenceBase() {
    if (framework::RoomServerConnection* connection = roomConnection()) {
        connection->SetServerPrivateSink(this);
    } else {
        ZK_LOGW("ZKPrivateScenceBase: no room connection to receive from");
    }
}

ZKPrivateScenceBase::~ZKPrivateScenceBase() {
    framework::RoomServerConnection* connection = roomConnection();
    // Another scene may have registered itself meanwhile, and its registration must survive this
    // destructor.
    if (connection != nullptr && connection->GetServerPrivateSink() == this) {
        connection->SetServerPrivateSink(nullptr);
    }
}

// Messages of the room server ---------------------------------------------------------------

void ZKPrivateScenceBase::OnSocketSubPrivateInfo(CMD_GR_Private_Info* info) {
    LoadingOverlay::getInstance()->remove();
    if (info != nullptr) {
        m_kPrivateInfo = *info;
    }
    if (m_iPendingAction == kPendingCreate) {
        sendCreateRequest();
    } else if (m_iPendingAction == kPendingJoin) {
        sendJoinRequest();
    }
    // Cleared so that a later info message does not send the same request again.
    m_iPendingAction = kPendingNone;
}

void ZKPrivateScenceBase::OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess*) {
    LoadingOverlay::getInstance()->remove();
}

void ZKPrivateScenceBase::OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* info) {
    LoadingOverlay::getInstance()->remove();
    if (info != nullptr) {
        // Kept as a copy, because Button_DismissPrivate reads the played count from it long after
        // this call.
        m_kPrivateRoomInfo = *info;
    }
}

void ZKPrivateScenceBase::OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) {
    LoadingOverlay::getInstance()->remove();
}

void ZKPrivateScenceBase::OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) {
    LoadingOverlay::getInstance()->remove();
}

void ZKPrivateScenceBase::sendCreateRequest() {
    sendPrivate(room::kSubCreatePrivate, private_room::encodeCreatePrivate(m_kCreatePrivate));
    // The request is used up; resetting it keeps its values out of any later one.
    m_kCreatePrivate = CMD_GR_Create_Private{};
}

void ZKPrivateScenceBase::sendJoinRequest() {
    sendPrivate(room::kSubJoinPrivate,
                private_room::encodeJoinPrivate(private_room::parseRoomNumber(m_szJoinNum)));
}

void ZKPrivateScenceBase::sendDismissVote(uint8_t vote) {
    sendPrivate(room::kSubPrivateDismiss, private_room::encodeDismissVote(vote));
}

// Requests ----------------------------------------------------------------------------------

bool ZKPrivateScenceBase::ConnectAndCreatePrivateByKindID(int kind,
                                                          const CMD_GR_Create_Private& request) {
    GameManagerBase* manager = GameManagerBase::pInstance();
    // The request is stored only once the connection was started, so a false return leaves an
    // earlier pending request as it was.
    if (manager == nullptr || !manager->connectGameServerByKindID(static_cast<uint16_t>(kind))) {
        return false;
    }
    m_kCreatePrivate = request;
    m_iPendingAction = kPendingCreate;
    return true;
}

bool ZKPrivateScenceBase::ConnectAndCreatePrivateByServerID(int serverId,
                                                            const CMD_GR_Create_Private& request) {
    GameManagerBase* manager = GameManagerBase::pInstance();
    if (manager == nullptr || !manager->connectGameServerByServerID(serverId)) {
        return false;
    }
    m_kCreatePrivate = request;
    m_iPendingAction = kPendingCreate;
    return true;
}

// Drops a waiting create or join so that the next private info message sends nothing. The digits
// on the join pad are kept.
void ZKPrivateScenceBase::cancelPendingAction() {
    if (m_iPendingAction != kPendingNone) {
        ZK_LOGI("ZKPrivateScenceBase: pending request %d dropped", m_iPendingAction);
    }
    m_iPendingAction = kPendingNone;
    m_kCreatePrivate = CMD_GR_Create_Private{};
}

// Join pad ----------------------------------------------------------------------------------

void ZKPrivateScenceBase::Button_JoinNum(engine::Node*, const ui::WidgetData* data) {
    const std::string key = data ? data->value("Idex") : std::string();
    // The count must stay below the full length, since the digit and the terminator after it are
    // written at positions taken from it. Once the number is full, further keys are ignored until
    // one is deleted or the pad is reset.
    if (key.empty() || m_iJoinNumCount < 0 || m_iJoinNumCount >= private_room::kRoomNumberDigits) {
        return;
    }
    // The digit goes to its place and the text ends after it, whatever was typed before.
    m_szJoinNum[m_iJoinNumCount] = key.front();
    ++m_iJoinNumCount;
    m_szJoinNum[m_iJoinNumCount] = '\0';
    upJoinNumTxt();
    if (m_iJoinNumCount == private_room::kRoomNumberDigits) {
        joinTypedRoom();
    }
}

// Derives the server from the room number and joins only if that server is listed and holds
// private rooms. Otherwise the player gets a notice and the typed digits remain for correction.
// The join itself waits for the private info message.
void ZKPrivateScenceBase::joinTypedRoom() {
    m_iRoomNum = private_room::parseRoomNumber(m_szJoinNum);
    const int serverId = private_room::serverIdOfRoomNumber(m_iRoomNum);
    GameManagerBase* manager = GameManagerBase::pInstance();
    GameServerItem* entry = manager ? manager->SearchGameServer(serverId) : nullptr;
    if (entry == nullptr || !entry->IsPrivateRoom()) {
        NoticeMsg::getInstance()->ShowTopMsgByScript("JoinRoomNumError");
        return;
    }
    // The manager needs no check of its own here: without one, entry would be null and the method
    // would have returned.
    if (manager->connectGameServerByServerID(serverId)) {
        m_iPendingAction = kPendingJoin;
    }
}

void ZKPrivateScenceBase::Button_JoinNumDel(engine::Node*, const ui::WidgetData*) {
    // Shortens the text by one and never goes below zero: "417" has count 3, so the terminator
    // goes to place 2 and "41" remains.
    m_iJoinNumCount = m_iJoinNumCount > 0 ? m_iJoinNumCount - 1 : 0;
    if (m_iJoinNumCount > private_room::kRoomNumberDigits) {
        m_iJoinNumCount = private_room::kRoomNumberDigits;
    }
    m_szJoinNum[m_iJoinNumCount] = '\0';
    upJoinNumTxt();
}

void ZKPrivateScenceBase::Button_JoinNumReset(engine::Node*, const ui::WidgetData*) {
    m_iJoinNumCount = 0;
    std::fill(std::begin(m_szJoinNum), std::end(m_szJoinNum), '\0');
    upJoinNumTxt();
}

void ZKPrivateScenceBase::upJoinNumTxt() {
    engine::Node* plane = ui::XmlLayout::find(this, "JoinRoomPlane");
    if (plane == nullptr) {
        return;
    }
    // Every field is written each time, so deleted digits vanish: with two digits typed, JoinTxt0
    // and JoinTxt1 show them and the others are blanked.
    for (int i = 0; i < private_room::kRoomNumberDigits; ++i) {
        const std::string digit =
            i < m_iJoinNumCount ? std::string(1, m_szJoinNum[i]) : std::string();
        ui::XmlLayout::setText(plane, "JoinTxt" + std::to_string(i), digit);
    }
}

// Dismiss votes -----------------------------------------------------------------------------

void ZKPrivateScenceBase::Button_DismissPrivate(engine::Node*, const ui::WidgetData* data) {
    // Before the first game a press that does not come from the pop-up asks for confirmation, and
    // the vote is sent by Button_SureeDismissPrivate. Once a game was played, or with "Pop" equal
    // to "1", the agreeing vote goes out directly.
    const bool fromPopUp = data != nullptr && data->value("Pop") == "1";
    if (m_kPrivateRoomInfo.dwPlayedCount == 0 && !fromPopUp) {
        PopScence::getInstance()->showAccessPlane(
            ui::scriptText("PrivateTxt0"), this,
            static_cast<ui::XmlButtonHandler>(&ZKPrivateScenceBase::Button_SureeDismissPrivate));
        return;
    }
    sendDismissVote(private_room::kVoteAgree);
}

void ZKPrivateScenceBase::Button_DismissPrivateNot(engine::Node*, const ui::WidgetData*) {
    sendDismissVote(private_room::kVoteReject);
}

void ZKPrivateScenceBase::Button_SureeDismissPrivate(engine::Node*, const ui::WidgetData*) {
    sendDismissVote(private_room::kVoteAgree);
}
