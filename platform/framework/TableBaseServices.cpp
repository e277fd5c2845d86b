/*
 * Links a game table to the room connection: incoming game messages go to handlers registered by
 * sub command, requests go out over the connection, and voice clips are sent, stored and played.
 * The connection is fetched anew for each request, and the sending calls return false without one.
 * A received clip is checked, written to its chair's file, played and remembered for replay. Clips
 * share one effect slot, so starting one stops the one before.
 */
#include "platform/framework/TableBaseServices.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/RoomServerConnection.h"
#include "platform/framework/ServerList.h"

namespace framework {

namespace {

constexpr char kAmrHead[] = "#!AMR\n";
constexpr std::size_t kAmrHeadBytes = sizeof(kAmrHead) - 1;

// The size test comes first so a short clip is not read past its end; it also guarantees the 6
// bytes that voiceSeconds subtracts for the head.
bool startsWithAmrHead(const uint8_t* bytes, std::size_t size) {
    return size >= kAmrHeadBytes && std::memcmp(bytes, kAmrHead, kAmrHeadBytes) == 0;
}

bool writeWhole(const std::string& path, const uint8_t* bytes, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // Closing flushes the buffered bytes, so a write that fails only then still shows in the
    // stream state tested below.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

TableBaseServices::TableBaseServices(ConnectionSource connection)
    : m_connection(std::move(connection)) {}

TableBaseServices::~TableBaseServices() {
    clearVoice();
}

RoomServerConnection* TableBaseServices::connection() const {
    return m_connection ? m_connection() : nullptr;
}

void TableBaseServices::addNetCB(int sub, const void* target,
                                 std::function<void(void*, int)> handler, std::string name) {
    // The serial marks this one registration; registering the same sub and target again adds a
    // second entry, and both run.
    m_kNetCallbacks.push_back({sub, target, std::move(name), std::move(handler), m_nextSerial++});
}

bool TableBaseServices::isRegistered(uint64_t serial) const {
    return std::any_of(m_kNetCallbacks.begin(), m_kNetCallbacks.end(),
                       [serial](const NET_CBInfo& info) { return info.serial == serial; });
}

void TableBaseServices::removeNetCBs(const void* target) {
    std::erase_if(m_kNetCallbacks,
                  [target](const NET_CBInfo& info) { return info.pTarget == target; });
}

bool TableBaseServices::OnEventGameMessage(int sub, void* data, int size) {
    // A handler may add or remove registrations while it runs, so the dispatch walks a copy; a
    // handler added meanwhile first sees the next message.
    std::vector<NET_CBInfo> matching;
    for (const NET_CBInfo& info : m_kNetCallbacks) {
        if (info.iSubCmd == sub) {
            matching.push_back(info);
        }
    }
    for (const NET_CBInfo& info : matching) {
        // Checked by serial, not target: a target removed and registered again during this
        // dispatch has a new serial, so its old copy is skipped.
        if (!isRegistered(info.serial)) {
            continue;
        }
        ZK_LOGD("GameBase net callback %d: %s", sub, info.kName.c_str());
        info.fnHandler(data, size);
    }
    return true;
}

bool TableBaseServices::SendSocketData(int sub) {
    return SendSocketData(sub, nullptr, 0);
}

bool TableBaseServices::SendSocketData(int sub, const void* data, int size) {
    RoomServerConnection* room = connection();
    return room != nullptr && room->SendSocketData(room::kMainGame, sub, data, size);
}

bool TableBaseServices::sendReady() {
    RoomServerConnection* room = connection();
    return room != nullptr && room->SendUserReady();
}

bool TableBaseServices::standUp() {
    RoomServerConnection* room = connection();
    return room != nullptr && room->StandUp();
}

void TableBaseServices::detachTable(IClientKernelSink* table) {
    RoomServerConnection* room = connection();
    // Only the table that is attached now may detach, so a late call from an earlier table leaves
    // its successor in place.
    if (room != nullptr && table != nullptr && room->GetClientKernelSink() == table) {
        room->SetClientKernelSink(nullptr);
    }
}

bool TableBaseServices::IsPrivateGame() const {
    RoomServerConnection* room = connection();
    return room != nullptr && room->GetServerEntry() != nullptr &&
           room->GetServerEntry()->GetServerType() == 8;
}

bool TableBaseServices::sendTalkFile(uint16_t chair, const std::string& path) {
    RoomServerConnection* room = connection();
    if (room == nullptr) {
        return false;
    }
    engine::ResourceFiles* files = engine::ResourceFiles::getInstance();
    const std::string full = files->fullPath(path);
    std::error_code error;
    const auto bytes = full.empty() ? 0 : std::filesystem::file_size(full, error);
    // The size is tested before reading so that an oversized file is never loaded; the bytes read
    // are tested again because the file can change in between.
    if (full.empty() || error || bytes == 0 || bytes > kMaxVoiceBytes) {
        ZK_LOGW("GameBase: voice file not sent (missing, empty or over %zu bytes)", kMaxVoiceBytes);
        return false;
    }
    const auto file = files->readBytes(full);
    if (!file || file->empty() || file->size() > kMaxVoiceBytes) {
        return false;
    }
    ByteWriter body(room::kVoiceHeaderSize + file->size());
    // Chair, length, then the clip: the order in which RevTalkFile reads them back.
    body.u16(chair).u32(static_cast<uint32_t>(file->size())).bytes(*file);
    return room->SendSocketData(room::kMainFrame, room::kSubVoice, body.data().data(),
                                static_cast<int>(body.size()));
}

std::optional<ReceivedVoice> TableBaseServices::RevTalkFile(const void* data, int size) {
    ByteReader reader(data, size < 0 ? 0 : static_cast<std::size_t>(size));
    const uint16_t chair = reader.u16();
    const uint32_t length = reader.u32();
    // The length field must match the rest of the body exactly: a length of 10 followed by 9 or 11
    // bytes is dropped.
    if (!reader.ok() || length == 0 || length > kMaxVoiceBytes || reader.remaining() != length) {
        ZK_LOGW("GameBase: voice message of %d bytes dropped", size);
        return std::nullopt;
    }
    // The chair comes from the message and picks both the file name and the map key, so this bound
    // also limits how many voice files can exist.
    if (chair >= kMaxVoiceChairs) {
        ZK_LOGW("GameBase: voice message of chair %u dropped", static_cast<unsigned>(chair));
        return std::nullopt;
    }
    const std::string path =
        engine::ResourceFiles::getInstance()->writablePath() + voiceFileName(chair);
    if (!writeWhole(path, reader.rest().data(), length)) {
        ZK_LOGE("GameBase: voice message could not be stored");
        return std::nullopt;
    }
    ReceivedVoice voice;
    voice.wChairID = chair;
    voice.kPath = path;
    voice.fSeconds = PlayTalkFile(path);
    m_lastVoices[chair] = voice;
    return voice;
}

std::string TableBaseServices::voiceFileName(uint16_t chair) {
    return "talk_" + std::to_string(chair) + ".arm";
}

const ReceivedVoice* TableBaseServices::lastVoiceOf(uint16_t chair) const {
    const auto found = m_lastVoices.find(chair);
    return found == m_lastVoices.end() ? nullptr : &found->second;
}

float TableBaseServices::playLastVoice(uint16_t chair) {
    const ReceivedVoice* voice = lastVoiceOf(chair);
    return voice == nullptr ? 0.0f : PlayTalkFile(voice->kPath);
}

float TableBaseServices::PlayTalkFile(const std::string& path) {
    const auto file = engine::ResourceFiles::getInstance()->readBytes(path);
    if (!file || file->empty() || file->size() > kMaxVoiceBytes) {
        return 0.0f;
    }
    // Reached only once the file was read and its size accepted, so a bad file leaves the current
    // clip playing.
    clearVoice();
    m_voiceEffect = engine::AudioPlayer::getInstance()->playEffect(path);
    return voiceSeconds(file->size(), startsWithAmrHead(file->data(), file->size()));
}

void TableBaseServices::clearVoice() {
    if (m_voiceEffect != 0) {
        // The player may be absent, also when the destructor calls this; the id is reset either
        // way, so a second call does nothing.
        if (engine::AudioPlayer* audio = engine::AudioPlayer::pInstance()) {
            audio->stopEffect(m_voiceEffect);
        }
        m_voiceEffect = 0;
    }
}

// Integer division counts whole frames only, so a trailing partial frame adds no time. With the
// head, a file of 106 bytes counts as 100; hasAmrHead needs at least 6 bytes, or the subtraction
// would wrap around.
float TableBaseServices::voiceSeconds(std::size_t fileBytes, bool hasAmrHead) {
    const std::size_t frames =
        (hasAmrHead ? fileBytes - kAmrHeadBytes : fileBytes) / kAmrFrameBytes;
    return static_cast<float>(static_cast<double>(frames) * kAmrFrameSeconds);
}

}  // namespace framework
