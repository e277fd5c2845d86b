#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/FrameCodec.h"
#include "platform/framework/NQClientScoket.h"

namespace framework {

// Error codes that the channel reports besides the system's socket error numbers.
namespace NetError {
inline constexpr int kConnectTimeout = 10;  // no connection within 5 s, or no reply within 10 s
inline constexpr int kBadFrame = 1001;      // a frame header announced a body over the bound
inline constexpr int kBadMessage = 1002;    // a platform message whose body does not parse
inline constexpr int kSendOverflow = 1003;  // the peer stopped reading and the queue filled
inline constexpr int kReceiveOverflow = 1004;  // the peer sent faster than the client decodes
// The plaza logon's own: the connection closed (by the plaza, or on a refused reply) before the
// logon or registration was answered.
inline constexpr int kClosedBeforeAnswer = 1005;
}  // namespace NetError

// What a connection reports, on the main thread, from inside the frame's network poll.
class NetworkListener {
public:
    virtual ~NetworkListener() = default;
    virtual void onNetLink() = 0;
    // false refuses the message: the connection is closed and a shut is reported.
    virtual bool onNetMessage(uint16_t main, uint16_t sub, uint8_t* data, std::size_t size) = 0;
    // The peer closed, or a refused message closed the connection.
    virtual void onNetShut() = 0;
    // The connect failed or timed out (code 10), or the connection broke; it is closed.
    virtual void onNetError(int code) = 0;
    // A keep-alive arrived.
    virtual void onNetHeartbeat() {}
};

// One framed TCP connection, driven by a poll with zero wait every frame and timed by the
// frames' time, never by the wall clock. A close asked for by the owner reports nothing.
class NetworkDelegate {
public:
    enum class State { Free, Connecting, Connected };

    static constexpr double kConnectTimeout = 5.0;
    static constexpr double kKeepAliveInterval = 3.0;
    static constexpr double kReplyTimeout = 10.0;
    static constexpr std::size_t kMaxQueuedBytes = 1 << 20;
    // What one frame's poll takes in: at most this many bytes read and messages handed on, so
    // a flooding peer cannot stall the frame; TCP holds the rest back until the next frame.
    static constexpr std::size_t kReadBudget = 256 * 1024;
    static constexpr std::size_t kMessageBudget = 512;
    // Received bytes not yet handed on; a peer that keeps it above this (a flood of tiny
    // messages) is closed with kReceiveOverflow.
    static constexpr std::size_t kMaxReceivedBytes = 1 << 20;

    explicit NetworkDelegate(NetworkListener* listener);
    ~NetworkDelegate();
    NetworkDelegate(const NetworkDelegate&) = delete;
    NetworkDelegate& operator=(const NetworkDelegate&) = delete;

    // Starts a connect. False when already connecting or connected, or when the connect failed
    // at once (lastError() tells why); nothing is reported then.
    bool connect(const std::string& host, uint16_t port);
    void close();
    // Queues one frame and writes what the socket takes now; the rest leaves on later polls.
    bool send(uint16_t main, uint16_t sub, const void* data, std::size_t size);
    // Reports `code` as an error on the next poll (for a connect that failed at once).
    void failOnNextPoll(int code);
    // While the owner waits for a reply: a connection on which no message (keep-alive aside)
    // arrives for kReplyTimeout of frame time is closed and reported as error 10, as a connect
    // that never completes is; each message restarts the time. Arming restarts it too; a
    // close disarms.
    void awaitReply(bool waiting);
    bool awaitsReply() const { return awaitingReply_; }

    void poll(double dt);
    State state() const { return state_; }
    bool isConnected() const { return state_ == State::Connected; }
    bool isBusy() const { return state_ != State::Free || pendingError_ != 0; }
    int lastError() const { return lastError_; }
    std::size_t queuedBytes() const { return outgoing_.size() - sent_; }
    std::size_t receivedBytes() const { return decoder_.buffered(); }
    // The open descriptor, -1 when none (tests tune its buffers).
    int descriptor() const { return socket_.descriptor(); }

    // Polls every live connection. Runs from the director's frame hooks once a frame; the
    // first connection installs the hook (again after a director reset).
    static void pollAll(double dt);
    static std::size_t liveCount();

private:
    void pollConnect(double dt);
    void pollRead();
    bool dispatch(Frame& frame);
    void pollKeepAlive(double dt);
    // False when the reply time-out closed the connection.
    bool pollReplyWatch(double dt);
    void flush();
    void fail(int code);
    void shut();

    NetworkListener* listener_;
    NQClientScoket socket_;
    FrameDecoder decoder_;
    State state_ = State::Free;
    double connectElapsed_ = 0.0;
    double keepAliveElapsed_ = 0.0;
    bool awaitingReply_ = false;
    double replyElapsed_ = 0.0;
    std::vector<uint8_t> outgoing_;
    std::size_t sent_ = 0;
    int pendingError_ = 0;
    int lastError_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace framework
