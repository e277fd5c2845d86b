#pragma once

// Runs the host program as a child process, as a user runs it from a shell: its output and
// its exit status are what the tests look at.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace hosttest {

// A folder of the test's own, gone with it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zkhost-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

// The child's lines so far, its exit status once it has ended (-1 while it runs, or when a
// signal ended it).
class ProgramRun {
public:
    explicit ProgramRun(const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<std::string> words{ZKCLIENT_PATH};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ZKCLIENT_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~ProgramRun() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
        if (err_ >= 0) {
            close(err_);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads what the child wrote until the condition holds or the child ended; false when the
    // seconds passed first. `between` runs after every read (a peer's poll).
    bool readUntil(const std::function<bool()>& condition, double seconds,
                   const std::function<void()>& between = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (ended_ || std::chrono::steady_clock::now() > end) {
                return condition();
            }
            readSome(10);
            if (between) {
                between();
            }
            reap();
        }
        return true;
    }
    // Runs the child to its end (killed after the seconds); the exit status, -1 for a signal.
    int finish(double seconds) {
        readUntil([this] { return ended_; }, seconds);
        if (!ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            ended_ = true;
        }
        readSome(0);
        return status_;
    }
    void signal(int number) { kill(pid_, number); }

    const std::string& out() const { return outText_; }
    const std::string& err() const { return errText_; }
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream stream(outText_);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    void readSome(int waitMs) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (::poll(fds, 2, waitMs) <= 0) {
            return;
        }
        char buffer[4096];
        for (pollfd& fd : fds) {
            if ((fd.revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            const ssize_t got = read(fd.fd, buffer, sizeof buffer);
            if (got > 0) {
                (fd.fd == out_ ? outText_ : errText_).append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    void reap() {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            // What the child wrote last.
            for (int i = 0; i < 100; ++i) {
                const std::size_t before = outText_.size() + errText_.size();
                readSome(0);
                if (outText_.size() + errText_.size() == before) {
                    break;
                }
            }
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool ended_ = false;
    int status_ = -1;
    std::string outText_;
    std::string errText_;
};

}  // namespace hosttest
