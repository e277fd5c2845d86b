/*
 * Runs a scripted TCP server on the loopback address, entirely inside the caller's own poll calls.
 * LoopbackServer::poll accepts waiting connections and then polls the sessions in order; a session
 * flushes its queue, reads until the socket has no more, and passes decoded frames to
 * LoopbackServer::deliver. Deliver logs the frame first, then answers a keep-alive ask, runs the
 * matching handler or falls back to onUnhandled. A dropped session stays in the vector with its
 * descriptor at -1, so ids and indexes agree until stop clears them.
 */
#include "peers/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/framework/ByteStream.h"
#include "platform/framework/NetProtocol.h"
#include "platform/framework/TextUtility.h"

namespace peers {

namespace {

void makeNonBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL, 0);
    ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

PeerSession::PeerSession(LoopbackServer& server, int id, int descriptor)
    : server_(server), id_(id), descriptor_(descriptor) {
    makeNonBlocking(descriptor_);
    // Without this, Nagle's algorithm could hold a small frame back until earlier data is
    // acknowledged, which would tie the order of events to network timing.
    const int noDelay = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
}

PeerSession::~PeerSession() {
    drop();
}

void PeerSession::send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body) {
    sendRaw(framework::encodeFrame(main, sub, body.data(), body.size()));
}

void PeerSession::sendRaw(const std::vector<uint8_t>& bytes) {
    if (!isOpen()) {
        return;
    }
    // New bytes go behind whatever an earlier partial send left over, so the stream keeps its
    // order even when the client reads slowly.
    outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
    flush();
}

void PeerSession::drop() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    outgoing_.clear();
}

void PeerSession::flush() {
    while (isOpen() && !outgoing_.empty()) {
        // MSG_NOSIGNAL turns a write to a connection the client has closed into an error return;
        // otherwise SIGPIPE could end the whole process.
        const ssize_t count = ::send(descriptor_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
        if (count <= 0) {
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                drop();
            }
            return;
        }
        // The kernel may take only part of the queue. If it takes 100 of 300 bytes, the last 200
        // stay at the front for the next round or the next poll.
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + count);
    }
}

void PeerSession::poll() {
    flush();
    if (!isOpen() || !reading_) {
        return;
    }
    uint8_t chunk[16384];
    for (;;) {
        const ssize_t count = ::recv(descriptor_, chunk, sizeof(chunk), 0);
        if (count > 0) {
            decoder_.feed(chunk, static_cast<std::size_t>(count));
            // Acknowledge at once: a delayed acknowledgement would make the client's progress
            // depend on the kernel's wall-clock timers instead of on the frames.
            const int quick = 1;
            ::setsockopt(descriptor_, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof(quick));
            continue;
        }
        // Zero means the client closed its side. A read that would block leaves the session open
        // for the next poll. Dropping does not touch the decoder, so complete frames that arrived
        // before the close are still delivered below.
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            drop();
        }
        break;
    }
    framework::Frame frame;
    while (decoder_.next(frame) == framework::FrameDecoder::Result::Frame) {
        server_.deliver(*this, frame);
    }
}

LoopbackServer::~LoopbackServer() {
    stop();
}

bool LoopbackServer::start(int backlog) {
    stop();
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ < 0) {
        return false;
    }
    const int reuse = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then writes the chosen one back into
    // the address, from which port_ is read.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, backlog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        stop();
        return false;
    }
    makeNonBlocking(listener_);
    port_ = ntohs(address.sin_port);
    return true;
}

void LoopbackServer::stop() {
    // Destroying the sessions closes their sockets. The rules and the log of received frames
    // survive, so a restarted server keeps its script.
    sessions_.clear();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
}

void LoopbackServer::poll() {
    acceptPending();
    // A handler may open no sessions, so indexes stay valid while the pass runs.
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        sessions_[i]->poll();
    }
    onPolled();
}

void LoopbackServer::acceptPending() {
    while (accepting_ && listener_ >= 0) {
        const int descriptor = ::accept(listener_, nullptr, nullptr);
        if (descriptor < 0) {
            return;
        }
        // The id is the session's index in the vector, taken before the push.
        sessions_.push_back(
            std::make_unique<PeerSession>(*this, static_cast<int>(sessions_.size()), descriptor));
    }
}

std::vector<uint8_t> LoopbackServer::codeAndText(int32_t code, const std::string& utf8) {
    framework::ByteWriter body;
    body.i32(code).cText(utility::utf8ToGb2312(utf8));
    return body.take();
}

void LoopbackServer::on(uint16_t main, uint16_t sub, Handler handler) {
    rules_[{main, sub}] = std::move(handler);
}

std::vector<ReceivedFrame> LoopbackServer::receivedOf(uint16_t main, uint16_t sub) const {
    std::vector<ReceivedFrame> found;
    for (const auto& frame : received_) {
        if (frame.main == main && frame.sub == sub) {
            found.push_back(frame);
        }
    }
    return found;
}

PeerSession* LoopbackServer::session(std::size_t index) const {
    return index < sessions_.size() ? sessions_[index].get() : nullptr;
}

PeerSession* LoopbackServer::lastSession() const {
    return sessions_.empty() ? nullptr : sessions_.back().get();
}

std::size_t LoopbackServer::openSessions() const {
    std::size_t open = 0;
    for (const auto& session : sessions_) {
        open += session->isOpen() ? 1 : 0;
    }
    return open;
}

void LoopbackServer::dropAll() {
    for (auto& session : sessions_) {
        session->drop();
    }
}

void LoopbackServer::onUnhandled(PeerSession&, const ReceivedFrame&) {}

void LoopbackServer::deliver(PeerSession& session, framework::Frame& frame) {
    ReceivedFrame received{session.id(), frame.main, frame.sub, std::move(frame.body)};
    // The log gets its own copy, so a handler may call clearReceived without invalidating the
    // frame it was given.
    received_.push_back(received);
    if (received.main == framework::keepalive::kMain) {
        if (received.sub == framework::keepalive::kSubAsk && answerKeepAlive_) {
            session.send(framework::keepalive::kMain, framework::keepalive::kSubAnswer);
        }
        return;
    }
    auto rule = rules_.find({received.main, received.sub});
    if (rule != rules_.end()) {
        rule->second(session, received);
    } else {
        onUnhandled(session, received);
    }
}

}  // namespace peers
