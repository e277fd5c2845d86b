/*
 * Holds a logon request until the link event arrives, then turns the record for its kind into
 * bytes and sends them. Each public request first fills the state it needs and then goes through
 * begin(), which sets the kind and starts the connection. The link handler reads nothing but that
 * stored state, so a newer request made before the link replaces the older one.
 */
#include "services/CGPLoginMission.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/NetProtocol.h"

namespace plaza = framework::plaza;

CGPLoginMission::CGPLoginMission(const char* address, int port)
    : PlazaLoginService(address, port) {}

// The kind is stored before start() because onEventTCPSocketLink() chooses the record to send by
// it.
void CGPLoginMission::begin(RequestKind kind) {
    m_cbPendingKind = kind;
    start();
}

void CGPLoginMission::loginAccount(const CMD_GP_LogonAccounts& record) {
    m_kLogonAccounts = record;
    begin(RequestKind::LogonAccounts);
}

void CGPLoginMission::registerServer(const CMD_GP_RegisterAccounts& record) {
    m_kRegisterAccounts = record;
    begin(RequestKind::RegisterAccounts);
}

void CGPLoginMission::loginVisitor(const CMD_GP_VisitorLogon& record) {
    m_kVisitorLogon = record;
    // The version goes into the mission's own copy after the record was copied; the other way
    // round, the copy would overwrite it. Whatever version the caller filled in is replaced.
    framework::ByteWriter version(4);
    version.u32(GameDescription::kPlazaVersion);
    std::copy(version.data().begin(), version.data().end(),
              m_kVisitorLogon.cbData + CMD_GP_VisitorLogon::kVersionOffset);
    begin(RequestKind::LogonVisitor);
}

void CGPLoginMission::loginGameID(const CMD_GP_LogonByUserID& record) {
    m_kLogonByUserID = record;
    begin(RequestKind::LogonByUserID);
}

void CGPLoginMission::updateOnlineInfo() {
    begin(RequestKind::UpdateOnlineInfo);
}

bool CGPLoginMission::updateServerInfo(unsigned short kindId) {
    if (std::find(m_kUpdateKindIDs.begin(), m_kUpdateKindIDs.end(), kindId) !=
        m_kUpdateKindIDs.end()) {
        return false;
    }
    m_kUpdateKindIDs.push_back(kindId);
    begin(RequestKind::UpdateServerInfo);
    return true;
}

void CGPLoginMission::onEventTCPSocketLink() {
    // The kind stays set after sending, so another link event sends the same record again.
    switch (m_cbPendingKind) {
        case RequestKind::LogonAccounts:
            sendLoginAccount();
            break;
        case RequestKind::RegisterAccounts:
            sendRecord(plaza::kSubRegisterAccounts, plaza_logon::encode(m_kRegisterAccounts),
                       CMD_GP_RegisterAccounts::kPasswordOffset);
            break;
        case RequestKind::LogonVisitor: {
            const auto& bytes = m_kVisitorLogon.cbData;
            sendRecord(plaza::kSubLogonVisitor,
                       std::vector<uint8_t>(std::begin(bytes), std::end(bytes)),
                       CMD_GP_VisitorLogon::kPasswordOffset);
            break;
        }
        case RequestKind::None:
        case RequestKind::LogonByUserID:
        case RequestKind::UpdateOnlineInfo:
        case RequestKind::UpdateServerInfo:
            break;
    }
}

void CGPLoginMission::sendLoginAccount() {
    sendRecord(plaza::kSubLogonAccounts, plaza_logon::encode(m_kLogonAccounts),
               CMD_GP_LogonAccounts::kPasswordOffset);
}

void CGPLoginMission::sendRecord(int sub, const std::vector<uint8_t>& body,
                                 std::size_t passwordOffset) {
    char* password = GlobalUserInfo::getInstance()->GetGlobalUserData()->szPassword;
    // The whole fixed-size field is copied, not just the text in it, so the body must hold at
    // least passwordOffset + kPasswordSize bytes. This happens before send() and holds even if
    // sending fails.
    std::memcpy(password, body.data() + passwordOffset, plaza_logon::kPasswordSize);
    if (send(plaza::kMainLogon, sub, body.data(), static_cast<int>(body.size()))) {
        // The plaza answers a logon or registration with its outcome and then the finish.
        expectAnswer();
    }
}
