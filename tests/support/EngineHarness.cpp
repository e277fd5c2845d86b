/*
 * Runs the engine for one test from wiped global state, on a clock that starts at a fixed moment
 * and moves when the test asks for frames. Frames of every length go through frameOf, which
 * advances the clock and the director by the same amount, while touches reach the director's
 * dispatcher directly, between frames. The state lives in engine singletons rather than in the
 * harness, so two harnesses alive at once would wipe each other's scene and clock. The tree
 * helpers read nodes without changing them, and the log capture replaces the engine's sink for as
 * long as it lives.
 */
#include "support/EngineHarness.h"

#include <chrono>
#include <cmath>

#include "platform/engine/Animation.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/ImageFiles.h"
#include "platform/engine/Node.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TimerManager.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Widget.h"
#include "platform/ui/XmlLayout.h"
#include "support/NetLoop.h"

namespace testing_support {
namespace {

// 2024-05-01 12:00:00 UTC: a fixed start, so clock texts are the same in every run.
constexpr std::chrono::seconds kStartOfTests{1714564800};

engine::TouchDispatcher& touches() { return *engine::Director::getInstance()->getTouchDispatcher(); }

// Appends to one shared string in a parent-first walk. The node adds its own details through
// describe and the line end is added here, so the next node's indent starts on a new line.
void dumpInto(const engine::Node* node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += node->typeName();
    if (!node->getName().empty()) {
        out += " \"" + node->getName() + "\"";
    }
    out += ' ';
    node->describe(out);
    out += '\n';
    for (const engine::Node* child : node->getChildren()) {
        dumpInto(child, depth + 1, out);
    }
}

}  // namespace

// Runs at both ends of a harness's life, so it has to cope with pieces that no test has made:
// pInstance may give null, and such a piece is skipped.
void resetEngineState() {
    // Framework pieces first: they drop their listeners and hooks while those still exist.
    if (LoadingOverlay* overlay = LoadingOverlay::pInstance()) {
        overlay->remove();
        overlay->reset();
    }
    if (TimerManager* timers = TimerManager::pInstance()) {
        timers->reset();
    }
    if (HeadImageDownloader* heads = HeadImageDownloader::pInstance()) {
        heads->reset();
    }
    engine::Director::getInstance()->reset();
    engine::AnimationCache::getInstance()->removeAll();
    engine::SpriteFrameCache::getInstance()->removeAll();
    engine::ImageFiles::instance().clear();
    // Drained after the director and the caches have let go of their objects, so releases those
    // steps leave to the pool are carried out too.
    engine::ReleasePool::instance().drain();
    // This drops a clock installed earlier, which is why the harness installs its own after the
    // reset.
    engine::setClock(nullptr);
    zktest::resetNetworkServices();
    if (engine::ResourceFiles* files = engine::ResourceFiles::pInstance()) {
        files->reset();
    }
    if (engine::AudioPlayer* audio = engine::AudioPlayer::pInstance()) {
        audio->reset();
    }
    ui::ScriptValues::shared().clear();
    ui::WidgetSkins::shared().clear();
    delete ui::XmlWindowMetrics::pInstance();
}

engine::Node* findByPath(const engine::Node* from, const std::string& path) {
    const engine::Node* node = from;
    std::size_t start = 0;
    while (node != nullptr && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty steps are skipped, so "/panel//button/" leads to the same node as "panel/button",
        // and an empty path gives `from` itself.
        if (!step.empty()) {
            node = node->getChildByName(step);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return const_cast<engine::Node*>(node);
}

std::vector<ui::Widget*> widgetsBelow(engine::Node* root, const std::function<bool(ui::Widget&)>& take) {
    std::vector<ui::Widget*> found;
    // A std::function, because a lambda held in an auto variable cannot call itself by name. Nodes
    // that are not widgets are not offered to `take`, but their children are still walked.
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        if (auto* widget = dynamic_cast<ui::Widget*>(node); widget != nullptr && take(*widget)) {
            found.push_back(widget);
        }
        for (engine::Node* child : node->getChildren()) {
            walk(child);
        }
    };
    if (root != nullptr) {
        walk(root);
    }
    return found;
}

std::string namesOf(const std::vector<ui::Widget*>& widgets) {
    std::string names;
    for (const ui::Widget* widget : widgets) {
        names += (names.empty() ? "" : ", ") + widget->getName();
    }
    return names;
}

std::string dumpTree(const engine::Node* root) {
    std::string out;
    if (root != nullptr) {
        dumpInto(root, 0, out);
    }
    return out;
}

EngineHarness::EngineHarness(bool runScene)
    : clock_(std::make_shared<engine::ManualClock>(std::chrono::system_clock::time_point(kStartOfTests))) {
    resetEngineState();
    engine::setClock(clock_);
    if (runScene) {
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
    }
}

EngineHarness::~EngineHarness() { resetEngineState(); }

bool EngineHarness::capturePng(const std::string& path) const { return engine::saveScreenToFile(path); }

engine::Scene* EngineHarness::scene() const { return engine::Director::getInstance()->getRunningScene(); }

// The clock moves first, so code run by this frame reads the time at the frame's end.
void EngineHarness::frameOf(double dt) {
    clock_->advance(dt);
    engine::Director::getInstance()->mainLoop(dt);
}

void EngineHarness::frames(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

void EngineHarness::advance(double seconds) {
    // The small addition keeps a division that lands just under a whole number from losing a
    // frame. For 0.04 s the quotient is 2.4: two full frames, then one of about 0.0067 s.
    const double whole = std::floor(seconds / kFrame + engine::kTimeEpsilon);
    const auto count = static_cast<long long>(whole);
    for (long long i = 0; i < count; ++i) {
        frame();
    }
    const double rest = seconds - whole * kFrame;
    if (rest > engine::kTimeEpsilon) {
        frameOf(rest);
    }
}

void EngineHarness::touchDown(engine::Vec2 point, int id) { touches().touchBegan(id, point); }

void EngineHarness::touchMove(engine::Vec2 point, int id) { touches().touchMoved(id, point); }

void EngineHarness::touchUp(engine::Vec2 point, int id) { touches().touchEnded(id, point); }

void EngineHarness::touchCancel(engine::Vec2 point, int id) { touches().touchCancelled(id, point); }

void EngineHarness::tap(engine::Vec2 point, int id) {
    touchDown(point, id);
    touchUp(point, id);
}

// Time passes before each move and none between the last move and the lift. Three points at 0.1 s
// per step run 12 frames, and a single point amounts to a tap.
void EngineHarness::drag(const std::vector<engine::Vec2>& path, double secondsPerStep, int id) {
    if (path.empty()) {
        return;
    }
    touchDown(path.front(), id);
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (secondsPerStep > 0.0) {
            advance(secondsPerStep);
        }
        touchMove(path[i], id);
    }
    touchUp(path.back(), id);
}

const std::deque<engine::AudioEvent>& EngineHarness::played() const {
    return engine::AudioPlayer::getInstance()->events();
}

engine::Node* EngineHarness::find(const std::string& path) const { return findByPath(scene(), path); }

std::string EngineHarness::dump() const { return dumpTree(scene()); }

LogCapture::LogCapture() {
    // The sink holds `this`, so the object must stay where it is until the destructor takes the
    // sink out. The text is a view and is copied into a string to outlast the call.
    previous_ = engine::setLogSink([this](engine::LogLevel, std::string_view text) {
        lines_.emplace_back(text);
    });
}

// Puts back whatever sink was there before, so nested captures must end in the reverse order of
// their start.
LogCapture::~LogCapture() { engine::setLogSink(std::move(previous_)); }

// Looks within single lines; a text spread over two log lines is not found.
bool LogCapture::contains(const std::string& part) const {
    for (const std::string& line : lines_) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace testing_support
