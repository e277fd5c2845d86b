#include "fuzz/support/PeerScript.h"

#include "platform/framework/NetProtocol.h"

namespace fuzzing {

bool playServerScript(zktest::NetLoop& loop, peers::LoopbackServer& peer,
                      const std::vector<Message>& messages, bool closeAfter, int settleFrames) {
    for (int frame = 0; frame < 10 && peer.sessionCount() == 0; ++frame) {
        loop.step();
    }
    if (peer.sessionCount() == 0) {
        return false;
    }
    peers::PeerSession* session = peer.session(0);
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
