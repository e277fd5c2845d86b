#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class ManualClock;
}
namespace peers {
class LoopbackServer;
}

// Runs the app's frames for the host program, on the virtual clock (frames of 1/60 s as fast
// as the machine goes, the time of day moved by each frame) or on the real clock (60 frames a
// second). The embedded peers are polled before and after every frame, on this thread, as the
// tests do. While outside work is under way (a web answer, the start-up loader) the virtual
// clock keeps real pace, so it never outruns what it waits for.
namespace host {

class FrameDriver {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    explicit FrameDriver(bool realTime);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    void addPeer(peers::LoopbackServer& peer) { peers_.push_back(&peer); }
    void setOutsideWork(std::function<bool()> pending) { outsideWork_ = std::move(pending); }
    // Names the busiest frame's place (the stage under way).
    void setPlace(std::string place) { place_ = std::move(place); }

    // One frame of the app.
    void step();
    // Seconds on the run's clock since the driver was made.
    double elapsed() const { return elapsed_; }
    bool realTime() const { return realTime_; }

    uint64_t frames() const { return frames_; }
    double busiestFrameSeconds() const { return busiest_; }
    uint64_t busiestFrame() const { return busiestFrame_; }
    const std::string& busiestPlace() const { return busiestPlace_; }

private:
    void pollPeers();
    double nextDelta();

    bool realTime_;
    std::shared_ptr<engine::ManualClock> clock_;
    std::vector<peers::LoopbackServer*> peers_;
    std::function<bool()> outsideWork_;
    std::chrono::steady_clock::time_point lastFrame_;
    double elapsed_ = 0.0;
    uint64_t frames_ = 0;
    double busiest_ = 0.0;
    uint64_t busiestFrame_ = 0;
    std::string place_;
    std::string busiestPlace_;
};

}  // namespace host
