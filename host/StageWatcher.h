#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The stages of a run, in order. Each frame the watcher asks whether the next stage has been
// reached; once it has, and has stood for its settle time (what a player takes to look at the
// screen), its line is printed, the screen captured into the output folder and its follow-up
// action run. A stage not reached within its time-out (from the stage before it) fails the run.
namespace host {

struct Stage {
    Stage(std::string stageName, std::function<bool()> isReached, std::function<std::string()> lineText,
          double timeout, double settle)
        : name(std::move(stageName)),
          reached(std::move(isReached)),
          line(std::move(lineText)),
          timeoutSeconds(timeout),
          settleSeconds(settle) {}

    std::string name;                    // file-name part: "game-1-dealt"
    std::function<bool()> reached;
    std::function<std::string()> line;   // the progress line, read once the stage stood
    double timeoutSeconds;
    double settleSeconds;
    // When set, the capture also waits (a while at most) until the screen has come to rest.
    std::function<bool()> steady;
    std::function<void()> prepare;       // once when reached, before the settle
    std::function<void()> then;          // after the capture
};

struct Capture {
    std::string file;     // relative to the output folder
    std::string caption;
};

class StageWatcher {
public:
    StageWatcher(std::string outFolder, std::function<void(const std::string&)> print);

    void add(Stage stage) { stages_.push_back(std::move(stage)); }
    // Checks the next stage at the time `now` (seconds on the run's clock).
    void update(double now);

    bool done() const { return next_ >= stages_.size(); }
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Fails the run at the stage under way.
    void fail(const std::string& what);
    void stall(double seconds);
    // True while a stage was reached and is settling: the player is looking, not touching.
    bool settling() const { return !done() && reachedAt_ >= 0.0; }
    // The stage under way (the next one not yet passed), for messages.
    std::string currentStage() const;

    const std::vector<Capture>& captures() const { return captures_; }
    // Real seconds spent drawing and writing captures: the host's own time, not the app's.
    double captureSeconds() const { return captureSeconds_; }
    // Writes index.html into the output folder: every capture in order with its caption.
    bool writeIndex(const std::string& title) const;

private:
    void pass(double now);

    std::string outFolder_;
    std::function<void(const std::string&)> print_;
    std::vector<Stage> stages_;
    std::size_t next_ = 0;
    double since_ = 0.0;
    double reachedAt_ = -1.0;
    std::string failure_;
    std::vector<Capture> captures_;
    double captureSeconds_ = 0.0;
};

}  // namespace host
