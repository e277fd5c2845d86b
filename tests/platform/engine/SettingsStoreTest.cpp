/*
 * Drives the settings store against real folders: tests set values, flush, often edit the files on
 * disk, then open the folder again to force a reload and compare what the getters return. The
 * store is one shared instance, so the fixture points it at a new temporary folder before a test
 * and resets it afterwards. The fixture also takes over the log sink, because a getter answers
 * damage with the default value and the log tells why. A derived fixture adds login values and
 * direct access to the sealed JSON, so that ciphertext, key file and folder modes can be altered
 * between flush and reopen. The last test needs no store and checks how the data folder follows
 * from the environment.
 */
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

// A file that cannot be opened reads as empty, the same as an empty file, so tests that care about
// the difference also ask fs::exists.
std::string readFile(const fs::path& path) {
    std::string bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return bytes;
    }
    char buffer[4096];
    size_t n = 0;
    // The last block is usually shorter than the buffer, so n bytes are appended rather than the
    // whole buffer. Passing the length also keeps NUL bytes, which the damaged-file cases contain.
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes.append(buffer, n);
    }
    std::fclose(in);
    return bytes;
}

// The stream is closed when the function returns, so a reopen() right after it sees the complete
// new content.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lists one level, with subfolders by name, so the key folder shows up as "key". Directory order
// is unspecified, hence the sort before comparing with a fixed list.
std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gives a test its own folder, an opened store and a record of log lines. Because the store
// outlives the fixture object, whatever is hooked into it here has to be undone in TearDown().
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal. The folder is created with mode 0700.
        char pattern[] = "/tmp/zk-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // Installed before the first open() so that its messages are recorded too. The text
        // arrives as a view and is copied, since m_log keeps it beyond the call.
        m_previousSink = engine::setLogSink([this](engine::LogLevel level, std::string_view text) {
            m_log.push_back({level, std::string(text)});
        });
        ASSERT_TRUE(store().open(m_folder.string()));
    }

    void TearDown() override {
        // The store is reset while its folder still exists, and the sink is put back before the
        // fixture goes away, because the installed lambda holds a pointer to it. The error_code
        // form of remove_all keeps a failed cleanup from throwing.
        store().reset();
        engine::setLogSink(std::move(m_previousSink));
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    static SettingsStore& store() { return *SettingsStore::getInstance(); }
    // Opening the current folder again discards what was set but not flushed and loads the files
    // anew. A failed ASSERT in this helper returns from the helper, not from the calling test.
    void reopen() { ASSERT_TRUE(store().open(m_folder.string())); }
    fs::path file(const char* name) const { return m_folder / name; }
    fs::path keyFolder() const { return m_folder / SettingsStore::kKeyFolderName; }
    fs::path keyFile() const { return keyFolder() / SettingsStore::kKeyFileName; }
    // Returns 0 when stat fails, so a missing path cannot pass for 0600 or 0700. The mask drops
    // the file type but keeps the set-id and sticky bits, so a comparison with 0700 also demands
    // that those are clear.
    static unsigned modeOf(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // Level and text must match on the same line. m_log grows through the whole test, so loops
    // clear it before the reopen whose messages they check.
    bool logHas(engine::LogLevel level, const std::string& part) const {
        for (const auto& [lineLevel, text] : m_log) {
            if (lineLevel == level && text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Ignores the level: it serves the checks that a secret is absent, where a debug line would be
    // as bad as an error.
    bool logMentions(const std::string& part) const {
        for (const auto& line : m_log) {
            if (line.second.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Every byte of every file in the folder, the ".bad" copies and temporary files included.
    bool anyFileHolds(const std::string& bytes) const {
        // The recursion matters because the key lives in a subfolder.
        for (const auto& entry : fs::recursive_directory_iterator(m_folder)) {
            if (entry.is_regular_file() && readFile(entry.path()).find(bytes) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    fs::path m_folder;
    std::vector<std::pair<engine::LogLevel, std::string>> m_log;
    engine::LogSink m_previousSink;
};

TEST_F(SettingsStoreTest, EveryTypeSurvivesFlushAndReopen) {
    // Multi-byte UTF-8, quotes, a newline, a backslash, a tab and a piece of JSON that resembles
    // the file's own layout: all must be escaped on writing and restored on reading.
    const std::string text = "\xE6\x88\xBF\xE9\x97\xB4 \"quoted\"\n\\ tab\t {\"values\":1}";
    store().setString("room", text);
    store().setInt("mandarin", 0);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not be an int expression.
    store().setInt("big", -2147483647 - 1);
    store().setFloat("Music", 0.35f);
    store().setFloat("voiceTime", 10.016666f);
    store().setFloat("expires_in", 7200.0f);
    store().setBool("flag", true);
    store().setString("DownloadHttp", "http://example.invalid/download?a=1&b=2");
    // The explicit length 3 keeps the NUL; built from the bare literal, the string would end after
    // "a".
    store().setString("odd", std::string("a\0b", 3));
    store().setString("empty", "");
    ASSERT_TRUE(store().flush());

    reopen();
    // The default differs from the stored 0, so a lost entry would read as 1 and fail. The same
    // idea guides the defaults in the other tests.
    EXPECT_EQ(store().getInt("mandarin", 1), 0);
    EXPECT_EQ(store().getInt("big"), -2147483647 - 1);
    EXPECT_EQ(store().getFloat("Music", 1.0f), 0.35f);
    EXPECT_EQ(store().getFloat("voiceTime"), 10.016666f);
    EXPECT_EQ(store().getFloat("expires_in"), 7200.0f);
    EXPECT_TRUE(store().getBool("flag"));
    EXPECT_EQ(store().getString("DownloadHttp"), "http://example.invalid/download?a=1&b=2");
    EXPECT_EQ(store().getString("room"), text);
    // The file must hold the short decimal. Widened to double, 0.35f would print as
    // 0.3499999940395355, and this search would fail.
    EXPECT_NE(readFile(file(SettingsStore::kValuesFileName)).find("0.35"), std::string::npos);
    EXPECT_EQ(store().getString("odd"), std::string("a\0b", 3));
    // A stored empty text counts as present, so the default is not used.
    EXPECT_EQ(store().getString("empty", "default"), "");
}

// Every float reads back bit for bit, the ones whose shortest decimal would round elsewhere on
// the way through double included.
TEST_F(SettingsStoreTest, FloatsReadBackExactly) {
    // Includes both signs of zero, the largest finite float and the smallest subnormal. 16777217
    // is 2^24 + 1 and already becomes 16777216 in the literal, so that is the value expected back.
    const std::vector<float> values = {0.7f, 0.1f, 1e-30f, 7.038531e-26f, -7.038531e-26f, 3.4028235e38f,
                                       -3.4028235e38f, 1.4e-45f, -0.0f, 0.0f, 16777217.0f, 123456.789f};
    for (size_t i = 0; i < values.size(); ++i) {
        store().setFloat("f" + std::to_string(i), values[i]);
    }
    ASSERT_TRUE(store().flush());
    reopen();
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        const float read = store().getFloat("f" + std::to_string(i), 99.0f);
        // Bytes are compared because == treats -0.0f and 0.0f as equal and would miss a lost sign.
        // The default 99 is not among the values, so a missing entry fails as well.
        EXPECT_EQ(std::memcmp(&read, &values[i], sizeof read), 0);
    }
}

// Numbers as a person or another writer may have stored them read back as written, zeros with
// large exponents included (the packaged parser's full-precision path read "0e-45" as
// 4.96e-265).
TEST_F(SettingsStoreTest, StoredNumbersReadBackAsWritten) {
    // The expected value is the nearest float: "1e-45" rounds up to the smallest subnormal,
    // "1e-50" to zero, and "-16777217", halfway between two floats, to the even one, -16777216.
    // "100" and "-0" have no decimal point and must still be taken as floats.
    const struct {
        const char* json;
        float value;
    } floats[] = {{"0e-45", 0.0f},          {"0E+38", 0.0f},       {"-0", -0.0f},
                  {"0.0e-999", 0.0f},       {"1e-45", 1.4e-45f},   {"1.17549435e-38", 1.17549435e-38f},
                  {"3.4028235e38", 3.4028235e38f}, {"0.1", 0.1f}, {"1e-50", 0.0f},
                  {"100", 100.0f}, {"-16777217", -16777216.0f}};
    std::string values;
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        // Each float entry ends in a comma; the two int entries appended after the loop close the
        // list without one, which keeps the JSON valid.
        values += "\"f" + std::to_string(i) + "\": {\"float\": " + floats[i].json + "},";
    }
    values += R"("i": {"int": -2147483648}, "j": {"int": 2147483647})";
    writeFile(file(SettingsStore::kValuesFileName),
              R"({"format": "zkgame-settings", "version": 1, "values": {)" + values + "}}");
    reopen();
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(floats[i].json);
        const float read = store().getFloat("f" + std::to_string(i), 99.0f);
        EXPECT_EQ(std::memcmp(&read, &floats[i].value, sizeof read), 0) << read;
    }
    EXPECT_EQ(store().getInt("i"), -2147483647 - 1);
    EXPECT_EQ(store().getInt("j"), 2147483647);
    // No copy means that none of these spellings was treated as damage.
    EXPECT_FALSE(fs::exists(m_folder / "settings.json.bad"));
}

TEST_F(SettingsStoreTest, MissingKeysAndOtherTypesReadAsTheDefault) {
    EXPECT_EQ(store().getFloat("Music", 1.0f), 1.0f);
    EXPECT_EQ(store().getFloat("Effect"), 0.0f);
    EXPECT_EQ(store().getInt("mandarin", 1), 1);
    EXPECT_EQ(store().getInt("mandarin"), 0);
    EXPECT_FALSE(store().getBool("flag"));
    EXPECT_EQ(store().getString("openid"), "");

    // Both keys now exist, but with a type other than the one asked for below. The getters must
    // return the default instead of converting 1.0f to 1.
    store().setString("Music", "loud");
    store().setFloat("mandarin", 1.0f);
    EXPECT_EQ(store().getFloat("Music", 0.5f), 0.5f);
    EXPECT_EQ(store().getInt("mandarin", 7), 7);
    EXPECT_TRUE(logHas(engine::LogLevel::Warn, "\"Music\" is not a float"));

    // The last write of a key decides its type.
    store().setFloat("Music", 0.25f);
    EXPECT_EQ(store().getFloat("Music", 1.0f), 0.25f);
}

TEST_F(SettingsStoreTest, OnlyFlushWritesAndNonFiniteFloatsAreRefused) {
    store().setInt("mandarin", 0);
    store().setFloat("Music", 0.5f);
    ASSERT_TRUE(store().flush());
    // From here on nothing is flushed, so the new int is visible in memory but gone after
    // reopen(). The refused NaN leaves the earlier 0.5 in place, and the refused infinity creates
    // no entry.
    store().setInt("mandarin", 1);
    store().setFloat("Music", std::numeric_limits<float>::quiet_NaN());
    store().setFloat("Effect", std::numeric_limits<float>::infinity());
    EXPECT_EQ(store().getFloat("Music"), 0.5f);
    EXPECT_EQ(store().getFloat("Effect", 1.0f), 1.0f);

    reopen();
    EXPECT_EQ(store().getInt("mandarin", 1), 0);
    EXPECT_EQ(store().getFloat("Music"), 0.5f);
}

TEST_F(SettingsStoreTest, OpeningAnotherFolderForgetsTheFirst) {
    store().setInt("mandarin", 0);
    ASSERT_TRUE(store().flush());
    // Neither "nested" nor "other" exists yet, so open() has to create both levels.
    const fs::path other = m_folder / "nested" / "other";
    ASSERT_TRUE(store().open(other.string()));
    EXPECT_EQ(store().folder(), other.string());
    EXPECT_EQ(store().getInt("mandarin", 1), 1);
    EXPECT_EQ(fs::status(other).permissions() & fs::perms::all, fs::perms::owner_all);
    store().setInt("mandarin", 5);
    ASSERT_TRUE(store().flush());
    EXPECT_TRUE(fs::exists(other / SettingsStore::kValuesFileName));

    reopen();
    // The first folder still holds 0; the 5 went to the other folder's file alone.
    EXPECT_EQ(store().getInt("mandarin", 1), 0);
}

// One way to spoil the values file. The bytes are a std::string because they may contain NULs, and
// the name labels a failure through SCOPED_TRACE.
struct DamagedCase {
    const char* name;
    std::string bytes;
};

TEST_F(SettingsStoreTest, DamagedFileLoadsEmptyKeepsACopyAndTheNextFlushMendsIt) {
    store().setFloat("Music", 0.5f);
    store().setString("DownloadHttp", "http://example.invalid/page");
    ASSERT_TRUE(store().flush());
    // Taken while the file is valid; the truncated and trailing-garbage cases are built from it.
    const std::string good = readFile(file(SettingsStore::kValuesFileName));

    // The garbage case passes its length, 20, because two NULs sit inside it. The foreign and
    // later-version cases are well-formed JSON, yet must be refused as a whole: parsing alone does
    // not make a file acceptable.
    const std::vector<DamagedCase> cases = {
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe garbage", 20)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not an object", "[1, 2, 3]"},
        {"foreign document", R"({"Music": 0.5})"},
        {"later version", R"({"format":"zkgame-settings","version":2,"values":{}})"},
        {"trailing garbage", good + "}{"},
    };
    for (const DamagedCase& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        writeFile(file(SettingsStore::kValuesFileName), damaged.bytes);
        // Without this, the "damaged" line of an earlier case would satisfy the check below.
        m_log.clear();
        reopen();
        EXPECT_EQ(store().getFloat("Music", 1.0f), 1.0f);
        EXPECT_EQ(store().getString("DownloadHttp"), "");
        EXPECT_TRUE(logHas(engine::LogLevel::Error, "damaged"));
        // The copy must equal this case's bytes, so a later copy replaces the one left by the case
        // before it.
        EXPECT_EQ(readFile(m_folder / "settings.json.bad"), damaged.bytes);

        // Shows that the store stays usable after the damage. It also leaves a valid file, so the
        // next case starts from a healthy state.
        store().setFloat("Music", 0.75f);
        ASSERT_TRUE(store().flush());
        reopen();
        EXPECT_EQ(store().getFloat("Music"), 0.75f);
    }
}

TEST_F(SettingsStoreTest, DamagedEntriesAreSkippedAndTheOthersKept) {
    // The file as a whole is valid, but single entries are not: a text as float, a fraction as
    // int, 2^32 outside the int range, 1e300 outside the float range, two types at once, and a
    // number without a type name.
    writeFile(file(SettingsStore::kValuesFileName), R"({
      "format": "zkgame-settings", "version": 1,
      "values": {
        "Music": {"float": 0.5},
        "Effect": {"float": "loud"},
        "mandarin": {"int": 2.5},
        "big": {"int": 4294967296},
        "huge": {"float": 1e300},
        "two": {"int": 1, "float": 1.0},
        "bare": 3,
        "openid": {"text": "o-123"},
        "flag": {"bool": true}
      }
    })");
    reopen();
    EXPECT_EQ(store().getFloat("Music"), 0.5f);
    EXPECT_EQ(store().getString("openid"), "o-123");
    EXPECT_TRUE(store().getBool("flag"));
    // The defaults differ from what a lenient reader would produce: 2.5 cut to an int gives 2, not
    // 1; 2^32 wrapped to 32 bits gives 0, not 9; "two" would give 1 and "bare" 3.
    EXPECT_EQ(store().getFloat("Effect", 1.0f), 1.0f);
    EXPECT_EQ(store().getInt("mandarin", 1), 1);
    EXPECT_EQ(store().getInt("big", 9), 9);
    EXPECT_EQ(store().getFloat("huge", 2.0f), 2.0f);
    EXPECT_EQ(store().getInt("two", 9), 9);
    EXPECT_EQ(store().getInt("bare", 9), 9);
    EXPECT_TRUE(logHas(engine::LogLevel::Error, "damaged"));
    // Skipped entries would vanish at the next flush, so even partial damage leaves a copy of the
    // file.
    EXPECT_TRUE(fs::exists(m_folder / "settings.json.bad"));
}

TEST_F(SettingsStoreTest, MissingFolderAndFileStartEmpty) {
    const fs::path fresh = m_folder / "fresh";
    ASSERT_TRUE(store().open(fresh.string()));
    EXPECT_EQ(store().getFloat("Music", 1.0f), 1.0f);
    // A first start is normal, so it is logged as information and not as damage.
    EXPECT_TRUE(logHas(engine::LogLevel::Info, "no settings file"));
    // Opening creates the folder but writes no file; listing a folder that did not exist would
    // throw.
    EXPECT_TRUE(fileNames(fresh).empty());
}

TEST_F(SettingsStoreTest, FlushLeavesNoTemporaryFile) {
    store().setFloat("Music", 1.0f);
    ASSERT_TRUE(store().flush());
    // The second flush runs with nothing changed and the file already in place, and must succeed
    // and leave the same single file.
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(fileNames(m_folder), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(fs::status(file(SettingsStore::kValuesFileName)).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// A write that fails half-way (here the file-size limit, as a full disk would) must leave the
// earlier file whole and no temporary file behind.
TEST_F(SettingsStoreTest, FailedFlushKeepsTheEarlierFile) {
    store().setFloat("Music", 0.5f);
    ASSERT_TRUE(store().flush());
    const std::string before = readFile(file(SettingsStore::kValuesFileName));

    // 64 KiB of text is far above the 4096-byte limit set below, so the write is bound to stop
    // part-way.
    store().setString("DownloadHttp", std::string(64 * 1024, 'x'));
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error that the store can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // The soft limit alone is lowered; the hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that no assertion can leave the test before the
    // limit and the signal handler are restored. Both apply to the whole process and would affect
    // later tests.
    const bool flushed = store().flush();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(flushed);
    EXPECT_EQ(readFile(file(SettingsStore::kValuesFileName)), before);
    EXPECT_EQ(fileNames(m_folder), std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(logHas(engine::LogLevel::Error, "the earlier file is kept"));

    reopen();
    EXPECT_EQ(store().getFloat("Music"), 0.5f);
    EXPECT_EQ(store().getString("DownloadHttp"), "");
}

// Adds a login state with two protected values and plain ones beside them. Its helpers read and
// rewrite the protected file as JSON without going through the store.
class ProtectedSettingsTest : public SettingsStoreTest {
protected:
    // Both tokens contain the word "secret", so one search of the files or the log covers either
    // of them, and partial leaks around that word too.
    static constexpr const char* kAccess = "ya29.A0ARrdaM-secret-access-token-6f1c";
    static constexpr const char* kRefresh = "rt-2d4f8a-secret-refresh-token-99";

    // Sets the same values on each call, so loops can use it to return to a healthy state after
    // damaging the file.
    void storeLoginState() {
        store().setProtectedString("access_token", kAccess);
        store().setProtectedString("refresh_token", kRefresh);
        store().setFloat("expires_in", 7200.0f);
        store().setString("openid", "oOpenId123");
        store().setString("unionid", "oUnionId456");
        ASSERT_TRUE(store().flush());
    }

    // Parse copies the strings into the document's own allocator, so the result stays valid after
    // the local text is gone.
    rapidjson::Document protectedDocument() const {
        rapidjson::Document document;
        const std::string text = readFile(file(SettingsStore::kProtectedFileName));
        document.Parse(text.data(), text.size());
        return document;
    }

    // Reading the buffer as a C string loses nothing, because the writer escapes NUL characters
    // inside texts.
    void writeProtectedDocument(const rapidjson::Document& document) const {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        writeFile(file(SettingsStore::kProtectedFileName), buffer.GetString());
    }

    // Returns a copy of the sealed text, since the temporary document that owns it ends with this
    // statement. The key must exist in the file.
    std::string sealedValue(const char* key) const {
        return protectedDocument()["values"][key].GetString();
    }
};

TEST_F(ProtectedSettingsTest, SecretsAreNeverInAnyFileInTheClear) {
    store().setString("access_token", kAccess);  // an earlier plain value moves to the protected form
    storeLoginState();
    EXPECT_FALSE(anyFileHolds(kAccess));
    EXPECT_FALSE(anyFileHolds(kRefresh));
    EXPECT_FALSE(anyFileHolds("secret"));
    // Even the names of the protected keys must be gone from the plain file, including the
    // access_token entry set as plain text at the start.
    EXPECT_EQ(readFile(file(SettingsStore::kValuesFileName)).find("_token"), std::string::npos);
    // The plain getter does not reach protected values; it answers as for a missing key.
    EXPECT_EQ(store().getString("access_token"), "");
    EXPECT_FALSE(logMentions("secret"));

    reopen();
    EXPECT_EQ(store().getProtectedString("access_token"), kAccess);
    EXPECT_EQ(store().getProtectedString("refresh_token"), kRefresh);
    EXPECT_EQ(store().getString("openid"), "oOpenId123");
    EXPECT_EQ(store().getFloat("expires_in"), 7200.0f);
    EXPECT_EQ(store().getProtectedString("missing", "none"), "none");

    // Clearing the login state stores empty texts, still in the protected form.
    store().setProtectedString("access_token", "");
    ASSERT_TRUE(store().flush());
    reopen();
    // The default "x" tells a stored empty text from a lost entry.
    EXPECT_EQ(store().getProtectedString("access_token", "x"), "");
    EXPECT_FALSE(anyFileHolds(kAccess));
}

TEST_F(ProtectedSettingsTest, KeyFileIsTheOwnersAloneAndKeptAcrossFlushes) {
    store().setFloat("Music", 1.0f);
    ASSERT_TRUE(store().flush());
    // Plain values need no key, so none is created until a protected value is flushed.
    EXPECT_FALSE(fs::exists(keyFile()));

    storeLoginState();
    const fs::path key = keyFile();
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    const std::string keyBytes = readFile(key);

    const std::string firstSeal = sealedValue("access_token");
    reopen();
    // Just the copy is set here; access_token is untouched, yet its sealed text must change below,
    // because flush seals the loaded values again under the kept key.
    store().setProtectedString("openid_copy", kAccess);
    ASSERT_TRUE(store().flush());
    EXPECT_EQ(readFile(key), keyBytes);
    // A fresh nonce for every sealing: equal values never give equal texts.
    EXPECT_NE(sealedValue("access_token"), firstSeal);
    EXPECT_NE(sealedValue("access_token"), sealedValue("openid_copy"));
    EXPECT_EQ(fileNames(m_folder), (std::vector<std::string>{"key", "protected.json", "settings.json"}))
        << "the key is not beside the values";
    EXPECT_EQ(fileNames(keyFolder()), std::vector<std::string>{"settings.key"});
    EXPECT_EQ(modeOf(keyFolder()), 0700u);
}

// Folders that someone else made, or opened to others, are narrowed to their owner; the
// store makes neither readable for anyone else.
TEST_F(ProtectedSettingsTest, TheSettingsAndKeyFoldersAreTheOwnersAloneWhoeverMadeThem) {
    storeLoginState();
    // Loosens both folders behind the store's back; the next open has to narrow them again without
    // losing access to the key inside.
    ASSERT_EQ(::chmod(m_folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(keyFolder().c_str(), 0777), 0);
    reopen();
    EXPECT_EQ(modeOf(m_folder), 0700u);
    EXPECT_EQ(modeOf(keyFolder()), 0700u);
    EXPECT_EQ(store().getProtectedString("access_token"), kAccess);

    const fs::path made = m_folder / "made-by-someone";
    // An existing folder takes another path than one the store creates itself, so its mode has to
    // be corrected rather than chosen at creation.
    ASSERT_EQ(::mkdir(made.c_str(), 0755), 0);
    ASSERT_TRUE(store().open(made.string()));
    EXPECT_EQ(modeOf(made), 0700u);
}

// A key that an earlier build left beside the values moves into its folder and still opens
// the protected values; a key already in the folder is never replaced.
TEST_F(ProtectedSettingsTest, AKeyLeftBesideTheValuesMovesIntoItsFolder) {
    storeLoginState();
    const std::string keyBytes = readFile(keyFile());
    // Recreates the old layout. Once the key is moved out, the folder is empty, which fs::remove
    // requires of a directory.
    fs::rename(keyFile(), file(SettingsStore::kKeyFileName));
    fs::remove(keyFolder());
    reopen();
    EXPECT_EQ(store().getProtectedString("access_token"), kAccess);
    EXPECT_FALSE(fs::exists(file(SettingsStore::kKeyFileName)));
    EXPECT_EQ(readFile(keyFile()), keyBytes);
    EXPECT_EQ(modeOf(keyFolder()), 0700u);

    // Now both places hold a key of the right length. The one in the folder must win, or the
    // values sealed under it could no longer be opened.
    writeFile(file(SettingsStore::kKeyFileName), std::string(32, '\x11'));
    reopen();
    EXPECT_EQ(store().getProtectedString("access_token"), kAccess);
    EXPECT_EQ(readFile(keyFile()), keyBytes);
    EXPECT_TRUE(fs::exists(file(SettingsStore::kKeyFileName))) << "left as it was, not lost";
}

TEST_F(ProtectedSettingsTest, LooseKeyFileModeIsNarrowed) {
    storeLoginState();
    const fs::path key = keyFile();
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    reopen();
    EXPECT_EQ(store().getProtectedString("access_token"), kAccess);
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProtectedSettingsTest, TamperedOrForeignCiphertextReadsAsMissing) {
    // The damage callback edits the parsed "values" object in place. It also gets the document's
    // allocator, because replacement strings have to be copied into memory that the document owns.
    struct Case {
        const char* name;
        std::function<void(rapidjson::Value& values, rapidjson::Document::AllocatorType&)> damage;
    };
    const std::vector<Case> cases = {
        {"one character changed",
         [](rapidjson::Value& values, rapidjson::Document::AllocatorType& allocator) {
             std::string sealed = values["access_token"].GetString();
             // Picks a letter different from the present one, so the text really changes. The
             // middle is used because characters at the end of base64 may be padding or carry
             // unused bits.
             sealed[sealed.size() / 2] = sealed[sealed.size() / 2] == 'A' ? 'B' : 'A';
             values["access_token"].SetString(sealed.c_str(), allocator);
         }},
        {"moved from another key",
         [](rapidjson::Value& values, rapidjson::Document::AllocatorType& allocator) {
             // This ciphertext is intact and made with the right key, so it can be rejected only
             // if sealing also binds the name under which the value is stored.
             const std::string other = values["refresh_token"].GetString();
             values["access_token"].SetString(other.c_str(), allocator);
         }},
        {"cut short",
         [](rapidjson::Value& values, rapidjson::Document::AllocatorType& allocator) {
             // Valid base64, but it decodes to just three bytes.
             values["access_token"].SetString("AAAA", allocator);
         }},
        {"not base64",
         [](rapidjson::Value& values, rapidjson::Document::AllocatorType& allocator) {
             values["access_token"].SetString("!!not base64!!", allocator);
         }},
        {"not a text",
         [](rapidjson::Value& values, rapidjson::Document::AllocatorType&) { values["access_token"].SetInt(5); }},
    };
    for (const Case& tampered : cases) {
        SCOPED_TRACE(tampered.name);
        // Rewrites both tokens first, so the damage of the previous case does not carry over.
        storeLoginState();
        rapidjson::Document document = protectedDocument();
        tampered.damage(document["values"], document.GetAllocator());
        writeProtectedDocument(document);
        m_log.clear();
        reopen();
        EXPECT_EQ(store().getProtectedString("access_token", "none"), "none");
        // One bad entry must not take its neighbours with it.
        EXPECT_EQ(store().getProtectedString("refresh_token"), kRefresh);
        EXPECT_TRUE(logHas(engine::LogLevel::Error, "\"access_token\" cannot be read"));
        EXPECT_FALSE(logMentions("secret"));
        EXPECT_TRUE(fs::exists(m_folder / "protected.json.bad"));
    }
}

TEST_F(ProtectedSettingsTest, WrongOrLostKeyReadsAsMissing) {
    storeLoginState();
    const fs::path key = keyFile();

    // The length is right, so the key file itself is accepted and the failure comes from opening
    // the values with it.
    writeFile(key, std::string(32, '\x5a'));
    reopen();
    EXPECT_EQ(store().getProtectedString("access_token", "none"), "none");
    EXPECT_EQ(store().getProtectedString("refresh_token", "none"), "none");
    // Plain values do not depend on the key.
    EXPECT_EQ(store().getString("openid"), "oOpenId123");

    fs::remove(key);
    reopen();
    EXPECT_EQ(store().getProtectedString("access_token", "none"), "none");
    EXPECT_TRUE(logHas(engine::LogLevel::Error, "key"));
    // A new login after the loss stores under a new key.
    storeLoginState();
    reopen();
    EXPECT_EQ(store().getProtectedString("access_token"), kAccess);
}

// A key file that is there but unusable is never replaced (that would lose every value sealed
// under it), and the secret then is not written anywhere.
TEST_F(ProtectedSettingsTest, UnusableKeyFileIsKeptAndNothingIsWrittenInTheClear) {
    const fs::path key = keyFile();
    // No protected value has been flushed yet, so the store has made no key folder and the test
    // creates it to plant the file.
    fs::create_directories(keyFolder());
    writeFile(key, "short");
    store().setProtectedString("access_token", kAccess);
    store().setFloat("Music", 0.5f);
    // The flush reports failure because the token could not be sealed, yet the plain values are
    // still written, as the reopen below shows with Music.
    EXPECT_FALSE(store().flush());
    EXPECT_EQ(readFile(key), "short");
    EXPECT_FALSE(anyFileHolds(kAccess));
    EXPECT_FALSE(fs::exists(file(SettingsStore::kProtectedFileName)));
    reopen();
    EXPECT_EQ(store().getFloat("Music"), 0.5f);
}

TEST_F(ProtectedSettingsTest, DamagedProtectedFileLoadsEmpty) {
    storeLoginState();
    // The first 40 characters break off inside the JSON, so the file no longer parses.
    const std::string damaged = readFile(file(SettingsStore::kProtectedFileName)).substr(0, 40);
    writeFile(file(SettingsStore::kProtectedFileName), damaged);
    reopen();
    EXPECT_EQ(store().getProtectedString("access_token", "none"), "none");
    // The two files are loaded independently; damage to the protected one leaves the plain values
    // alone.
    EXPECT_EQ(store().getString("openid"), "oOpenId123");
    EXPECT_EQ(readFile(m_folder / "protected.json.bad"), damaged);
}

TEST(AppDataFolder, ComesFromTheEnvironment) {
    const char* saved = std::getenv("ZK_DATA_DIR");
    // Copied at once, because the pointer from getenv may become invalid when the variable is
    // changed. The pointer itself is later used just to tell whether it was set.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("ZK_DATA_DIR", "/tmp/zk-data-here/", 1);
    // The trailing slash is dropped, so paths can be joined to the result uniformly.
    EXPECT_EQ(engine::appDataFolder(), "/tmp/zk-data-here");
    ::unsetenv("ZK_DATA_DIR");
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The fallback under HOME applies when XDG_DATA_HOME is unset, so in other environments this
    // part is skipped instead of failing.
    if (home != nullptr && xdg == nullptr) {
        EXPECT_EQ(engine::appDataFolder(), std::string(home) + "/.local/share/zkgame");
    }
    // If the variable was unset at the start, it stays unset; setting it to an empty text would be
    // a different state.
    if (saved != nullptr) {
        ::setenv("ZK_DATA_DIR", previous.c_str(), 1);
    }
}

}  // namespace
