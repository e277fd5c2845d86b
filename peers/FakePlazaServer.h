#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/ServerList.h"
#include "peers/LoopbackServer.h"

// The plaza server of docs/protocol.md on a loopback port, with ready-made answers for the
// logon, the server list, the notices and the in-game-server query. Texts are given in UTF-8
// and sent in GB2312, as the real server does.
namespace peers {

struct FakeAccount {
    uint32_t userId = 10001;
    uint32_t gameId = 200001;
    uint8_t gender = 1;
    int64_t score = 0;
    int64_t insure = 0;
    std::string accounts = "openid-1";
    std::string nickname = "玩家";
    std::string underWrite;
    std::string headHttp;
    std::string channel;
    std::string phone;
};

class FakePlazaServer : public LoopbackServer {
public:
    FakePlazaServer();

    // Answers every logon and registration with success, the servers and the finish, in
    // the order of docs/protocol.md.
    void acceptLogon(const FakeAccount& account, const std::vector<tagGameServer>& servers);
    // Answers every logon (not a registration) with a refusal; registrations still succeed
    // when acceptLogon was set up before.
    void refuseLogon(int32_t code, const std::string& text);
    // Notices by key; a key without a notice is answered with code 1 and an empty text.
    void setNotice(const std::string& key, int32_t code, const std::string& text);
    void setSystemNotice(int32_t code, const std::string& text);
    // Leaves notice requests unanswered (the client keeps waiting).
    void holdNotices(bool hold) { holdNotices_ = hold; }
    // The answer to the in-game-server query for a user; 0 (no game) when not set.
    void setInGameServer(uint32_t userId, uint32_t serverId) { inGame_[userId] = serverId; }

    static std::vector<uint8_t> logonSuccessBody(const FakeAccount& account);
    static std::vector<uint8_t> serverEntriesBody(const std::vector<tagGameServer>& servers);
    static tagGameServer server(uint16_t serverId, uint16_t kindId, uint16_t port,
                                uint16_t type = 0, const std::string& address = "127.0.0.1");

private:
    void installQueryRules();
    void answerNotice(PeerSession& session, const std::string& key, bool system);

    std::map<std::string, std::pair<int32_t, std::string>> notices_;
    std::pair<int32_t, std::string> systemNotice_{1, ""};
    std::map<uint32_t, uint32_t> inGame_;
    bool holdNotices_ = false;
    bool logonRefused_ = false;
};

}  // namespace peers
