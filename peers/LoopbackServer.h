#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/FrameCodec.h"

// A scriptable TCP peer on an ephemeral 127.0.0.1 port, polled from the test's frames (never
// on a thread of its own, so a test sees the same order of events every run). It speaks the
// channel's framing and answers keep-alive asks unless told not to.
namespace peers {

class LoopbackServer;

class PeerSession {
public:
    PeerSession(LoopbackServer& server, int id, int descriptor);
    ~PeerSession();
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    int id() const { return id_; }
    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    void send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& body = {});
    // Bytes as they are, framed or not: for split and broken streams.
    void sendRaw(const std::vector<uint8_t>& bytes);
    // Closes the connection at once.
    void drop();
    // While paused the session reads nothing (the client's writes pile up).
    void setReading(bool reading) { reading_ = reading; }

private:
    friend class LoopbackServer;
    void poll();
    void flush();

    LoopbackServer& server_;
    int id_;
    int descriptor_;
    framework::FrameDecoder decoder_;
    std::vector<uint8_t> outgoing_;
    bool reading_ = true;
};

struct ReceivedFrame {
    int session = 0;
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> body;
};

class LoopbackServer {
public:
    using Handler = std::function<void(PeerSession&, const ReceivedFrame&)>;

    LoopbackServer() = default;
    virtual ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Listens on 127.0.0.1 with an ephemeral port.
    bool start(int backlog = 16);
    void stop();
    uint16_t port() const { return port_; }
    bool isRunning() const { return listener_ >= 0; }

    // Accepts, reads, runs the script and writes; call once a frame.
    void poll();

    // The script: the handler runs for every request of (main, sub); a later rule for the
    // same command replaces the earlier one.
    void on(uint16_t main, uint16_t sub, Handler handler);
    // Answers keep-alive asks (the default) or lets them go unanswered.
    void setAnswerKeepAlive(bool answer) { answerKeepAlive_ = answer; }
    // Accepts no new connection while false (they wait in the backlog).
    void setAccepting(bool accepting) { accepting_ = accepting; }

    // Every frame received, keep-alive included, in arrival order.
    const std::vector<ReceivedFrame>& received() const { return received_; }
    std::vector<ReceivedFrame> receivedOf(uint16_t main, uint16_t sub) const;
    std::size_t countOf(uint16_t main, uint16_t sub) const { return receivedOf(main, sub).size(); }
    void clearReceived() { received_.clear(); }

    // The refusal body both servers send (a failed logon, a failed request): `i32 code`, then
    // the text, given in UTF-8, in GB2312 with its closing zero.
    static std::vector<uint8_t> codeAndText(int32_t code, const std::string& utf8);

    std::size_t sessionCount() const { return sessions_.size(); }
    PeerSession* session(std::size_t index) const;
    PeerSession* lastSession() const;
    std::size_t openSessions() const;
    void dropAll();

protected:
    // Frames without a rule reach this; the default ignores them.
    virtual void onUnhandled(PeerSession& session, const ReceivedFrame& frame);
    // Runs at the end of every poll, after the sessions were read.
    virtual void onPolled() {}

private:
    friend class PeerSession;
    void deliver(PeerSession& session, framework::Frame& frame);
    void acceptPending();

    int listener_ = -1;
    uint16_t port_ = 0;
    bool answerKeepAlive_ = true;
    bool accepting_ = true;
    std::map<std::pair<uint16_t, uint16_t>, Handler> rules_;
    std::vector<std::unique_ptr<PeerSession>> sessions_;
    std::vector<ReceivedFrame> received_;
};

}  // namespace peers
