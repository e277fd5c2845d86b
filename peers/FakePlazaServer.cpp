/*
 * Plays the plaza's side of the conversation through rules that tie a main and sub command to an
 * answer. The constructor installs the notice and in-game-server rules, which read the object's
 * maps and flags when a request arrives, so those settings may change during a run. The logon
 * rules work differently: acceptLogon and refuseLogon put copies of their arguments into the rule,
 * so later changes to the caller's account or server list have no effect.
 */
#include "peers/FakePlazaServer.h"

#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/TextUtility.h"

namespace peers {

namespace plaza = framework::plaza;
using framework::ByteReader;
using framework::ByteWriter;

FakePlazaServer::FakePlazaServer() {
    installQueryRules();
}

// The order and widths are the wire layout; changing one shifts every field after it.
std::vector<uint8_t> FakePlazaServer::logonSuccessBody(const FakeAccount& account) {
    ByteWriter body;
    body.u32(account.userId)
        .u32(account.gameId)
        .u8(account.gender)
        .i64(account.score)
        .i64(account.insure);
    body.fixedText(account.accounts, 32);
    // Converted before being fitted, because the width applies to the encoded text: "玩家" takes 4
    // bytes in GB2312 but 6 in UTF-8.
    body.fixedText(utility::utf8ToGb2312(account.nickname), 32);
    body.fixedText(utility::utf8ToGb2312(account.underWrite), 32);
    body.fixedText(account.headHttp, 256);
    body.fixedText(account.channel, 32);
    body.fixedText(account.phone, 12);
    return body.take();
}

// Entries follow one another with no count in front, so an empty list gives an empty body.
std::vector<uint8_t> FakePlazaServer::serverEntriesBody(const std::vector<tagGameServer>& servers) {
    ByteWriter body;
    for (const tagGameServer& s : servers) {
        body.u16(s.wKindID)
            .u16(s.wNodeID)
            .u16(s.wSortID)
            .u16(s.wServerID)
            .u16(s.wServerPort)
            .u16(s.wServerType);
        body.u32(s.dwOnLineCount).u32(s.dwFullCount);
        body.fixedText(s.szServerAddr, 32).fixedText(s.szServerName, 32);
    }
    return body.take();
}

// The first four parameters are all 16-bit numbers, so swapped arguments compile without
// complaint. The id also serves as the sort key and in the name: id 7 becomes "Room 7". The node
// id and online count keep the defaults of tagGameServer.
tagGameServer FakePlazaServer::server(uint16_t serverId, uint16_t kindId, uint16_t port,
                                      uint16_t type, const std::string& address) {
    tagGameServer entry;
    entry.wServerID = serverId;
    entry.wKindID = kindId;
    entry.wServerPort = port;
    entry.wServerType = type;
    entry.wSortID = serverId;
    entry.dwFullCount = 300;
    framework::setFixedText(entry.szServerAddr, address);
    framework::setFixedText(entry.szServerName, "Room " + std::to_string(serverId));
    return entry;
}

void FakePlazaServer::acceptLogon(const FakeAccount& account,
                                  const std::vector<tagGameServer>& servers) {
    // Captured by value, since the rule runs long after this call has returned. The entries go out
    // between the logon success and the two finish messages.
    auto answer = [account, servers](PeerSession& session, const ReceivedFrame&) {
        session.send(plaza::kMainLogon, plaza::kSubLogonSuccess, logonSuccessBody(account));
        session.send(plaza::kMainServerList, plaza::kSubServerEntries, serverEntriesBody(servers));
        session.send(plaza::kMainServerList, plaza::kSubServerListFinish);
        session.send(plaza::kMainLogon, plaza::kSubLogonFinish);
    };
    // An earlier refusal stays in force: only the registration rule is added then.
    if (!logonRefused_) {
        on(plaza::kMainLogon, plaza::kSubLogonAccounts, answer);
    }
    on(plaza::kMainLogon, plaza::kSubRegisterAccounts, answer);
}

void FakePlazaServer::refuseLogon(int32_t code, const std::string& text) {
    logonRefused_ = true;
    on(plaza::kMainLogon, plaza::kSubLogonAccounts,
       [code, text](PeerSession& session, const ReceivedFrame&) {
           session.send(plaza::kMainLogon, plaza::kSubLogonFailure, codeAndText(code, text));
       });
}

void FakePlazaServer::setNotice(const std::string& key, int32_t code, const std::string& text) {
    notices_[key] = {code, text};
}

void FakePlazaServer::setSystemNotice(int32_t code, const std::string& text) {
    systemNotice_ = {code, text};
}

void FakePlazaServer::installQueryRules() {
    on(plaza::kMainUserService, plaza::kSubNoticeByKey,
       [this](PeerSession& session, const ReceivedFrame& frame) {
           // The body holds just the key, read at the same fixed width the answer uses.
           ByteReader reader(frame.body.data(), frame.body.size());
           answerNotice(session, reader.fixedText(plaza::kNoticeKeySize), false);
       });
    on(plaza::kMainUserService, plaza::kSubSystemNotice,
       [this](PeerSession& session, const ReceivedFrame&) { answerNotice(session, "", true); });
    on(plaza::kMainUserService, plaza::kSubInGameServer,
       [this](PeerSession& session, const ReceivedFrame& frame) {
           ByteReader reader(frame.body.data(), frame.body.size());
           const uint32_t userId = reader.u32();
           ByteWriter body;
           // count comes first because operator[] alone would add an entry for each unknown user
           // asked about.
           body.u32(userId).u32(inGame_.count(userId) ? inGame_[userId] : 0);
           session.send(plaza::kMainUserService, plaza::kSubInGameServer, body.take());
       });
}

// A held request is dropped, not queued, so ending the hold does not answer it; the client has to
// ask again.
void FakePlazaServer::answerNotice(PeerSession& session, const std::string& key, bool system) {
    if (holdNotices_) {
        return;
    }
    // A copy, starting from the fallback for unknown keys: code 1 with an empty text. A system
    // request never looks into notices_.
    std::pair<int32_t, std::string> answer =
        system ? systemNotice_ : std::pair<int32_t, std::string>{1, ""};
    if (!system && notices_.count(key)) {
        answer = notices_[key];
    }
    ByteWriter body;
    // The key is echoed ahead of the text, so the client can tell which request is being answered.
    body.i32(answer.first)
        .fixedText(key, plaza::kNoticeKeySize)
        .cText(utility::utf8ToGb2312(answer.second));
    session.send(plaza::kMainUserService, plaza::kSubNoticeResult, body.take());
}

}  // namespace peers
