#pragma once

// Receivers of plaza missions this client does not hold. Only their empty default bodies
// exist, so an object of the system may implement them as it has always done.

struct CMD_GP_BackAddBankAwardInfo;
struct CMD_GP_BackAddBank;
struct CMD_GP_BeginnerInfo;
struct CMD_GP_BeginnerResult;

class CGAddRankMissionSink {
public:
    virtual ~CGAddRankMissionSink() = default;
    virtual void onGPAwardInfoResult(CMD_GP_BackAddBankAwardInfo* info) { (void)info; }
    virtual void onGPBackAddBankResult(CMD_GP_BackAddBank* result) { (void)result; }
};

class IGPBeginnerMissionSink {
public:
    virtual ~IGPBeginnerMissionSink() = default;
    virtual void onBeginnerQueryInfoResult(CMD_GP_BeginnerInfo* info) { (void)info; }
    virtual void onBeginnerDoneResult(CMD_GP_BeginnerResult* result) { (void)result; }
};

class IGPInsureMissionSink {
public:
    virtual ~IGPInsureMissionSink() = default;
    virtual void onInsureInfo() {}
    virtual void onInsureSuccess(int kind, const char* text) {
        (void)kind;
        (void)text;
    }
    virtual void onInsureFailure(int kind, const char* text) {
        (void)kind;
        (void)text;
    }
};
