#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "fuzz/support/FuzzInput.h"
#include "peers/LoopbackServer.h"
#include "support/NetLoop.h"

namespace fuzzing {

// Plays the input's messages as the server: waits (a bounded number of frames) for the client
// to connect, sends every message on the first connection at once, lets the client take them
// in, and, when asked, closes the connection and lets the client see that too. False when the
// client never connected.
bool playServerScript(zktest::NetLoop& loop, peers::LoopbackServer& peer,
                      const std::vector<Message>& messages, bool closeAfter, int settleFrames);

// How many messages of each (main, sub) the client sent, keep-alive left out.
std::map<std::pair<uint16_t, uint16_t>, int> sentByClient(const peers::LoopbackServer& peer);

// Counts the input's messages of one command (of a body size, when given).
int countOf(const std::vector<Message>& messages, uint16_t main, uint16_t sub, int bodySize = -1);

}  // namespace fuzzing
