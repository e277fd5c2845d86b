#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class IClientKernelSink;

namespace framework {

class RoomServerConnection;

// One registered game-message handler.
struct NET_CBInfo {
    int iSubCmd = 0;
    const void* pTarget = nullptr;
    std::string kName;
    std::function<void(void* data, int size)> fnHandler;
    // The registration's number, unique for the services' life: a dispatch checks by it that a
    // handler is still registered before calling it.
    uint64_t serial = 0;
};

// A voice message taken off the wire: whose it is, where it was stored, how long it plays.
struct ReceivedVoice {
    uint16_t wChairID = 0;
    std::string kPath;
    float fSeconds = 0.0f;
};

// The framework's half of the table base: game-message handlers by sub-command, sending on
// the room connection, ready and stand-up, and voice messages. The table base holds one and
// forwards to it; the room connection is looked up on each use (it may come and go).
class TableBaseServices {
public:
    using ConnectionSource = std::function<RoomServerConnection*()>;

    // Received voice messages are kept one per chair, so that each player's last message can
    // be played again; chairs from this number on are no seat of a table and are refused.
    static constexpr uint16_t kMaxVoiceChairs = 8;
    static constexpr std::size_t kMaxVoiceBytes = 60000;
    // Voice files are AMR narrow-band at 12.2 kbit/s: a 6-byte "#!AMR\n" head, then a
    // 32-byte frame for every 20 ms.
    static constexpr std::size_t kAmrFrameBytes = 32;
    static constexpr double kAmrFrameSeconds = 0.02;

    explicit TableBaseServices(ConnectionSource connection);
    ~TableBaseServices();
    TableBaseServices(const TableBaseServices&) = delete;
    TableBaseServices& operator=(const TableBaseServices&) = delete;

    // Handlers. Duplicates are kept: each registration is called.
    void addNetCB(int sub, const void* target, std::function<void(void* data, int size)> handler,
                  std::string name);
    template <class T>
    void addNetCB(int sub, T* target, void (T::*member)(void*, int), std::string name) {
        addNetCB(
            sub, target, [target, member](void* data, int size) { (target->*member)(data, size); },
            std::move(name));
    }
    void removeNetCBs(const void* target);
    const std::vector<NET_CBInfo>& netCallbacks() const { return m_kNetCallbacks; }
    // Calls every handler of the sub-command, in registration order, logging each name. A
    // handler registered while the message is dispatched waits for the next message; one
    // removed meanwhile (its target may be gone) is not called.
    bool OnEventGameMessage(int sub, void* data, int size);

    // Game messages on main 200.
    bool SendSocketData(int sub);
    bool SendSocketData(int sub, const void* data, int size);
    // The user-ready request (main 100, sub 2).
    bool sendReady();
    // Leaving the table: asks the room server to stand the own user up.
    bool standUp();
    // Takes the table off the room connection when it is the attached one.
    void detachTable(IClientKernelSink* table);
    // The connected server's type value is 8 (private rooms).
    bool IsPrivateGame() const;

    // Sends a recorded file as the chair's voice message (main 100, sub 12). False when there
    // is no connection, the file is missing or refused, empty, or over the bound.
    bool sendTalkFile(uint16_t chair, const std::string& path);
    // A received voice message (the body of main 100, sub 12): stored in the writable folder
    // under its chair's name (replacing that chair's previous message) and played; the voice
    // that plays stops. None for a body that does not parse, a chair outside the table or a
    // file that cannot be stored.
    std::optional<ReceivedVoice> RevTalkFile(const void* data, int size);
    // The stored name of a chair's last voice message in the app's writable folder.
    static std::string voiceFileName(uint16_t chair);
    // The last voice message received from a chair; none when there was none.
    const ReceivedVoice* lastVoiceOf(uint16_t chair) const;
    // Plays that chair's last voice message again; its length in seconds, 0 when there is none.
    float playLastVoice(uint16_t chair);
    // Plays a stored voice file; its length in seconds (0 when it cannot be read).
    float PlayTalkFile(const std::string& path);
    // Stops the voice that plays.
    void clearVoice();
    static float voiceSeconds(std::size_t fileBytes, bool hasAmrHead);

private:
    RoomServerConnection* connection() const;

    ConnectionSource m_connection;
    bool isRegistered(uint64_t serial) const;

    std::vector<NET_CBInfo> m_kNetCallbacks;
    std::map<uint16_t, ReceivedVoice> m_lastVoices;
    uint64_t m_nextSerial = 1;
    unsigned m_voiceEffect = 0;
};

}  // namespace framework
