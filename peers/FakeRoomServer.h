#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "peers/LoopbackServer.h"

// A game room server of docs/protocol.md on a loopback port. The logon script answers the
// room logon with the success, the configuration, the users of the room (the logged-on
// user first) and the finish; a quick sit-down can seat the own user; the game option can
// be answered with a status and a scene. Texts are given in UTF-8 and sent in GB2312.
// `playMatch` makes it play a whole match from a match script (peers/MatchPlayer.h).
namespace peers {

class MatchPlayer;
class MatchScript;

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
    FakeRoomServer();
    ~FakeRoomServer() override;

    // Plays the match: the room logon, the seat requests (create, join, quick sit-down) and
    // the game option are answered from the script, and every poll runs its steps. Replaces
    // the rules for those requests; the player lives as long as the server or the next call.
    MatchPlayer& playMatch(MatchScript script);
    MatchPlayer* match() const { return match_.get(); }

    // Every room logon succeeds and brings these users.
    void acceptLogon(const std::vector<FakeRoomUser>& users, uint16_t serverType = 0);
    // The same, and then the private-room info (room main 10, sub 401), as a private-room
    // server sends it before any create or join.
    void acceptPrivateLogon(const std::vector<FakeRoomUser>& users, uint16_t serverType = 8);
    // A create request (10/402) is answered with the create success (10/403) and seats the
    // user; a join request (10/404) seats the user.
    void seatOnPrivateRequest(uint32_t userId, uint16_t table, uint16_t chair);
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

    // Private-room records (room main 10) as the server sends them.
    struct PrivateRoomInfo {
        uint8_t roomKind = 0;
        uint32_t playRule = 0;
        uint32_t playedCount = 0;
        uint32_t roomNumber = 0;
        uint32_t creatorUserId = 0;
        uint32_t totalCount = 0;
        std::vector<uint32_t> values;
    };
    static std::vector<uint8_t> privateInfo(uint8_t fill = 0);
    static std::vector<uint8_t> privateRoomInfo(const PrivateRoomInfo& info);
    static std::vector<uint8_t> dismissInfo(const std::vector<uint32_t>& agreeChairs,
                                            const std::vector<uint32_t>& rejectChairs,
                                            uint8_t running);
    static std::vector<uint8_t> privateEnd(const std::vector<int64_t>& values,
                                           const std::vector<uint8_t>& bytes);

    // Sends on the newest session.
    void sendToClient(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body = {});

    // The logon success and the room configuration; then come the users and the finish.
    static void sendLogonStart(PeerSession& session, uint16_t serverType);
    static void sendLogonAnswer(PeerSession& session, const std::vector<FakeRoomUser>& users,
                                uint16_t serverType);

protected:
    void onUnhandled(PeerSession& session, const ReceivedFrame& frame) override;
    void onPolled() override;

private:
    std::unique_ptr<MatchPlayer> match_;
};

}  // namespace peers
