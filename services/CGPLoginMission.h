#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/PlazaLoginService.h"
#include "services/PlazaLogonRecords.h"

// The plaza logon mission (main 1): keeps one pending request and a copy of its record and
// sends it when the connection stands; the replies, the server list and the sink calls are
// the plaza login service's. Sending a record leaves its password field in the global user
// info, where the plaza requests of the user service pick it up.
class CGPLoginMission : public framework::PlazaLoginService {
public:
    enum class RequestKind : uint8_t {
        None = 0,
        LogonAccounts = 1,
        LogonByUserID = 2,
        RegisterAccounts = 3,
        UpdateOnlineInfo = 4,
        UpdateServerInfo = 5,
        LogonVisitor = 6,
    };

    CGPLoginMission(const char* address, int port);

    void loginAccount(const CMD_GP_LogonAccounts& record);
    void registerServer(const CMD_GP_RegisterAccounts& record);
    void loginVisitor(const CMD_GP_VisitorLogon& record);
    void loginGameID(const CMD_GP_LogonByUserID& record);
    void updateOnlineInfo();
    // False, and nothing done, for a kind id passed before.
    bool updateServerInfo(unsigned short kindId);

    RequestKind pendingKind() const { return m_cbPendingKind; }

    void onEventTCPSocketLink() override;

private:
    void begin(RequestKind kind);
    void sendLoginAccount();
    void sendRecord(int sub, const std::vector<uint8_t>& body, std::size_t passwordOffset);

    RequestKind m_cbPendingKind = RequestKind::None;
    CMD_GP_LogonAccounts m_kLogonAccounts;
    CMD_GP_LogonByUserID m_kLogonByUserID;
    CMD_GP_RegisterAccounts m_kRegisterAccounts;
    CMD_GP_VisitorLogon m_kVisitorLogon;
    std::vector<uint16_t> m_kUpdateKindIDs;
};
