// The plaza's replies to every mission of the client: the logon and server list, the user
// service (items, account information, changes, record history), the game records, the
// exchange list, the face change, the match sign-up, the in-game-server query and the public
// notices. Each input picks a mission and its requests; a loopback plaza answers with the
// input's messages and may then close. The mission must keep its texts terminated and its
// counts within what the replies carried, answer every request exactly once, and send only
// the requests it was asked for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/PeerScript.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/InGameServerQuery.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/PublicNoticeService.h"
#include "platform/framework/ServerList.h"
#include "services/CGMatchMission.h"
#include "services/CGPExchangeHuaFeiMission.h"
#include "services/CGPExchangeMission.h"
#include "services/CGPFaceMission.h"
#include "services/CGPGameRecordMission.h"
#include "services/CGPIndividualMission.h"
#include "services/CGPLoginMission.h"
#include "services/IndividualRecords.h"
#include "services/PlazaLogonRecords.h"
#include "support/EngineHarness.h"
#include "support/NetLoop.h"

namespace {

using fuzzing::Message;
namespace plaza = framework::plaza;

constexpr int kSettleFrames = 3;

// Both are made once at start-up and used by every input, which saves building the engine and a
// server each time. They live until the process ends.
testing_support::EngineHarness* harness = nullptr;
fuzzing::ReusedServer* plazaServers = nullptr;

// Taking the array by reference keeps its size N, so the search stays inside the field even when
// the terminator is missing.
template <std::size_t N>
bool terminated(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

// Every answer any mission gives, counted.
struct Sink : IGPLoginMissionSink,
              IGPIndividualMissionSink,
              CGGameRecordSink,
              CGExchangeHuaFeiMissionSink,
              ICGMatchMissionSink,
              ICGUserInGameServerInfoSink,
              CGPublicNoticMissionSink {
    void onGPLoginSuccess() override { ++loginSuccess; }
    void onGPLoginComplete() override { ++loginComplete; }
    // A failure is not counted; only its text is checked. The checks below limit successes and
    // completions.
    void onGPLoginFailure(unsigned int, const char* text) override { note(text); }
    void onGPIndividualInfo(int) override { ++individualAnswers; }
    void onGPAccountInfo(CMD_GP_UserAccountInfo*) override { ++accountInfos; }
    void onGPIndividualSuccess(int, const char* text) override {
        note(text);
        ++individualAnswers;
    }
    void onGPIndividualFailure(int, const char* text) override {
        note(text);
        ++individualAnswers;
    }
    void onGPBackGameRecordList(tagPrivateRandTotalRecordList* list) override {
        // Counts each record and each element nested in it: two records, one with three numbers
        // and the other with one child, make 2 + 3 + 1 = 6. The sum is later held against the size
        // of the input.
        recordItems += list->kRecords.size();
        for (const auto& record : list->kRecords) {
            recordItems += record.kNumbers1.size() + record.kNumbers2.size() +
                           record.kTexts.size() + record.kChildren.size();
        }
        ++recordAnswers;
    }
    void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* record) override {
        recordItems += record->kNumbers1.size() + record->kNumbers2.size() +
                       record->kTexts.size() + record->kChildren.size();
        // Here the children's own lists are counted too, one level deeper than in the list answer
        // above.
        for (const auto& child : record->kChildren) {
            recordItems += child.kNumbers.size() + child.kBytes.size();
        }
        ++recordAnswers;
    }
    void onGPExchangeHuaFeiListResult(CMD_GP_BackExchangeHuaFei* list) override {
        recordItems += list->kNumbers1.size() + list->kNumbers2.size() + list->kNumbers3.size() +
                       list->kNumbers4.size() + list->kNumbers5.size() + list->kTexts1.size() +
                       list->kTexts2.size() + list->kTexts3.size() + list->kNumbers6.size();
        ++recordAnswers;
    }
    void onSignUpResoult(tagGameMatch&, bool, bool, const char* text) override {
        note(text);
        ++recordAnswers;
    }
    void onUserInGameServerID(CMD_GP_InGameSeverID*) override { ++inGameAnswers; }
    void onUserInGameServerError(int) override { ++inGameAnswers; }
    void onGPPublicNoticeResult(const std::string& key, int, const char* text) override {
        // Kept as a list and not as a set, so that a second answer for the same key raises the
        // count and is noticed.
        noticeKeys.push_back(key);
        note(text);
    }
    // Walks the text to its terminator, so that a memory checker can catch one that runs past its
    // buffer.
    void note(const char* text) {
        FUZZ_CHECK(text != nullptr, "a sink was handed no text");
        (void)std::strlen(text);
    }

    int loginSuccess = 0;
    int loginComplete = 0;
    int individualAnswers = 0;
    int accountInfos = 0;
    int recordAnswers = 0;
    std::size_t recordItems = 0;
    int inGameAnswers = 0;
    std::vector<std::string> noticeKeys;
};

// Holds what was asked next to what was answered. The mission keeps a pointer to the sink in here,
// so a Run must outlive its mission.
struct Run {
    Sink sink;
    int requests = 0;  // requests the harness asked the mission for
    std::set<std::string> noticeKeys;
};

// Builds the mission that kind selects and makes its requests at once. The number of requests goes
// into the run, where the later checks use it as the upper limit for what may be sent and
// answered.
std::unique_ptr<framework::RequestMission> makeMission(uint8_t kind, uint8_t variant, int port,
                                                       Run& run) {
    // Nine missions share the 256 values of the byte: 16 gives 16 % 9 = 7, the in-game-server
    // query, and a remainder of 8 goes to the default.
    switch (kind % 9) {
        case 0: {
            auto mission = std::make_unique<CGPLoginMission>("127.0.0.1", port);
            mission->setMissionSink(&run.sink);
            CMD_GP_LogonAccounts record;
            plaza_logon::makeLogonAccounts("openid-fuzz", "password", record);
            mission->loginAccount(record);
            run.requests = 1;
            return mission;
        }
        case 1: {
            auto mission = std::make_unique<CGPIndividualMission>("127.0.0.1", port);
            mission->setMissionSink(&run.sink);
            // Two requests are made on one mission, chosen by bits 0 to 2 and bits 3 to 5. With
            // 0x4A the first is 2, a name change, and the second is 1, an account query. Bit 6
            // matters only to query().
            const uint8_t asks[] = {uint8_t(variant & 7), uint8_t((variant >> 3) & 7)};
            for (const uint8_t ask : asks) {
                switch (ask) {
                    case 0: mission->query(1001, (variant & 0x40) != 0); break;
                    case 1: mission->queryAccountInfo(-1); break;
                    case 2: mission->modifyName("名字"); break;
                    case 3: mission->modifySpreader("12345"); break;
                    case 4: mission->queryAllRecord(); break;
                    case 5: mission->queryRecord(7, "record"); break;
                    case 6: mission->modify("位置", 1); break;
                    default: mission->queryAccountInfo(1002); break;
                }
                ++run.requests;
            }
            return mission;
        }
        case 2: {
            auto mission = std::make_unique<CGPGameRecordMission>("127.0.0.1", port);
            mission->setMissionSink(&run.sink);
            if (variant & 1) {
                mission->GetGameRecordList(1001);
            } else {
                mission->GetPrivateRandTotalRecord(5);
            }
            run.requests = 1;
            return mission;
        }
        case 3: {
            auto mission = std::make_unique<CGPExchangeHuaFeiMission>("127.0.0.1", port);
            mission->setMissionSink(&run.sink);
            mission->GetExchangeList();
            run.requests = 1;
            return mission;
        }
        case 4: {
            // This mission and the exchange below get no sink, so they are judged by what they
            // send and by the state they leave behind.
            auto mission = std::make_unique<CGPFaceMission>("127.0.0.1", port);
            if (variant & 1) {
                mission->setToSystemFace(variant);
            } else {
                // The call takes a bare pointer, so the buffer is sized by the mission's own
                // constant.
                std::vector<unsigned int> pixels(CGPFaceMission::kFacePixels, 0xFF00FF00u);
                mission->setToCustomFace(pixels.data());
            }
            run.requests = 1;
            return mission;
        }
        case 5: {
            auto mission = std::make_unique<CGPExchangeMission>("127.0.0.1", port);
            mission->exchange(variant);
            run.requests = 1;
            return mission;
        }
        case 6: {
            // The request count stays 0 here, so the final check on sent requests allows this
            // mission to send nothing at all, whatever the plaza tells it.
            auto mission = std::make_unique<CGMatchMission>("127.0.0.1", port);
            mission->setMissionSink(&run.sink);
            mission->setGameMatch(tagGameMatch{static_cast<uint16_t>(variant & 3)});
            // The match mission only listens: an empty request opens its connection.
            mission->addLinkCall([] {});
            return mission;
        }
        case 7: {
            auto mission = std::make_unique<framework::InGameServerQuery>("127.0.0.1", port);
            mission->setMissionSink(&run.sink);
            mission->query(1001);
            run.requests = 1;
            return mission;
        }
        default: {
            auto mission = std::make_unique<framework::PublicNoticeService>("127.0.0.1", port);
            mission->setMissionSink(&run.sink);
            for (const char* key : {"Notice", "DownloadHttp", "AndroidVersion"}) {
                // The bit tested moves on only after a request has been made. Variant 3 asks for
                // Notice and DownloadHttp, variant 1 for Notice alone, and with the lowest bit
                // clear none of the three is asked for.
                if (variant & (1u << run.requests)) {
                    mission->requestNotice(key);
                    run.noticeKeys.insert(key);
                    ++run.requests;
                }
            }
            if (variant & 0x80) {
                mission->requestSystemNotice();
                // The key under which the system notice's result is expected, so that the check on
                // unknown keys accepts it.
                run.noticeKeys.insert("");
                ++run.requests;
            }
            return mission;
        }
    }
}

// Runs after every mission, since the user data and the server list are global and any reply might
// have written to them.
void checkGlobalUser(const std::vector<Message>& messages) {
    const tagGlobalUserData* user = GlobalUserInfo::getInstance()->GetGlobalUserData();
    FUZZ_CHECK(terminated(user->szAccounts) && terminated(user->szNickName) &&
                   terminated(user->szPassword) && terminated(user->szLogonIp) &&
                   terminated(user->szUserChannel) && terminated(user->szUnderWrite) &&
                   terminated(user->szHeadHttp) && terminated(user->szPhoneNumber) &&
                   terminated(user->szItemText2) && terminated(user->szItemText8) &&
                   terminated(user->szItemText6) && terminated(user->szItemText4) &&
                   terminated(user->szItemText5),
               "a text of the global user info without its end");
    std::size_t entries = 0;
    for (const Message& message : messages) {
        if (message.main == plaza::kMainServerList && message.sub == plaza::kSubServerEntries) {
            // The division drops an incomplete entry at the end of a body: two and a half entries
            // count as two. The sum is an upper limit for the list, and it covers this input's
            // messages only, so the list must be empty when the input starts.
            entries += message.body.size() / plaza::kServerEntrySize;
        }
    }
    FUZZ_CHECK(ServerList::getInstance()->servers().size() <= entries,
               "more servers than the replies listed");
    for (const GameServerItem* server : ServerList::getInstance()->servers()) {
        FUZZ_CHECK(terminated(server->m_GameServer.szServerAddr) &&
                       terminated(server->m_GameServer.szServerName),
                   "a server entry text without its end");
    }
}

// Compares the answers counted by the sink with the requests made and the messages played. That a
// request was answered can be demanded only when the plaza closed the connection; on an open one
// the mission may rightly still be waiting.
void checkAnswers(uint8_t kind, const Run& run, const std::vector<Message>& messages,
                  bool closed, std::size_t inputSize) {
    const Sink& sink = run.sink;
    switch (kind % 9) {
        case 0:
            // The client may report fewer successes than were sent, for example when the
            // connection ends first, but not more.
            FUZZ_CHECK(sink.loginSuccess <=
                           fuzzing::countOf(messages, plaza::kMainLogon, plaza::kSubLogonSuccess,
                                            plaza::kLogonSuccessSize),
                       "a logon success the plaza did not send");
            FUZZ_CHECK(sink.loginComplete <= 1, "the logon finished twice");
            break;
        case 1:
            // A loose limit, because a request may end in a failure of its own and a message may
            // be an answer by itself: 2 requests and 5 messages allow up to 7.
            FUZZ_CHECK(sink.individualAnswers <= run.requests + int(messages.size()),
                       "more answers than requests and replies");
            break;
        case 7:
            FUZZ_CHECK(sink.inGameAnswers <= 1, "the in-game query answered twice");
            FUZZ_CHECK(!closed || sink.inGameAnswers == 1, "the in-game query left unanswered");
            break;
        case 8:
            FUZZ_CHECK(sink.noticeKeys.size() <= static_cast<std::size_t>(run.requests),
                       "more notice results than requests");
            // Together with the limit above, this makes the number of results equal to the number
            // of requests once the plaza has closed.
            FUZZ_CHECK(!closed || sink.noticeKeys.size() == static_cast<std::size_t>(run.requests),
                       "a notice request left unanswered");
            for (const std::string& key : sink.noticeKeys) {
                FUZZ_CHECK(run.noticeKeys.count(key) == 1, "a result for a key nobody asked for");
            }
            break;
        default:
            break;
    }
    // A decoded list holds no more elements than its bytes could carry.
    FUZZ_CHECK(sink.recordItems <= inputSize, "more record elements than bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    harness = new testing_support::EngineHarness();
    plazaServers = new fuzzing::ReusedServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader input(data, size);
    // Three bytes steer the run: the mission, its requests and, in the lowest bit, whether the
    // plaza closes at the end. The rest becomes at most 32 messages.
    const uint8_t kind = input.u8();
    const uint8_t variant = input.u8();
    const bool closeAfter = (input.u8() & 1) != 0;
    const std::vector<Message> messages = fuzzing::readMessages(input, 32);

    // The services are global and would otherwise carry state from one input into the next, so
    // they are reset before the mission is made.
    zktest::resetNetworkServices();
    peers::LoopbackServer& plazaServer = plazaServers->next();
    zktest::NetLoop loop(*harness);
    // The server joins the loop before the mission exists, so it is already being served when the
    // client connects.
    loop.add(plazaServer);
    Run run;
    {
        // The inner block ends the mission's life before the server drops its connections, while
        // the run with the sink, declared outside it, is still there.
        std::unique_ptr<framework::RequestMission> mission =
            makeMission(kind, variant, plazaServer.port(), run);
        fuzzing::playServerScript(loop, *plazaServers, messages, closeAfter, kSettleFrames);
        checkGlobalUser(messages);
        checkAnswers(kind, run, messages, closeAfter, size);
        // The cast tells whether this input made the individual mission, the one asked here for
        // its open requests. After a close none may be left, or a caller would wait for ever.
        if (auto* individual = dynamic_cast<CGPIndividualMission*>(mission.get())) {
            FUZZ_CHECK(!closeAfter || individual->outstandingRequests() == 0,
                       "a request still waiting on a closed connection");
        }
        fuzzing::printSentByClient(plazaServer);
        int sent = 0;
        // The requests are grouped by main and sub command. The main command is checked for each
        // group, while the counts are added up over all of them.
        for (const auto& [command, count] : fuzzing::sentByClient(plazaServer)) {
            FUZZ_CHECK(command.first == plaza::kMainLogon || command.first == plaza::kMainUserService,
                       "a request on a main command no mission speaks");
            sent += count;
        }
        // Fewer are allowed, since the plaza may close before a request has gone out. More would
        // mean that a reply made the client send something by itself.
        FUZZ_CHECK(sent <= run.requests, "a request the mission was not asked for");
    }
    // Drops what is still connected, then gives the network loop one step and the engine one
    // frame, so that leftover events are handled within this input and not in the next.
    plazaServer.dropAll();
    loop.step();
    harness->frame();
    return 0;
}
