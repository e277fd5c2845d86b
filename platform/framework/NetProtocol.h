#pragma once

#include <cstddef>
#include <cstdint>

// Command numbers of the channel, the plaza server and the room server (docs/protocol.md).
namespace framework {

// Keep-alive, on every connection.
namespace keepalive {
inline constexpr uint16_t kMain = 0;
inline constexpr uint16_t kSubAsk = 1;  // either side; the other answers at once
inline constexpr uint16_t kSubAnswer = 2;
}  // namespace keepalive

namespace plaza {
// main 1: logon and registration.
inline constexpr uint16_t kMainLogon = 1;
inline constexpr uint16_t kSubLogonAccounts = 2;
inline constexpr uint16_t kSubRegisterAccounts = 3;
inline constexpr uint16_t kSubLogonVisitor = 5;
inline constexpr uint16_t kSubLogonSuccess = 100;
inline constexpr uint16_t kSubLogonFailure = 101;
inline constexpr uint16_t kSubLogonFinish = 102;
inline constexpr uint16_t kSubLogonAccepted103 = 103;
inline constexpr uint16_t kSubLogonAccepted107 = 107;
inline constexpr uint16_t kSubLogonAccepted200 = 200;
inline constexpr std::size_t kLogonSuccessSize = 421;

// main 2: the server list.
inline constexpr uint16_t kMainServerList = 2;
inline constexpr uint16_t kSubServerEntries = 101;
inline constexpr uint16_t kSubServerListFinish = 200;
inline constexpr std::size_t kServerEntrySize = 84;

// main 3: user service; the platform's own requests.
inline constexpr uint16_t kMainUserService = 3;
inline constexpr uint16_t kSubInGameServer = 305;  // request 4 bytes, reply 8 bytes
inline constexpr uint16_t kSubNoticeByKey = 340;   // char[32] key
inline constexpr uint16_t kSubSystemNotice = 341;  // empty
inline constexpr uint16_t kSubNoticeResult = 342;  // i32 code, char[32] key, text
inline constexpr std::size_t kNoticeKeySize = 32;
inline constexpr std::size_t kInGameServerReplySize = 8;
}  // namespace plaza

namespace room {
// main 1: room logon.
inline constexpr uint16_t kMainLogon = 1;
inline constexpr uint16_t kSubLogonUserID = 1;
inline constexpr uint16_t kSubLogonSuccess = 100;
inline constexpr uint16_t kSubLogonFailure = 101;
inline constexpr uint16_t kSubLogonFinish = 102;
inline constexpr uint16_t kSubUpdateNotify = 103;
inline constexpr std::size_t kLogonUserIDSize = 47;

// main 2: room configuration.
inline constexpr uint16_t kMainConfig = 2;
inline constexpr uint16_t kSubConfigColumn = 100;
inline constexpr uint16_t kSubConfigServer = 101;
inline constexpr uint16_t kSubConfigProperty = 102;
inline constexpr uint16_t kSubConfigUserRight = 103;
inline constexpr uint16_t kSubConfigFinish = 104;
inline constexpr std::size_t kConfigServerSize = 10;

// main 3: users and seats.
inline constexpr uint16_t kMainUser = 3;
inline constexpr uint16_t kSubQuickSitDown = 1;  // client, empty
inline constexpr uint16_t kSubStandUp = 2;       // client, 5 bytes
inline constexpr uint16_t kSubUserEnter = 100;
inline constexpr uint16_t kSubUserScore = 101;
inline constexpr uint16_t kSubUserStatus = 102;
inline constexpr uint16_t kSubRequestFailure = 103;
inline constexpr uint16_t kSubUserLeave = 104;
inline constexpr std::size_t kStandUpSize = 5;
inline constexpr std::size_t kUserScoreSize = 12;
inline constexpr std::size_t kUserStatusSize = 9;
inline constexpr std::size_t kUserLeaveSize = 4;

// main 4: texts from the room server.
inline constexpr uint16_t kMainSystem = 4;
inline constexpr uint16_t kSubSystemMessage = 100;  // u16 type, text
inline constexpr uint16_t kSubServerClose = 101;    // text
inline constexpr uint16_t kMessageNormal = 1;
inline constexpr uint16_t kMessageSystem = 2;
inline constexpr uint16_t kMessagePrompt = 3;
inline constexpr uint16_t kMessageScript = 4;

// main 10: private rooms.
inline constexpr uint16_t kMainPrivate = 10;
inline constexpr uint16_t kSubPrivateInfo = 401;
inline constexpr uint16_t kSubCreatePrivate = 402;
inline constexpr uint16_t kSubCreateSuccess = 403;
inline constexpr uint16_t kSubJoinPrivate = 404;
inline constexpr uint16_t kSubPrivateRoomInfo = 405;
inline constexpr uint16_t kSubPrivateDismiss = 406;
inline constexpr uint16_t kSubPrivateEnd = 407;
inline constexpr std::size_t kPrivateInfoSize = 294;
inline constexpr std::size_t kCreateSuccessSize = 12;
inline constexpr std::size_t kDismissInfoSize = 809;

// main 100: the game frame.
inline constexpr uint16_t kMainFrame = 100;
inline constexpr uint16_t kSubGameOption = 1;    // client, 9 bytes
inline constexpr uint16_t kSubUserReady = 2;     // client, empty
inline constexpr uint16_t kSubVoice = 12;        // both ways
inline constexpr uint16_t kSubGameStatus = 100;  // server, 2 bytes
inline constexpr uint16_t kSubGameScene = 101;   // server, the game's record
inline constexpr std::size_t kGameOptionSize = 9;
inline constexpr std::size_t kGameStatusSize = 2;
inline constexpr std::size_t kVoiceHeaderSize = 6;
inline constexpr std::size_t kMaxVoiceBytes = 60000;
inline constexpr uint32_t kFrameVersion = 0x06000001;

// main 200: the game's own messages.
inline constexpr uint16_t kMainGame = 200;
}  // namespace room

}  // namespace framework
