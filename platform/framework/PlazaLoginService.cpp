/*
 * Turns the plaza's replies to a logon or registration into account data, server list entries and
 * calls on one mission sink. Each message enters through onEventTCPSocketRead, which picks a
 * handler by main and then sub number; a handler that returns false refuses the message.
 * m_bAnswerDue is set when a request goes out and cleared by success, failure, error or stop, and
 * it decides whether a closed connection counts as an error. The sink is optional, so each call to
 * it is preceded by a null check.
 */
#include "platform/framework/PlazaLoginService.h"

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TextUtility.h"

namespace framework {

namespace {

// Reads one entry in wire order: six 16-bit fields, two 32-bit counts and two 32-byte texts, 12 +
// 8 + 64 = 84 bytes, which is kServerEntrySize. Reordering the reads would shift every later
// field.
tagGameServer readServerEntry(ByteReader& reader) {
    tagGameServer server;
    server.wKindID = reader.u16();
    server.wNodeID = reader.u16();
    server.wSortID = reader.u16();
    server.wServerID = reader.u16();
    server.wServerPort = reader.u16();
    server.wServerType = reader.u16();
    server.dwOnLineCount = reader.u32();
    server.dwFullCount = reader.u32();
    setFixedText(server.szServerAddr, reader.fixedText(32));
    setFixedText(server.szServerName, reader.fixedText(32));
    return server;
}

}  // namespace

PlazaLoginService::PlazaLoginService(const char* address, int port)
    : RequestMission(address, port) {}

void PlazaLoginService::expectAnswer() {
    m_bAnswerDue = true;
    awaitReply(true);
}

// Drops the due answer before the base class stops, so a deliberate stop is not later taken for an
// unanswered logon.
void PlazaLoginService::stop() {
    m_bAnswerDue = false;
    RequestMission::stop();
}

void PlazaLoginService::onEventTCPSocketShut() {
    ZK_LOGI("PlazaLoginService: connection closed");
    if (m_bAnswerDue) {
        // Cleared before the sink is called: a sink that sends a new logon from its callback sets
        // the flag again, and clearing it afterwards would lose that.
        m_bAnswerDue = false;
        ZK_LOGW("PlazaLoginService: closed before the logon was answered");
        if (m_pSink != nullptr) {
            m_pSink->onGPError(NetError::kClosedBeforeAnswer);
        }
    }
    LoadingOverlay::getInstance()->remove();
}

// Unlike a shut, an error reaches the sink even when no answer is due.
void PlazaLoginService::onEventTCPSocketError(int code) {
    ZK_LOGW("PlazaLoginService: connection error %d", code);
    m_bAnswerDue = false;
    if (m_pSink != nullptr) {
        m_pSink->onGPError(code);
    }
    LoadingOverlay::getInstance()->remove();
}

bool PlazaLoginService::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (main == plaza::kMainLogon) {
        return onLogonReply(sub, bytes, size);
    }
    if (main == plaza::kMainServerList) {
        return onServerListReply(sub, bytes, size);
    }
    ZK_LOGW("PlazaLoginService: reply on main %d refused", main);
    return false;
}

bool PlazaLoginService::onLogonReply(int sub, const uint8_t* data, int size) {
    switch (sub) {
        case plaza::kSubLogonSuccess:
            return onLogonSuccess(data, size);
        case plaza::kSubLogonFailure:
            return onLogonFailure(data, size);
        case plaza::kSubLogonFinish:
            onLogonFinish();
            return true;
        case plaza::kSubLogonAccepted103:
        case plaza::kSubLogonAccepted107:
        case plaza::kSubLogonAccepted200:
            // Accepted without effect: the connection stays open and the answer remains due.
            return true;
        default:
            ZK_LOGW("PlazaLoginService: logon reply %d refused", sub);
            return false;
    }
}

bool PlazaLoginService::onLogonSuccess(const uint8_t* data, int size) {
    // The exact size is checked before any global field is written: 25 bytes of numbers and 396 of
    // text make 421.
    if (size != static_cast<int>(plaza::kLogonSuccessSize)) {
        ZK_LOGW("PlazaLoginService: logon success of %d bytes refused", size);
        return false;
    }
    ByteReader reader(data, static_cast<std::size_t>(size));
    GlobalUserInfo* global = GlobalUserInfo::getInstance();
    tagGlobalUserData* user = global->GetGlobalUserData();
    tagUserInsureInfo* insure = global->GetUserInsureInfo();
    user->dwUserID = reader.u32();
    user->dwGameID = reader.u32();
    user->cbGender = reader.u8();
    insure->lUserScore = reader.i64();
    insure->lUserInsure = reader.i64();
    setFixedText(user->szAccounts, reader.fixedText(32));
    // Sixteen two-byte characters can grow from 32 bytes to 48 in UTF-8, so the text is cut to 31,
    // leaving room for the terminating zero.
    setFixedText(user->szNickName,
                 utility::cutUtf8(utility::gb2312ToUtf8(reader.fixedText(32)), 31));
    setFixedText(user->szUnderWrite, reader.fixedText(32));
    setFixedText(user->szHeadHttp, reader.fixedText(256));
    setFixedText(user->szUserChannel, reader.fixedText(32));
    setFixedText(user->szPhoneNumber, reader.fixedText(12));
    ZK_LOGD("PlazaLoginService: logon success, user %u", user->dwUserID);
    // A close from here on is no longer an error for the sink, but the reply watch is not disarmed
    // here, as the finish message is still to come.
    m_bAnswerDue = false;
    global->upPlayerInfo();
    if (m_pSink != nullptr) {
        m_pSink->onGPLoginSuccess();
    }
    return true;
}

bool PlazaLoginService::onLogonFailure(const uint8_t* data, int size) {
    ByteReader reader(data, static_cast<std::size_t>(size));
    const int32_t code = reader.i32();
    // The code needs four bytes; the text after it may be empty.
    if (!reader.ok()) {
        ZK_LOGW("PlazaLoginService: logon failure of %d bytes refused", size);
        return false;
    }
    const std::string text = utility::gb2312ToUtf8(reader.restText());
    ZK_LOGI("PlazaLoginService: logon refused, code %d", code);
    // The answer is in; the connection stays open for a registration, which waits anew.
    m_bAnswerDue = false;
    // Left armed, the watch would close the idle connection with error 10 after ten seconds.
    awaitReply(false);
    if (m_pSink != nullptr) {
        m_pSink->onGPLoginFailure(static_cast<unsigned int>(code), text.c_str());
    }
    return true;
}

void PlazaLoginService::onLogonFinish() {
    // Stops before the callbacks, so a request started from one of them is not stopped again here.
    stop();
    IGPLoginMissionSink* sink = m_pSink;
    if (sink != nullptr) {
        sink->onGPLoginComplete();
    }
    GlobalUserInfo::getInstance()->LoginSucess();
}

bool PlazaLoginService::onServerListReply(int sub, const uint8_t* data, int size) {
    if (sub == plaza::kSubServerListFinish) {
        ServerList::getInstance()->finishList();
        return true;
    }
    // Only whole entries pass: 168 bytes give two, 100 are refused before anything is inserted,
    // and an empty body is accepted and adds none.
    if (sub != plaza::kSubServerEntries || size % static_cast<int>(plaza::kServerEntrySize) != 0) {
        ZK_LOGW("PlazaLoginService: server list reply %d of %d bytes refused", sub, size);
        return false;
    }
    ByteReader reader(data, static_cast<std::size_t>(size));
    while (reader.remaining() >= plaza::kServerEntrySize) {
        ServerList::getInstance()->insertOrUpdate(readServerEntry(reader));
    }
    return true;
}

}  // namespace framework
