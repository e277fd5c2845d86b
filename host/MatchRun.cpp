/*
 * Plays a whole match script through the app's own screens and records a stage for each point
 * worth seeing. run() starts the loopback peers, lists the expected stages from the script and
 * launches the app, then calls step() until the watcher is done or has failed. Each step advances
 * the driver, updates the watcher and then hands due local moves to the pilot. The pilot waits by
 * calling back into waitFor(), which runs further steps, so step() is re-entered and makingMove_
 * keeps a second move from starting inside the first.
 */
#include "host/MatchRun.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "platform/engine/Scene.h"
#include "platform/framework/GlobalUserInfo.h"
#include "platform/framework/NetProtocol.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WidgetFind.h"
#include "peers/GameRecords.h"
#include "peers/MatchPlayer.h"
#include "host/OpeningStages.h"
#include "host/Screens.h"
#include "shell/AppDelegate.h"
#include "shell/StartScene.h"
#include "shell/ZKPrivateScenceZK.h"
#include "shell/ZKScenceManager.h"
#include "table/ZKMJGameScence.h"

namespace host {
namespace {

namespace room = framework::room;
using screens::shownLobbyScene;
using screens::shownTable;
using screens::textOf;

// Allowed for each stage before the first game, on its own.
constexpr double kLobbyTimeout = 60.0;
// From one stage of a game to the next: the longest game end (19 xing cards, the left cards,
// the result) and a reconnect fit well inside.
constexpr double kGameTimeout = 300.0;
constexpr double kLookSeconds = 0.5;
// At the table a player looks a little longer, long enough for the short pictures of an action
// (0.9 s: the banker's mark after the deal, a pao, a wei) to have played.
constexpr double kPlayLookSeconds = 1.0;
constexpr double kResultLookSeconds = 1.0;
// The table fades in over a second when it takes the stage.
constexpr double kTableLookSeconds = 1.3;
// The last stage can be reached before the script has run its last steps; this is how long those
// may still take.
constexpr double kMatchEndWaitSeconds = 30.0;

// The rule boxes of the create page: the bit each stands for.
struct RuleBox {
    const char* name;
    uint32_t bit;
};
// A script's rules are the sum of such bits: 0x012 asks for cb15Hu (0x002) and cbZimoDouble
// (0x010) and for every other box to be off.
constexpr RuleBox kRuleBoxes[] = {{"cb10Hu", 0x001},      {"cb15Hu", 0x002},    {"cb3HuEach", 0x004},
                                  {"cb5HuEach", 0x008},   {"cbZimoDouble", 0x010}, {"cbZimoAdd1", 0x020},
                                  {"cbTop", 0x040},       {"cbMiddle", 0x080},  {"cbButtom", 0x100}};
struct GameCountBox {
    const char* name;
    uint32_t games;
};
// Must stay in ascending order, because chooseRoomRules() takes the first box that is large
// enough.
constexpr GameCountBox kGameCountBoxes[] = {{"cb5Ju", 5},   {"cb10Ju", 10}, {"cb20Ju", 20},
                                            {"cb30Ju", 30}, {"cb40Ju", 40}, {"cb50ju", 50}};

bool isSend(const peers::ScriptStep& step, uint16_t main, uint16_t sub) {
    if (step.kind != peers::ScriptStep::Kind::Send) {
        return false;
    }
    // One step can send several frames together, so a single match among them is enough.
    for (const peers::OutgoingFrame& frame : step.frames) {
        if (frame.main == main && frame.sub == sub) {
            return true;
        }
    }
    return false;
}

bool isLocal(const peers::ScriptStep& step, peers::LocalMove::Kind kind) {
    return step.kind == peers::ScriptStep::Kind::Local && step.move.kind == kind;
}

std::string signedNumber(const std::string& text) {
    // Gives "+12" for "12" and leaves "-5", "+3", "0" and an empty text as they are.
    return !text.empty() && text[0] != '-' && text[0] != '+' && text != "0" ? "+" + text : text;
}

// The three rows of a result or summary layer: "name score, ...".
std::string scoresOf(const engine::Node* layer) {
    std::string scores;
    for (int i = 0; i < 3; ++i) {
        const engine::Node* row = ui::seekByName(layer, "player_" + std::to_string(i));
        // A missing or hidden row is left out and the separator depends on what is already
        // written, so two shown rows still read "A +12, B -12".
        if (row == nullptr || !row->isVisible()) {
            continue;
        }
        scores += (scores.empty() ? "" : ", ") + textOf(row, "name") + " " + signedNumber(textOf(row, "score"));
    }
    return scores;
}

engine::Node* resultLayer() {
    ZKMJGameScence* table = shownTable();
    engine::Node* result = table ? table->getChildByName(ZKMJGameScence::kWinLayerName) : nullptr;
    // The ok button must be visible too: until then the result is not treated as shown, so the
    // stage is reached when the player could also close it.
    return screens::visible(result) && screens::visible(ui::seekByName(result, "ok")) ? result : nullptr;
}

engine::Node* summaryLayer() {
    ZKMJGameScence* table = shownTable();
    engine::Node* summary = table ? table->getChildByTag(ZKMJGameScence::kMatchSummaryTag) : nullptr;
    return screens::visible(summary) ? summary : nullptr;
}

// A visible panel with no rows in it does not count as open, since there would be nothing to
// choose.
bool rowsOpen(const engine::Node* panel) {
    return screens::visible(panel) && !MatchPilot::choiceRows(panel).empty();
}

bool isDealFinished(const peers::ScriptStep& step) {
    return step.kind == peers::ScriptStep::Kind::Expect && step.expected.main == room::kMainGame &&
           step.expected.sub == peers::game::kSubDealFinished;
}

bool chiRowsShown() { return shownTable() && rowsOpen(shownTable()->m_pSelectChiBg); }
bool luoRowsShown() { return shownTable() && rowsOpen(shownTable()->m_pSelectLuoBg.get()); }
bool passOffered() {
    return shownTable() && screens::visible(ui::seekByName(shownTable()->m_pRootNode, "btnGuo"));
}
bool voteAsked() { return shownTable() && screens::visible(shownTable()->m_pBtnReject); }

// A stage at the table whose line is known beforehand.
Stage tableStage(std::string name, std::function<bool()> reached, std::string line) {
    // The line is copied into the lambda because the stage outlives this call.
    return Stage(std::move(name), std::move(reached), [line] { return line; }, kGameTimeout, kPlayLookSeconds);
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are joined: 1 s and 500000 µs give 1.5. User and system time
    // are then added.
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

// The pilot keeps references to this object and to the world's room server, so world_ has to be
// declared before pilot_ in the class.
MatchRun::MatchRun(peers::MatchScript script, bool realTime, std::string outFolder, Print print,
                   std::chrono::steady_clock::time_point programStart)
    : world_(std::move(script)),
      driver_(realTime),
      watcher_(std::move(outFolder), std::move(print)),
      pilot_(*this, world_.room()),
      programStart_(programStart) {}

MatchRun::~MatchRun() = default;

int MatchRun::run(std::string& error) {
    // The world starts first because the overlay needs the port its plaza listens on; if the start
    // fails, the overlay is not installed.
    if (!world_.start(error) || !overlay_.install("127.0.0.1", world_.plaza().port(), error)) {
        error = "stage \"launched\" failed: " + error;
        return 1;
    }
    driver_.addPeer(world_.plaza());
    driver_.addPeer(world_.room());
    // Tells the driver about work besides its peers: web work still pending, or StartScene not
    // loaded yet.
    driver_.setOutsideWork([this] { return world_.webWorkPending() || !StartScene::isLoaded(); });
    // The stages are listed before the launch, so that even the first one is being watched for
    // from the first frame.
    buildStages();
    launchedAt_ = std::chrono::steady_clock::now();
    if (!appEntry().launch()) {
        error = "stage \"launched\" failed: the app did not launch";
        return 1;
    }
    while (!watcher_.done() && !watcher_.failed()) {
        step();
    }
    // Reaching all stages is not enough for success; the script itself has to finish as well.
    if (!watcher_.failed() && !waitFor([this] { return world_.match().finished(); }, kMatchEndWaitSeconds)) {
        watcher_.fail("the match script did not reach its end");
    }
    // Figures and index are also produced for a failed run, so the stages reached up to the
    // failure can still be looked at. The early returns above leave without them.
    collectFigures();
    watcher_.writeIndex("zkclient: " + world_.script().name());
    if (watcher_.failed()) {
        error = watcher_.failure() + "\n" + world_.match().report();
        return 1;
    }
    return 0;
}

void MatchRun::step() {
    // The place is set before the frame runs, so that a slow frame is booked on the stage being
    // waited for.
    driver_.setPlace(watcher_.currentStage());
    driver_.step();
    if (world_.match().failed()) {
        watcher_.fail("the room server's script stopped");
    }
    // The watcher comes before the moves: a stage reached in this frame is noticed first, and its
    // settling then holds back the touch that would change the screen.
    watcher_.update(driver_.elapsed());
    makeDueMoves();
}

bool MatchRun::waitFor(const std::function<bool()>& ready, double seconds) {
    // The limit is on the run's clock, not on real time: a wait of 30 seconds begun at 12 ends at
    // 42. Time spent settling counts towards it.
    const double end = driver_.elapsed() + seconds;
    while (!watcher_.failed()) {
        // The player looks at a screen that a stage just reached before touching it.
        if (!watcher_.settling() && ready()) {
            return true;
        }
        if (driver_.elapsed() >= end) {
            return false;
        }
        step();
    }
    return false;
}

void MatchRun::makeDueMoves() {
    // A move in progress runs frames of its own, and each of them comes through here. Returning at
    // once leaves newly due moves to the loop of the outer call, which takes them in order.
    if (makingMove_) {
        return;
    }
    makingMove_ = true;
    // Several moves can be due one after another, such as pressing chi and then choosing its row.
    // The loop ends when the script has none ready or a move has failed.
    while (!watcher_.failed()) {
        std::optional<peers::LocalMove> move = world_.match().takeLocalMove();
        if (!move) {
            break;
        }
        std::string error;
        if (!pilot_.make(*move, error)) {
            watcher_.fail(error);
        }
    }
    makingMove_ = false;
}

// Stages are added in the order the match reaches them: the lobby, games 1 to gameCount(), then
// the end.
void MatchRun::buildStages() {
    addLobbyStages();
    for (int game = 1; game <= world_.script().gameCount(); ++game) {
        addGameStages(game);
    }
    addEndStages();
}

void MatchRun::addLobbyStages() {
    // Copied by value into the lambda below, which runs long after this method has returned.
    const uint32_t ownId = world_.script().localSeat().userId;
    watcher_.add(launchedStage(kLobbyTimeout));
    Stage login = loginSceneStage(kLobbyTimeout);
    login.prepare = [this] {
        const auto now = std::chrono::steady_clock::now();
        // Only the figure from the launch leaves out capture time. With the launch 2.0 s after the
        // program's start, the login scene at 5.0 s and 0.4 s of captures, the two figures are 5.0
        // and 2.6.
        figures_.startToLoginSeconds = std::chrono::duration<double>(now - programStart_).count();
        figures_.launchToLoginSeconds =
            std::chrono::duration<double>(now - launchedAt_).count() - watcher_.captureSeconds();
    };
    login.then = [] { screens::tapNode(ui::seekByName(shownLobbyScene(ZKScenceManager::kTagLogon), "btnWxLogin")); };
    watcher_.add(std::move(login));
    // Compares with the script's own seat, so being logged in as another user does not reach this
    // stage.
    watcher_.add({"logged-in", [ownId] { return GlobalUserInfo::getInstance()->GetGlobalUserData()->dwUserID == ownId; },
                  [] {
                      return "logged in as " +
                             std::string(GlobalUserInfo::getInstance()->GetGlobalUserData()->szNickName);
                  },
                  kLobbyTimeout, 0.0});
    Stage lobby{"lobby", [] { return shownLobbyScene(ZKScenceManager::kTagHome) && !screens::overlayShown(); },
                [] { return std::string("in the lobby"); }, kLobbyTimeout, kFadeLookSeconds};
    // The create page has a button of the same name; searching under the home scene keeps the two
    // apart.
    lobby.then = [] { screens::tapNode(ui::seekByName(shownLobbyScene(ZKScenceManager::kTagHome), "btnCreateRoom")); };
    watcher_.add(std::move(lobby));
    Stage create{"create-room",
                 [] {
                     auto* rooms = dynamic_cast<ZKPrivateScenceZK*>(shownLobbyScene(ZKScenceManager::kTagPrivate));
                     return rooms != nullptr && screens::visible(rooms->getCreatePage());
                 },
                 [this] {
                     const uint32_t games = world_.script().room().games;
                     return "creating a room of " + std::to_string(games) + (games == 1 ? " game" : " games");
                 },
                 kLobbyTimeout, kLookSeconds};
    create.prepare = [this] { chooseRoomRules(); };
    create.then = [] {
        auto* rooms = dynamic_cast<ZKPrivateScenceZK*>(shownLobbyScene(ZKScenceManager::kTagPrivate));
        // The scene is looked up again at the time of the tap. If it has gone, tapNode() gets null
        // and touches nothing.
        screens::tapNode(rooms ? ui::seekByName(rooms->getCreatePage(), "btnCreateRoom") : nullptr);
    };
    watcher_.add(std::move(create));
    Stage created{"room-created",
                  [this] {
                      ZKMJGameScence* table = shownTable();
                      // A table on the stage is not enough: its room number must be filled in, and
                      // the script must have left its Seating state. The line below relies on this
                      // when it reads the number from the table.
                      return table != nullptr && !textOf(table->m_pRootNode, "id").empty() &&
                             world_.match().state() != peers::MatchPlayer::State::Seating && !screens::overlayShown();
                  },
                  [] { return "room created: number " + textOf(shownTable()->m_pRootNode, "id"); }, kLobbyTimeout,
                  kTableLookSeconds};
    // The top message over the room's number has gone.
    created.steady = [] { return !screens::topMessageShown(); };
    watcher_.add(std::move(created));
}

// The boxes of the create page as the script's room has them; the game count box is the
// smallest that holds the script's games.
void MatchRun::chooseRoomRules() {
    auto* rooms = dynamic_cast<ZKPrivateScenceZK*>(shownLobbyScene(ZKScenceManager::kTagPrivate));
    engine::Node* page = rooms ? rooms->getCreatePage() : nullptr;
    const uint32_t rules = world_.script().room().rules;
    for (const RuleBox& box : kRuleBoxes) {
        auto* check = ui::findWidget<ui::CheckBox>(page, box.name);
        // A tap toggles a box, so only a box whose state differs from the rules is tapped; tapping
        // one that is already right would turn it off. A box not found on the page is passed over.
        if (check != nullptr && check->isSelected() != ((rules & box.bit) != 0)) {
            screens::tapNode(check);
        }
    }
    for (const GameCountBox& box : kGameCountBoxes) {
        // A script of 7 games takes cb10Ju and one of exactly 10 takes it too. Above 50 no box
        // fits and the page keeps its own choice.
        if (box.games >= world_.script().room().games) {
            screens::tapNode(ui::seekByName(page, box.name));
            break;
        }
    }
}

void MatchRun::addGameStages(int game) {
    const peers::MatchScript& script = world_.script();
    const std::vector<peers::ScriptStep>& steps = script.steps();
    const std::size_t first = script.firstStepOfGame(game);
    // The last game has no next one to mark its end, so the bound is clamped to the number of
    // steps.
    const std::size_t last = std::min(script.firstStepOfGame(game + 1), steps.size());
    const std::string prefix = "game " + std::to_string(game);
    const std::string name = "game-" + std::to_string(game);
    // Drops are counted over the whole match: the reconnect count of the room server is.
    int drops = static_cast<int>(std::count_if(
        steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(first),
        [](const peers::ScriptStep& step) { return step.kind == peers::ScriptStep::Kind::Drop; }));
    bool dealt = false;
    for (std::size_t i = first; i < last; ++i) {
        const peers::ScriptStep& step = steps[i];
        // Only the first such step of a game makes a stage; the flag skips later ones.
        if (!dealt && isDealFinished(step)) {
            dealt = true;
            // A position beyond i means that the script has passed this very step, so a deal of an
            // earlier game cannot be mistaken for it.
            Stage deal = tableStage(name + "-dealt", [this, i] { return world_.match().position() > i && shownTable(); },
                                    prefix + " of " + std::to_string(script.room().games) + " dealt");
            deal.steady = [] { return !screens::topMessageShown(); };
            watcher_.add(std::move(deal));
        } else if (isLocal(step, peers::LocalMove::Kind::ChooseChi)) {
            watcher_.add(tableStage(name + "-chi", chiRowsShown, prefix + ": choosing how to chi"));
            // The same test as in the pilot's chooseChi(): without a luo row to choose, the panel
            // is not waited for, as the stage could otherwise hold up the run until its timeout.
            if (step.move.luoRow >= 0) {
                watcher_.add(tableStage(name + "-luo", luoRowsShown, prefix + ": choosing the luo cards"));
            }
        } else if (isLocal(step, peers::LocalMove::Kind::Pass)) {
            watcher_.add(tableStage(name + "-pass", passOffered, prefix + ": passing on an offer"));
        } else if (isLocal(step, peers::LocalMove::Kind::RefuseDismiss) ||
                   isLocal(step, peers::LocalMove::Kind::AgreeDismiss)) {
            watcher_.add(tableStage(name + "-dismiss-vote", voteAsked, prefix + ": a player asks to dismiss the room"));
        } else if (step.kind == peers::ScriptStep::Kind::Drop) {
            const int reconnects = ++drops;
            watcher_.add(tableStage(name + "-reconnected",
                                    [this, reconnects] {
                                        // The count alone is not enough, since the table may still
                                        // be restoring; the script has to be in its Playing state,
                                        // with the table shown and no overlay.
                                        return world_.match().reconnects() >= reconnects &&
                                               world_.match().state() == peers::MatchPlayer::State::Playing &&
                                               shownTable() && !screens::overlayShown();
                                    },
                                    prefix + ": the connection dropped and was restored"));
        } else if (isSend(step, room::kMainGame, peers::game::kSubGameEnd)) {
            watcher_.add({name + "-ended", [] { return resultLayer() != nullptr; },
                          [this, game] { return gameEndLine(game); }, kGameTimeout, kResultLookSeconds});
        }
    }
}

void MatchRun::addEndStages() {
    const std::vector<peers::ScriptStep>& steps = world_.script().steps();
    const auto has = [&](const std::function<bool(const peers::ScriptStep&)>& test) {
        return std::any_of(steps.begin(), steps.end(), test);
    };
    // Scripts may stop before the summary or without leaving, so either stage is added only when
    // the script has a step that leads to it.
    if (has([](const peers::ScriptStep& step) { return isSend(step, room::kMainPrivate, room::kSubPrivateEnd); })) {
        watcher_.add({"summary", [] { return summaryLayer() != nullptr; }, [this] { return summaryLine(); },
                      kGameTimeout, kResultLookSeconds});
    }
    if (has([](const peers::ScriptStep& step) { return isLocal(step, peers::LocalMove::Kind::Leave); })) {
        watcher_.add({"lobby-again",
                      [] {
                          // The table must be gone as well as the home scene shown.
                          return !shownTable() && shownLobbyScene(ZKScenceManager::kTagHome) &&
                                 !screens::overlayShown();
                      },
                      [] { return std::string("back in the lobby"); }, kGameTimeout, kFadeLookSeconds});
    }
}

std::string MatchRun::gameEndLine(int game) const {
    const peers::MatchScript& script = world_.script();
    std::string outcome = " ended";
    for (const peers::ScriptStep& step : script.steps()) {
        // Only steps of this game that carry a decoded game end count; if there are several, the
        // last one decides.
        const auto* end = step.game == game && step.message ? std::get_if<peers::GameEndRecord>(&*step.message) : nullptr;
        if (end != nullptr) {
            // Seats are 0 to 2, so a huUser of 3 or more means nobody won. Seat 1 named B gives "
            // ended, B won".
            outcome = end->huUser < 3 ? " ended, " + script.seat(end->huUser).name + " won" : " ended in a draw";
        }
    }
    // The outcome comes from the script and the scores from the screen, so the line shows both
    // sides together.
    return "game " + std::to_string(game) + outcome + ": " + scoresOf(resultLayer());
}

std::string MatchRun::summaryLine() const { return "summary: " + scoresOf(summaryLayer()); }

void MatchRun::collectFigures() {
    figures_.cpuSeconds = processCpuSeconds();
    figures_.busiestFrameSeconds = driver_.busiestFrameSeconds();
    figures_.busiestFramePlace = driver_.busiestPlace();
    figures_.frames = driver_.frames();
    figures_.clockSeconds = driver_.elapsed();
    figures_.peakResidentMegabytes = peakResidentMegabytes();
}

}  // namespace host
