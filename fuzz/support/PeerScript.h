#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "fuzz/support/FuzzInput.h"
#include "peers/LoopbackServer.h"
#include "support/NetLoop.h"

namespace fuzzing {

// One loopback server kept over many inputs: a listening port bound anew for every input soon
// costs more than the input (the kernel searches past every connection still in TIME_WAIT).
// It is made again now and then, so the sessions it keeps stay few.
class ReusedServer {
public:
    // The server for the next input: the earlier input's connections closed, nothing received.
    peers::LoopbackServer& next();
    // The server of the input that runs now (after next()).
    peers::LoopbackServer& current() { return *server_; }
    // The index of this input's first session.
    std::size_t firstSession() const { return firstSession_; }
    // Sessions this input opened.
    std::size_t sessions() const;

private:
    std::unique_ptr<peers::LoopbackServer> server_;
    std::size_t uses_ = 0;
    std::size_t firstSession_ = 0;
};

// Plays the input's messages as the server: waits (a bounded number of frames) for the client
// to connect, sends every message on this input's first connection at once, lets the client
// take them in, and, when asked, closes the connection and lets the client see that too. False
// when the client never connected.
bool playServerScript(zktest::NetLoop& loop, ReusedServer& server,
                      const std::vector<Message>& messages, bool closeAfter, int settleFrames);

// How many messages of each (main, sub) the client sent, keep-alive left out.
std::map<std::pair<uint16_t, uint16_t>, int> sentByClient(const peers::LoopbackServer& peer);

// With ZK_FUZZ_LOG=1, prints what the client sent (for reading a saved input's run).
void printSentByClient(const peers::LoopbackServer& peer);

// Counts the input's messages of one command (of a body size, when given).
int countOf(const std::vector<Message>& messages, uint16_t main, uint16_t sub, int bodySize = -1);

}  // namespace fuzzing
