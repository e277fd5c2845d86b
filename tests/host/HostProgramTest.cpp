// The host program as a user runs it: the default match from the launch back to the lobby with
// a line and a capture per stage and the index page; a stalled stage; bad command lines; and a
// plaza elsewhere reached over TCP.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

#include "platform/engine/SceneRenderer.h"
#include "platform/framework/ByteStream.h"
#include "peers/FakePlazaServer.h"
#include "tests/host/ProgramRun.h"

namespace {

using hosttest::ProgramRun;
using hosttest::TempFolder;

constexpr double kMatchSeconds = 240.0;  // generous: the sanitizer build is slow

std::string readFile(const std::string& path) {
    std::string bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return bytes;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes.append(buffer, n);
    }
    std::fclose(in);
    return bytes;
}

// Width and height from a PNG's header; {0, 0} when the file is no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        return {0, 0};
    }
    const auto word = [&](std::size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at]) << 24 |
                                     static_cast<unsigned char>(bytes[at + 1]) << 16 |
                                     static_cast<unsigned char>(bytes[at + 2]) << 8 |
                                     static_cast<unsigned char>(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

// Pixels of exactly that colour in an area of a PNG capture (top-down coordinates).
int pixelsOf(const std::string& path, engine::Color3B colour, const engine::Rect& area) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    int found = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        for (int y = std::max(0, static_cast<int>(area.minY())); y < std::min(height, static_cast<int>(area.maxY())); ++y) {
            for (int x = std::max(0, static_cast<int>(area.minX())); x < std::min(width, static_cast<int>(area.maxX())); ++x) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
                found += ((pixel >> 16) & 0xFF) == colour.r && ((pixel >> 8) & 0xFF) == colour.g &&
                                 (pixel & 0xFF) == colour.b
                             ? 1
                             : 0;
            }
        }
    }
    cairo_surface_destroy(image);
    return found;
}

struct IndexEntry {
    std::string file;
    std::string caption;
};

// The pictures of the index page and their captions, in page order.
std::vector<IndexEntry> indexEntries(const std::string& page) {
    static const std::regex kFigure(R"re(<img src="([^"]+)"[^>]*>\s*<figcaption>\d+\. ([^<]*)</figcaption>)re");
    std::vector<IndexEntry> entries;
    for (std::sregex_iterator it(page.begin(), page.end(), kFigure), end; it != end; ++it) {
        entries.push_back({(*it)[1], (*it)[2]});
    }
    return entries;
}

std::vector<std::string> stageLines(const std::vector<std::string>& lines) {
    std::vector<std::string> stages;
    for (const std::string& line : lines) {
        if (line.rfind("captures: ", 0) != 0 && line.rfind("figures: ", 0) != 0) {
            stages.push_back(line);
        }
    }
    return stages;
}

TEST(HostProgram, TheDefaultMatchPlaysFromTheLaunchBackToTheLobbyWithALineAndACapturePerStage) {
    TempFolder out;
    ProgramRun run({"--out", out.path()});
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.finish(kMatchSeconds), 0) << run.out() << run.err();

    const std::vector<std::string> expected = {
        "launched",
        "login scene shown",
        "logged in as 东方",
        "in the lobby",
        "creating a room of 3 games",
        "room created: number 123456",
        "game 1 of 3 dealt",
        "game 1: choosing how to chi",
        "game 1: choosing the luo cards",
        "game 1 ended, 西门 won: 东方 -30, 南风 0, 西门 +30",
        "game 2 of 3 dealt",
        "game 2: a player asks to dismiss the room",
        "game 2: the connection dropped and was restored",
        "game 2: passing on an offer",
        "game 2 ended in a draw: 东方 0, 南风 0, 西门 0",
        "game 3 of 3 dealt",
        "game 3 ended, 东方 won: 东方 +40, 南风 -20, 西门 -20",
        "summary: 东方 +10, 西门 +10, 南风 -20",
        "back in the lobby",
    };
    EXPECT_EQ(stageLines(run.outLines()), expected);
    const std::vector<std::string> lines = run.outLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("captures: 19 screens in " + out.path()), std::string::npos);
    EXPECT_NE(lines.back().find("figures: launch to login scene"), std::string::npos);

    // The index shows every stage's capture in order, captioned with its line; each capture is
    // a whole screen.
    const std::vector<IndexEntry> entries = indexEntries(readFile(out / "index.html"));
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].file);
        EXPECT_EQ(entries[i].caption, expected[i]);
        EXPECT_TRUE(std::regex_match(entries[i].file, std::regex(R"(\d\d-[a-z0-9-]+\.png)")));
        EXPECT_EQ(entries[i].file.substr(0, 2), (i < 9 ? "0" : "") + std::to_string(i + 1));
        EXPECT_EQ(pngSize(out / entries[i].file), std::make_pair(1280u, 720u));
    }
    EXPECT_EQ(entries.front().file, "01-launched.png");
    EXPECT_EQ(entries.back().file, "19-lobby-again.png");

    // After the dropped connection of game 2 the players keep their head pictures: the last
    // result shows one per row, the summary one per panel (ranked 东方, 西门, 南风).
    struct Head {
        const char* capture;
        uint32_t userId;
        engine::Rect area;  // in the capture, top down
    };
    const Head heads[] = {
        {"17-game-3-ended.png", 1001, {150, 340, 80, 80}}, {"17-game-3-ended.png", 1002, {150, 430, 80, 80}},
        {"17-game-3-ended.png", 1003, {150, 520, 80, 80}}, {"18-summary.png", 1001, {180, 145, 115, 115}},
        {"18-summary.png", 1003, {583, 145, 115, 115}},    {"18-summary.png", 1002, {986, 145, 115, 115}},
    };
    for (const Head& head : heads) {
        SCOPED_TRACE(std::string(head.capture) + ", user " + std::to_string(head.userId));
        EXPECT_GT(pixelsOf(out / head.capture, engine::placeholderColour("head:" + std::to_string(head.userId)),
                           head.area),
                  1500);
    }
}

TEST(HostProgram, AStageThatStallsEndsTheRunNamingTheStageWithAFailingStatus) {
    TempFolder out;
    ProgramRun run({"--out", out.path(), "--match", std::string(ZK_SOURCE_DIR) + "/tests/host/stalled-deal.json"});
    ASSERT_EQ(run.finish(kMatchSeconds), 1) << run.out() << run.err();
    EXPECT_EQ(stageLines(run.outLines()).back(), "room created: number 123456") << "the stages before it ran";
    EXPECT_NE(run.err().find("zkclient: stage \"game-1-dealt\" stalled: not reached within 300 s"), std::string::npos)
        << run.err();
    EXPECT_NE(run.err().find("at game 1 step 5 (pause)"), std::string::npos) << "where the script stood";
    // What was reached is still on the index page.
    const std::vector<IndexEntry> entries = indexEntries(readFile(out / "index.html"));
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries.back().file, "06-room-created.png");
}

TEST(HostProgram, ABadCommandLineIsRefusedWithTheUsage) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--fast"}, "unknown option \"--fast\""},
        {{"--out"}, "--out needs a value"},
        {{"--plaza", "plaza.example"}, "--plaza wants HOST:PORT"},
        {{"--plaza", "127.0.0.1:70000"}, "--plaza wants HOST:PORT"},
        {{"--plaza", "127.0.0.1:9", "--match", "x.json"}, "does not go with --plaza"},
        {{"--match", "/nonexistent/match.json"}, "cannot play /nonexistent/match.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        TempFolder out;
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--out", out.path()});
        ProgramRun run(arguments);
        EXPECT_EQ(run.finish(30.0), 2);
        EXPECT_NE(run.err().find(c.message), std::string::npos) << run.err();
        EXPECT_TRUE(run.outLines().empty()) << "no stage ran";
    }
}

// The plaza runs in this test; the program, given its address and a data folder, starts the
// app, which connects to it (the version check asks for the newest version 0.1 s after the
// root), and ends cleanly when it is told to.
TEST(HostProgram, PointedAtAPlazaItReachesItOverTcpAndClosesOnSigterm) {
    peers::FakePlazaServer plaza;
    plaza.setNotice("DownloadHttp", 0, "https://download.invalid/zk");
    plaza.setNotice("AndroidVersion", 0, "1.0.0");
    ASSERT_TRUE(plaza.start());
    TempFolder data;
    TempFolder out;
    ProgramRun run({"--plaza", "127.0.0.1:" + std::to_string(plaza.port()), "--data", data.path(), "--out",
                    out.path()});
    ASSERT_TRUE(run.started());
    // The notices the app asked the plaza for, by key.
    const auto keysAsked = [&] {
        std::vector<std::string> keys;
        for (const peers::ReceivedFrame& frame : plaza.receivedOf(3, 340)) {
            keys.push_back(framework::ByteReader(frame.body.data(), frame.body.size()).fixedText(32));
        }
        return keys;
    };
    const auto asked = [&] {
        const std::vector<std::string> keys = keysAsked();
        return std::find(keys.begin(), keys.end(), "AndroidVersion") != keys.end();
    };
    ASSERT_TRUE(run.readUntil(asked, 60.0, [&] { plaza.poll(); })) << run.out() << run.err();
    ASSERT_TRUE(run.readUntil([&] { return run.out().find("login scene shown") != std::string::npos; }, 60.0,
                              [&] { plaza.poll(); }))
        << run.out() << run.err();
    run.signal(SIGTERM);
    EXPECT_EQ(run.finish(60.0), 0) << run.err();
    EXPECT_EQ(run.outLines(), (std::vector<std::string>{"launched", "login scene shown", "closed"}));
    // The app kept its settings in the folder it was given.
    EXPECT_NE(readFile(data / "settings.json").find("\"Music\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(out / "02-login-scene.png"));
}

}  // namespace
