#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"

// A game room server of docs/protocol.md on a loopback port. The logon script answers the
// room logon with the success, the configuration, the users of the room (the logged-on
// user first) and the finish; a quick sit-down can seat the own user; the game option can
// be answered with a status and a scene. Texts are given in UTF-8 and sent in GB2312.
namespace zktest {

struct FakeRoomUser {
    uint32_t userId = 0;
    uint32_t gameId = 0;
    uint8_t gender = 0;
    uint16_t faceId = 0;
    uint16_t table = 0xFFFF;
    uint16_t chair = 0xFFFF;
    uint8_t status = 1;
    int64_t score = 0;
    std::string nickname;
    std::string underWrite;
    std::string logonIp;
    std::string headHttp;
};

class FakeRoomServer : public LoopbackServer {
public:
    // Every room logon succeeds and brings these users.
    void acceptLogon(const std::vector<FakeRoomUser>& users, uint16_t serverType = 0);
    // Every room logon is refused.
    void refuseLogon(int32_t code, const std::string& text);
    // A quick sit-down seats the user at the table and chair (status 2).
    void seatOnQuickSitDown(uint32_t userId, uint16_t table, uint16_t chair);
    // The game option is answered with the game status and the scene.
    void answerGameOption(uint8_t gameStatus, const std::vector<uint8_t>& scene);

    static std::vector<uint8_t> userRecord(const FakeRoomUser& user);
    static std::vector<uint8_t> userStatus(uint32_t userId, uint16_t table, uint16_t chair,
                                           uint8_t status);
    static std::vector<uint8_t> userScore(uint32_t userId, int64_t score);
    static std::vector<uint8_t> userLeave(uint32_t userId);
    static std::vector<uint8_t> systemMessage(uint16_t type, const std::string& utf8);
    static std::vector<uint8_t> voiceMessage(uint16_t chair, const std::vector<uint8_t>& file);
    static std::vector<uint8_t> configServer(uint16_t serverType);

    // Sends on the newest session.
    void sendToClient(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body = {});
};

}  // namespace zktest
