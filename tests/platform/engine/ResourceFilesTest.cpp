/*
 * Checks how asset names become files: the order of the search folders, reading, refused names,
 * the writable folder and reads from several threads. Each test builds a small asset tree in a
 * temporary folder and points ZK_ASSET_ROOT at it before the shared ResourceFiles object is reset.
 * A log sink gathers warnings, since a failed read reports itself there as well as by an empty
 * optional. TearDown puts the variable, the shared object and the sink back and deletes the tree.
 */
#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::ResourceFiles;

// Makes missing parent folders first, because ofstream does not. The stream closes on return, so
// the bytes are in the file before a test reads it.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// An asset tree of its own under a temporary folder, named by ZK_ASSET_ROOT as the tests of the
// build name the project's assets/.
class ResourceFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zk-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_top = pattern;
        m_assets = m_top / "assets";
        const char* saved = std::getenv("ZK_ASSET_ROOT");
        m_hadAssetRoot = saved != nullptr;
        // Copied into a string, because the pointer from getenv may no longer hold after the
        // setenv below.
        m_savedAssetRoot = saved != nullptr ? saved : "";
        ::setenv("ZK_ASSET_ROOT", m_assets.c_str(), 1);

        writeFile(m_assets / "ClientZK_VEM/Script/ZKScriptValue.xml", "<values/>");
        // The length is given because the text holds a zero byte; without it the string would end
        // after ID3.
        writeFile(m_assets / "ClientZK_VEM/sound/background.mp3", std::string("ID3\0\x01\xff", 6));
        writeFile(m_assets / "ClientZK_VEM/Login_res/LoadingLayer.json", "{}");
        // The same name as in the other folder with other content, so the text read back tells
        // which folder won.
        writeFile(m_assets / "Patch/Script/ZKScriptValue.xml", "<patched/>");
        writeFile(m_top / "outside.txt", "not an asset");

        // Only warnings and worse are kept. The sink captures this fixture, so TearDown has to
        // take it out before the fixture is gone.
        m_previousSink = engine::setLogSink([this](engine::LogLevel level, std::string_view text) {
            if (level >= engine::LogLevel::Warn) {
                m_warnings.emplace_back(text);
            }
        });
        // Comes after the variable is set, since the search folders lie under the root it names.
        files().reset();
        files().addSearchPath("ClientZK_VEM");
    }

    void TearDown() override {
        // A variable that was unset before is removed again rather than left behind empty, as the
        // two can mean different things to a reader.
        if (m_hadAssetRoot) {
            ::setenv("ZK_ASSET_ROOT", m_savedAssetRoot.c_str(), 1);
        } else {
            ::unsetenv("ZK_ASSET_ROOT");
        }
        files().reset();
        engine::setLogSink(std::move(m_previousSink));
        std::error_code error;
        // The form with an error code does not throw, so a failed delete does not fail the test.
        fs::remove_all(m_top, error);
    }

    static ResourceFiles& files() { return *ResourceFiles::getInstance(); }

    fs::path m_top;
    fs::path m_assets;
    bool m_hadAssetRoot = false;
    std::string m_savedAssetRoot;
    std::vector<std::string> m_warnings;
    engine::LogSink m_previousSink;
};

TEST_F(ResourceFilesTest, AssetRootResolvesUnderTheAssetFolder) {
    EXPECT_EQ(ResourceFiles::assetDirectory(), m_assets.string() + "/");
    // The asset root itself comes first and the added folder after it, each with a closing slash.
    EXPECT_EQ(files().searchPaths(),
              (std::vector<std::string>{m_assets.string() + "/", (m_assets / "ClientZK_VEM").string() + "/"}));
    // The root has no Script folder of its own, so the search goes on to the second folder.
    EXPECT_EQ(files().fullPath("Script/ZKScriptValue.xml"), (m_assets / "ClientZK_VEM/Script/ZKScriptValue.xml").string());
    // The leading dot and the doubled slash are tidied away in the result.
    EXPECT_EQ(files().fullPath("./Login_res//LoadingLayer.json"),
              (m_assets / "ClientZK_VEM/Login_res/LoadingLayer.json").string());
    EXPECT_TRUE(files().exists("sound/background.mp3"));
    // Found through the root, which is a search folder as well.
    EXPECT_TRUE(files().exists("ClientZK_VEM/sound/background.mp3"));
    EXPECT_FALSE(files().exists("sound/missing.mp3"));
    EXPECT_FALSE(files().exists("Script"));  // a folder is not a file
    EXPECT_FALSE(files().exists(""));
    EXPECT_EQ(files().fullPath("sound/missing.mp3"), "");
}

TEST_F(ResourceFilesTest, FirstSearchFolderHoldingTheFileWins) {
    files().addSearchPath("Patch");
    // Patch was added at the end, so the earlier folder still answers.
    EXPECT_EQ(*files().readText("Script/ZKScriptValue.xml"), "<values/>");
    files().addSearchPath("Patch", true);  // already there: the order stays
    EXPECT_EQ(*files().readText("Script/ZKScriptValue.xml"), "<values/>");

    // Sets the order anew. A file that Patch lacks is still found in the folder after it.
    files().setSearchPaths({"Patch", "ClientZK_VEM"});
    EXPECT_EQ(*files().readText("Script/ZKScriptValue.xml"), "<patched/>");
    EXPECT_TRUE(files().exists("sound/background.mp3"));

    files().reset();
    // Only the root is left after a reset, so the name needs its folder in front again.
    EXPECT_FALSE(files().exists("Script/ZKScriptValue.xml"));
    EXPECT_TRUE(files().exists("ClientZK_VEM/Script/ZKScriptValue.xml"));
}

TEST_F(ResourceFilesTest, ReadsWholeFilesAsBytesOrText) {
    const std::optional<std::vector<std::uint8_t>> bytes = files().readBytes("sound/background.mp3");
    ASSERT_TRUE(bytes.has_value());
    // The zero byte and 0xff come through unchanged, so the read neither stops at a zero nor
    // converts anything.
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{'I', 'D', '3', 0, 1, 0xff}));
    EXPECT_EQ(files().readText("sound/background.mp3")->size(), 6u);

    writeFile(m_assets / "ClientZK_VEM/empty.txt", "");
    // An existing file without content gives a value, which sets it apart from a missing one.
    ASSERT_TRUE(files().readText("empty.txt").has_value());
    EXPECT_EQ(*files().readText("empty.txt"), "");

    EXPECT_FALSE(files().readBytes("nothing.bin").has_value());
    EXPECT_FALSE(files().readText("nothing.txt").has_value());
    ASSERT_FALSE(m_warnings.empty());
    // The latest warning belongs to the latest failed read and names its file.
    EXPECT_NE(m_warnings.back().find("nothing.txt"), std::string::npos);
}

TEST_F(ResourceFilesTest, NamesThatLeaveTheSearchFoldersAreRefused) {
    const std::string inside = (m_assets / "ClientZK_VEM/Script/ZKScriptValue.xml").string();
    struct Case {
        std::string name;
        bool allowed;
    };
    // A name with .. is refused even when it would end up inside, as Script/../Script shows, while
    // a single dot is accepted. An absolute path passes only if it lies within a search folder.
    const std::vector<Case> cases = {
        {"../outside.txt", false},
        {"../../outside.txt", false},
        {"Script/../../../outside.txt", false},
        {"Script/../Script/ZKScriptValue.xml", false},
        {(m_top / "outside.txt").string(), false},
        {(m_assets / "ClientZK_VEM/../../outside.txt").string(), false},
        {"/etc/passwd", false},
        {inside, true},
        {(m_assets / "ClientZK_VEM/Script/./ZKScriptValue.xml").string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the warning looked at below comes from this name.
        m_warnings.clear();
        EXPECT_EQ(files().exists(c.name), c.allowed);
        EXPECT_EQ(files().readText(c.name).has_value(), c.allowed);
        if (!c.allowed) {
            ASSERT_FALSE(m_warnings.empty());
            EXPECT_NE(m_warnings.front().find("refused"), std::string::npos);
        }
    }
}

TEST_F(ResourceFilesTest, WritableFolderHoldsTheAppsOwnFiles) {
    const fs::path data = m_top / "data" / "zkgame";
    // Neither data nor zkgame exists yet; the folder is there by the time the path has been read
    // back.
    files().setWritablePath(data.string());
    const std::string writable = files().writablePath();
    EXPECT_EQ(writable, data.string() + "/");
    EXPECT_TRUE(fs::is_directory(data));

    // A voice message recorded there is found by its absolute path, as the table checks it.
    writeFile(data / "voice_1.amr", "amr");
    EXPECT_TRUE(files().exists(writable + "voice_1.amr"));
    EXPECT_FALSE(files().exists(writable + "voice_2.amr"));
    // The writable folder is not searched for plain names; its files need their full path.
    EXPECT_FALSE(files().exists("voice_1.amr"));  // not an asset

    const char* saved = std::getenv("ZK_DATA_DIR");
    // Kept as a copy for the same reason as in SetUp: the setenv below may make the old pointer
    // stale.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("ZK_DATA_DIR", (m_top / "env-data").c_str(), 1);
    files().setWritablePath("");
    // The folder named by ZK_DATA_DIR has taken the place of the one set before.
    EXPECT_EQ(files().writablePath(), (m_top / "env-data").string() + "/");
    if (saved != nullptr) {
        ::setenv("ZK_DATA_DIR", previous.c_str(), 1);
    } else {
        ::unsetenv("ZK_DATA_DIR");
    }
}

// The start-up loader reads its tables on a worker thread while the main thread goes on.
TEST_F(ResourceFilesTest, ReadsFromSeveralThreadsAtOnce) {
    std::atomic<int> good{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&good] {
            for (int i = 0; i < 200; ++i) {
                const std::optional<std::string> text = ResourceFiles::getInstance()->readText("Script/ZKScriptValue.xml");
                // Either text is right, since the search order changes while the readers run. A
                // missing file or a mixed text would not count.
                if (text && (*text == "<values/>" || *text == "<patched/>")) {
                    ++good;
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // Even rounds put Patch first, odd rounds ClientZK_VEM. Both lists can supply the file, so
        // a reader that sees one whole list at a time always finds it.
        files().setSearchPaths({i % 2 == 0 ? "Patch" : "ClientZK_VEM", "ClientZK_VEM"});
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    // 4 threads with 200 reads each, so a single failed read shows.
    EXPECT_EQ(good.load(), 800);
}

}  // namespace
