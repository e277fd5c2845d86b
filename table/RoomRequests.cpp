/*
 * Sends the table's requests straight to the room connection and answers questions about its
 * state. Each call looks the connection up again through the game manager, so no pointer is kept
 * between calls.
 */
#include "table/RoomRequests.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/framework/RoomServerConnection.h"
#include "services/GameManagerBase.h"
#include "services/PrivateRoomMessages.h"

namespace room_requests {

namespace {

// Null when there is no manager or it has no connection; callers test this one result for both
// cases.
framework::RoomServerConnection* connection() {
    GameManagerBase* manager = GameManagerBase::pInstance();
    return manager ? manager->getRoomConnection() : nullptr;
}

}  // namespace

bool sendDismissVote(uint8_t vote) {
    framework::RoomServerConnection* room = connection();
    if (room == nullptr) {
        ZK_LOGW("dismiss vote %u not sent: no room connection", static_cast<unsigned>(vote));
        return false;
    }
    const std::vector<uint8_t> body = private_room::encodeDismissVote(vote);
    // True is only what the send call reports, not that the vote was accepted.
    return room->SendSocketData(kMainPrivate, kSubDismissVote, body.data(),
                                static_cast<int>(body.size()));
}

bool standUp() {
    framework::RoomServerConnection* room = connection();
    return room != nullptr && room->StandUp();
}

bool hasRoomConnection() { return connection() != nullptr; }

// Stricter than hasRoomConnection: the connection must also report itself in service.
bool roomInService() {
    framework::RoomServerConnection* room = connection();
    return room != nullptr && room->IsService();
}

}  // namespace room_requests
