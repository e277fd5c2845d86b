// Writes the seed corpus of every harness (fuzz/corpus/<harness>/): a few valid inputs each,
// built with the peers' record builders and the tests' reply helpers, in the layouts the
// harnesses read (fuzz/support/FuzzInput.h). Run it again when a record or a layout changes:
//   build/fuzz/fuzz/make_fuzz_seeds fuzz/corpus
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>
#include <string>
#include <vector>

#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/SequenceInput.h"
#include "fuzz/support/TableInput.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeRoomServer.h"
#include "peers/MatchScript.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/engine/SettingsStore.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/FrameCodec.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/TextUtility.h"
#include "services/PlazaScript.h"
#include "services/StreamBodies.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using fuzzing::appendMessage;
using fuzzing::appendSized;
using peers::FakePlazaServer;
using peers::FakeRoomServer;
using peers::FakeRoomUser;
using svctest::StreamBody;

// Root of the written corpus. main sets it before it calls any of the seed functions, because
// writeSeed builds each path from it.
fs::path corpus;

// Puts one input at corpus/harness/name, creating the folders on the way. An existing file is
// truncated, so a second run replaces seeds of the same name, while a seed that was renamed leaves
// its old file behind.
void writeSeed(const std::string& harness, const std::string& name, const Bytes& bytes) {
    const fs::path folder = corpus / harness;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Joins the parts in order. The parts are often written as bare braces: {0} becomes a Bytes
// holding the single byte 0, not an empty one, which is how the callers put a harness's leading
// choice byte ahead of the payload.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Frames ------------------------------------------------------------------------------------

void frameSeeds() {
    peers::FakeAccount account;
    const Bytes logon = FakePlazaServer::logonSuccessBody(account);
    const Bytes servers = FakePlazaServer::serverEntriesBody(
        {FakePlazaServer::server(2, 407, 8600, 8), FakePlazaServer::server(7, 407, 8601)});
    // A whole logon as one run of frames, two of them without a body. The three seeds below share
    // this stream and differ in how it is cut into reads or what is inserted into it.
    const Bytes stream = concat({framework::encodeFrame(0, 1, nullptr, 0),
                                 framework::encodeFrame(1, 100, logon.data(), logon.size()),
                                 framework::encodeFrame(2, 101, servers.data(), servers.size()),
                                 framework::encodeFrame(1, 102, nullptr, 0)});
    // The bytes ahead of the stream are a count and then that many read sizes: {0} gives none, {3,
    // 1, 2, 7} gives the three sizes 1, 2 and 7, and {1, 5} further down gives the one size 5.
    writeSeed("frame", "logon-in-one-read", concat({{0}, stream}));
    writeSeed("frame", "logon-in-small-reads", concat({{3, 1, 2, 7}, stream}));
    Bytes broken = stream;
    // The length comes first, low byte first: 01 00 01 00 is 0x00010001, or 65537. The first frame
    // is a bare eight-byte header, so inserting at offset 8 puts this header on a frame boundary,
    // after one valid frame and before the logon.
    const Bytes over = {0x01, 0x00, 0x01, 0x00, 1, 0, 2, 0};  // 65537 bytes announced
    broken.insert(broken.begin() + 8, over.begin(), over.end());
    writeSeed("frame", "header-over-the-bound", concat({{1, 5}, broken}));
}

// Plaza -------------------------------------------------------------------------------------

Bytes plazaInput(uint8_t kind, uint8_t variant, bool close, const std::vector<fuzzing::Message>& replies) {
    // Three choice bytes come first: the kind of request, its variant, and 1 if the server closes
    // after its replies. The replies follow in the order in which they are to be sent.
    Bytes out = {kind, variant, static_cast<uint8_t>(close ? 1 : 0)};
    for (const fuzzing::Message& reply : replies) {
        appendMessage(out, reply.main, reply.sub, reply.body);
    }
    return out;
}

// One nested record. Its numbers are offsets from the tag, so fields read in the wrong order show
// up as wrong values. The callers' tags stay at or below 210, so the casts to one byte lose
// nothing.
Bytes gameRecordChild(uint32_t tag) {
    StreamBody body;
    body.word(tag + 3).word(tag + 4).i32s({static_cast<int32_t>(tag + 5)});
    // The word gives the length of the byte run behind it, so the 2 has to change together with
    // the number of bytes listed.
    body.word(2).bytes({static_cast<uint8_t>(tag), 0xAB});
    body.bytes(Bytes(16, static_cast<uint8_t>(tag)));
    body.text("child").word(tag + 1).word(tag + 2);
    return body.take();
}

// A record in three parts: a head that ends with the number of children, the children themselves,
// and a tail. The tail sits behind a part of variable length, so a reader that miscounts the
// children also misreads the tail.
Bytes gameRecord(uint32_t tag, int children) {
    StreamBody body;
    body.word(tag + 3).i32s({static_cast<int32_t>(tag + 6), 66}).texts({"r", "x"});
    body.i32s({static_cast<int32_t>(tag + 5)}).bytes(Bytes(16, static_cast<uint8_t>(tag + 8)));
    body.word(static_cast<uint32_t>(children));
    Bytes out = body.take();
    for (int c = 0; c < children; ++c) {
        // Children get tags a hundred apart, so record 10 holds children 110 and 210. Field
        // offsets stay below 10, which keeps the values of a record, its children and its
        // neighbours from overlapping.
        const Bytes child = gameRecordChild(tag + 100 * static_cast<uint32_t>(c + 1));
        out.insert(out.end(), child.begin(), child.end());
    }
    const Bytes tail = StreamBody().word(tag + 4).text("total").word(tag + 1).word(tag + 2).take();
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The key fills a field of fixed size and the text follows it. The literals here are UTF-8, so the
// text is converted to GB2312 before it goes into the body.
Bytes noticeResult(int32_t code, const std::string& key, const std::string& utf8) {
    framework::ByteWriter body;
    body.i32(code).fixedText(key, framework::plaza::kNoticeKeySize).cText(utility::utf8ToGb2312(utf8));
    return body.take();
}

// Covers the request kinds 0 to 8 with at least one seed each. The first byte given to plazaInput
// has to match the replies listed with it, or the seed answers a request with messages meant for
// another one.
void plazaSeeds() {
    peers::FakeAccount account;
    account.headHttp = "http://head.example/abc/0";
    const Bytes servers = FakePlazaServer::serverEntriesBody(
        {FakePlazaServer::server(2, 407, 8600, 8), FakePlazaServer::server(7, 407, 8601)});
    writeSeed("plaza", "login-accepted",
              plazaInput(0, 0, false,
                         {{1, 100, FakePlazaServer::logonSuccessBody(account)},
                          {2, 101, servers},
                          {2, 200, {}},
                          {1, 102, {}}}));
    writeSeed("plaza", "login-refused",
              plazaInput(0, 0, true, {{1, 101, peers::LoopbackServer::codeAndText(3, "帐号不存在")}}));
    svctest::AccountInfo info;
    info.ip = "10.1.2.3";
    // For this kind the variant byte packs two choices of three bits each: 0 | (1 << 3) is 8,
    // choice 0 and then choice 1. The replies stand in the same order, one for each choice.
    writeSeed("plaza", "individual-items-and-account",
              plazaInput(1, 0 | (1 << 3), false,
                         {{3, 301, svctest::itemsBody(1001, {{11, "10.0.0.1"}, {10, "http://h/0"}})},
                          {3, 304, svctest::accountInfoBody(info)}}));
    // 2 | (3 << 3) | 0x40 is 90: choices 2 and 3, plus bit 6, which lies outside both three-bit
    // fields. A success and a failure are both among the replies.
    writeSeed("plaza", "individual-modify-results",
              plazaInput(1, 2 | (3 << 3) | 0x40, true,
                         {{3, 900, svctest::operateResult(0, "修改成功")},
                          {3, 520, framework::ByteWriter().i32(0).take()},
                          {3, 901, svctest::operateResult(1, "失败")}}));
    writeSeed("plaza", "individual-records",
              plazaInput(1, 4 | (5 << 3), true,
                         {{3, 306, StreamBody().i32s({1, 2, 3}).texts({"a", "b", "c"}).take()},
                          {3, 307, StreamBody().i32s({4, 5, 6}).texts({"d", "e", "f"}).take()}}));
    // The second word is the number of records and must match the loop below. One record has two
    // children and the other none, so the list covers both the nested and the empty case.
    StreamBody list;
    list.word(9).word(2);
    Bytes listBody = list.take();
    for (const Bytes& record : {gameRecord(10, 2), gameRecord(20, 0)}) {
        listBody.insert(listBody.end(), record.begin(), record.end());
    }
    writeSeed("plaza", "game-record-list", plazaInput(2, 1, false, {{3, 550, listBody}}));
    writeSeed("plaza", "game-total-record", plazaInput(2, 0, false, {{3, 551, gameRecord(30, 1)}}));
    writeSeed("plaza", "exchange-list",
              plazaInput(3, 0, false,
                         {{3, 1001, StreamBody().i32s({1}).i32s({2}).i32s({3}).i32s({4}).i32s({5})
                                        .texts({"a"}).texts({"b"}).texts({"c"}).i32s({6}).take()}}));
    writeSeed("plaza", "face-changed",
              plazaInput(4, 1, false, {{3, 120, framework::ByteWriter().u16(3).u32(0).take()},
                                      {3, 900, svctest::operateResult(0, "ok")}}));
    writeSeed("plaza", "exchange-result", plazaInput(5, 3, true, {{3, 900, svctest::operateResult(0, "ok")}}));
    writeSeed("plaza", "match-sign-up",
              plazaInput(6, 0, false, {{3, 202, concat({{1, 1}, textBytes("报名成功")})}}));
    writeSeed("plaza", "in-game-server",
              plazaInput(7, 0, false, {{3, 305, framework::ByteWriter().u32(1001).u32(2).take()}}));
    // Three replies under the same command: two with code 0 that carry a key and a text, and one
    // with code 1 where both are empty.
    writeSeed("plaza", "notices",
              plazaInput(8, 0x83, true,
                         {{3, 342, noticeResult(0, "Notice", "欢迎")},
                          {3, 342, noticeResult(0, "DownloadHttp", "http://download.example/")},
                          {3, 342, noticeResult(1, "", "")}}));
}

// Room --------------------------------------------------------------------------------------

FakeRoomUser roomUser(uint32_t id, uint16_t table, uint16_t chair, uint8_t status) {
    // Everything that tells users apart is derived from the id, so two ids give two
    // distinguishable records: 1001 gets game id 51001 and a nickname and head address that
    // contain 1001.
    FakeRoomUser user;
    user.userId = id;
    user.gameId = id + 50000;
    user.table = table;
    user.chair = chair;
    user.status = status;
    user.nickname = "玩家" + std::to_string(id);
    // The remainder keeps the last part of the address within 0 to 99 whatever the id is: 1003
    // gives 10.0.0.3.
    user.logonIp = "10.0.0." + std::to_string(id % 100);
    user.headHttp = "http://head.example/" + std::to_string(id) + "/0";
    return user;
}

// The opening shared by the room seeds whose logon succeeds: logon, configuration, users, finish.
// User 1001 is the id the room harness gives the local player, so the first user record describes
// the client itself; 1002 is another player already at table 4, chair 1.
std::vector<fuzzing::Message> roomLogon(uint8_t ownStatus) {
    // From status 2 up the user holds a seat, here table 4, chair 0. Below that, table and chair
    // are both 0xFFFF, which stands for no seat, and the seed has to send a later status message
    // to sit the user down.
    const bool seated = ownStatus >= 2;
    return {{1, 100, framework::ByteWriter().u32(1).u32(2).take()},
            {2, 100, {}},
            {2, 101, FakeRoomServer::configServer(8)},
            {2, 104, {}},
            {3, 100, FakeRoomServer::userRecord(roomUser(1001, seated ? 4 : 0xFFFF,
                                                         seated ? 0 : 0xFFFF, ownStatus))},
            {3, 100, FakeRoomServer::userRecord(roomUser(1002, 4, 1, 3))},
            {1, 102, {}}};
}

// Matches the order in which the room harness reads its input. how modulo 3 picks a plain connect
// (0), a create (1) or a join (2); bit 0 of flags lets the server close, and bit 1 runs twelve
// one-second steps so that the watch can give up.
Bytes roomInput(uint8_t how, uint8_t flags, std::vector<fuzzing::Message> messages) {
    Bytes out = {how, flags};
    for (const fuzzing::Message& message : messages) {
        appendMessage(out, message.main, message.sub, message.body);
    }
    return out;
}

void roomSeeds() {
    // The own user starts unseated with status 1, and the next message moves it to table 4, chair
    // 0 with status 2. The game messages come only after that, when there is a seat to receive
    // them.
    std::vector<fuzzing::Message> sitDown = roomLogon(1);
    sitDown.push_back({3, 102, FakeRoomServer::userStatus(1001, 4, 0, 2)});
    sitDown.push_back({100, 100, {1, 0}});
    sitDown.push_back({100, 101, Bytes(6, 0)});
    // The harness accepts a seat only for a user that some enter message named, so 1003 has to be
    // introduced here before anything else refers to it. Its leave at the end covers a seat being
    // given up.
    sitDown.push_back({3, 100, FakeRoomServer::userRecord(roomUser(1003, 4, 2, 2))});
    sitDown.push_back({3, 101, FakeRoomServer::userScore(1002, 120)});
    sitDown.push_back({4, 100, FakeRoomServer::systemMessage(2, "系统消息")});
    // A voice message whose sound starts with the header of an AMR file, followed by 64 filler
    // bytes in place of real frames.
    sitDown.push_back({100, 12, FakeRoomServer::voiceMessage(1, concat({textBytes("#!AMR\n"), Bytes(64, 7)}))});
    sitDown.push_back({3, 104, FakeRoomServer::userLeave(1003)});
    writeSeed("room", "logon-sit-down-and-play", roomInput(0, 0, sitDown));

    FakeRoomServer::PrivateRoomInfo info;
    info.roomKind = 1;
    // 0x015 is 0x001 | 0x004 | 0x010, the same rules the room harness asks for in its create
    // request, so the answer agrees with the request.
    info.playRule = 0x015;
    info.roomNumber = 123456;
    info.creatorUserId = 1001;
    info.totalCount = 10;
    info.values = {1, 2, 3};
    std::vector<fuzzing::Message> create = roomLogon(1);
    // Comes before the other private-room messages because the create request depends on it: the
    // harness accepts such a request only if the input holds at least one private info.
    create.push_back({10, 401, FakeRoomServer::privateInfo()});
    create.push_back({10, 403, Bytes(12, 1)});
    create.push_back({3, 102, FakeRoomServer::userStatus(1001, 4, 0, 2)});
    create.push_back({10, 405, FakeRoomServer::privateRoomInfo(info)});
    create.push_back({10, 406, FakeRoomServer::dismissInfo({0, 1}, {2}, 1)});
    // The scores add up to zero and two of them are negative, so the signed path of the score
    // fields is taken as well.
    create.push_back({10, 407, FakeRoomServer::privateEnd({10, -5, -5}, {1, 2, 3})});
    writeSeed("room", "create-private-room", roomInput(1, 0, create));

    // how is 2, so the harness types the room number and leaves a join pending when it connects.
    // Flag 1 lets the server close after its last message, the text announcing that the room is
    // closed.
    std::vector<fuzzing::Message> join = roomLogon(1);
    join.push_back({10, 401, FakeRoomServer::privateInfo(1)});
    join.push_back({3, 102, FakeRoomServer::userStatus(1001, 4, 0, 2)});
    join.push_back({4, 101, textBytes("房间已关闭")});
    writeSeed("room", "join-and-server-close", roomInput(2, 1, join));

    // Status 5 already places the own user at table 4, chair 0 during the logon, so no separate
    // sit-down message is needed here. Flag 2 then lets the time run on after the scene has
    // arrived.
    std::vector<fuzzing::Message> rejoin = roomLogon(5);
    rejoin.push_back({100, 100, {2, 0}});
    rejoin.push_back({100, 101, Bytes(661, 1)});
    writeSeed("room", "rejoin-running-game-then-time-out", roomInput(0, 2, rejoin));

    // Stands without roomLogon because a refusal takes the place of the whole opening: a code and
    // a text, and then the close.
    writeSeed("room", "logon-refused",
              roomInput(0, 1, {{1, 101, peers::LoopbackServer::codeAndText(5, "房间已满")}}));
}

// Web ---------------------------------------------------------------------------------------

Bytes webInput(uint8_t chain, const std::vector<std::string>& bodies) {
    // The first byte picks the chain of requests; then comes one reply after another, each as a
    // status byte and a body with its length in front.
    Bytes out = {chain};
    for (const std::string& body : bodies) {
        out.push_back(0);  // status 200
        appendSized(out, body);
    }
    return out;
}

void webSeeds() {
    // Each web seed carries four replies in fixed places: token, refreshed token, user record,
    // location. A refusal is made by putting an error body in the place of the step that should
    // fail, such as the second for refresh-refused and the third for user-record-refused.
    const std::string token =
        R"({"access_token":"AT-1","expires_in":7200,"refresh_token":"RT-1","openid":"openid-9f8e","scope":"snsapi_userinfo","unionid":"union-4d"})";
    const std::string user =
        R"({"openid":"openid-9f8e","nickname":"张三","sex":2,"province":"湖南","city":"长沙","country":"中国","headimgurl":"http://head.example/abc/0","privilege":[],"unionid":"union-4d"})";
    const std::string error = R"({"errcode":40030,"errmsg":"invalid refresh_token"})";
    const std::string location =
        R"({"status":0,"message":"query ok","result":{"ip":"10.1.2.3","location":{"lat":28.2,"lng":112.9},"ad_info":{"nation":"中国","province":"湖南省","city":"长沙市","district":"","adcode":430100}}})";
    writeSeed("web", "authorised", webInput(0, {token, token, user, location}));
    writeSeed("web", "refreshed", webInput(1, {token, token, user, location}));
    writeSeed("web", "refresh-refused", webInput(1, {token, error, user, location}));
    writeSeed("web", "user-record-refused", webInput(0, {token, token, error, location}));
    writeSeed("web", "location", webInput(2, {token, token, user, location}));
    writeSeed("web", "location-refused",
              webInput(2, {token, token, user, R"({"status":311,"message":"key error"})"}));
}

// Local files -------------------------------------------------------------------------------

void fileSeeds(const fs::path& source) {
    // The scene_file harness takes a sheet if bit 0 of the first byte is set and a scene if not,
    // hence the {0} and {1} ahead of the file contents. The test data folder must exist, since
    // directory_iterator throws if it cannot open it.
    for (const auto& entry : fs::directory_iterator(source / "tests/platform/ui/data/Test_res")) {
        if (entry.path().extension() == ".json") {
            writeSeed("scene_file", entry.path().stem().string(), concat({{0}, fileBytes(entry.path())}));
        }
    }
    // A few of the app's own screens and sheets, as the install ships them.
    const fs::path assets = source / "assets/ClientZK_VEM";
    for (const char* screen : {"Login_res/Login.json", "Lobby_res/Lobby.json",
                               "kv_game_res/DissMissScene.json", "kv_game_res/WinLayer.json",
                               "Setting_res/SetScene.json", "CreateRoom_res/GamesLayer.json"}) {
        // Unlike the test data, these assets may be absent; a missing one is skipped and the run
        // goes on with fewer seeds.
        if (fs::exists(assets / screen)) {
            writeSeed("scene_file", fs::path(screen).stem().string(),
                      concat({{0}, fileBytes(assets / screen)}));
        }
    }
    for (const char* sheet : {"ui1.json", "kv_game_res/card.json"}) {
        if (fs::exists(assets / sheet)) {
            // The prefix keeps a sheet from overwriting a scene of the same stem, as both kinds go
            // into one folder.
            writeSeed("scene_file", "sheet-" + fs::path(sheet).stem().string(),
                      concat({{1}, fileBytes(assets / sheet)}));
        }
    }
    // Uses two of the names that the harness looks up after loading, so its check of the frame
    // sizes has frames to work on even when the app's own sheets are absent.
    writeSeed("scene_file", "sheet",
              concat({{1}, textBytes(R"({"frames":[{"name":"s_card1.png","width":46,"height":66},)"
                                     R"({"name":"btn_out.png","width":160,"height":64}]})")}));

    const fs::path script = source / "assets/ClientZK_VEM/Script";
    const Bytes skins = fileBytes(script / "ZKWidgetSkin.xml");
    for (const char* layout : {"NoticeMsg.xml", "PopScence.xml"}) {
        // Each layout is written once with both low flag bits clear and once with both set. The
        // flag value ends the file name, as in NoticeMsg.xml-3, so the two do not overwrite each
        // other.
        for (const uint8_t flags : {uint8_t{0}, uint8_t{3}}) {
            Bytes input = {flags};
            appendSized(input, std::string(skins.begin(), skins.end()));
            const Bytes file = fileBytes(script / layout);
            // The skins carry a length because something follows them. The layout is last and
            // needs none: it runs to the end of the input.
            input.insert(input.end(), file.begin(), file.end());
            writeSeed("xml_layout", std::string(layout) + "-" + std::to_string(flags), input);
        }
    }
    for (const char* table : {"ZKScriptValue.xml", "ZKScriptValueStr.xml"}) {
        // No choice byte here: the script_values harness writes its whole input out as the script
        // file, so the seed is the plain file.
        writeSeed("script_values", table, fileBytes(script / table));
    }
}

// Lets the real settings store write the files and then reads them back, so the seeds follow the
// store's own format, including the protected values and the key that belongs to them.
void settingsSeeds() {
    const fs::path folder = fs::temp_directory_path() / "zk-seed-settings";
    // Clears what an interrupted run may have left; otherwise old values or an old key could end
    // up in the seeds.
    fs::remove_all(folder);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    store->open(folder.string());
    store->setFloat("Music", 0.7f);
    store->setFloat("Effect", 0.1f);
    store->setInt("mandarin", 1);
    store->setBool("flag", true);
    store->setString("openid", "openid-9f8e");
    store->setString("DownloadHttp", "http://download.example/");
    store->setProtectedString("access_token", "AT-1");
    store->setProtectedString("refresh_token", "RT-1");
    // The three files are read from disk right below, so the values have to be written out first.
    store->flush();
    const Bytes plain = fileBytes(folder / "settings.json");
    const Bytes sealed = fileBytes(folder / "protected.json");
    const Bytes key = fileBytes(folder / engine::SettingsStore::kKeyFolderName /
                                engine::SettingsStore::kKeyFileName);
    // Each input holds the contents of all three files; only the leading byte changes, and its
    // bits say which files are put in place. 7 is 1 + 2 + 4 for plain, protected and key; 3 leaves
    // out the key; 11 is 1 + 2 + 8, with the key beside the values instead of in its own folder.
    auto input = [&](uint8_t present) {
        Bytes out = {present};
        appendSized(out, std::string(plain.begin(), plain.end()));
        appendSized(out, std::string(sealed.begin(), sealed.end()));
        out.insert(out.end(), key.begin(), key.end());
        return out;
    };
    writeSeed("settings", "all-three-files", input(7));
    writeSeed("settings", "plain-only", input(1));
    writeSeed("settings", "protected-without-key", input(3));
    writeSeed("settings", "key-beside-the-values", input(11));
    // The store is let go of before its folder is deleted, as it was opened on that folder.
    store->reset();
    fs::remove_all(folder);
}

void imageSeeds() {
    // writePng writes to a path, so the picture takes a detour through a temporary file, which is
    // removed once its bytes are in the corpus.
    const fs::path path = fs::temp_directory_path() / "zk-seed.png";
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 8);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgba(cr, 0.8, 0.3, 0.1, 0.9);
    cairo_paint(cr);
    // Releases only the drawing context. The surface has its own reference and stays valid for
    // writePng until it is destroyed below.
    cairo_destroy(cr);
    engine::writePng(image, path.string());
    cairo_surface_destroy(image);
    writeSeed("head_image", "small.png", fileBytes(path));
    fs::remove(path);
    // The smallest baseline JPEG: a 1 x 1 grey picture.
    const Bytes jpeg = {
        0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07,
        0x07, 0x07, 0x09, 0x09, 0x08, 0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12,
        0x13, 0x0F, 0x14, 0x1D, 0x1A, 0x1F, 0x1E, 0x1D, 0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27,
        0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37, 0x29, 0x2C, 0x30, 0x31, 0x34, 0x34, 0x34,
        0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF, 0xC0, 0x00, 0x0B,
        0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x09, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01,
        0x01, 0x00, 0x00, 0x3F, 0x00, 0x2A, 0x9F, 0xFF, 0xD9};
    writeSeed("head_image", "tiny.jpg", jpeg);
}

// The table ----------------------------------------------------------------------------------

namespace table_input = fuzzing::table_input;

void appendTouch(Bytes& out, table_input::Touch kind, uint8_t argument = 0) {
    // A touch has no body: its kind and argument are packed together into the sub command, so they
    // must be unpacked the same way on the harness's side.
    appendMessage(out, table_input::kMainTouch, table_input::touch(kind, argument), {});
}

// The sub command carries the number of frames to let pass, and the body stays empty.
void appendTime(Bytes& out, uint16_t frames) { appendMessage(out, table_input::kMainTime, frames, {}); }

// The local player's move as the harness's touches.
void appendMove(Bytes& out, const peers::LocalMove& move) {
    using Kind = peers::LocalMove::Kind;
    switch (move.kind) {
        case Kind::Discard: appendTouch(out, table_input::kDragCard, move.card); break;
        case Kind::PressChi: appendTouch(out, table_input::kTapChi); break;
        case Kind::ChooseChi:
            appendTouch(out, table_input::kTapChiRow, static_cast<uint8_t>(move.chiRow));
            // A negative luoRow means that the move has no second choice. The check must come
            // before the cast, which would turn -1 into row 255.
            if (move.luoRow >= 0) {
                appendTouch(out, table_input::kTapLuoRow, static_cast<uint8_t>(move.luoRow));
            }
            break;
        case Kind::Peng: appendTouch(out, table_input::kTapPeng); break;
        case Kind::Hu: appendTouch(out, table_input::kTapHu); break;
        case Kind::Pass: appendTouch(out, table_input::kTapPass); break;
        case Kind::Ready: appendTouch(out, table_input::kTapReady); break;
        default: break;  // the dismiss vote and the summary are no table messages
    }
}

// The script's steps [from, to) as the table's events: its game messages as the server sends
// them, time where the table acts on its own, and the local player's touches.
Bytes tableEvents(const peers::MatchScript& script, std::size_t from, std::size_t to) {
    // The range is half open, so the step at to is left out and neighbouring ranges neither repeat
    // nor lose a step.
    Bytes out;
    for (std::size_t i = from; i < to; ++i) {
        const peers::ScriptStep& step = script.steps()[i];
        switch (step.kind) {
            case peers::ScriptStep::Kind::Send:
                for (const peers::OutgoingFrame& frame : step.frames) {
                    // Only game messages go into the seed. Frames with another main command, which
                    // the script also holds, are dropped.
                    if (frame.main == table_input::kMainGame) {
                        appendMessage(out, frame.main, frame.sub, frame.body);
                        // Sub command 100 starts the deal, which needs far more time than the
                        // other messages before the next event makes sense, so the longest step
                        // the input allows is added.
                        if (frame.sub == 100) {
                            appendTime(out, table_input::kMaxFramesPerStep);  // the deal
                        }
                    }
                }
                break;
            case peers::ScriptStep::Kind::Local:
                // As a player does: once the table shows what the move needs.
                appendTime(out, 60);
                appendMove(out, step.move);
                break;
            default: appendTime(out, 30); break;
        }
    }
    return out;
}

Bytes playScene(const peers::MatchScript& script, std::size_t step) {
    Bytes out;
    // The scene is built from the state before the step, so the events played after it have to
    // begin with that same step, not the one following it.
    appendMessage(out, table_input::kMainScene, peers::game::kStatusPlay,
                  peers::encode(script.stateBefore(step).statusPlay()));
    return out;
}

// The step of that text, as "game 1 step 21 (send outCardNotify)".
std::size_t stepNamed(const peers::MatchScript& script, const std::string& text) {
    // Compares the whole text, number included. If the match file is edited and the steps shift,
    // the run stops with a message instead of writing a seed that begins at the wrong moment.
    for (std::size_t i = 0; i < script.steps().size(); ++i) {
        if (script.steps()[i].text == text) {
            return i;
        }
    }
    std::fprintf(stderr, "%s has no step \"%s\"\n", script.name().c_str(), text.c_str());
    std::exit(1);
}

// A shipped match script; a script that does not load stops the seed maker.
peers::MatchScript loadMatch(const fs::path& source, const std::string& name) {
    std::string error;
    std::optional<peers::MatchScript> script =
        peers::MatchScript::load((source / "assets/matches" / (name + ".json")).string(), error);
    if (!script) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        std::exit(1);
    }
    return std::move(*script);
}

void tableSeeds(const fs::path& source) {
    for (const char* name : {"one-game", "full-match"}) {
        const peers::MatchScript script = loadMatch(source, name);
        for (int game = 1; game <= script.gameCount(); ++game) {
            const std::size_t first = script.firstStepOfGame(game);
            const std::size_t end = script.firstStepOfGame(game + 1);
            writeSeed("table", std::string(name) + "-game-" + std::to_string(game), tableEvents(script, first, end));
        }
    }
    // Restored in the middle of a game, then played on.
    const peers::MatchScript oneGame = loadMatch(source, "one-game");
    const std::size_t turn = stepNamed(oneGame, "game 1 step 21 (send outCardNotify)");
    writeSeed("table", "one-game-restored-before-the-second-turn",
              concat({playScene(oneGame, turn), tableEvents(oneGame, turn, oneGame.steps().size())}));
    const peers::MatchScript fullMatch = loadMatch(source, "full-match");
    const std::size_t offer = stepNamed(fullMatch, "game 1 step 26 (local chi)");
    writeSeed("table", "full-match-restored-at-the-chi-offer",
              concat({playScene(fullMatch, offer), tableEvents(fullMatch, offer, fullMatch.firstStepOfGame(2))}));
}


// The sequences ---------------------------------------------------------------------------------

namespace seq = fuzzing::sequence;

// A frame of the script as the raw record event that sends it.
void appendScriptFrame(Bytes& out, const peers::OutgoingFrame& frame, bool burst) {
    if (frame.main == 200) {
        seq::appendRaw(out, seq::kRawGame, static_cast<uint8_t>(frame.sub - 100), 0, 0, frame.body, burst);
    } else if (frame.main != 100) {
        seq::appendRaw(out, seq::kRawRoom, static_cast<uint8_t>(frame.main), static_cast<uint8_t>(frame.sub & 0xFF),
                       static_cast<uint8_t>(frame.sub >> 8), frame.body, burst);
    }
}

void appendTap(Bytes& out, seq::TapTarget target) { seq::appendEvent(out, seq::kTapButton, target); }

// The scene a restore of the script before `step` gets.
Bytes sceneBody(const peers::MatchScript& script, std::size_t step, uint8_t& status) {
    const peers::MatchModel& state = script.stateBefore(step);
    status = state.sceneStatus();
    return status == peers::game::kStatusPlay ? peers::encode(state.statusPlay())
                                              : peers::encode(peers::StatusFreeRecord{});
}

// The seconds from a game end to its result: a xing card every 2 s, then 9 s.
double resultSeconds(const peers::GameEndRecord& end) {
    int xing = 0;
    while (xing < static_cast<int>(end.xingCards.size()) && end.xingCards[static_cast<std::size_t>(xing)] != 0) {
        ++xing;
    }
    return 2.0 * xing + 9.0;
}

// The local player's move as the harness's touches, made once the table shows what it needs.
void appendSequenceMove(Bytes& out, const peers::LocalMove& move, std::optional<double>& resultIn) {
    using Kind = peers::LocalMove::Kind;
    if (move.kind == Kind::Ready) {
        // The result's ok once it shows; the table's ready button at a free table.
        if (resultIn) {
            seq::appendSeconds(out, *resultIn + 1.0);
            appendTap(out, seq::kTapResultOk);
            resultIn.reset();
        } else {
            seq::appendSeconds(out, 0.5);
            appendTap(out, seq::kTapReady);
        }
        return;
    }
    seq::appendSeconds(out, 1.0);
    switch (move.kind) {
        case Kind::Discard: seq::appendEvent(out, seq::kDrop, 0, seq::kTargetAboveLine, move.card); break;
        case Kind::PressChi: appendTap(out, seq::kTapChi); break;
        case Kind::ChooseChi:
            seq::appendEvent(out, seq::kTapRow, 0, static_cast<uint8_t>(move.chiRow));
            if (move.luoRow >= 0) {
                seq::appendSeconds(out, 0.2);
                seq::appendEvent(out, seq::kTapRow, 1, static_cast<uint8_t>(move.luoRow));
            }
            break;
        case Kind::Peng: appendTap(out, seq::kTapPeng); break;
        case Kind::Hu: appendTap(out, seq::kTapHu); break;
        case Kind::Pass: appendTap(out, seq::kTapPass); break;
        case Kind::AskDismiss: appendTap(out, seq::kTapQuit); break;
        case Kind::AgreeDismiss: appendTap(out, seq::kTapDismissAgree); break;
        case Kind::RefuseDismiss: appendTap(out, seq::kTapDismissReject); break;
        default: break;  // leaving is the summary's, outside the table's touches
    }
}

// The script's steps [from, to) as a sequence: the server's sends as the loopback room server
// sends them (the sends between two waits in one read), time where the client acts on its
// own, the local player's touches, and the script's drops as reconnects.
Bytes sequenceEvents(const peers::MatchScript& script, std::size_t from, std::size_t to) {
    Bytes out;
    std::vector<const peers::OutgoingFrame*> burst;
    std::optional<double> resultIn;
    const auto flush = [&] {
        for (std::size_t i = 0; i < burst.size(); ++i) {
            appendScriptFrame(out, *burst[i], i + 1 < burst.size());
        }
        burst.clear();
    };
    for (std::size_t i = from; i < to; ++i) {
        const peers::ScriptStep& step = script.steps()[i];
        switch (step.kind) {
            case peers::ScriptStep::Kind::Send:
                for (const peers::OutgoingFrame& frame : step.frames) {
                    burst.push_back(&frame);
                }
                if (step.message) {
                    if (const auto* end = std::get_if<peers::GameEndRecord>(&*step.message)) {
                        resultIn = resultSeconds(*end);
                    }
                }
                break;
            case peers::ScriptStep::Kind::Expect:
                flush();
                // The deal's finish comes when the hand has faded in; the rest at once.
                seq::appendSeconds(out, step.expected.sub == 5 && step.expected.main == 200 ? 3.5 : 0.1);
                for (const peers::OutgoingFrame& frame : step.frames) {
                    burst.push_back(&frame);
                }
                break;
            case peers::ScriptStep::Kind::Local:
                flush();
                appendSequenceMove(out, step.move, resultIn);
                break;
            case peers::ScriptStep::Kind::Drop: {
                flush();
                uint8_t status = 0;
                const Bytes scene = sceneBody(script, i + 1, status);
                seq::appendRaw(out, seq::kRawReconnect, status != 0 ? 1 : 0, 0, 0, scene);
                break;
            }
            case peers::ScriptStep::Kind::Pause:
                flush();
                seq::appendSeconds(out, step.pauseFrames / 60.0);
                break;
            default: flush(); break;
        }
    }
    flush();
    seq::appendSeconds(out, resultIn ? *resultIn + 9.0 : 2.0);
    return out;
}

Bytes seconds(double value) {
    Bytes out;
    seq::appendSeconds(out, value);
    return out;
}

Bytes event(seq::Kind kind, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0, bool burst = false) {
    Bytes out;
    seq::appendEvent(out, kind, a, b, c, burst);
    return out;
}

// Orders a server can send that the scripts never do, as the events of the harness's grammar
// (its builders draw the cards). Those that showed a fault of the table are kept as
// `regress-<what>`; each fails one check until the fault is mended.
void hostileSequences() {
    // The local player dealt as the banker, the deal over.
    const Bytes dealt = concat({event(seq::kDeal, 0, 1, 2), seconds(5.0)});
    // Another player the banker, the deal over.
    const Bytes dealtOther = concat({event(seq::kDeal, 1, 1, 2), seconds(5.0)});
    const Bytes localWin = event(seq::kGameEnd, 0, 0, 0);
    const Bytes otherWin = event(seq::kGameEnd, 150, 0, 0);
    const Bytes turn = event(seq::kOutCardNotify, 0, 0);
    const Bytes discardUp = event(seq::kDrop, 0, seq::kTargetAboveLine);

    // The game end's steps run on into the next game: its winning hand replaces the new one.
    writeSeed("sequence", "regress-deal-after-game-end",
              concat({dealt, localWin, seconds(1.0), event(seq::kDeal, 1, 3, 4), seconds(12.0)}));
    writeSeed("sequence", "regress-deal-in-the-game-end-read",
              concat({dealt, event(seq::kGameEnd, 0, 0, 0, true), event(seq::kDeal, 1, 3, 4), seconds(5.0)}));
    // ... and its result covers a game restored after it, bare or after a reconnect.
    writeSeed("sequence", "regress-play-status-during-game-end",
              concat({dealt, localWin, seconds(3.0), event(seq::kStatusPlay, 1, 0, 0), seconds(10.0)}));
    writeSeed("sequence", "regress-reconnect-during-game-end",
              concat({dealtOther, otherWin, seconds(1.0), event(seq::kReconnect, 0, 0, 0), seconds(10.0)}));
    // The result's automatic ready goes out into the next game.
    writeSeed("sequence", "regress-deal-while-result-shown",
              concat({dealtOther, otherWin, seconds(10.0), event(seq::kDeal, 1, 3, 4), seconds(10.0)}));
    writeSeed("sequence", "regress-reconnect-while-result-shown",
              concat({dealtOther, localWin, seconds(11.6), event(seq::kReconnect, 0, 9, 0), seconds(7.0)}));
    // A ready by hand on the button under the result never leads on to the match summary.
    writeSeed("sequence", "regress-ready-button-under-result",
              concat({dealt, otherWin, seconds(10.0), event(seq::kTapButton, seq::kTapReady), seconds(1.0),
                      event(seq::kRoomEnd, 1, 1, 1), seconds(3.0)}));
    // A restore during the deal leaves the deal's lock on the rebuilt hand.
    writeSeed("sequence", "regress-play-status-during-deal",
              concat({event(seq::kDeal, 0, 1, 2), seconds(0.5), event(seq::kStatusPlay, 1, 0, 0), seconds(1.0), turn,
                      seconds(2.0), discardUp, seconds(1.0)}));
    // A reconnect during the deal answered with a status record the table refuses: the hand
    // unlocks while its cards still fade in, and one is picked up unseen.
    Bytes refusedScene = event(seq::kDeal, 0, 1, 2);
    seq::appendRaw(refusedScene, seq::kRawReconnect, 0, 0, 0, {0, 0});
    writeSeed("sequence", "regress-refused-restore-during-deal",
              concat({refusedScene, event(seq::kDragStart, 226), seconds(1.0)}));
    // A discard and its pass in one read: the card flying to the passed cards shows the centre
    // card before it, and with nothing after the pass the passed card stays in the centre.
    writeSeed("sequence", "regress-discard-and-pass-in-one-read",
              concat({dealtOther, event(seq::kSendCard, 2, 3, 0, true), event(seq::kPassedCard, 2, 0, 0, true),
                      event(seq::kPutCard, 0, 0, 0), seconds(2.0)}));
    writeSeed("sequence", "regress-discard-and-pass-alone",
              concat({dealtOther, event(seq::kSendCard, 2, 3, 0, true), event(seq::kPassedCard, 2, 0, 0), seconds(2.0)}));
    // ... and a pass while the discarded card still flies to the centre leaves it there.
    writeSeed("sequence", "regress-pass-during-discard-flight",
              concat({dealtOther, event(seq::kSendCard, 2, 3, 0), seconds(0.15), event(seq::kPassedCard, 2, 0, 0),
                      seconds(2.0)}));
    // The second sao chuan card 0.5 s into the deal: the banker's 21st card never joins.
    writeSeed("sequence", "regress-sao-chuan-during-deal",
              concat({event(seq::kDeal, 0, 1, 2), seconds(0.5), event(seq::kSaoChuan, 0, 0), seconds(6.0)}));
    writeSeed("sequence", "regress-sao-chuan-during-deal-then-restore",
              concat({event(seq::kDeal, 0, 1, 2), event(seq::kSaoChuan, 0, 0), event(seq::kReconnect, 0, 0, 0),
                      seconds(4.0)}));
    // A wei of the two cards under the one being dragged: the dragged card comes to rest over
    // the hole they leave.
    writeSeed("sequence", "regress-wei-under-dragged-card",
              concat({dealt, event(seq::kDragStart, 161), event(seq::kDragMove, 5), event(seq::kWei, 0, 2, 0),
                      seconds(0.5), event(seq::kDragEnd), seconds(2.0)}));
    // Two hand changes of the server a few frames apart: the second closes its gaps with the
    // cards of the first still moving.
    writeSeed("sequence", "regress-two-hand-takes-within-a-move",
              concat({event(seq::kDeal, 0, 0, 0), seconds(4.1), event(seq::kChi, 6, 7, 8), seconds(3.0 / 60.0),
                      event(seq::kWei, 4, 5, 5), seconds(2.0)}));
    // A pao of the server while the card just dropped still moves to its place: two cards in one.
    writeSeed("sequence", "regress-pao-while-dropped-card-moves",
              concat({event(seq::kDeal, 2, 2, 0), seconds(4.0), event(seq::kDrop, 0, 0, 246), event(seq::kPao, 0, 0, 0),
                      seconds(2.0)}));
    // A restore while the hand closes a gap: the move's lock stays on the rebuilt hand.
    writeSeed("sequence", "regress-play-status-during-hand-move",
              concat({dealt, event(seq::kPao, 0, 0, 0), event(seq::kStatusPlay, 1, 0, 0), seconds(2.0)}));
    // A restore while a finger holds a card: the touch never ends for the hand.
    writeSeed("sequence", "regress-play-status-during-drag",
              concat({dealtOther, event(seq::kDragStart, 0), event(seq::kStatusPlay, 1, 0, 0), seconds(0.5),
                      event(seq::kDragEnd), seconds(2.0)}));
    // Leaving the table (the server stands the player up) while the talk button is held.
    writeSeed("sequence", "regress-leave-while-talking",
              concat({event(seq::kTalk, 0), seconds(1.0), event(seq::kUserStatus, 6, 250, 0), seconds(3.0)}));
    // A face-down draw after a restore, with no deal seen in this run (the run's first input).
    writeSeed("sequence", "regress-face-down-draw-before-any-deal",
              concat({event(seq::kStatusPlay, 0, 0, 0), seconds(1.0), event(seq::kPutCard, 0, 0, 250), seconds(1.0)}));
    // A player leaves: neither the invite button nor the centre panel follows.
    writeSeed("sequence", "regress-leave-without-refresh",
              concat({dealtOther, event(seq::kUserLeave, 0), seconds(1.0)}));
    // Chi pressed on a restored offer with no centre card: nothing is left to answer it with.
    writeSeed("sequence", "regress-chi-with-no-centre-card",
              concat({dealtOther, event(seq::kStatusPlay, 1, 0, 1), seconds(0.5), event(seq::kTapButton, seq::kTapChi),
                      seconds(5.0)}));
    // ... and the same with an offer of chi before any card was discarded.
    writeSeed("sequence", "regress-chi-offered-before-any-discard",
              concat({dealtOther, event(seq::kOperateNotify, 0, 0, 1), seconds(0.5), event(seq::kTapButton, seq::kTapChi),
                      seconds(5.0)}));
    // Shown again for the same room (a rejoin), the table's per-game record starts at game 1.
    const Bytes game = concat({dealtOther, otherWin, seconds(10.0)});
    writeSeed("sequence", "regress-record-sheet-after-rejoin",
              concat({game, event(seq::kTapButton, seq::kTapResultOk), seconds(1.0), event(seq::kNewVisit), game,
                      event(seq::kTapButton, seq::kTapRecord), seconds(1.0)}));
    // The turn timer comes back at the free table of the next room.
    writeSeed("sequence", "regress-timer-at-the-next-room",
              concat({dealtOther, event(seq::kOutCardNotify, 1, 0), seconds(1.0), event(seq::kNewVisit), seconds(20.0)}));
    // ... and at the free table after a game.
    writeSeed("sequence", "regress-timer-after-free-status",
              concat({dealtOther, otherWin, seconds(10.0), event(seq::kStatusFree, 0), seconds(9.0)}));
    // Two game ends in one read show two results.
    writeSeed("sequence", "regress-two-game-ends-in-one-read",
              concat({dealtOther, event(seq::kGameEnd, 150, 0, 0, true), otherWin, seconds(10.0)}));
    // An offer's automatic pass armed before a deal goes out into the new game.
    writeSeed("sequence", "regress-auto-pass-into-next-game",
              concat({dealtOther, event(seq::kOperateNotify, 0, 0, 0), event(seq::kDeal, 1, 3, 4), seconds(4.0)}));
    // A turn's go-on armed before a deal goes out into the new game.
    writeSeed("sequence", "regress-go-on-into-next-game",
              concat({dealtOther, event(seq::kOutCardNotify, 0, 250), event(seq::kDeal, 1, 3, 4, true), seconds(4.0)}));

    // Orders that show no fault today.
    writeSeed("sequence", "hostile-kan-under-the-dragged-card",
              concat({dealt, turn, seconds(1.0), event(seq::kDragStart, 0), event(seq::kDragMove, 5),
                      event(seq::kWei, 0, 0, 1), event(seq::kWei, 0, 1, 0), seconds(0.5), event(seq::kDragMove, 13),
                      event(seq::kDragEnd), seconds(2.0)}));
    writeSeed("sequence", "hostile-reconnect-mid-turn",
              concat({dealt, turn, seconds(1.0), event(seq::kReconnect, 0, 1, 0), seconds(2.0), discardUp, seconds(2.0)}));
}

void sequenceSeeds(const fs::path& source) {
    for (const char* name : {"one-game", "full-match"}) {
        const peers::MatchScript script = loadMatch(source, name);
        for (int game = 1; game <= script.gameCount(); ++game) {
            writeSeed("sequence", std::string(name) + "-game-" + std::to_string(game),
                      sequenceEvents(script, script.firstStepOfGame(game), script.firstStepOfGame(game + 1)));
        }
        writeSeed("sequence", std::string(name) + "-whole", sequenceEvents(script, 0, script.steps().size()));
    }
    const peers::MatchScript oneGame = loadMatch(source, "one-game");
    const std::size_t turn = stepNamed(oneGame, "game 1 step 21 (send outCardNotify)");
    uint8_t status = 0;
    const Bytes scene = sceneBody(oneGame, turn, status);
    Bytes restored;
    seq::appendRaw(restored, seq::kRawScene, status != 0 ? 1 : 0, 0, 0, scene);
    writeSeed("sequence", "one-game-restored-before-the-second-turn",
              concat({restored, sequenceEvents(oneGame, turn, oneGame.steps().size())}));
    hostileSequences();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    corpus = argv[1];
    frameSeeds();
    plazaSeeds();
    roomSeeds();
    webSeeds();
    fileSeeds(ZK_SOURCE_DIR);
    settingsSeeds();
    imageSeeds();
    tableSeeds(ZK_SOURCE_DIR);
    sequenceSeeds(ZK_SOURCE_DIR);
    std::printf("seeds written to %s\n", corpus.c_str());
    return 0;
}
