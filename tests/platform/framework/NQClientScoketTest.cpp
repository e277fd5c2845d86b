/*
 * Exercises the client socket wrapper on real loopback connections. The usual path is setTarget,
 * then ccConnect, which makes the socket itself if ccInit was not called, then pollConnected until
 * it stops answering Pending. The remaining tests cover what happens around that path: opening
 * twice, connecting twice, writing to a peer that has gone, and setting a target address.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <filesystem>

#include "platform/framework/NQClientScoket.h"
#include "peers/LoopbackServer.h"

namespace {

// Asks the kernel instead of the wrapper. noDelay starts at 0, so a getsockopt call that fails on
// a bad descriptor makes the result false.
bool nonBlockingWithoutNagle(int descriptor) {
    int noDelay = 0;
    socklen_t length = sizeof(noDelay);
    ::getsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length);
    return (::fcntl(descriptor, F_GETFL, 0) & O_NONBLOCK) != 0 && noDelay == 1;
}

// Linux lists a process's open descriptors in this directory. The listing itself holds one open
// while it counts, so compare two results with each other and don't read one as an exact number.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(NQClientScoket, InitMakesANonBlockingSocketWithoutNagleAndReplacesAnOpenOne) {
    NQClientScoket socket;
    EXPECT_FALSE(socket.isValid());
    const std::size_t before = openDescriptors();
    ASSERT_TRUE(socket.ccInit());
    EXPECT_TRUE(nonBlockingWithoutNagle(socket.descriptor()));
    ASSERT_TRUE(socket.ccInit());
    // Exactly one more than before, although ccInit ran twice: the second call must close the
    // first socket.
    EXPECT_EQ(openDescriptors(), before + 1) << "the first socket was left open";
    EXPECT_TRUE(nonBlockingWithoutNagle(socket.descriptor()));
    socket.close();
    EXPECT_EQ(socket.descriptor(), -1);
    EXPECT_EQ(openDescriptors(), before);
}

TEST(NQClientScoket, ConnectWithoutInitMakesTheSocketAndCountsAPendingConnectAsStarted) {
    peers::LoopbackServer peer;
    ASSERT_TRUE(peer.start());
    NQClientScoket socket;
    ASSERT_TRUE(socket.setTarget("127.0.0.1", peer.port()));
    // The socket is non-blocking, so true means that the connect has started; whether it succeeded
    // is learned from pollConnected.
    EXPECT_TRUE(socket.ccConnect());
    EXPECT_TRUE(socket.isValid());
    NQClientScoket::ConnectState state = NQClientScoket::ConnectState::Pending;
    for (int i = 0; i < 100 && state == NQClientScoket::ConnectState::Pending; ++i) {
        state = socket.pollConnected();
    }
    EXPECT_EQ(state, NQClientScoket::ConnectState::Connected);
    // Connecting a socket that already stands fails at once (the first repeat may still
    // report the completed connect) and leaves the socket open.
    bool repeated = true;
    for (int i = 0; i < 3 && repeated; ++i) {
        repeated = socket.ccConnect();
    }
    EXPECT_FALSE(repeated);
    EXPECT_EQ(socket.lastError(), EISCONN);
    EXPECT_TRUE(socket.isValid());
}

TEST(NQClientScoket, WritesToAClosedPeerFailWithoutRaisingSigpipe) {
    peers::LoopbackServer peer;
    ASSERT_TRUE(peer.start());
    NQClientScoket socket;
    ASSERT_TRUE(socket.setTarget("127.0.0.1", peer.port()));
    ASSERT_TRUE(socket.ccConnect());
    while (socket.pollConnected() == NQClientScoket::ConnectState::Pending) {
    }
    // Lets the peer accept the connection; lastSession() is needed to drop it from the other side.
    peer.poll();
    ASSERT_NE(peer.lastSession(), nullptr);
    peer.lastSession()->drop();
    const char bytes[512] = {};
    int result = 0;
    // One write is not enough: the first after the peer's close can still succeed, because the
    // kernel merely takes the bytes. The peer's reset comes back later and makes a following write
    // fail, with EPIPE or ECONNRESET depending on timing.
    for (int i = 0; i < 50 && result != NQClientScoket::kFailed; ++i) {
        result = socket.write(bytes, sizeof(bytes));  // a SIGPIPE would end the test program
    }
    EXPECT_EQ(result, NQClientScoket::kFailed);
    EXPECT_TRUE(socket.lastError() == EPIPE || socket.lastError() == ECONNRESET);
}

TEST(NQClientScoket, TargetTakesDottedAddressesAndRejectsAnEmptyOne) {
    // Host names are resolved too; no test looks one up, since that would leave the machine.
    NQClientScoket socket;
    EXPECT_TRUE(socket.setTarget("127.0.0.1", 9000));
    // The port is stored in network byte order, as sockaddr_in demands, so it is turned back
    // before the comparison.
    EXPECT_EQ(ntohs(socket.target().sin_port), 9000);
    EXPECT_FALSE(socket.setTarget("", 9000));
}

}  // namespace
