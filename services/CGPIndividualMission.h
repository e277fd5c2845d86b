#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/framework/RequestMission.h"
#include "services/IGPIndividualMissionSink.h"
#include "services/IndividualRecords.h"

// The plaza user-service mission (main 3): individual items, account information, changes of
// the own items and the record history. Every answer is applied to the global user info and
// then told to the sink.
//
// Requests are kept in order until answered: on a live connection a request leaves at once,
// otherwise when the connection stands, and each reply is matched to the oldest request it
// can answer (an operate success or failure answers a change), so two requests in flight
// each get their own reply and kind. While the stop-after-reply flag is set the connection
// closes once no request is left; a connection that is lost with requests outstanding reports
// a failure, so no screen waits for a reply that cannot come.
class CGPIndividualMission : public framework::RequestMission {
public:
    CGPIndividualMission(const char* address, int port);
    ~CGPIndividualMission() override;

    void setMissionSink(IGPIndividualMissionSink* sink) { m_pSink = sink; }
    IGPIndividualMissionSink* getMissionSink() const { return m_pSink; }

    // A user's individual items (sub 302). The flag stays in force for every later reply.
    void query(int userId, bool stopAfterReply);
    // A user's account information (sub 304); a negative id stands for the own user.
    void queryAccountInfo(int userId);
    // Changes of the own items (sub 303), the record copied whole.
    void modify(const tagModifyIndividual& record);
    void modifySpreader(std::string text);
    // The own record history (sub 306).
    void queryAllRecord();
    void queryRecord(long id, std::string text);

    // Single-field changes: each sends a modify record that holds only that field.
    void modifyName(std::string text);
    void modifyGender(unsigned char gender);
    void modify(std::string text, unsigned char gender);
    void modifyHeadHttp(std::string text);
    void modifyUserChannel(std::string text);
    void modifyPhoneNumber(std::string text);

    // Requests sent or waiting to be sent that no reply has answered yet.
    std::size_t outstandingRequests() const { return m_kRequests.size(); }

    // Closes the connection and drops every outstanding request; a change or record query
    // that a screen waits for is reported as failed.
    void stop() override;

    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int code) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    struct Request {
        IndividualRequestKind kind = IndividualRequestKind::None;
        uint32_t targetUserId = 0;
        uint32_t recordId = 0;
        std::string text;
        tagModifyIndividual modify;
        bool sent = false;
    };

    void addRequest(Request request);
    void sendRequest(const Request& request);
    // Takes the oldest sent request that a reply of this sub answers; a request of kind None
    // when none is waiting for it.
    Request takeAnsweredRequest(int sub);
    template <class Matches>
    std::optional<Request> takeFirstSent(Matches matches);
    void closeWhenDone();
    void reportFailure(int kind, const char* text);
    void reportSuccess(int kind, const char* text);

    bool handleReply(int main, int sub, void* data, int size);
    bool onSubUserIndividual(void* data, int size);
    bool onSubUserAccountInfo(void* data, int size);
    bool onSubUserSumRecord(void* data, int size);
    bool onSubUserSingleRecord(void* data, int size);
    bool onSubAgentResult();
    bool onSubSpreaderResoult(void* data, int size);
    bool onSubOperateSuccess(void* data, int size);
    bool onSubOperateFailure(void* data, int size);

    bool m_bStopAfterReply = true;
    IGPIndividualMissionSink* m_pSink = nullptr;
    std::deque<Request> m_kRequests;
};
