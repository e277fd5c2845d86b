/*
 * Plays the room server in one of two ways. For simple cases, static builders make single message
 * bodies and the setup methods register fixed answers to logon, seating and game-option requests,
 * each holding copies of its arguments. For a whole game, playMatch creates a MatchPlayer and
 * routes those same requests to it, while onUnhandled passes on other frames and onPolled drives
 * its updates. Both ways use the same command pairs, so a server is normally set up for one or the
 * other.
 */
#include "peers/FakeRoomServer.h"

#include "peers/MatchPlayer.h"

#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/TextUtility.h"

namespace peers {

namespace room = framework::room;
using framework::ByteWriter;

// The order and widths are the wire layout. Nickname and signature text are converted to GB2312
// before being fitted into 32, so the limit applies to the encoded form.
std::vector<uint8_t> FakeRoomServer::userRecord(const FakeRoomUser& user) {
    ByteWriter body;
    body.u32(user.userId)
        .u32(user.gameId)
        .u8(user.gender)
        .u16(user.faceId)
        .u16(user.table)
        .u16(user.chair);
    body.u8(user.status).i64(user.score);
    body.fixedText(utility::utf8ToGb2312(user.nickname), 32);
    body.fixedText(utility::utf8ToGb2312(user.underWrite), 32);
    body.fixedText(user.logonIp, 32);
    body.fixedText(user.headHttp, 256);
    return body.take();
}

// Names the user together with table, chair and status; the seating rules below send it to put a
// user in a chair.
std::vector<uint8_t> FakeRoomServer::userStatus(uint32_t userId, uint16_t table, uint16_t chair,
                                                uint8_t status) {
    ByteWriter body;
    body.u32(userId).u16(table).u16(chair).u8(status);
    return body.take();
}

std::vector<uint8_t> FakeRoomServer::userScore(uint32_t userId, int64_t score) {
    ByteWriter body;
    body.u32(userId).i64(score);
    return body.take();
}

std::vector<uint8_t> FakeRoomServer::userLeave(uint32_t userId) {
    ByteWriter body;
    body.u32(userId);
    return body.take();
}

// `utf8` is converted here, so callers must not pass text that is already GB2312.
std::vector<uint8_t> FakeRoomServer::systemMessage(uint16_t type, const std::string& utf8) {
    ByteWriter body;
    body.u16(type).cText(utility::utf8ToGb2312(utf8));
    return body.take();
}

// The length precedes the sound data, so an empty file still gives a well-formed body with length
// 0.
std::vector<uint8_t> FakeRoomServer::voiceMessage(uint16_t chair,
                                                  const std::vector<uint8_t>& file) {
    ByteWriter body;
    body.u16(chair).u32(static_cast<uint32_t>(file.size())).bytes(file);
    return body.take();
}

// Only the server type varies; the other three fields are fixed numbers.
std::vector<uint8_t> FakeRoomServer::configServer(uint16_t serverType) {
    ByteWriter body;
    body.u16(100).u16(3).u16(serverType).u32(0);
    return body.take();
}

// Both are defined here, where MatchPlayer.h is included, because destroying match_ needs the
// complete type.
FakeRoomServer::FakeRoomServer() = default;
FakeRoomServer::~FakeRoomServer() = default;

// Sends the part of the logon that does not depend on users: the success, then the configuration
// messages closed by their own finish. The column, property and user-right messages go out without
// a body.
void FakeRoomServer::sendLogonStart(PeerSession& session, uint16_t serverType) {
    ByteWriter success;
    success.u32(0x11111111).u32(0x22222222);
    session.send(room::kMainLogon, room::kSubLogonSuccess, success.take());
    session.send(room::kMainConfig, room::kSubConfigColumn);
    session.send(room::kMainConfig, room::kSubConfigServer, configServer(serverType));
    session.send(room::kMainConfig, room::kSubConfigProperty);
    session.send(room::kMainConfig, room::kSubConfigUserRight);
    session.send(room::kMainConfig, room::kSubConfigFinish);
}

// Users are announced after the configuration and before the logon finish. An empty list leaves
// just the start and the finish.
void FakeRoomServer::sendLogonAnswer(PeerSession& session, const std::vector<FakeRoomUser>& users,
                                     uint16_t serverType) {
    sendLogonStart(session, serverType);
    for (const FakeRoomUser& user : users) {
        session.send(room::kMainUser, room::kSubUserEnter, userRecord(user));
    }
    session.send(room::kMainLogon, room::kSubLogonFinish);
}

void FakeRoomServer::acceptLogon(const std::vector<FakeRoomUser>& users, uint16_t serverType) {
    on(room::kMainLogon, room::kSubLogonUserID,
       [users, serverType](PeerSession& session, const ReceivedFrame&) {
           sendLogonAnswer(session, users, serverType);
       });
}

// Like acceptLogon, with the private-room info added once the logon is finished. Both register the
// same command pair.
void FakeRoomServer::acceptPrivateLogon(const std::vector<FakeRoomUser>& users,
                                        uint16_t serverType) {
    on(room::kMainLogon, room::kSubLogonUserID,
       [users, serverType](PeerSession& session, const ReceivedFrame&) {
           sendLogonAnswer(session, users, serverType);
           session.send(room::kMainPrivate, room::kSubPrivateInfo, privateInfo());
       });
}

// A create request is answered with a zero-filled success body and then the seat; a join request
// gets the seat alone. The seat goes to the given user, whatever the request contains.
void FakeRoomServer::seatOnPrivateRequest(uint32_t userId, uint16_t table, uint16_t chair) {
    on(room::kMainPrivate, room::kSubCreatePrivate,
       [userId, table, chair](PeerSession& session, const ReceivedFrame&) {
           session.send(room::kMainPrivate, room::kSubCreateSuccess,
                        std::vector<uint8_t>(room::kCreateSuccessSize, 0));
           session.send(room::kMainUser, room::kSubUserStatus, userStatus(userId, table, chair, 2));
       });
    on(room::kMainPrivate, room::kSubJoinPrivate,
       [userId, table, chair](PeerSession& session, const ReceivedFrame&) {
           session.send(room::kMainUser, room::kSubUserStatus, userStatus(userId, table, chair, 2));
       });
}

// Every byte of the body equals `fill`, which makes a body of the right size without meaningful
// fields.
std::vector<uint8_t> FakeRoomServer::privateInfo(uint8_t fill) {
    return std::vector<uint8_t>(room::kPrivateInfoSize, fill);
}

// The number of values goes ahead of the values: three of them give a 3 followed by three 32-bit
// numbers. The two u8(0) fields are fixed and cannot be set through `info`.
std::vector<uint8_t> FakeRoomServer::privateRoomInfo(const PrivateRoomInfo& info) {
    ByteWriter body;
    body.u8(0).u8(info.roomKind).u32(info.playRule).u8(0).u32(info.playedCount);
    body.u32(info.roomNumber).u32(info.creatorUserId).u32(info.totalCount);
    body.u32(static_cast<uint32_t>(info.values.size()));
    for (uint32_t value : info.values) {
        body.u32(value);
    }
    return body.take();
}

// Writes two blocks, agreeing chairs first, each a count followed by 100 slots whatever the count
// is. Agreeing chairs {0, 2} give 2, then 0, 2 and 98 zeros; the count is what separates chair 0
// from the padding. A list may hold at most 100 chairs, as the count is written uncut.
std::vector<uint8_t> FakeRoomServer::dismissInfo(const std::vector<uint32_t>& agreeChairs,
                                                 const std::vector<uint32_t>& rejectChairs,
                                                 uint8_t running) {
    constexpr std::size_t kChairs = 100;
    ByteWriter body;
    for (const auto* chairs : {&agreeChairs, &rejectChairs}) {
        body.u32(static_cast<uint32_t>(chairs->size()));
        for (std::size_t i = 0; i < kChairs; ++i) {
            body.u32(i < chairs->size() ? (*chairs)[i] : 0);
        }
    }
    body.u8(running);
    return body.take();
}

// Two counted lists in a row. Values {5, -5} with the single byte {1} give the count 2, the two
// 64-bit values, the count 1 and the byte: 4 + 16 + 4 + 1 = 25 bytes.
std::vector<uint8_t> FakeRoomServer::privateEnd(const std::vector<int64_t>& values,
                                                const std::vector<uint8_t>& bytes) {
    ByteWriter body;
    body.u32(static_cast<uint32_t>(values.size()));
    for (int64_t value : values) {
        body.i64(value);
    }
    body.u32(static_cast<uint32_t>(bytes.size())).bytes(bytes);
    return body.take();
}

// Registers the same command pair as the accepting methods, but sends only the failure, with no
// configuration or users.
void FakeRoomServer::refuseLogon(int32_t code, const std::string& text) {
    on(room::kMainLogon, room::kSubLogonUserID,
       [code, text](PeerSession& session, const ReceivedFrame&) {
           session.send(room::kMainLogon, room::kSubLogonFailure, codeAndText(code, text));
       });
}

// Seats the given user at a fixed place, so the table and chair asked for in the request play no
// part.
void FakeRoomServer::seatOnQuickSitDown(uint32_t userId, uint16_t table, uint16_t chair) {
    on(room::kMainUser, room::kSubQuickSitDown,
       [userId, table, chair](PeerSession& session, const ReceivedFrame&) {
           session.send(room::kMainUser, room::kSubUserStatus, userStatus(userId, table, chair, 2));
       });
}

// The status goes ahead of the scene, in a two-byte body whose second byte is always 0. `scene` is
// sent as it is, so the caller must build it to fit the status.
void FakeRoomServer::answerGameOption(uint8_t gameStatus, const std::vector<uint8_t>& scene) {
    on(room::kMainFrame, room::kSubGameOption,
       [gameStatus, scene](PeerSession& session, const ReceivedFrame&) {
           session.send(room::kMainFrame, room::kSubGameStatus, {gameStatus, 0});
           session.send(room::kMainFrame, room::kSubGameScene, scene);
       });
}

// Sends outside any request, to the last session; without one the message is silently dropped.
void FakeRoomServer::sendToClient(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
    if (PeerSession* session = lastSession()) {
        session->send(main, sub, body);
    }
}

// match_ owns the player. The returned reference and the pointer in the rules are valid only while
// match_ keeps this one, so a reference from an earlier call must not be used after a new one.
MatchPlayer& FakeRoomServer::playMatch(MatchScript script) {
    match_ = std::make_unique<MatchPlayer>(*this, std::move(script));
    MatchPlayer* player = match_.get();
    on(room::kMainLogon, room::kSubLogonUserID,
       [player](PeerSession& session, const ReceivedFrame& frame) { player->onLogon(session, frame); });
    // Creating a room, joining one and quick seating share one handler, which gets the frame and
    // can tell them apart by it.
    const auto seat = [player](PeerSession& session, const ReceivedFrame& frame) {
        player->onSeatRequest(session, frame);
    };
    on(room::kMainPrivate, room::kSubCreatePrivate, seat);
    on(room::kMainPrivate, room::kSubJoinPrivate, seat);
    on(room::kMainUser, room::kSubQuickSitDown, seat);
    on(room::kMainFrame, room::kSubGameOption,
       [player](PeerSession& session, const ReceivedFrame& frame) {
           player->onGameOption(session, frame);
       });
    return *player;
}

// Without a match these frames are ignored, so a client may send more than the simple setups
// answer.
void FakeRoomServer::onUnhandled(PeerSession& session, const ReceivedFrame& frame) {
    if (match_) {
        match_->onClientFrame(session, frame);
    }
}

// The match advances only through this call, so a scripted game stands still while the server is
// not polled.
void FakeRoomServer::onPolled() {
    if (match_) {
        match_->update();
    }
}

}  // namespace peers
