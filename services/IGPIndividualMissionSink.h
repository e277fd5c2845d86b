#pragma once

#include <string>

struct CMD_GP_UserAccountInfo;

// The receiver of the individual mission's replies. Every default body does nothing, so a
// receiver replaces only what it needs.
class IGPIndividualMissionSink {
public:
    virtual ~IGPIndividualMissionSink() = default;
    // An individual-items reply (301), with the kind of the request it answered.
    virtual void onGPIndividualInfo(int kind) { (void)kind; }
    // An account-information reply (304), for the own user and for others alike.
    virtual void onGPAccountInfo(CMD_GP_UserAccountInfo* info) { (void)info; }
    // An individual-items reply that carried a known item; texts in the wire code page, empty
    // for the items it lacked.
    virtual void onGPAccountInfoHttpIP(unsigned int userId, std::string ip, std::string headHttp) {
        (void)userId;
        (void)ip;
        (void)headHttp;
    }
    virtual void onGPIndividualSuccess(int kind, const char* text) {
        (void)kind;
        (void)text;
    }
    // A failure reply (its request's kind and text), or a lost connection (kind 0, empty text).
    virtual void onGPIndividualFailure(int kind, const char* text) {
        (void)kind;
        (void)text;
    }
};
