/*
 * Wraps one IPv4 TCP descriptor and turns the results of the system calls into a few return codes.
 * The target is set first, the connect is started next, and pollConnected() is asked until it
 * stops saying Pending; after that, reads and writes move bytes. socket_ is -1 whenever no
 * descriptor is open, and lastError_ keeps the number of the last failure, which a would-block
 * result leaves untouched.
 */
#include "platform/framework/NQClientScoket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine/Log.h"

NQClientScoket::~NQClientScoket() {
    close();
}

bool NQClientScoket::ccInit() {
    ZK_LOGD("NQClientScoket::ccInit");
    close();
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ < 0) {
        lastError_ = errno;
        socket_ = -1;
        return false;
    }
    const int flags = ::fcntl(socket_, F_GETFL, 0);
    const bool nonBlocking = flags >= 0 && ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK) == 0;
    const int noDelay = 1;
    // The && chain stops at the first call that fails, so errno below still belongs to that call.
    const bool optionSet = nonBlocking && ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &noDelay,
                                                       sizeof(noDelay)) == 0;
    if (!optionSet) {
        // Saved before close(), which may overwrite errno.
        lastError_ = errno;
        close();
        return false;
    }
    lastError_ = 0;
    return true;
}

bool NQClientScoket::ccConnect() {
    ZK_LOGD("NQClientScoket::ccConnect");
    if (!isValid() && !ccInit()) {
        return false;
    }
    const int result =
        ::connect(socket_, reinterpret_cast<const sockaddr*>(&address_), sizeof(address_));
    if (result == 0) {
        lastError_ = 0;
        return true;
    }
    lastError_ = errno;
    // EINPROGRESS is the usual answer on a non-blocking socket and counts as started; lastError_
    // holds it until pollConnected() settles the outcome.
    return lastError_ == EINPROGRESS;
}

bool NQClientScoket::setTarget(const std::string& host, uint16_t port) {
    address_ = {};
    address_.sin_family = AF_INET;
    address_.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address_.sin_addr) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 ||
        found == nullptr) {
        return false;
    }
    // The hints admit IPv4 only, which makes the cast valid. The first result is taken, and just
    // its address is copied, so the port set above stays.
    address_.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

void NQClientScoket::close() {
    if (socket_ >= 0) {
        ::close(socket_);
        // Makes a repeated close harmless; without it a second call could close a descriptor
        // number that has since been reused.
        socket_ = -1;
    }
}

void NQClientScoket::disconnect() {
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
    }
    close();
}

// The size must be above zero: recv() on an empty buffer also returns 0, which callers take for a
// closed peer.
int NQClientScoket::read(void* buffer, std::size_t size) {
    if (!isValid()) {
        lastError_ = EBADF;
        return kFailed;
    }
    const ssize_t count = ::recv(socket_, buffer, size, 0);
    if (count >= 0) {
        return static_cast<int>(count);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return kWouldBlock;
    }
    lastError_ = errno;
    return kFailed;
}

int NQClientScoket::write(const void* data, std::size_t size) {
    if (!isValid()) {
        lastError_ = EBADF;
        return kFailed;
    }
    const ssize_t count = ::send(socket_, data, size, MSG_NOSIGNAL);
    if (count >= 0) {
        // A zero count becomes kWouldBlock, so a caller that loops until all is written stops
        // instead of spinning.
        return count == 0 ? kWouldBlock : static_cast<int>(count);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return kWouldBlock;
    }
    lastError_ = errno;
    return kFailed;
}

NQClientScoket::ConnectState NQClientScoket::pollConnected() {
    if (!isValid()) {
        lastError_ = EBADF;
        return ConnectState::Failed;
    }
    pollfd entry{socket_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, 0);
    if (ready < 0) {
        if (errno == EINTR) {
            return ConnectState::Pending;
        }
        lastError_ = errno;
        return ConnectState::Failed;
    }
    if (ready == 0 || (entry.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) {
        return ConnectState::Pending;
    }
    // Any pending socket error is a failed connect, not only a refusal or a time-out.
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        lastError_ = errno;
        return ConnectState::Failed;
    }
    if (error != 0) {
        lastError_ = error;
        return ConnectState::Failed;
    }
    // A hang-up with no socket error has no number of its own, so ECONNRESET stands in and a
    // failure does not report 0.
    if ((entry.revents & POLLOUT) == 0) {
        lastError_ = ECONNRESET;
        return ConnectState::Failed;
    }
    lastError_ = 0;
    return ConnectState::Connected;
}
