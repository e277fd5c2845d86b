/*
 * Runs the server side of a harness over a loopback server that outlives a single input.
 * ReusedServer::next() must come before each input, because it drops the old connections and marks
 * where the new input's sessions start; playServerScript then sends on the first session after
 * that mark.
 */
#include "fuzz/support/PeerScript.h"

#include <cstdio>
#include <cstdlib>

#include "fuzz/support/FuzzChecks.h"
#include "platform/framework/NetProtocol.h"

namespace fuzzing {

namespace {
constexpr std::size_t kInputsPerServer = 256;
}

peers::LoopbackServer& ReusedServer::next() {
    // The count rises only when a server exists, since the left test ends the condition first. The
    // first call thus leaves uses_ at 0, and the server is replaced when uses_ reaches 256, 512
    // and so on.
    if (!server_ || ++uses_ % kInputsPerServer == 0) {
        server_.reset();
        server_ = std::make_unique<peers::LoopbackServer>();
        if (!server_->start()) {
            fail(__FILE__, "the loopback server did not start");
        }
    }
    server_->dropAll();
    server_->clearReceived();
    // Sessions of earlier inputs stay in the server's count, so this input's are counted from
    // here: a mark of 5 and a count of 6 make one.
    firstSession_ = server_->sessionCount();
    return *server_;
}

std::size_t ReusedServer::sessions() const {
    return server_ ? server_->sessionCount() - firstSession_ : 0;
}

bool playServerScript(zktest::NetLoop& loop, ReusedServer& server,
                      const std::vector<Message>& messages, bool closeAfter, int settleFrames) {
    if (!loop.runUntil([&] { return server.sessions() != 0; }, 10)) {
        return false;
    }
    peers::PeerSession* session = server.current().session(server.firstSession());
    for (const Message& message : messages) {
        session->send(message.main, message.sub, message.body);
    }
    loop.run(settleFrames);
    if (closeAfter && session->isOpen()) {
        session->drop();
        loop.run(settleFrames);
    }
    return true;
}

std::map<std::pair<uint16_t, uint16_t>, int> sentByClient(const peers::LoopbackServer& peer) {
    std::map<std::pair<uint16_t, uint16_t>, int> counts;
    for (const peers::ReceivedFrame& frame : peer.received()) {
        if (frame.main != framework::keepalive::kMain) {
            ++counts[{frame.main, frame.sub}];
        }
    }
    return counts;
}

void printSentByClient(const peers::LoopbackServer& peer) {
    if (!fuzzing::logWanted()) {
        return;
    }
    for (const auto& [command, count] : sentByClient(peer)) {
        std::fprintf(stderr, "fuzz: the client sent %u/%u x%d\n", command.first, command.second,
                     count);
    }
}

int countOf(const std::vector<Message>& messages, uint16_t main, uint16_t sub, int bodySize) {
    int count = 0;
    for (const Message& message : messages) {
        if (message.main == main && message.sub == sub &&
            (bodySize < 0 || message.body.size() == static_cast<std::size_t>(bodySize))) {
            ++count;
        }
    }
    return count;
}

}  // namespace fuzzing
