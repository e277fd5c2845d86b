#pragma once

namespace engine {

// Runs the director's main loop in real time at its animation interval (60 frames a second)
// until the director has ended. For the program itself; tests step frames themselves.
class RealTimeDriver {
public:
    // Returns when the director has ended, or after `maxSeconds` when that is positive.
    void run(double maxSeconds = 0.0);
    // Asks a running driver to return after the current frame (callable from a frame).
    void requestStop() { stopRequested_ = true; }

private:
    bool stopRequested_ = false;
};

}  // namespace engine
