#pragma once

#include <cstddef>
#include <string>

namespace engine {
class Node;
}

// What every harness needs around the system: a quiet log, a scratch folder, and the checks
// that stop the run on a broken invariant (libFuzzer then keeps the input as a crash).
namespace fuzzing {

// Prints what broke and aborts.
[[noreturn]] void fail(const char* where, const std::string& what);

// Log lines cost more than the code they describe; ZK_FUZZ_LOG=1 keeps them.
void quietLog();
// ZK_FUZZ_LOG=1 is set: the system's log lines and the harness's trace are wanted.
bool logWanted();

// A folder of this process's own under the system's temporary folder, made once.
const std::string& scratchFolder();
// Writes `size` bytes to `path`, replacing the file; false when it cannot.
bool writeFile(const std::string& path, const void* data, std::size_t size);
std::string readFile(const std::string& path);

// The tree below `root` is consistent: every child names its parent, no node appears twice,
// the depth stays within `maxDepth`, and the children are in drawing order.
void checkTree(const engine::Node* root, int maxDepth);

}  // namespace fuzzing

#define FUZZ_CHECK(condition, what)                          \
    do {                                                     \
        if (!(condition)) {                                  \
            ::fuzzing::fail(__FILE__ ":" ZK_FUZZ_STR(__LINE__), what); \
        }                                                    \
    } while (0)
#define ZK_FUZZ_STR2(x) #x
#define ZK_FUZZ_STR(x) ZK_FUZZ_STR2(x)
