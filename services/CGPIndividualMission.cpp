/*
 * Queues requests about user accounts, sends them once the connection is linked and pairs each
 * reply with the request it answers. A request waits in `m_kRequests` from `addRequest` until a
 * reply takes it out or the connection ends, and its `sent` mark tells whether a reply can belong
 * to it. Reply handlers parse the body first, then take the request, update the shared user data
 * and tell the sink. Changes reach the global user data only after the plaza confirms them, from
 * the copy kept in the queued request.
 */
#include "services/CGPIndividualMission.h"

#include <optional>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/TextUtility.h"
#include "services/PlazaUserService.h"
#include "services/RoomUserRecords.h"
#include "services/UserInfo.h"

namespace {

using plaza_user_service::kMainUserService;
using plaza_user_service::kSubOperateFailure;
using plaza_user_service::kSubOperateSuccess;

constexpr int kSubSpreader = 105;
constexpr int kSubIndividual = 301;
constexpr int kSubQueryIndividual = 302;
constexpr int kSubModify = 303;
constexpr int kSubAccountInfo = 304;
constexpr int kSubSumRecord = 306;
constexpr int kSubSingleRecord = 307;
constexpr int kSubAgentResult = 454;
constexpr int kSubSpreaderResult = 520;

using Kind = IndividualRequestKind;

// Which request a reply can answer: the plaza answers each request with its own reply, and
// operate success or failure answers the operations.
bool answers(int sub, Kind kind) {
    switch (sub) {
        case kSubIndividual:
            return kind == Kind::Query;
        case kSubAccountInfo:
            return kind == Kind::AccountInfo;
        case kSubSumRecord:
            return kind == Kind::AllRecord;
        case kSubSingleRecord:
            return kind == Kind::Record;
        case kSubSpreaderResult:
            return kind == Kind::Spreader;
        // These two carry no hint of which operation they belong to, so with a modify and a
        // spreader request both waiting, the one sent first is taken as answered.
        case kSubOperateSuccess:
        case kSubOperateFailure:
            return kind == Kind::Modify || kind == Kind::Spreader;
        default:
            return false;
    }
}

// The requests whose outcome the sink hears as a success or a failure; the queries report
// their answers only.
bool reportsOutcome(Kind kind) {
    return kind == Kind::Modify || kind == Kind::Spreader || kind == Kind::AllRecord ||
           kind == Kind::Record;
}

tagGlobalUserData* globalData() {
    return GlobalUserInfo::getInstance()->GetGlobalUserData();
}

std::vector<uint8_t> userIdBody(uint32_t userId) {
    framework::ByteWriter writer(4);
    writer.u32(userId);
    return writer.take();
}

// The nickname of a modify record is the app's own UTF-8 text; a text in the wire code page
// is converted. Converting a UTF-8 text as if it were GB2312 could turn it into other
// characters, so a valid UTF-8 text is kept as it is.
std::string nicknameAsUtf8(std::string_view text) {
    if (utility::isValidUtf8(text)) {
        return std::string(text);
    }
    return utility::gb2312ToUtf8(text);
}

// An empty field means unchanged: a record that holds only a phone number leaves the other global
// texts as they are. It also means that a text cannot be cleared this way.
template <std::size_t N, std::size_t M>
void replaceWhenSet(char (&global)[N], const char (&value)[M]) {
    if (value[0] != '\0') {
        setFieldText(global, framework::fixedFieldText(value));
    }
}

void applyModify(const tagModifyIndividual& record) {
    tagGlobalUserData* data = globalData();
    // Gender has no empty value to test for, so it is copied from every confirmed record.
    data->cbGender = record.cbGender;
    if (record.szNickName[0] != '\0') {
        setFieldText(data->szNickName,
                     nicknameAsUtf8(framework::fixedFieldText(record.szNickName)));
    }
    replaceWhenSet(data->szUnderWrite, record.szUnderWrite);
    replaceWhenSet(data->szItemText2, record.szItemText2);
    replaceWhenSet(data->szItemText8, record.szItemText8);
    replaceWhenSet(data->szItemText6, record.szItemText6);
    replaceWhenSet(data->szPhoneNumber, record.szPhoneNumber);
    replaceWhenSet(data->szItemText4, record.szItemText4);
    replaceWhenSet(data->szItemText5, record.szItemText5);
    replaceWhenSet(data->szHeadHttp, record.szHeadHttp);
    replaceWhenSet(data->szUserChannel, record.szUserChannel);
    GlobalUserInfo::getInstance()->upPlayerInfo();
}

// Unlike a modify record, this is the full account, so the fields are overwritten even when empty.
// The nickname is converted from GB2312 without the UTF-8 test of `nicknameAsUtf8`.
void applyAccountInfo(const CMD_GP_UserAccountInfo& info) {
    tagGlobalUserData* data = globalData();
    data->wValue16 = info.wValue16;
    data->dwUserID = info.dwUserID;
    data->dwGameID = info.dwGameID;
    data->dwValue32 = info.dwValue32;
    data->dwSpreaderFlag = info.dwSpreaderFlag;
    setFieldText(data->szAccounts, framework::fixedFieldText(info.szAccounts));
    setFieldText(data->szNickName,
                 utility::gb2312ToUtf8(framework::fixedFieldText(info.szNickName)));
    setFieldText(data->szLogonIp, framework::fixedFieldText(info.szLogonIp));
    tagUserInsureInfo* insure = GlobalUserInfo::getInstance()->GetUserInsureInfo();
    insure->lUserScore = info.lUserScore;
    insure->lUserInsure = info.lUserInsure;
    data->cbGender = info.cbGender;
    // Called after the last write, so that both the user data and the score fields are complete by
    // then.
    GlobalUserInfo::getInstance()->upPlayerInfo();
}

// The items are optional in the reply; an item that came empty leaves the stored text in place.
void applyIndividualItems(const IndividualItems& items) {
    tagGlobalUserData* data = globalData();
    if (!items.ip.empty()) {
        setFieldText(data->szLogonIp, items.ip);
    }
    if (!items.headHttp.empty()) {
        setFieldText(data->szHeadHttp, items.headHttp);
    }
    if (!items.channel.empty()) {
        setFieldText(data->szUserChannel, items.channel);
    }
    GlobalUserInfo::getInstance()->upPlayerInfo();
}

}  // namespace

CGPIndividualMission::CGPIndividualMission(const char* address, int port)
    : RequestMission(address, port) {}

CGPIndividualMission::~CGPIndividualMission() = default;

void CGPIndividualMission::query(int userId, bool stopAfterReply) {
    // One flag for the whole mission, not one per request: the latest `query` decides, and the
    // other requests leave it as it was.
    m_bStopAfterReply = stopAfterReply;
    Request request;
    request.kind = Kind::Query;
    request.targetUserId = static_cast<uint32_t>(userId);
    addRequest(std::move(request));
}

void CGPIndividualMission::queryAccountInfo(int userId) {
    Request request;
    request.kind = Kind::AccountInfo;
    // A negative id stands for the local user and is resolved here, when the request is queued,
    // not when it is sent.
    request.targetUserId = userId < 0 ? globalData()->dwUserID : static_cast<uint32_t>(userId);
    addRequest(std::move(request));
}

void CGPIndividualMission::modify(const tagModifyIndividual& record) {
    Request request;
    request.kind = Kind::Modify;
    request.modify = record;
    addRequest(std::move(request));
}

void CGPIndividualMission::modifySpreader(std::string text) {
    Request request;
    request.kind = Kind::Spreader;
    request.text = std::move(text);
    addRequest(std::move(request));
}

void CGPIndividualMission::queryAllRecord() {
    Request request;
    request.kind = Kind::AllRecord;
    addRequest(std::move(request));
}

void CGPIndividualMission::queryRecord(long id, std::string text) {
    Request request;
    request.kind = Kind::Record;
    // Only the low 32 bits of the id are kept where `long` is wider.
    request.recordId = static_cast<uint32_t>(id);
    request.text = std::move(text);
    addRequest(std::move(request));
}

void CGPIndividualMission::modifyName(std::string text) {
    tagModifyIndividual record;
    // The success reply copies the record's gender into the global data, so a rename carries the
    // current gender along to keep it.
    record.cbGender = globalData()->cbGender;
    setFieldText(record.szNickName, text);
    modify(record);
}

void CGPIndividualMission::modifyGender(unsigned char gender) {
    tagModifyIndividual record;
    record.cbGender = gender;
    modify(record);
}

void CGPIndividualMission::modify(std::string text, unsigned char gender) {
    tagModifyIndividual record;
    record.cbGender = gender;
    setFieldText(record.szNickName, text);
    modify(record);
}

void CGPIndividualMission::modifyHeadHttp(std::string text) {
    tagModifyIndividual record;
    setFieldText(record.szHeadHttp, text);
    modify(record);
}

void CGPIndividualMission::modifyUserChannel(std::string text) {
    tagModifyIndividual record;
    setFieldText(record.szUserChannel, text);
    modify(record);
}

void CGPIndividualMission::modifyPhoneNumber(std::string text) {
    tagModifyIndividual record;
    setFieldText(record.szPhoneNumber, text);
    modify(record);
}

void CGPIndividualMission::addRequest(Request request) {
    // Queued before the start, since the link event sends what it finds in the queue.
    m_kRequests.push_back(std::move(request));
    start();
}

void CGPIndividualMission::stop() {
    // Left queued, the requests would take the replies of later ones on a new connection.
    std::deque<Request> dropped;
    // Emptying the queue first also keeps `onEventTCPSocketShut` quiet should the base raise it
    // from its stop. The loop below runs over the local copy, so a request that the sink adds
    // while it hears a failure goes to the fresh queue and does not disturb the iteration.
    dropped.swap(m_kRequests);
    RequestMission::stop();
    for (const Request& request : dropped) {
        // A dropped query or account request ends without a word to the sink. After
        // `closeWhenDone` the queue is already empty and nothing is reported here.
        if (reportsOutcome(request.kind)) {
            reportFailure(static_cast<int>(request.kind), "");
        }
    }
}

void CGPIndividualMission::onEventTCPSocketLink() {
    for (Request& request : m_kRequests) {
        // The mark keeps a second link event from sending a request twice. It is set before the
        // send and also makes the request eligible for a reply in `takeFirstSent`.
        if (!request.sent) {
            request.sent = true;
            sendRequest(request);
        }
    }
    awaitReply(!m_kRequests.empty());
}

void CGPIndividualMission::sendRequest(const Request& request) {
    // The id and password are read at send time, so a request queued earlier goes out with the
    // user data that is current now.
    const tagGlobalUserData* data = globalData();
    std::vector<uint8_t> body;
    int sub = 0;
    switch (request.kind) {
        case Kind::Query:
            sub = kSubQueryIndividual;
            body = userIdBody(request.targetUserId);
            break;
        case Kind::AccountInfo:
            sub = kSubAccountInfo;
            body = userIdBody(request.targetUserId);
            break;
        case Kind::Modify:
            sub = kSubModify;
            body =
                individual_records::modifyRequest(request.modify, data->dwUserID, data->szPassword);
            break;
        case Kind::Spreader:
            sub = kSubSpreader;
            body =
                individual_records::spreaderRequest(data->dwUserID, data->szPassword, request.text);
            break;
        case Kind::AllRecord:
            sub = kSubSumRecord;
            body = userIdBody(data->dwUserID);
            break;
        case Kind::Record:
            sub = kSubSingleRecord;
            body = individual_records::recordRequest(request.recordId, request.text);
            break;
        // Returns before the send, as there is no sub id or body for it.
        case Kind::None:
            return;
    }
    send(kMainUserService, sub, body.data(), static_cast<int>(body.size()));
}

CGPIndividualMission::Request CGPIndividualMission::takeAnsweredRequest(int sub) {
    // The oldest fitting request wins. With a query, a modify and a spreader request sent in that
    // order, an operate success passes over the query and takes the modify.
    if (auto answered = takeFirstSent([sub](Kind kind) { return answers(sub, kind); })) {
        return std::move(*answered);
    }
    // A plaza that refuses a query answers it with an operate failure too: with no operation
    // waiting, that failure ends the oldest request rather than leave it waiting for ever.
    if (sub == kSubOperateFailure) {
        // Example: only a query is waiting and a failure comes. The first search finds no modify
        // or spreader request, so this one takes the query.
        if (auto answered = takeFirstSent([](Kind) { return true; })) {
            return std::move(*answered);
        }
    }
    ZK_LOGW("CGPIndividualMission: reply %d answers no waiting request", sub);
    // The callers do not stop at this empty request: they still use the reply's data and report
    // whatever kind the empty request has.
    return Request{};
}

template <class Matches>
std::optional<CGPIndividualMission::Request> CGPIndividualMission::takeFirstSent(Matches matches) {
    for (auto it = m_kRequests.begin(); it != m_kRequests.end(); ++it) {
        if (it->sent && matches(it->kind)) {
            // Moved out before the erase, which destroys the element and invalidates the iterator;
            // returning at once means that the iterator is not used again.
            Request answered = std::move(*it);
            m_kRequests.erase(it);
            return answered;
        }
    }
    return std::nullopt;
}

void CGPIndividualMission::closeWhenDone() {
    // Waits for the queue to run empty, since `stop()` would drop the requests still waiting and
    // report some of them as failed.
    if (m_bStopAfterReply && m_kRequests.empty()) {
        stop();
    }
}

void CGPIndividualMission::reportFailure(int kind, const char* text) {
    if (m_pSink != nullptr) {
        m_pSink->onGPIndividualFailure(kind, text);
    }
}

void CGPIndividualMission::reportSuccess(int kind, const char* text) {
    if (m_pSink != nullptr) {
        m_pSink->onGPIndividualSuccess(kind, text);
    }
}

void CGPIndividualMission::onEventTCPSocketShut() {
    // A close with nothing outstanding is the normal end and is not reported.
    if (m_kRequests.empty()) {
        return;
    }
    ZK_LOGW("CGPIndividualMission: connection closed with %zu requests unanswered",
            m_kRequests.size());
    // Cleared before the report, so requests that the sink adds from inside the call are kept. The
    // sink gets a single failure of kind 0 however many requests were lost, whereas `stop()`
    // reports them one by one with their kinds.
    m_kRequests.clear();
    reportFailure(0, "");
}

void CGPIndividualMission::onEventTCPSocketError(int code) {
    ZK_LOGW("CGPIndividualMission: connection error %d", code);
    m_kRequests.clear();
    // Reported even with an empty queue, unlike a plain close.
    reportFailure(0, "");
}

bool CGPIndividualMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    // The handler runs first because it may take a request out of the queue, which decides below
    // whether there is still something to wait for.
    const bool accepted = handleReply(main, sub, data, size);
    // Each reply restarts the wait for the ones still outstanding.
    awaitReply(!m_kRequests.empty());
    return accepted;
}

bool CGPIndividualMission::handleReply(int main, int sub, void* data, int size) {
    if (main != kMainUserService) {
        ZK_LOGW("CGPIndividualMission: reply on main %d refused", main);
        return false;
    }
    switch (sub) {
        case kSubIndividual:
            return onSubUserIndividual(data, size);
        case kSubAccountInfo:
            return onSubUserAccountInfo(data, size);
        case kSubSumRecord:
            return onSubUserSumRecord(data, size);
        case kSubSingleRecord:
            return onSubUserSingleRecord(data, size);
        case kSubAgentResult:
            return onSubAgentResult();
        case kSubSpreaderResult:
            return onSubSpreaderResoult(data, size);
        case kSubOperateSuccess:
            return onSubOperateSuccess(data, size);
        case kSubOperateFailure:
            return onSubOperateFailure(data, size);
        default:
            ZK_LOGW("CGPIndividualMission: reply %d refused", sub);
            return false;
    }
}

bool CGPIndividualMission::onSubUserIndividual(void* data, int size) {
    IndividualItems items;
    // Parsed before a request is taken: a body that cannot be read is refused and leaves the
    // request waiting in the queue.
    if (!individual_records::readIndividualItems(data, size, items)) {
        return false;
    }
    const Request answered = takeAnsweredRequest(kSubIndividual);
    // Only the local user's items go into the global data; those of other users reach the sink
    // alone.
    if (items.dwUserID == globalData()->dwUserID) {
        applyIndividualItems(items);
    }
    if (items.carriedItem && m_pSink != nullptr) {
        m_pSink->onGPAccountInfoHttpIP(items.dwUserID, items.ip, items.headHttp);
    }
    // The request is already out of the queue, so this close does not count it as dropped.
    // `onGPIndividualInfo` comes after the close, `onGPAccountInfoHttpIP` before it.
    closeWhenDone();
    if (m_pSink != nullptr) {
        m_pSink->onGPIndividualInfo(static_cast<int>(answered.kind));
    }
    return true;
}

bool CGPIndividualMission::onSubUserAccountInfo(void* data, int size) {
    CMD_GP_UserAccountInfo info;
    if (!individual_records::readAccountInfo(data, size, info)) {
        return false;
    }
    takeAnsweredRequest(kSubAccountInfo);
    if (info.dwUserID == globalData()->dwUserID) {
        applyAccountInfo(info);
    }
    if (m_pSink != nullptr) {
        // Here the sink is called before the possible close; `info` is a local and lives only
        // until this handler returns.
        m_pSink->onGPAccountInfo(&info);
    }
    closeWhenDone();
    return true;
}

// The record replies keep the connection open whatever the stop flag says, and report fixed
// kinds whatever request they answer.
bool CGPIndividualMission::onSubUserSumRecord(void* data, int size) {
    DBO_GP_RoomUserSumRecord record = decodeRoomUserSumRecord(data, size);
    takeAnsweredRequest(kSubSumRecord);
    // Stored before the report, which carries no data itself, so a sink can find the new record in
    // `UserInfo` when it is called.
    UserInfo::getInstance()->initSumRecord(std::move(record));
    reportSuccess(static_cast<int>(Kind::AllRecord), "");
    return true;
}

bool CGPIndividualMission::onSubUserSingleRecord(void* data, int size) {
    DBO_GP_RoomUserSingleRecord record = decodeRoomUserSingleRecord(data, size);
    takeAnsweredRequest(kSubSingleRecord);
    UserInfo::getInstance()->initSingleRecord(std::move(record));
    reportSuccess(static_cast<int>(Kind::Record), "");
    return true;
}

bool CGPIndividualMission::onSubAgentResult() {
    // Accepted without reading it and without taking a request, so the queue stays as it is.
    return true;
}

// A failing result is reported as a failure: the change did not happen.
bool CGPIndividualMission::onSubSpreaderResoult(void* data, int size) {
    SpreaderResult result;
    if (!individual_records::readSpreaderResult(data, size, result)) {
        return false;
    }
    const Request answered = takeAnsweredRequest(kSubSpreaderResult);
    // Zero is success, and only then does the reply's score replace the stored one; any other
    // value leaves the user data untouched.
    if (result.result == 0) {
        GlobalUserInfo::getInstance()->GetUserInsureInfo()->lUserScore = result.score;
        GlobalUserInfo::getInstance()->upPlayerInfo();
    }
    closeWhenDone();
    if (result.result == 0) {
        reportSuccess(static_cast<int>(answered.kind), result.text.c_str());
    } else {
        reportFailure(static_cast<int>(answered.kind), result.text.c_str());
    }
    return true;
}

bool CGPIndividualMission::onSubOperateSuccess(void* data, int size) {
    OperateResult result;
    if (!individual_records::readOperateResult(data, size, result)) {
        return false;
    }
    const Request answered = takeAnsweredRequest(kSubOperateSuccess);
    if (answered.kind == Kind::Modify) {
        // The values come from the request's own copy, as the reply is read only for its result
        // text here.
        applyModify(answered.modify);
    } else if (answered.kind == Kind::Spreader) {
        // Set locally on success, so the flag is right without asking for the account again.
        globalData()->dwSpreaderFlag = 1;
        GlobalUserInfo::getInstance()->upPlayerInfo();
    }
    closeWhenDone();
    reportSuccess(static_cast<int>(answered.kind), result.text.c_str());
    return true;
}

bool CGPIndividualMission::onSubOperateFailure(void* data, int size) {
    OperateResult result;
    if (!individual_records::readOperateResult(data, size, result)) {
        return false;
    }
    const Request answered = takeAnsweredRequest(kSubOperateFailure);
    // By now the refused request has left the queue, so a close here cannot report it a second
    // time; the sink hears of it once, below, with the plaza's text.
    closeWhenDone();
    reportFailure(static_cast<int>(answered.kind), result.text.c_str());
    return true;
}
