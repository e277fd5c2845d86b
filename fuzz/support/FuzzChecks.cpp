/*
 * Gives the harnesses their checks and their surroundings: a failed check prints to stderr and
 * aborts, the log is silenced unless the environment asks for it, and files go to one folder per
 * process. checkTree walks the graph depth first through checkNode, which shares one set of
 * visited nodes over the whole walk.
 */
#include "fuzz/support/FuzzChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace fuzzing {
namespace {

void checkNode(const engine::Node* node, int depth, int maxDepth,
               std::set<const engine::Node*>& seen) {
    FUZZ_CHECK(depth <= maxDepth, "scene graph deeper than the bound");
    // The set holds addresses, so a node reached by two paths fails here, and so does a cycle,
    // before its children are walked again.
    FUZZ_CHECK(seen.insert(node).second, "a node appears twice in the scene graph");
    int previousZ = 0;
    bool first = true;
    for (const engine::Node* child : node->getChildren()) {
        FUZZ_CHECK(child != nullptr, "a null child");
        FUZZ_CHECK(child->getParent() == node, "a child that names another parent");
        // Equal orders pass: 0, 0, 2 is accepted and 0, 2, 1 is not. The first child has nothing
        // to be compared with, and its order may be negative.
        FUZZ_CHECK(first || child->getLocalZOrder() >= previousZ, "children out of drawing order");
        first = false;
        previousZ = child->getLocalZOrder();
        checkNode(child, depth + 1, maxDepth, seen);
    }
}

}  // namespace

// The sanitizers' settings for every harness, so that a run by hand stops where CI would.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

void fail(const char* where, const std::string& what) {
    std::fprintf(stderr, "\n*** fuzz invariant broken at %s: %s\n", where, what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool logWanted() {
    static const bool wanted = [] {
        const char* log = std::getenv("ZK_FUZZ_LOG");
        return log != nullptr && log[0] == '1';
    }();
    return wanted;
}

void quietLog() {
    if (!logWanted()) {
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
    }
}

const std::string& scratchFolder() {
    // Never destroyed: the exit handler below removes the folder after static objects are gone.
    static const std::string& folder = *new std::string([] {
        // Memory-backed when the machine has it: the settings store syncs every file it writes.
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR gives /tmp, while an unset one may still be changed to /dev/shm below.
        std::string folder = base != nullptr && base[0] != '\0' ? base : "/tmp";
        if (base == nullptr && access("/dev/shm", W_OK) == 0) {
            folder = "/dev/shm";
        }
        std::string pattern = folder + "/zkfuzz-XXXXXX";
        // mkdtemp writes the name it chose over the X characters in place, so pattern is the real
        // path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            fail(__FILE__, "cannot make a scratch folder");
        }
        return pattern;
    }());
    // A static initializer runs once, so repeated calls register one exit handler.
    static const bool cleanup = std::atexit([] { std::filesystem::remove_all(folder); }) == 0;
    (void)cleanup;
    return folder;
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void checkTree(const engine::Node* root, int maxDepth) {
    if (root == nullptr) {
        return;
    }
    std::set<const engine::Node*> seen;
    checkNode(root, 0, maxDepth, seen);
}

}  // namespace fuzzing
