#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/FrameDriver.h"
#include "host/LoopbackWorld.h"
#include "host/MatchPilot.h"
#include "host/ScriptOverlay.h"
#include "host/StageWatcher.h"

// The default run: the app against the loopback world, from the launch through every game of
// the match script to the summary and back to the lobby, a line and a capture per stage.
namespace host {

struct RunFigures {
    double launchToLoginSeconds = 0.0;   // real time from the app's launch, captures left out
    double startToLoginSeconds = 0.0;    // the same from the program's start, the peers' set-up in
    double cpuSeconds = 0.0;
    double busiestFrameSeconds = 0.0;
    std::string busiestFramePlace;
    uint64_t frames = 0;
    double clockSeconds = 0.0;          // on the run's clock
    double peakResidentMegabytes = 0.0;
};

class MatchRun : public FrameWaiter {
public:
    using Print = std::function<void(const std::string&)>;

    MatchRun(peers::MatchScript script, bool realTime, std::string outFolder, Print print,
             std::chrono::steady_clock::time_point programStart);
    ~MatchRun() override;

    // 0 when the whole match was played to its end; otherwise 1 with `error` naming the stage.
    int run(std::string& error);
    const RunFigures& figures() const { return figures_; }
    const StageWatcher& stages() const { return watcher_; }

    bool waitFor(const std::function<bool()>& ready, double seconds) override;
    void frame() override { step(); }

private:
    void step();
    void makeDueMoves();
    void buildStages();
    void addLobbyStages();
    void addGameStages(int game);
    void addEndStages();
    void chooseRoomRules();
    std::string gameEndLine(int game) const;
    std::string summaryLine() const;
    void collectFigures();

    LoopbackWorld world_;
    ScriptOverlay overlay_;
    FrameDriver driver_;
    StageWatcher watcher_;
    MatchPilot pilot_;
    std::chrono::steady_clock::time_point programStart_;
    std::chrono::steady_clock::time_point launchedAt_;
    bool makingMove_ = false;
    RunFigures figures_;
};

}  // namespace host
