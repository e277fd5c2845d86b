// The settings store as a damaged install or a full disk can leave it: the input is the plain
// file, the protected file and the key file (in its folder, or beside the values where an
// earlier build kept it). Whatever loads must read back bit for bit after a
// flush and a fresh open (nothing stored is lost or changed), a damaged file must be kept as
// its ".bad" copy byte for byte, and a key file of the wrong size must never be replaced.
#include <rapidjson/document.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/engine/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;

struct Reading {
    int integer = 0;
    uint32_t floatBits = 0;
    bool flag = false;
    std::string text;
    std::string secret;
    bool operator==(const Reading&) const = default;
};

// The keys the files name (read here only to know what to ask for) and the system's own.
std::set<std::string> keysOf(const std::vector<uint8_t>& file, std::set<std::string> keys) {
    rapidjson::Document document;
    document.Parse(reinterpret_cast<const char*>(file.data()), file.size());
    if (document.IsObject() && document.HasMember("values") && document["values"].IsObject()) {
        for (auto& member : document["values"].GetObject()) {
            keys.emplace(member.name.GetString(), member.name.GetStringLength());
        }
    }
    return keys;
}

std::map<std::string, Reading> readAll(const std::set<std::string>& keys) {
    SettingsStore* store = SettingsStore::getInstance();
    std::map<std::string, Reading> out;
    for (const std::string& key : keys) {
        Reading reading;
        reading.integer = store->getInt(key, -7);
        const float value = store->getFloat(key, -7.5f);
        std::memcpy(&reading.floatBits, &value, sizeof(value));
        reading.flag = store->getBool(key, true);
        reading.text = store->getString(key, "none");
        reading.secret = store->getProtectedString(key, "none");
        out[key] = reading;
    }
    return out;
}

void place(const fs::path& path, bool present, const std::vector<uint8_t>& bytes) {
    if (present) {
        FUZZ_CHECK(fuzzing::writeFile(path, bytes.data(), bytes.size()),
                   "cannot write a scratch file");
    }
}

void checkBadCopy(const fs::path& file, bool present, const std::vector<uint8_t>& bytes) {
    const fs::path bad = file.string() + ".bad";
    if (present && fs::exists(bad)) {
        FUZZ_CHECK(fuzzing::readFile(bad) == std::string(bytes.begin(), bytes.end()),
                   "a damaged file kept as something else than its bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::InputReader input(data, size);
    const uint8_t present = input.u8();
    const std::vector<uint8_t> plain = input.sized();
    const std::vector<uint8_t> sealed = input.sized();
    const std::vector<uint8_t> key = input.rest();

    const fs::path folder = fs::path(fuzzing::scratchFolder()) / "settings";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path plainFile = folder / SettingsStore::kValuesFileName;
    const fs::path sealedFile = folder / SettingsStore::kProtectedFileName;
    const fs::path keyFile = folder / SettingsStore::kKeyFolderName / SettingsStore::kKeyFileName;
    // An earlier build kept the key beside the values; the store moves it into its folder.
    const fs::path oldKeyFile = folder / SettingsStore::kKeyFileName;
    place(plainFile, present & 1, plain);
    place(sealedFile, present & 2, sealed);
    if (present & 4) {
        fs::create_directories(keyFile.parent_path());
        place(keyFile, true, key);
    }
    place(oldKeyFile, present & 8, key);

    SettingsStore* store = SettingsStore::getInstance();
    store->reset();
    FUZZ_CHECK(store->open(folder.string()), "the store did not open its folder");
    const std::set<std::string> keys =
        keysOf(sealed, keysOf(plain, {"Music", "mandarin", "access_token", "openid", ""}));
    const std::map<std::string, Reading> before = readAll(keys);
    checkBadCopy(plainFile, present & 1, plain);
    checkBadCopy(sealedFile, present & 2, sealed);

    const bool keyOfWrongSize = (present & 12) && key.size() != 32;
    const bool flushed = store->flush();
    if (keyOfWrongSize) {
        const std::string bytes(key.begin(), key.end());
        FUZZ_CHECK(fuzzing::readFile(keyFile) == bytes || fuzzing::readFile(oldKeyFile) == bytes,
                   "a key file of the wrong size was replaced");
    }
    if (!flushed) {
        FUZZ_CHECK(keyOfWrongSize, "a flush into a writable folder failed");
        store->reset();
        return 0;
    }
    fs::remove(plainFile.string() + ".bad");
    fs::remove(sealedFile.string() + ".bad");
    store->reset();
    FUZZ_CHECK(store->open(folder.string()), "the store did not open its folder again");
    FUZZ_CHECK(readAll(keys) == before, "a value changed across a flush and a fresh open");
    FUZZ_CHECK(!fs::exists(plainFile.string() + ".bad") &&
                   !fs::exists(sealedFile.string() + ".bad"),
               "the store could not read what it wrote");
    store->reset();
    return 0;
}
