#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/NetProtocol.h"
#include "services/CGPIndividualMission.h"
#include "services/CGPLoginMission.h"
#include "services/PlazaLogonRecords.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "support/NetLoop.h"
#include "tests/services/PlazaScript.h"

namespace {

using peers::FakeAccount;
using peers::FakePlazaServer;
using peers::LoopbackServer;
using zktest::NetLoop;
using peers::PeerSession;
using peers::ReceivedFrame;

constexpr const char* kPassword = "PlazaSecretAbc";  // stands in for the configured text

// Copies the text without a closing zero and without a bounds check, so the vector must already be
// large enough and zero-filled behind the text.
void put(std::vector<uint8_t>& bytes, std::size_t offset, const std::string& text) {
    std::memcpy(bytes.data() + offset, text.data(), text.size());
}

// Spelled out as bytes instead of being taken from the code under test, so a change in the version
// sent makes the visitor test fail.
void putVersion(std::vector<uint8_t>& bytes, std::size_t offset) {
    const uint8_t version[] = {0x03, 0x00, 0x09, 0x06};
    std::memcpy(bytes.data() + offset, version, sizeof version);
}

std::string globalPassword() {
    const char* field = GlobalUserInfo::getInstance()->GetGlobalUserData()->szPassword;
    // The length is capped at 33, so a field without a closing zero is not read past that point.
    return std::string(field, strnlen(field, 33));
}

TEST(PlazaLogonRecordsTest, LogonRecordByteForByte) {
    CMD_GP_LogonAccounts record;
    ASSERT_TRUE(plaza_logon::makeLogonAccounts("oWx-openid-1", kPassword, record));
    EXPECT_EQ(plaza_logon::encode(record), svctest::logonRecordBytes(kPassword, "oWx-openid-1"));
}

TEST(PlazaLogonRecordsTest, RegisterRecordByteForByte) {
    CMD_GP_RegisterAccounts record;
    ASSERT_TRUE(plaza_logon::makeRegisterAccounts("oWx-openid-1", "小明", 2, kPassword, record));
    EXPECT_EQ(plaza_logon::encode(record),
              svctest::registerRecordBytes(kPassword, 1, "oWx-openid-1", "小明"));
}

struct AccountCase {
    const char* what;
    std::string openid;
    bool accepted;
};

// The limit is 31 bytes because the closing zero takes the 32nd. Both record builders must agree
// on each case, and an empty name is refused like one that is too long.
TEST(PlazaLogonRecordsTest, AnAccountNameThatDoesNotFitIsRefusedNotCut) {
    const std::vector<AccountCase> cases = {
        {"31 bytes fit", std::string(31, 'a'), true},
        {"32 bytes leave no room for the zero", std::string(32, 'a'), false},
        {"40 bytes", std::string(40, 'a'), false},
        {"no account name", "", false},
    };
    for (const AccountCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_GP_LogonAccounts logon;
        CMD_GP_RegisterAccounts reg;
        EXPECT_EQ(plaza_logon::makeLogonAccounts(c.openid, kPassword, logon), c.accepted);
        EXPECT_EQ(plaza_logon::makeRegisterAccounts(c.openid, "n", 1, kPassword, reg), c.accepted);
        const std::vector<uint8_t> logonBytes = plaza_logon::encode(logon);
        // The account name starts at byte 70 of the encoded logon record and is read up to its
        // first zero, so an empty string here means that nothing was written.
        const std::string account(reinterpret_cast<const char*>(logonBytes.data()) + 70);
        EXPECT_EQ(account, c.accepted ? c.openid : "")
            << "a refused name leaves the record as it was";
    }
}

TEST(PlazaLogonRecordsTest, NicknameIsCutOnACharacterBoundaryAndSexBecomesGender) {
    CMD_GP_RegisterAccounts record;
    // Each of these characters takes 3 bytes in UTF-8. Ten make 30, and the eleventh is dropped
    // whole rather than split.
    const std::string eleven = "一二三四五六七八九十百";  // 33 bytes
    ASSERT_TRUE(plaza_logon::makeRegisterAccounts("o1", eleven, 1, kPassword, record));
    EXPECT_EQ(std::string(record.szNickName), "一二三四五六七八九十")
        << "30 bytes, no half character";
    EXPECT_EQ(record.cbGender, 0);
    // WeiXin gives 1 or 2, or leaves the sex out (0); anything else is not a sex either.
    const struct {
        int sex;
        uint8_t gender;
    } cases[] = {{1, 0}, {2, 1}, {0, 0}, {3, 0}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
    // The record is reused from row to row, so the gender has to be written each time: after sex 2
    // has set it to 1, sex 0 must bring it back to 0.
    for (const auto& c : cases) {
        ASSERT_TRUE(plaza_logon::makeRegisterAccounts("o1", "ab", c.sex, kPassword, record));
        EXPECT_EQ(record.cbGender, c.gender) << "sex " << c.sex;
    }
}

// Turns each callback into one string, so a test can compare the whole sequence, order included,
// with a single vector.
class RecordingLoginSink : public IGPLoginMissionSink {
public:
    void onGPLoginSuccess() override { events.push_back("success"); }
    void onGPLoginComplete() override { events.push_back("complete"); }
    void onGPLoginFailure(unsigned int code, const char* text) override {
        events.push_back("failure " + std::to_string(code) + " " + text);
        // The event is stored before the hook runs, so whatever the hook sets off is recorded
        // after the failure. The check is needed because most tests set no hook, and calling an
        // empty std::function throws.
        if (onFailure) {
            onFailure(code);
        }
    }
    void onGPError(int code) override { events.push_back("error " + std::to_string(code)); }

    std::vector<std::string> events;
    std::function<void(unsigned int)> onFailure;
};

class LoginMissionTest : public ::testing::Test {
protected:
    // The server has to be started first, since the mission is built with the port it listens on.
    void SetUp() override {
        ASSERT_TRUE(plaza.start());
        loop.add(plaza);
        missionPtr = std::make_unique<CGPLoginMission>("127.0.0.1", plaza.port());
        missionPtr->setMissionSink(&sink);
    }

    // Declaration order matters, as members are destroyed in reverse. The mission goes first,
    // while the sink it points to, the loop and the server still exist; the engine, which the loop
    // is built on, goes after them.
    testing_support::EngineHarness engine;
    testing_support::LogCapture log;
    FakePlazaServer plaza;
    NetLoop loop{engine};
    RecordingLoginSink sink;
    std::unique_ptr<CGPLoginMission> missionPtr;
    CGPLoginMission& mission() { return *missionPtr; }
};

TEST_F(LoginMissionTest, LogonRecordGoesOutAndLeavesItsPasswordInTheGlobalUserInfo) {
    FakeAccount account;
    plaza.acceptLogon(account, {FakePlazaServer::server(1, 407, 9000)});
    CMD_GP_LogonAccounts record;
    ASSERT_TRUE(plaza_logon::makeLogonAccounts("oWx-openid-1", kPassword, record));
    mission().loginAccount(record);
    ASSERT_TRUE(loop.runUntil([&] { return sink.events.size() == 2; }));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"success", "complete"}));
    ASSERT_EQ(plaza.countOf(1, 2), 1u);
    EXPECT_EQ(plaza.receivedOf(1, 2)[0].body, plaza_logon::encode(record));
    EXPECT_EQ(globalPassword(), kPassword);

    // The next individual modify carries it in its header.
    plaza.on(3, 303, [](PeerSession&, const ReceivedFrame&) {});
    // The test hands this mission no password, so the one found at byte 5 of the modify body must
    // have come from the global user info filled by the logon.
    CGPIndividualMission individual("127.0.0.1", plaza.port());
    individual.modifyGender(1);
    ASSERT_TRUE(loop.runUntil([&] { return plaza.countOf(3, 303) == 1; }));
    const std::vector<uint8_t> modify = plaza.receivedOf(3, 303)[0].body;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(modify.data()) + 5), kPassword);
    // Neither the password nor the account name may turn up in a captured log line.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find("oWx-openid-1"), std::string::npos) << line;
    }
}

TEST_F(LoginMissionTest, RefusedAccountRegistersOnTheSameConnection) {
    FakeAccount account;
    plaza.refuseLogon(1, "帐号不存在");
    plaza.acceptLogon(account, {});
    CMD_GP_RegisterAccounts reg;
    ASSERT_TRUE(plaza_logon::makeRegisterAccounts("oWx-openid-1", "小明", 2, kPassword, reg));
    // Registers from inside the failure callback. The hook refers to reg and the mission by
    // reference, and both outlive the loop run that calls it.
    sink.onFailure = [&](unsigned int code) {
        if (code == 1 || code == 3) {
            mission().registerServer(reg);
        }
    };
    CMD_GP_LogonAccounts logon;
    ASSERT_TRUE(plaza_logon::makeLogonAccounts("oWx-openid-1", kPassword, logon));
    mission().loginAccount(logon);
    ASSERT_TRUE(loop.runUntil([&] { return sink.events.size() == 3; }));
    EXPECT_EQ(sink.events,
              (std::vector<std::string>{"failure 1 帐号不存在", "success", "complete"}));
    ASSERT_EQ(plaza.countOf(1, 3), 1u);
    EXPECT_EQ(plaza.receivedOf(1, 3)[0].body, plaza_logon::encode(reg));
    // Equal sessions show that the register record went over the connection of the refused logon
    // and no second one was opened for it.
    EXPECT_EQ(plaza.receivedOf(1, 3)[0].session, plaza.receivedOf(1, 2)[0].session);
    EXPECT_EQ(GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID, account.userId);
}

TEST_F(LoginMissionTest, VisitorRecordCarriesThePlazaVersionAndItsPasswordField) {
    CMD_GP_VisitorLogon visitor;
    // Copies the 11 characters without a closing zero. The expected body is zero everywhere but in
    // the version and this text, so the rest of the record must go out as zeros.
    std::memcpy(visitor.cbData + 72, "VisitorPass", 11);
    mission().loginVisitor(visitor);
    ASSERT_TRUE(loop.runUntil([&] { return plaza.countOf(1, 5) == 1; }));
    std::vector<uint8_t> expected(138, 0);
    putVersion(expected, 3);
    put(expected, 72, "VisitorPass");
    EXPECT_EQ(plaza.receivedOf(1, 5)[0].body, expected);
    EXPECT_EQ(globalPassword(), "VisitorPass");
}

TEST_F(LoginMissionTest, ServerInfoUpdateConnectsOnceForEachKindAndSendsNothing) {
    EXPECT_TRUE(mission().updateServerInfo(407));
    ASSERT_TRUE(loop.runUntil([&] { return mission().isAlive(); }));
    // Asking again for the same kind returns false. The loop then runs on, so that a wrongly
    // opened second connection would show in the session count. A different kind, 408, is accepted
    // again.
    EXPECT_FALSE(mission().updateServerInfo(407));
    loop.run(5);
    EXPECT_EQ(plaza.sessionCount(), 1u);
    for (const ReceivedFrame& frame : plaza.received()) {
        EXPECT_EQ(frame.main, framework::keepalive::kMain) << "only keep-alive travels";
    }
    EXPECT_TRUE(mission().updateServerInfo(408));
    EXPECT_EQ(mission().pendingKind(), CGPLoginMission::RequestKind::UpdateServerInfo);
}

// The plaza closing the connection is a failure only while the logon waits for its answer;
// after an answer it adds nothing, so the sink hears of each logon once.
TEST_F(LoginMissionTest, AConnectionClosedBeforeTheAnswerIsReportedOnceAndAfterItNotAtAll) {
    FakeAccount account;
    const struct {
        const char* what;
        LoopbackServer::Handler onLogon;
        std::vector<std::string> events;
    } cases[] = {
        {"closed right after the logon record",
         [](PeerSession& session, const ReceivedFrame&) { session.drop(); },
         {"error " + std::to_string(framework::NetError::kClosedBeforeAnswer)}},
        {"a success, then closed before the finish",
         [account](PeerSession& session, const ReceivedFrame&) {
             session.send(1, 100, FakePlazaServer::logonSuccessBody(account));
             session.drop();
         },
         {"success"}},
        {"a refusal, then closed",
         [](PeerSession& session, const ReceivedFrame&) {
             session.send(1, 101, LoopbackServer::codeAndText(2, "冻结"));
             session.drop();
         },
         {"failure 2 冻结"}},
    };
    CMD_GP_LogonAccounts logon;
    ASSERT_TRUE(plaza_logon::makeLogonAccounts("o1", kPassword, logon));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink.events.clear();
        plaza.on(1, 2, c.onLogon);
        mission().loginAccount(logon);
        ASSERT_TRUE(
            loop.runUntil([&] { return !sink.events.empty() && !mission().isAlive(); }, 120));
        loop.run(30);
        EXPECT_EQ(sink.events, c.events);
    }
}

TEST_F(LoginMissionTest, ConnectErrorReachesTheSink) {
    // The mission already holds the port from the setup, so stopping the server now leaves it an
    // address where nobody listens.
    plaza.stop();
    CMD_GP_LogonAccounts logon;
    ASSERT_TRUE(plaza_logon::makeLogonAccounts("o1", kPassword, logon));
    mission().loginAccount(logon);
    ASSERT_TRUE(loop.runUntil([&] { return !sink.events.empty(); }, 30));
    // Only the start of the text is compared, because the error number for a failed connection can
    // differ between platforms.
    EXPECT_EQ(sink.events[0].rfind("error ", 0), 0u);
}

}  // namespace
