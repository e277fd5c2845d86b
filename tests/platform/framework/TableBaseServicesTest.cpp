/*
 * Checks what a game table gets from its services: handlers per sub command, sends over the room
 * connection, voice messages that are stored and replayed, and the list of seats. Handler tests
 * call OnEventGameMessage directly. Connection and voice tests first call seatAtTable, which logs
 * on to a fake room and makes VoiceTable the connection's sink; loop.step then moves messages, so
 * a voice from the server reaches VoiceTable, which passes it to the services and keeps the
 * result. The engine's singletons are shared state, so SetUp and TearDown bring them back to a
 * known state around each fixture test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/GameDescription.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/RoomServerConnection.h"
#include "platform/framework/ServerList.h"
#include "platform/framework/TableBaseServices.h"
#include "platform/framework/TableSeats.h"
#include "support/EngineHarness.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "support/NetLoop.h"

namespace {

namespace room = framework::room;
using framework::TableBaseServices;
using peers::FakeRoomServer;

// SetUp stores this id in the global user data and seatAtTable puts it into the user the fake room
// reports, so both sides must use the same value.
constexpr uint32_t kOwnId = 1001;

// The result is the 6-byte AMR head plus whole frames, so 100 frames of 32 bytes give 3206 bytes.
// Each recording in a test gets its own fill byte, which lets a file comparison tell which message
// was stored.
std::vector<uint8_t> amrFile(std::size_t frames, uint8_t fill) {
    std::vector<uint8_t> bytes = {'#', '!', 'A', 'M', 'R', '\n'};
    bytes.insert(bytes.end(), frames * TableBaseServices::kAmrFrameBytes, fill);
    return bytes;
}

// A file that cannot be opened reads as an empty vector, so a missing voice shows up as a failed
// comparison with the expected bytes.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A table that hands received voices to the services, as the table base does.
class VoiceTable : public IClientKernelSink {
public:
    // Only a reference is kept, so the services must outlive the table; the fixture declares them
    // in that order.
    explicit VoiceTable(TableBaseServices& services) : services_(services) {}
    void RevTalkFile(void* data, int size) override {
        // An empty result means the body was refused. Such messages are not recorded, so the size
        // of played counts accepted voices only.
        if (auto voice = services_.RevTalkFile(data, size)) {
            played.push_back(*voice);
        }
    }
    std::vector<framework::ReceivedVoice> played;

private:
    TableBaseServices& services_;
};

// Members are built from top to bottom and destroyed in reverse. The loop takes the engine harness
// and the table takes the services by reference, so their declarations must keep this order.
class TableBaseServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh folder of its own: test programs of both presets may run side by side.
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-table-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string and holds the real folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Received voices are written below this path, which is where the tests look for them.
        engine::ResourceFiles::getInstance()->setWritablePath(folder.string());
        // The voice tests count player events from zero, so sounds of an earlier test must not
        // remain in the singleton.
        engine::AudioPlayer::getInstance()->reset();
        ASSERT_TRUE(server.start());
        loop.add(server);
        GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID = kOwnId;
        GameDescription::getInstance()->setGameDescription(407, 3, 0x06060003, "Game");
    }
    // The singletons outlive the fixture, so they are reset here to keep one test's folder and
    // sounds out of the next.
    void TearDown() override {
        engine::ResourceFiles::getInstance()->reset();
        engine::AudioPlayer::getInstance()->reset();
        std::filesystem::remove_all(folder);
    }

    // Logs on to a room of the given server type and seats the own user at table 4, chair 2.
    void seatAtTable(uint16_t serverType = 8) {
        peers::FakeRoomUser own;
        own.userId = kOwnId;
        own.table = 4;
        own.chair = 2;
        own.status = US_SIT;
        // The logon answer has to be in place before ConnectServer, because the server gives it as
        // soon as the loop runs.
        server.acceptLogon({own});
        // The services go on reading the room's data through this item: a later test changes
        // wServerType through entry and expects IsPrivateGame to follow.
        entry = ServerList::getInstance()->insertOrUpdate(
            peers::FakePlazaServer::server(2, 407, server.port(), serverType));
        ASSERT_TRUE(connection.ConnectServer(entry, 0, 0));
        // ConnectServer only starts the logon. It completes while the loop runs, and sends are
        // possible once IsService holds.
        ASSERT_TRUE(loop.runUntil([&] { return connection.IsService(); }));
        connection.SetClientKernelSink(&table);
    }

    // Each call overwrites the same file, so a path from an earlier call then names the new
    // content. The temporary stream closes at the end of its statement, which puts the bytes on
    // disk before the path is returned. Empty input leaves a file of zero bytes, a different case
    // from a missing file.
    std::string writeRecording(const std::vector<uint8_t>& bytes) {
        const std::string path = (folder / "recording.amr").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path folder;
    testing_support::EngineHarness engine;
    FakeRoomServer server;
    zktest::NetLoop loop{engine};
    framework::RoomServerConnection connection;
    // The getter returns the address of a member and so is never null here. The "no connection
    // yet" check therefore covers a connection that exists but has not logged on.
    TableBaseServices services{[this] { return &connection; }};
    VoiceTable table{services};
    // Stays null until seatAtTable has run.
    GameServerItem* entry = nullptr;
};

// Sub command 100 is registered three times under two owners, with 101 in between. One message
// must run A, C, A, which shows that order is kept across owners and that equal registrations are
// not merged.
TEST_F(TableBaseServicesTest, EveryHandlerOfASubCommandRunsInRegistrationOrderWithItsNameLogged) {
    std::vector<std::string> calls;
    int owner = 0;
    int other = 0;
    // Each call is recorded as tag, size and first byte, such as "A 28 9". The size test comes
    // first because a message without a body has a null data pointer.
    auto handler = [&calls](const char* tag) {
        return [&calls, tag](void* data, int size) {
            calls.push_back(std::string(tag) + " " + std::to_string(size) + " " +
                            std::to_string(size > 0 ? static_cast<uint8_t*>(data)[0] : 0));
        };
    };
    services.addNetCB(100, &owner, handler("A"), "OnSubGameStart");
    services.addNetCB(101, &owner, handler("B"), "OnSubTiCard");
    services.addNetCB(100, &other, handler("C"), "OnSubGameStartToo");
    services.addNetCB(100, &owner, handler("A"), "OnSubGameStart");  // a duplicate is kept
    testing_support::LogCapture log;
    // The level applies to the whole program, so the old one is saved and put back. Debug is
    // needed for the handler names to reach the log that is checked below.
    const engine::LogLevel previous = engine::logLevel();
    engine::setLogLevel(engine::LogLevel::Debug);
    uint8_t body[28] = {9};
    EXPECT_TRUE(services.OnEventGameMessage(100, body, sizeof(body)));
    engine::setLogLevel(previous);
    EXPECT_EQ(calls, (std::vector<std::string>{"A 28 9", "C 28 9", "A 28 9"}));
    EXPECT_TRUE(log.contains("OnSubGameStartToo"));
    calls.clear();
    // The return value is true even though no handler ran, so it does not tell the caller whether
    // a sub command is known.
    EXPECT_TRUE(services.OnEventGameMessage(111, nullptr, 0))
        << "a sub nobody registered is ignored";
    EXPECT_TRUE(calls.empty());
    // Removal goes by owner and across sub commands: both A entries and B go, while C has another
    // owner and stays. The next message has size 1, hence "C 1 9".
    services.removeNetCBs(&owner);
    services.OnEventGameMessage(100, body, 1);
    EXPECT_EQ(calls, std::vector<std::string>{"C 1 9"});
}

// The first message brings runs to 1 and adds a late handler. The second brings it to 2, adds
// another late handler and runs the earlier one, which makes 12. A handler that ran in the message
// that added it would give 11 after the first.
TEST_F(TableBaseServicesTest, AHandlerAddedWhileDispatchingWaitsForTheNextMessage) {
    int runs = 0;
    services.addNetCB(
        100, this,
        [&](void*, int) {
            ++runs;
            services.addNetCB(
                100, this, [&](void*, int) { runs += 10; }, "late");
        },
        "first");
    services.OnEventGameMessage(100, nullptr, 0);
    EXPECT_EQ(runs, 1);
    services.OnEventGameMessage(100, nullptr, 0);
    EXPECT_EQ(runs, 12);
}

TEST_F(TableBaseServicesTest, AHandlerRemovedWhileDispatchingIsNotCalled) {
    // The first handler's table takes the second one's owner away (as a layer that closes
    // itself on a message would), so the second handler's target is gone.
    std::vector<std::string> calls;
    // The addresses of these two locals serve only as distinct owner keys; their values are never
    // read.
    int first = 0;
    int second = 0;
    services.addNetCB(
        100, &first,
        [&](void*, int) {
            calls.push_back("first");
            // The second handler was still registered when the dispatch began. It is skipped only
            // if registration is checked again right before each call, so a plain copy of the list
            // taken at the start would not be enough.
            services.removeNetCBs(&second);
        },
        "first");
    services.addNetCB(
        100, &second, [&](void*, int) { calls.push_back("second"); }, "second");
    services.OnEventGameMessage(100, nullptr, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

// Sends return false until the logon is done. Afterwards they only queue data, and the single
// loop.step carries all four messages to the server before the counts are read.
TEST_F(TableBaseServicesTest, GameMessagesReadyAndStandUpGoOutOnTheRoomConnection) {
    EXPECT_FALSE(services.SendSocketData(1)) << "no connection yet";
    seatAtTable();
    EXPECT_TRUE(services.IsPrivateGame());
    // The size is passed separately, so the body is exactly one byte and the literal's terminating
    // zero stays out.
    ASSERT_TRUE(services.SendSocketData(1, "\x13", 1));
    ASSERT_TRUE(services.SendSocketData(5));
    ASSERT_TRUE(services.sendReady());
    ASSERT_TRUE(services.standUp());
    loop.step();
    ASSERT_EQ(server.countOf(room::kMainGame, 1), 1u);
    EXPECT_EQ(server.receivedOf(room::kMainGame, 1)[0].body, std::vector<uint8_t>{0x13});
    EXPECT_TRUE(server.receivedOf(room::kMainGame, 5)[0].body.empty());
    EXPECT_EQ(server.countOf(room::kMainFrame, room::kSubUserReady), 1u);
    // Table 4 and chair 2 travel as 16-bit numbers with the low byte first, followed by one zero
    // byte.
    EXPECT_EQ(server.receivedOf(room::kMainUser, room::kSubStandUp)[0].body,
              (std::vector<uint8_t>{4, 0, 2, 0, 0}));
    // The connection holds a plain pointer to its sink, so a table has to be detached before it
    // goes away.
    services.detachTable(&table);
    EXPECT_EQ(connection.GetClientKernelSink(), nullptr);
}

// The type value must be 8 itself: a type that merely has the private-room bit among others
// is not a private game.
TEST_F(TableBaseServicesTest, OnlyAServerOfTypeEightIsAPrivateGame) {
    seatAtTable(0);
    const struct {
        // Values 9 and 0x18 contain the bit of 8, and 0x0108 has 8 as its low byte. They catch a
        // bit test and a comparison narrowed to one byte.
        uint16_t type;
        bool privateGame;
    } cases[] = {{0, false}, {8, true}, {9, false}, {0x18, false}, {0x0108, false}, {1, false}};
    for (const auto& c : cases) {
        entry->m_GameServer.wServerType = c.type;
        EXPECT_EQ(services.IsPrivateGame(), c.privateGame) << "type " << c.type;
    }
}

// The body is the chair as 16 bits, the length as 32 bits, then the file as it is, head included.
// Reading it back to exactly zero remaining bytes proves that nothing follows.
TEST_F(TableBaseServicesTest, ARecordedFileIsSentAsTheChairsVoiceMessage) {
    seatAtTable();
    const auto recording = amrFile(100, 0x5A);
    ASSERT_TRUE(services.sendTalkFile(2, writeRecording(recording)));
    loop.step();
    const auto sent = server.receivedOf(room::kMainFrame, room::kSubVoice);
    ASSERT_EQ(sent.size(), 1u);
    framework::ByteReader reader(sent[0].body.data(), sent[0].body.size());
    EXPECT_EQ(reader.u16(), 2);
    EXPECT_EQ(reader.u32(), recording.size());
    EXPECT_EQ(reader.bytes(recording.size()), recording);
    EXPECT_EQ(reader.remaining(), 0u);

    // Refusals come before anything is sent: a missing file, one byte over the bound, an empty
    // file and a path outside the app's folders.
    EXPECT_FALSE(services.sendTalkFile(2, (folder / "missing.amr").string()));
    EXPECT_FALSE(services.sendTalkFile(
        2, writeRecording(std::vector<uint8_t>(TableBaseServices::kMaxVoiceBytes + 1, 1))));
    EXPECT_FALSE(services.sendTalkFile(2, writeRecording({})));
    EXPECT_FALSE(services.sendTalkFile(2, "/etc/passwd")) << "outside the app's folders";
    // One more step would deliver anything that was queued by mistake, so a count still at 1 shows
    // that the refused files never went out.
    loop.step();
    EXPECT_EQ(server.countOf(room::kMainFrame, room::kSubVoice), 1u);
}

// Follows three voices through storage and playback. Every new sound ends the one before it, so
// the player's event list grows by one for the first voice and by two, a stop and a play, for the
// second.
TEST_F(TableBaseServicesTest, AReceivedVoiceIsStoredPerChairPlayedAndTimed) {
    seatAtTable();
    const auto first = amrFile(150, 0x11);  // 150 frames of 20 ms
    server.sendToClient(room::kMainFrame, room::kSubVoice, FakeRoomServer::voiceMessage(1, first));
    loop.step();
    ASSERT_EQ(table.played.size(), 1u);
    EXPECT_EQ(table.played[0].wChairID, 1);
    EXPECT_FLOAT_EQ(table.played[0].fSeconds, 3.0f);
    const std::string ofChair1 = (folder / TableBaseServices::voiceFileName(1)).string();
    // Compared as paths and not as strings, so a doubled separator makes no difference.
    EXPECT_EQ(std::filesystem::path(table.played[0].kPath), std::filesystem::path(ofChair1));
    EXPECT_EQ(readFile(ofChair1), first);
    // This refers to the player's own list, which grows as the test goes on, so the later size
    // checks need no new call.
    const auto& events = engine::AudioPlayer::getInstance()->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, engine::AudioEventKind::PlayEffect);
    EXPECT_EQ(std::filesystem::path(events[0].file), std::filesystem::path(ofChair1));

    // Another chair's voice gets a file of its own and stops the one that plays.
    const auto second = amrFile(50, 0x22);
    server.sendToClient(room::kMainFrame, room::kSubVoice, FakeRoomServer::voiceMessage(0, second));
    loop.step();
    ASSERT_EQ(table.played.size(), 2u);
    EXPECT_FLOAT_EQ(table.played[1].fSeconds, 1.0f);
    EXPECT_EQ(readFile((folder / TableBaseServices::voiceFileName(0)).string()), second);
    EXPECT_EQ(readFile(ofChair1), first) << "chair 1 keeps its own message";
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, engine::AudioEventKind::StopEffect);
    // The stop must name the id under which the first voice was started, or another sound would
    // end.
    EXPECT_EQ(events[1].id, events[0].id);

    // Each chair's last message plays again on request; a chair that sent none plays nothing.
    EXPECT_FLOAT_EQ(services.playLastVoice(1), 3.0f);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(std::filesystem::path(events[4].file), std::filesystem::path(ofChair1));
    // Chair 2 has sent nothing, so the length is 0 and the event count stays at 5: the voice that
    // is playing is not stopped either.
    EXPECT_FLOAT_EQ(services.playLastVoice(2), 0.0f);
    EXPECT_EQ(events.size(), 5u);

    // The same chair's next message replaces its file.
    const auto third = amrFile(100, 0x33);
    server.sendToClient(room::kMainFrame, room::kSubVoice, FakeRoomServer::voiceMessage(1, third));
    loop.step();
    EXPECT_EQ(readFile(ofChair1), third);
    ASSERT_NE(services.lastVoiceOf(1), nullptr);
    // The third message has 100 frames of 20 ms, so the remembered length changes from 3 to 2
    // seconds along with the file.
    EXPECT_FLOAT_EQ(services.lastVoiceOf(1)->fSeconds, 2.0f);
}

// Each body breaks one rule: no data, a length field cut short, a length beyond the bytes present,
// a length over the bound, a length of zero, and a chair out of range.
TEST_F(TableBaseServicesTest, VoiceBodiesThatDoNotParseAreDroppedAndStoreNothing) {
    framework::ByteWriter lengthTooLong;
    lengthTooLong.u16(1).u32(10).bytes("abc", 3);
    framework::ByteWriter overBound;
    // The announced bytes are really there, so only the size bound can reject this body.
    overBound.u16(1)
        .u32(TableBaseServices::kMaxVoiceBytes + 1)
        .zeros(TableBaseServices::kMaxVoiceBytes + 1);
    framework::ByteWriter empty;
    empty.u16(1).u32(0);
    framework::ByteWriter noSeat;
    // Well formed except for the chair. Valid chairs end at kMaxVoiceChairs - 1, so the constant
    // itself is the first one refused.
    noSeat.u16(TableBaseServices::kMaxVoiceChairs).u32(3).bytes("abc", 3);
    const std::vector<std::vector<uint8_t>> bodies = {
        {}, {1, 0, 3}, lengthTooLong.take(), overBound.take(), empty.take(), noSeat.take()};
    for (const auto& body : bodies) {
        EXPECT_FALSE(services.RevTalkFile(body.data(), static_cast<int>(body.size())).has_value())
            << body.size();
    }
    // These are the two chairs named in the bodies, so a file stored before its body was fully
    // checked would be found here.
    for (uint16_t chair : {uint16_t{1}, TableBaseServices::kMaxVoiceChairs}) {
        EXPECT_FALSE(std::filesystem::exists(folder / TableBaseServices::voiceFileName(chair)));
    }
    EXPECT_TRUE(engine::AudioPlayer::getInstance()->events().empty());
}

TEST(TableBaseVoice, LengthCountsAmrFramesBehindTheHead) {
    EXPECT_FLOAT_EQ(TableBaseServices::voiceSeconds(6 + 32 * 500, true), 10.0f);
    EXPECT_FLOAT_EQ(TableBaseServices::voiceSeconds(6 + 32 * 50 + 31, true), 1.0f)
        << "a partial frame does not count";
    EXPECT_FLOAT_EQ(TableBaseServices::voiceSeconds(32 * 25, false), 0.5f);
}

// Has just the getters TableSeats asks for. An empty seat reports chair 0 and user 0, and chair 0
// is also a real chair, so a lookup has to look at the user item to tell the two apart.
struct Seat {
    IClientUserItem* item = nullptr;
    uint16_t chair = 0;
    uint32_t userId = 0;
    IClientUserItem* getUserItem(bool) const { return item; }
    uint16_t GetChairID() const { return item != nullptr ? chair : 0; }
    uint32_t GetUserID() const { return item != nullptr ? userId : 0; }
};

TEST(TableSeats, SeatsKeepArrivalOrderAndThePoolGivesBackTheLastSeatOnce) {
    IClientUserItem* items[3] = {new IClientUserItem(), new IClientUserItem(),
                                 new IClientUserItem()};
    Seat a{items[0], 0, 10}, b{items[1], 1, 11}, c{items[2], 2, 12}, empty;
    framework::TableSeats<Seat> seats;
    EXPECT_TRUE(seats.add(&b));
    EXPECT_TRUE(seats.add(&a));
    // Adding a seat twice is refused and leaves the first entry at its place.
    EXPECT_FALSE(seats.add(&b));
    EXPECT_TRUE(seats.add(&c));
    EXPECT_TRUE(seats.add(&empty));
    EXPECT_EQ(seats.byChair(2), &c);
    EXPECT_EQ(seats.byChair(0), &a) << "an empty seat is never found by chair";
    EXPECT_EQ(seats.byUserId(11), &b);
    EXPECT_EQ(seats.byUserItem(items[0]), &a);
    // The empty seat has a null item, yet asking for null must not find it.
    EXPECT_EQ(seats.byUserItem(nullptr), nullptr);
    EXPECT_TRUE(seats.remove(&a));
    EXPECT_EQ(seats.seats(), (std::vector<Seat*>{&b, &c, &empty}));
    // Seat a is given back twice but pooled once, at its first place. The pool is then a, b, and
    // taking from the end yields b, a and finally null.
    seats.giveBack(&a);
    seats.giveBack(&b);
    seats.giveBack(&a);
    EXPECT_EQ(seats.pool().size(), 2u);
    EXPECT_EQ(seats.takeFromPool(), &b);
    EXPECT_EQ(seats.takeFromPool(), &a);
    EXPECT_EQ(seats.takeFromPool(), nullptr);
    // The seats hold plain pointers to the items, so the test drops its own references once no
    // lookup needs them.
    for (IClientUserItem* item : items) {
        item->release();
    }
}

}  // namespace
