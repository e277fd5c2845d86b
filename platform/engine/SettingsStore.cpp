/*
 * Holds typed settings and protected texts in two maps in memory and moves them to and from two
 * JSON files in one data folder. The first access opens the default folder through ensureOpen if
 * open was not called; getters and setters then work on memory, and only flush writes the maps
 * out. Protected texts are sealed by the cipher on their way to disk and opened again on load.
 * Loading keeps the entries it can use and saves a copy of a file with damage in it, since the
 * next flush replaces that file. Closing or reopening drops changes that were not flushed.
 */
#include "platform/engine/SettingsStore.h"

#include "platform/engine/Log.h"
#include "platform/engine/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <openssl/crypto.h>
#include <pwd.h>
#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

namespace engine {
namespace {

// Both format names are written into the files and compared on load, so changing one makes
// existing files count as damaged.
constexpr const char* kValuesFormat = "zkgame-settings";
constexpr const char* kProtectedFormat = "zkgame-protected";
// Written for the reader of the file only; loading does not check it.
constexpr const char* kCipherName = "AES-256-GCM";
// Must match exactly on load. Raising it without code for the older number makes existing files
// count as damaged.
constexpr int kFormatVersion = 1;
// Doubles from here on round to infinity as a float (the largest float plus half a step).
constexpr double kFloatOverflow = 0x1.ffffffp127;

// Builds a document from the reader's events, every number converted from its text by
// std::from_chars, which rounds correctly. The packaged rapidjson's full-precision path reads
// a stored "0e-45" as 4.96e-265 (and trips UBSan inside its own headers); its plain path may be
// a few units off in the last place. Either way a stored float would not read back as written.
class ExactNumbers {
public:
    explicit ExactNumbers(rapidjson::Document& target) : target_(target) {}

    // Called for every number because the reader runs with kParseNumbersAsStringsFlag. A text
    // without point or exponent is tried as int64, then as uint64, then as a double:
    // 9223372036854775808 is one too large for the first and becomes a Uint64, while
    // 18446744073709551616 ends up as a double.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const char* end = text + length;
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            int64_t whole = 0;
            if (std::from_chars(text, end, whole).ec == std::errc()) {
                // "-0" keeps its sign, as a float stored as minus zero must.
                return whole == 0 && text[0] == '-' ? target_.Double(-0.0) : target_.Int64(whole);
            }
            uint64_t positive = 0;
            if (std::from_chars(text, end, positive).ec == std::errc()) {
                return target_.Uint64(positive);
            }
        }
        double number = 0.0;
        const std::from_chars_result read = std::from_chars(text, end, number);
        // Out of a double's range: the file is damaged, as rapidjson itself would say.
        return read.ec == std::errc() && read.ptr == end && target_.Double(number);
    }
    // The remaining events go to the document unchanged. The number events below are needed for
    // the reader's template to compile, though under the parse flag numbers arrive through
    // RawNumber.
    bool Null() { return target_.Null(); }
    bool Bool(bool value) { return target_.Bool(value); }
    bool Int(int value) { return target_.Int(value); }
    bool Uint(unsigned value) { return target_.Uint(value); }
    bool Int64(int64_t value) { return target_.Int64(value); }
    bool Uint64(uint64_t value) { return target_.Uint64(value); }
    bool Double(double value) { return target_.Double(value); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return target_.String(text, length, copy); }
    bool StartObject() { return target_.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return target_.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType members) { return target_.EndObject(members); }
    bool StartArray() { return target_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return target_.EndArray(elements); }

private:
    rapidjson::Document& target_;
};

// False for a text that is not one JSON document (trailing bytes included).
bool parseSettingsDocument(const std::string& text, rapidjson::Document& document) {
    // Populate returns the document and not the outcome, so the result is carried out through this
    // variable. After a failed parse the document stays null, which valuesOf rejects.
    bool parsed = false;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream stream(text.data(), text.size());
        ExactNumbers handler(target);
        rapidjson::Reader reader;
        parsed = !reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError();
        return parsed;
    };
    document.Populate(generate);
    return parsed;
}

// A variable that is unset and one that is empty give the same result, so callers need only one
// test.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty()) {
        return home;
    }
    // The user database is the fallback for processes started without HOME. The entry lies in
    // storage owned by the C library, so the path is copied out.
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : std::string();
}

std::string withoutTrailingSlashes(std::string folder) {
    // "/data//" becomes "/data", while "/" alone stays, since an empty text would no longer name
    // the root.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

void wipe(std::string& text) {
    // Has to come before clear, which sets the size to zero and would leave nothing to overwrite.
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// Both files share one envelope: {"format": ..., "version": 1, "values": {...}}.
const rapidjson::Value* valuesOf(const rapidjson::Document& document, const char* format) {
    // FindMember may only be called on an object, and a valid JSON text can also be a plain array
    // or number.
    if (!document.IsObject()) {
        return nullptr;
    }
    const auto formatMember = document.FindMember("format");
    const auto versionMember = document.FindMember("version");
    const auto valuesMember = document.FindMember("values");
    // Each member is compared with MemberEnd before its value is touched, so the order of the
    // tests matters. A single mismatch rejects the whole file.
    if (formatMember == document.MemberEnd() || !formatMember->value.IsString()
        || std::string(formatMember->value.GetString()) != format || versionMember == document.MemberEnd()
        || !versionMember->value.IsInt() || versionMember->value.GetInt() != kFormatVersion
        || valuesMember == document.MemberEnd() || !valuesMember->value.IsObject()) {
        return nullptr;
    }
    // Points into the document, which therefore has to outlive every use of the result.
    return &valuesMember->value;
}

// A float is written as its shortest decimal, which reads back as the same float, unless the
// detour through double (how the file is read) would round it elsewhere; then the exact
// decimal of the double is written.
template <class Writer>
void writeFloat(Writer& writer, float value) {
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    double parsed = 0.0;
    // For 0.1f the text is "0.1"; read as a double and narrowed it gives 0.1f again, so the file
    // holds 0.1 and not 0.10000000149011612. Minus zero is sent the other way because the == test
    // cannot tell it from plus zero.
    const bool shortestReadsBack = end.ec == std::errc()
        && std::from_chars(text, end.ptr, parsed).ec == std::errc() && static_cast<float>(parsed) == value
        && !(value == 0.0f && std::signbit(value));
    if (shortestReadsBack) {
        writer.RawValue(text, static_cast<size_t>(end.ptr - text), rapidjson::kNumberType);
    } else {
        writer.Double(static_cast<double>(value));
    }
}

template <class Writer>
void writeEnvelopeStart(Writer& writer, const char* format) {
    // Leaves the outer object open: the caller adds "values" and closes both objects itself.
    writer.StartObject();
    writer.Key("format");
    writer.String(format);
    writer.Key("version");
    writer.Int(kFormatVersion);
}

}  // namespace

std::string appDataFolder() {
    // This variable comes first and is taken as it stands, so a relative folder is accepted here.
    const std::string configured = environment("ZK_DATA_DIR");
    if (!configured.empty()) {
        return withoutTrailingSlashes(configured);
    }
    const std::string xdg = environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules demand, and the home
    // folder is used instead.
    if (!xdg.empty() && xdg.front() == '/') {
        return withoutTrailingSlashes(xdg) + "/zkgame";
    }
    const std::string home = homeFolder();
    if (home.empty()) {
        ZK_LOGW("settings: no home folder; the data folder is ./zkgame-data");
        return "zkgame-data";
    }
    return withoutTrailingSlashes(home) + "/.local/share/zkgame";
}

SettingsStore::SettingsStore() = default;

// Does not flush: changes made since the last flush are lost here.
SettingsStore::~SettingsStore() { reset(); }

bool SettingsStore::open(const std::string& folder) {
    reset();
    // Set before anything can fail, so that a folder that cannot be used is not tried again on
    // each access. The store then works in memory.
    m_open = true;
    m_folder = withoutTrailingSlashes(folder);
    // Needs m_folder, which keyFolder builds on. It is created before the early return below so
    // that a later flush, which tries the folder again, finds a cipher.
    m_cipher = std::make_unique<SettingsCipher>(keyFolder() + "/" + kKeyFileName);
    if (m_folder.empty() || !settingsfile::ensureFolder(m_folder)) {
        ZK_LOGE("settings: the folder \"%s\" cannot be used; values stay in memory", m_folder.c_str());
        return false;
    }
    // Whoever made the folder, only its owner may look into it.
    settingsfile::keepFolderToOwner(m_folder);
    // Has to run before loadProtected, which looks for the key only in its own folder.
    moveKeyIntoItsFolder();
    loadValues();
    loadProtected();
    ZK_LOGD("settings: %zu values and %zu protected values loaded from %s", m_values.size(), m_protected.size(),
            m_folder.c_str());
    return true;
}

std::string SettingsStore::keyFolder() const { return pathOf(kKeyFolderName); }

// Earlier builds kept the key beside the values; it moves into its folder, since without it
// every protected value would be lost. A key already in the folder wins and the other is left.
void SettingsStore::moveKeyIntoItsFolder() {
    const std::string folder = keyFolder();
    const std::string besideValues = pathOf(kKeyFileName);
    if (::access(besideValues.c_str(), F_OK) == 0 && settingsfile::ensureFolder(folder)) {
        const std::string target = folder + "/" + kKeyFileName;
        // link does not overwrite, so a key already in the folder stays. The old name is removed
        // only after the new one exists, so the key has a name at every moment.
        if (::link(besideValues.c_str(), target.c_str()) == 0) {
            ::unlink(besideValues.c_str());
            ZK_LOGI("settings: the key moved into its own folder");
        } else {
            ZK_LOGW("settings: a key beside the values is left as it is: %s", std::strerror(errno));
        }
    }
    std::error_code error;
    // The folder may be absent, since it is otherwise made together with the first key.
    if (std::filesystem::is_directory(folder, error)) {
        settingsfile::keepFolderToOwner(folder);
    }
}

void SettingsStore::reset() {
    // Each text is overwritten before the map frees its memory. Destroying the cipher below wipes
    // the key in the same way.
    for (auto& entry : m_protected) {
        wipe(entry.second);
    }
    m_protected.clear();
    m_values.clear();
    m_cipher.reset();
    m_folder.clear();
    // The next access opens the folder from appDataFolder again, even if another one was open
    // before.
    m_open = false;
}

const std::string& SettingsStore::folder() {
    ensureOpen();
    return m_folder;
}

void SettingsStore::ensureOpen() {
    if (!m_open) {
        // The result is ignored on purpose: after a failure the store is marked open and serves
        // values from memory.
        open(appDataFolder());
    }
}

std::string SettingsStore::pathOf(const char* fileName) const { return m_folder + "/" + fileName; }

void SettingsStore::loadValues() {
    const std::string path = pathOf(kValuesFileName);
    std::string text;
    const settingsfile::ReadResult result = settingsfile::readWhole(path, text);
    if (result == settingsfile::ReadResult::Missing) {
        ZK_LOGI("settings: no settings file in %s yet; starting empty", m_folder.c_str());
        return;
    }
    rapidjson::Document document;
    const bool parsed = parseSettingsDocument(text, document);
    // A read that failed leaves text empty, so it ends up here like a damaged file. Only a missing
    // file is a normal start.
    const rapidjson::Value* values =
        result == settingsfile::ReadResult::Ok && parsed ? valuesOf(document, kValuesFormat) : nullptr;
    if (values == nullptr) {
        ZK_LOGE("settings: the settings file %s is damaged or unreadable; starting empty", path.c_str());
        settingsfile::keepDamagedCopy(path, text);
        return;
    }
    bool damagedEntry = false;
    for (const auto& member : values->GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        const rapidjson::Value& entry = member.value;
        // Each value is an object with one member whose name is the type, as in "volume":
        // {"float": 0.5}.
        if (!entry.IsObject() || entry.MemberCount() != 1) {
            damagedEntry = true;
            continue;
        }
        const std::string type = entry.MemberBegin()->name.GetString();
        const rapidjson::Value& value = entry.MemberBegin()->value;
        // The tag and the JSON type must agree. An "int" of 3000000000 does not fit an int and is
        // skipped as damaged.
        if (type == "int" && value.IsInt()) {
            m_values[key] = Value(std::in_place_type<int>, value.GetInt());
        } else if (type == "float" && value.IsNumber() && std::fabs(value.GetDouble()) < kFloatOverflow) {
            // Any number form is accepted because whole floats are stored without a point: 1.0f is
            // written as 1. The range test above keeps out values that would turn into infinity in
            // this cast.
            m_values[key] = Value(std::in_place_type<float>, static_cast<float>(value.GetDouble()));
        } else if (type == "bool" && value.IsBool()) {
            m_values[key] = Value(std::in_place_type<bool>, value.GetBool());
        } else if (type == "text" && value.IsString()) {
            m_values[key] = Value(std::in_place_type<std::string>, std::string(value.GetString(), value.GetStringLength()));
        } else {
            damagedEntry = true;
        }
    }
    if (damagedEntry) {
        ZK_LOGE("settings: some entries of %s are damaged and were skipped", path.c_str());
        // The entries that could be read are already in the map; the copy preserves the skipped
        // ones, which the next flush would drop.
        settingsfile::keepDamagedCopy(path, text);
    }
}

void SettingsStore::loadProtected() {
    const std::string path = pathOf(kProtectedFileName);
    std::string text;
    const settingsfile::ReadResult result = settingsfile::readWhole(path, text);
    if (result == settingsfile::ReadResult::Missing) {
        return;
    }
    rapidjson::Document document;
    const bool parsed = parseSettingsDocument(text, document);
    const rapidjson::Value* values = result == settingsfile::ReadResult::Ok && parsed
        ? valuesOf(document, kProtectedFormat)
        : nullptr;
    if (values == nullptr) {
        ZK_LOGE("settings: the protected file %s is damaged or unreadable; starting without protected values",
                path.c_str());
        settingsfile::keepDamagedCopy(path, text);
        return;
    }
    // The key is asked for only when there is something to open, so a file with no values needs
    // none.
    if (values->MemberCount() > 0 && !m_cipher->loadKey()) {
        // Loading goes on without a key: open then returns nothing for each value, so each is
        // reported and the file is copied below.
        ZK_LOGE("settings: the key of %s is missing or unusable; its values read as missing", path.c_str());
    }
    bool unreadable = false;
    for (const auto& member : values->GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        std::optional<std::string> plain;
        if (member.value.IsString()) {
            // The key name must be the one passed to seal in writeProtected, as it is part of what
            // the tag covers.
            plain = m_cipher->open(std::string_view(member.value.GetString(), member.value.GetStringLength()), key);
        }
        if (!plain) {
            ZK_LOGE("settings: the protected value of \"%s\" cannot be read and counts as missing", key.c_str());
            unreadable = true;
            continue;
        }
        m_protected[key] = std::move(*plain);
    }
    if (unreadable) {
        // The copy holds the sealed text as it was on disk, so its values can still be opened if
        // the right key comes back.
        settingsfile::keepDamagedCopy(path, text);
    }
}

template <class T>
T SettingsStore::read(const std::string& key, T defaultValue, const char* typeName) {
    ensureOpen();
    // find rather than the index operator, so that reading an unknown key does not create an
    // entry.
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return defaultValue;
    }
    // No conversion takes place: a key stored with setInt and read with getFloat gives the
    // default.
    if (const T* value = std::get_if<T>(&found->second)) {
        return *value;
    }
    ZK_LOGW("settings: \"%s\" is not a %s value; the default is used", key.c_str(), typeName);
    return defaultValue;
}

int SettingsStore::getInt(const std::string& key, int defaultValue) { return read<int>(key, defaultValue, "int"); }

float SettingsStore::getFloat(const std::string& key, float defaultValue) {
    return read<float>(key, defaultValue, "float");
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) {
    return read<bool>(key, defaultValue, "bool");
}

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) {
    return read<std::string>(key, defaultValue, "text");
}

void SettingsStore::setInt(const std::string& key, int value) {
    ensureOpen();
    // Replaces an earlier value of the key whatever its type was. Like the other setters it
    // changes memory only.
    m_values[key] = Value(std::in_place_type<int>, value);
}

void SettingsStore::setFloat(const std::string& key, float value) {
    ensureOpen();
    // JSON has no form for NaN or infinity. An earlier value of the key stays in place.
    if (!std::isfinite(value)) {
        ZK_LOGE("settings: \"%s\" refused a value that is not a finite number", key.c_str());
        return;
    }
    m_values[key] = Value(std::in_place_type<float>, value);
}

void SettingsStore::setBool(const std::string& key, bool value) {
    ensureOpen();
    m_values[key] = Value(std::in_place_type<bool>, value);
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    ensureOpen();
    m_values[key] = Value(std::in_place_type<std::string>, value);
}

void SettingsStore::setProtectedString(const std::string& key, const std::string& value) {
    ensureOpen();
    // A plain value of the same name is removed, so it also disappears from the settings file with
    // the next flush.
    m_values.erase(key);
    std::string& stored = m_protected[key];
    // The old text is wiped first because the assignment may move to a larger buffer and free this
    // one with its content.
    wipe(stored);
    stored = value;
}

std::string SettingsStore::getProtectedString(const std::string& key, const std::string& defaultValue) {
    ensureOpen();
    const auto found = m_protected.find(key);
    // Looks only among the protected values; a plain value under the same key is not returned.
    return found != m_protected.end() ? found->second : defaultValue;
}

bool SettingsStore::flush() {
    ensureOpen();
    // Checked again because the folder may have been removed, or become usable, since the store
    // was opened.
    if (m_folder.empty() || !settingsfile::ensureFolder(m_folder)) {
        ZK_LOGE("settings: nothing written; the folder \"%s\" cannot be used", m_folder.c_str());
        return false;
    }
    // Both results are taken before they are combined, so a failure in the settings file does not
    // keep the protected file from being written.
    const bool valuesWritten = writeValues();
    const bool protectedWritten = writeProtected();
    return valuesWritten && protectedWritten;
}

bool SettingsStore::writeValues() {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writeEnvelopeStart(writer, kValuesFormat);
    writer.Key("values");
    writer.StartObject();
    for (const auto& [key, value] : m_values) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.StartObject();
        // The tags written here are the ones loadValues compares, so a new type has to be added in
        // both places.
        if (const int* i = std::get_if<int>(&value)) {
            writer.Key("int");
            writer.Int(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            writer.Key("float");
            writeFloat(writer, *f);
        } else if (const bool* b = std::get_if<bool>(&value)) {
            writer.Key("bool");
            writer.Bool(*b);
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            writer.Key("text");
            writer.String(s->data(), static_cast<rapidjson::SizeType>(s->size()));
        }
        writer.EndObject();
    }
    writer.EndObject();
    writer.EndObject();
    return settingsfile::writeAtomically(pathOf(kValuesFileName),
                                         std::string_view(buffer.GetString(), buffer.GetSize()));
}

bool SettingsStore::writeProtected() {
    const std::string path = pathOf(kProtectedFileName);
    // With nothing to protect and no file on disk there is nothing to do. If a file does exist, it
    // is rewritten with no values so that removed ones do not come back.
    if (m_protected.empty() && ::access(path.c_str(), F_OK) != 0) {
        return true;
    }
    // The key is created here, at the first flush that has something to protect. An empty map
    // needs no key.
    if (!m_protected.empty() && !m_cipher->loadOrCreateKey()) {
        ZK_LOGE("settings: no usable key; the protected values are not written");
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writeEnvelopeStart(writer, kProtectedFormat);
    writer.Key("cipher");
    writer.String(kCipherName);
    writer.Key("values");
    writer.StartObject();
    for (const auto& [key, plain] : m_protected) {
        // Every flush seals all values again with new nonces, so the file changes even when no
        // value did.
        const std::optional<std::string> sealed = m_cipher->seal(plain, key);
        if (!sealed) {
            ZK_LOGE("settings: the protected values are not written");
            // Returns before anything is written, so the earlier file stays complete rather than
            // losing the value that could not be sealed.
            return false;
        }
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.String(sealed->data(), static_cast<rapidjson::SizeType>(sealed->size()));
    }
    writer.EndObject();
    writer.EndObject();
    return settingsfile::writeAtomically(path, std::string_view(buffer.GetString(), buffer.GetSize()));
}

}  // namespace engine
