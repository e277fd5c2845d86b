#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Log.h"

namespace engine {
class Node;
class Scene;
struct AudioEvent;
}  // namespace engine

namespace ui {
class Widget;
}  // namespace ui

namespace testing_support {

// Puts every engine singleton back to its fresh state: no scene, schedules, actions,
// listeners, frame hooks or handed-over work; empty frame, animation and image caches; the
// system clock; the start-up search paths; a silent audio player with no record. Other
// platform pieces add their own reset here.
void resetEngineState();

// The node at a path of child names below `from` ("panel/button": the child "button" of the
// child "panel"); `from` itself is not part of the path. None when a step is missing.
engine::Node* findByPath(const engine::Node* from, const std::string& path);

// One line per node, children indented by two spaces, in drawing order:
//   Type "name" pos=(x,y) size=(w,h) anchor=(ax,ay) [tag=.. z=.. hidden ...]
std::string dumpTree(const engine::Node* root);

// The widgets below `root` (itself included, hidden ones too) that match `take`, each parent
// before its children.
std::vector<ui::Widget*> widgetsBelow(engine::Node* root, const std::function<bool(ui::Widget&)>& take);

// Their names, separated by ", ".
std::string namesOf(const std::vector<ui::Widget*>& widgets);

// Boots the director on a virtual clock for one test and resets everything when it goes.
//
//   testing_support::EngineHarness engine;
//   engine.scene()->addChild(layer);
//   engine.advance(0.5);      // 30 frames of 1/60 s
//   engine.tap({640, 360});
class EngineHarness {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // With `runScene` a fresh empty scene is running at once.
    explicit EngineHarness(bool runScene = true);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    engine::Scene* scene() const;
    // The time-of-day source the engine sees; frames move it on.
    engine::ManualClock& clock() { return *clock_; }

    // Runs frames of 1/60 s covering `seconds`; a remainder shorter than a frame becomes one
    // last shorter frame, so the virtual time moves by exactly `seconds`.
    void advance(double seconds);
    void frame() { frameOf(kFrame); }
    void frames(int count);
    void frameOf(double dt);

    // Touches at world points. A tap is began and ended at one point with no frame between;
    // a drag begins at the first point, moves through the others (running `secondsPerStep` of
    // frames before each move when given) and ends at the last.
    void touchDown(engine::Vec2 point, int id = 0);
    void touchMove(engine::Vec2 point, int id = 0);
    void touchUp(engine::Vec2 point, int id = 0);
    void touchCancel(engine::Vec2 point, int id = 0);
    void tap(engine::Vec2 point, int id = 0);
    void drag(const std::vector<engine::Vec2>& path, double secondsPerStep = 0.0, int id = 0);

    // A node of the running scene by path (see findByPath).
    engine::Node* find(const std::string& path) const;
    std::string dump() const;

    // Draws the running scene now, as the screen capture does, into a PNG file; false when
    // it cannot be written. For looking at a screen that a test builds.
    bool capturePng(const std::string& path) const;

    // What the audio player was asked to play since the harness started (its recent requests).
    const std::deque<engine::AudioEvent>& played() const;

private:
    std::shared_ptr<engine::ManualClock> clock_;
};

// Collects log lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& part) const;

private:
    std::vector<std::string> lines_;
    engine::LogSink previous_;
};

}  // namespace testing_support
