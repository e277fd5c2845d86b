#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The TCP socket under the message channel: IPv4, non-blocking, no Nagle delay. The network
// delegate sets the target, starts the connect and then polls the socket every frame; nothing
// here ever blocks.
class NQClientScoket {
public:
    // Outcome of a read or write that moved no bytes.
    static constexpr int kWouldBlock = -1;
    static constexpr int kFailed = -2;

    enum class ConnectState { Pending, Connected, Failed };

    NQClientScoket() = default;
    ~NQClientScoket();
    NQClientScoket(const NQClientScoket&) = delete;
    NQClientScoket& operator=(const NQClientScoket&) = delete;

    // Makes a fresh socket (closing an open one first); false leaves no socket open.
    bool ccInit();
    // Starts the connection to the target; true when it stands or is in progress. The socket
    // stays open whatever the result; lastError() tells why it failed.
    bool ccConnect();

    // The target: a dotted IPv4 address or a host name, resolved to IPv4.
    bool setTarget(const std::string& host, uint16_t port);
    const sockaddr_in& target() const { return address_; }

    // Closes an open descriptor.
    void close();
    // Ends both directions, then closes.
    void disconnect();
    // Bytes read (> 0), 0 when the peer closed, kWouldBlock, or kFailed (see lastError()).
    int read(void* buffer, std::size_t size);
    // Bytes written (> 0), kWouldBlock, or kFailed. Never raises SIGPIPE.
    int write(const void* data, std::size_t size);
    // A descriptor is open.
    bool isValid() const { return socket_ >= 0; }
    // Zero-wait check of a connect in progress.
    ConnectState pollConnected();

    int descriptor() const { return socket_; }
    int lastError() const { return lastError_; }

private:
    int socket_ = -1;
    sockaddr_in address_{};
    int lastError_ = 0;
};
