/*
 * Runs framed TCP connections from one frame hook. pollAll() walks a registry of delegates, and
 * each poll either reports a parked error, advances a connect, or reads, hands messages to the
 * listener, checks the reply time, sends keep-alives and flushes. The listener may close,
 * reconnect or destroy the delegate from inside a callback, so code that goes on afterwards checks
 * the shared alive flag before it touches a member. Errors met while sending are parked in
 * pendingError_ for the next poll.
 */
#include "platform/framework/NetworkDelegate.h"

#include <algorithm>
#include <cerrno>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/framework/NetProtocol.h"

namespace framework {

namespace {

// Live delegates in creation order. A delegate destroyed during a poll leaves a hole that
// the end of the pass removes, so the pass never touches a freed one. Never destroyed: the
// director's hooks may outlive the program's other statics.
struct Registry {
    std::vector<NetworkDelegate*> delegates;
    // Depth of pollAll() calls now running. Holes are removed only at depth 0, so a nested pass
    // cannot shift the entries under an outer one.
    int passes = 0;
    bool hookInstalled = false;
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// Lives inside the director's frame hook; when the director drops its hooks (a reset) the
// token goes with them and the next connection installs the hook again.
struct HookToken {
    HookToken() { registry().hookInstalled = true; }
    ~HookToken() { registry().hookInstalled = false; }
    HookToken(const HookToken&) = delete;
    HookToken& operator=(const HookToken&) = delete;
};

void ensurePollHook() {
    if (registry().hookInstalled) {
        return;
    }
    // std::function needs a copyable callable and HookToken is not one; through the shared pointer
    // all copies of the hook own one token, and the flag drops when the last copy goes.
    auto token = std::make_shared<HookToken>();
    engine::Director::getInstance()->addFrameHook(
        [token](double dt) { NetworkDelegate::pollAll(dt); });
}

constexpr std::size_t kReadChunk = 16384;
// Absorbs rounding in summed frame times: fifty frames of 0.1 s may add up to slightly less than
// 5.0 and still reach the limit.
constexpr double kTimeSlack = 1e-6;

}  // namespace

NetworkDelegate::NetworkDelegate(NetworkListener* listener)
    : listener_(listener), alive_(std::make_shared<bool>(true)) {
    registry().delegates.push_back(this);
    ensurePollHook();
}

// A poll further up the stack holds its own copy of the alive flag and learns from it that the
// object is gone. During a pass the slot is nulled, because erasing it would shift later entries
// and make pollAll() skip one.
NetworkDelegate::~NetworkDelegate() {
    *alive_ = false;
    socket_.close();
    auto& list = registry().delegates;
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end()) {
        if (registry().passes > 0) {
            *found = nullptr;
        } else {
            list.erase(found);
        }
    }
}

bool NetworkDelegate::connect(const std::string& host, uint16_t port) {
    if (state_ != State::Free) {
        return false;
    }
    ensurePollHook();
    // Drops a parked error and all bytes of the previous connection, which would otherwise be
    // decoded or sent as part of the new one.
    pendingError_ = 0;
    decoder_.reset();
    outgoing_.clear();
    sent_ = 0;
    if (!socket_.setTarget(host, port)) {
        ZK_LOGW("NetworkDelegate: no IPv4 address for the host");
        lastError_ = EHOSTUNREACH;
        return false;
    }
    if (!socket_.ccConnect()) {
        lastError_ = socket_.lastError();
        socket_.close();
        return false;
    }
    // Set even when the socket connected at once, so onNetLink() comes from a poll and not from
    // inside connect().
    state_ = State::Connecting;
    connectElapsed_ = 0.0;
    return true;
}

void NetworkDelegate::close() {
    socket_.close();
    state_ = State::Free;
    awaitingReply_ = false;
    replyElapsed_ = 0.0;
    pendingError_ = 0;
    outgoing_.clear();
    sent_ = 0;
    decoder_.reset();
}

void NetworkDelegate::awaitReply(bool waiting) {
    awaitingReply_ = waiting;
    replyElapsed_ = 0.0;
}

void NetworkDelegate::failOnNextPoll(int code) {
    ensurePollHook();
    close();
    // Stored after close(), which clears pendingError_. Until the poll reports it the state is
    // Free but isBusy() is true.
    pendingError_ = code;
}

bool NetworkDelegate::send(uint16_t main, uint16_t sub, const void* data, std::size_t size) {
    if (state_ != State::Connected) {
        return false;
    }
    std::vector<uint8_t> frame = encodeFrame(main, sub, data, size);
    if (frame.empty()) {
        ZK_LOGE("NetworkDelegate: message %u/%u of %zu bytes is over the frame bound or has no body",
                main, sub, size);
        return false;
    }
    // Overflow gives up the whole connection, not just this message. With 1,048,000 bytes waiting,
    // a 1,000-byte frame makes 1,049,000, over the bound of 1,048,576.
    if (queuedBytes() + frame.size() > kMaxQueuedBytes) {
        failOnNextPoll(NetError::kSendOverflow);
        return false;
    }
    outgoing_.insert(outgoing_.end(), frame.begin(), frame.end());
    // A write error in here still lets send() return true: the result means queued, not delivered,
    // and the error follows on the next poll.
    flush();
    return true;
}

void NetworkDelegate::poll(double dt) {
    auto alive = alive_;
    if (pendingError_ != 0) {
        const int code = pendingError_;
        // Cleared before the callback, so the listener can connect again or park a new error
        // without losing it.
        pendingError_ = 0;
        lastError_ = code;
        listener_->onNetError(code);
        return;
    }
    if (state_ == State::Connecting) {
        pollConnect(dt);
        return;
    }
    if (state_ != State::Connected) {
        return;
    }
    pollRead();
    // The flag is tested first because state_ is gone with a destroyed object. The reply watch
    // comes after the read, so a message that arrived this frame restarts the time before it is
    // judged.
    if (!*alive || state_ != State::Connected || !pollReplyWatch(dt)) {
        return;
    }
    pollKeepAlive(dt);
    if (state_ == State::Connected) {
        flush();
    }
}

void NetworkDelegate::pollConnect(double dt) {
    connectElapsed_ += dt;
    switch (socket_.pollConnected()) {
        case NQClientScoket::ConnectState::Connected:
            state_ = State::Connected;
            keepAliveElapsed_ = 0.0;
            listener_->onNetLink();
            return;
        case NQClientScoket::ConnectState::Failed:
            fail(socket_.lastError());
            return;
        case NQClientScoket::ConnectState::Pending:
            break;
    }
    // Checked after the socket, so a connect that completes in the very frame of the limit still
    // counts.
    if (connectElapsed_ + kTimeSlack >= kConnectTimeout) {
        socket_.disconnect();
        fail(NetError::kConnectTimeout);
    }
}

void NetworkDelegate::pollRead() {
    auto alive = alive_;
    uint8_t chunk[kReadChunk];
    bool peerClosed = false;
    int readError = 0;
    std::size_t readNow = 0;
    // The budget is tested before each read: 16 full chunks of 16,384 bytes reach 262,144, and
    // after shorter reads the last one may overshoot by up to 16,383.
    while (readNow < kReadBudget) {
        const int count = socket_.read(chunk, sizeof(chunk));
        if (count > 0) {
            decoder_.feed(chunk, static_cast<std::size_t>(count));
            readNow += static_cast<std::size_t>(count);
            continue;
        }
        if (count == 0) {
            peerClosed = true;
        } else if (count == NQClientScoket::kFailed) {
            readError = socket_.lastError();
        }
        break;
    }
    // What arrived before a close or an error is still handed on, all of it: it is bounded by
    // what was read.
    const bool ending = peerClosed || readError != 0;
    Frame frame;
    // An open connection leaves its 513th message for the next poll. An ending one ignores the
    // budget, because the close below resets the decoder and would lose the rest.
    for (std::size_t handed = 0; ending || handed < kMessageBudget; ++handed) {
        const FrameDecoder::Result result = decoder_.next(frame);
        if (result == FrameDecoder::Result::NeedMore) {
            break;
        }
        if (result == FrameDecoder::Result::Error) {
            ZK_LOGE("NetworkDelegate: frame length over the bound, closing");
            fail(NetError::kBadFrame);
            return;
        }
        if (!dispatch(frame) || !*alive || state_ != State::Connected) {
            return;
        }
    }
    if (readError != 0) {
        fail(readError);
    } else if (peerClosed) {
        shut();
    } else if (decoder_.buffered() > kMaxReceivedBytes) {
        ZK_LOGE("NetworkDelegate: %zu received bytes not handed on, closing", decoder_.buffered());
        fail(NetError::kReceiveOverflow);
    }
}

bool NetworkDelegate::dispatch(Frame& frame) {
    if (frame.main == keepalive::kMain) {
        if (frame.sub == keepalive::kSubAsk) {
            // Answered here without asking the listener. Keep-alives leave replyElapsed_ alone, so
            // a peer that sends nothing else still runs into the reply time-out.
            send(keepalive::kMain, keepalive::kSubAnswer, nullptr, 0);
        }
        listener_->onNetHeartbeat();
        return true;
    }
    auto alive = alive_;
    // Restarted before the callback, so a listener that arms or disarms the watch there has the
    // last word.
    replyElapsed_ = 0.0;
    if (!listener_->onNetMessage(frame.main, frame.sub, frame.body.data(), frame.body.size())) {
        // The listener may have destroyed this connection before refusing.
        if (*alive) {
            ZK_LOGW("NetworkDelegate: message %u/%u refused, closing", frame.main, frame.sub);
            shut();
        }
        return false;
    }
    return true;
}

bool NetworkDelegate::pollReplyWatch(double dt) {
    if (!awaitingReply_) {
        return true;
    }
    replyElapsed_ += dt;
    if (replyElapsed_ + kTimeSlack < kReplyTimeout) {
        return true;
    }
    ZK_LOGW("NetworkDelegate: no reply within %.0f s, closing", kReplyTimeout);
    socket_.disconnect();
    fail(NetError::kConnectTimeout);
    return false;
}

void NetworkDelegate::pollKeepAlive(double dt) {
    keepAliveElapsed_ += dt;
    if (keepAliveElapsed_ + kTimeSlack >= kKeepAliveInterval) {
        // Set to zero, not reduced by the interval, so one long frame of 7 s sends a single ask
        // instead of a burst.
        keepAliveElapsed_ = 0.0;
        send(keepalive::kMain, keepalive::kSubAsk, nullptr, 0);
    }
}

// sent_ marks how far the buffer has been written. If the socket takes 60 of 100 bytes, the next
// write starts at byte 60; the buffer is emptied only once everything has left.
void NetworkDelegate::flush() {
    while (sent_ < outgoing_.size()) {
        const int count = socket_.write(outgoing_.data() + sent_, outgoing_.size() - sent_);
        if (count == NQClientScoket::kWouldBlock) {
            break;
        }
        if (count == NQClientScoket::kFailed) {
            // Reported from the poll, never from inside a send.
            failOnNextPoll(socket_.lastError());
            return;
        }
        sent_ += static_cast<std::size_t>(count);
    }
    if (sent_ == outgoing_.size()) {
        outgoing_.clear();
        sent_ = 0;
    }
}

// Closes first, so the listener finds the state Free and may connect again at once. The callback
// must stay last, as it may destroy this object; shut() keeps the same order.
void NetworkDelegate::fail(int code) {
    close();
    lastError_ = code;
    listener_->onNetError(code);
}

void NetworkDelegate::shut() {
    close();
    listener_->onNetShut();
}

void NetworkDelegate::pollAll(double dt) {
    Registry& reg = registry();
    ++reg.passes;
    // Fixed before the loop: delegates created in a callback wait for the next pass. Indexing
    // stays valid when such an addition reallocates the vector, where an iterator would not.
    const std::size_t count = reg.delegates.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (NetworkDelegate* delegate = reg.delegates[i]) {
            delegate->poll(dt);
        }
    }
    if (--reg.passes == 0) {
        std::erase(reg.delegates, nullptr);
    }
}

std::size_t NetworkDelegate::liveCount() {
    const auto& list = registry().delegates;
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.end(), [](auto* d) { return d != nullptr; }));
}

}  // namespace framework
