#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/ActionManager.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/RefPtr.h"
#include "platform/engine/Scheduler.h"

namespace engine {

class DisplayView;
class Scene;
class TouchDispatcher;

enum class ResolutionPolicy {
    // The design area is scaled to cover the whole frame; what sticks out is not visible.
    NoBorder,
};

// The display and the main loop. One instance for the whole run, used from the main thread
// (except runOnMainThread, which any thread may call).
//
// mainLoop(dt) runs one frame, in this order: a scene given to replaceScene takes over; the
// schedules (per-frame updates, then due timers, node and global); the actions; the frame
// hooks (network polls) in the order added; the work handed over by other threads; then the
// release pool drains.
class Director {
public:
    static Director* getInstance();

    // Display. The view is the drawing surface; giving one takes its frame size.
    void setDisplayView(DisplayView* view);
    DisplayView* getDisplayView() const { return displayView_.get(); }
    void setFrameSize(Size size);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size: the coordinate space of scenes.
    Size getWinSize() const { return designSize_; }
    // The part of the design area that the frame shows, and where it starts.
    Size getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return visibleOrigin_; }
    // Frame pixels per design unit under the resolution policy.
    float getFrameScale() const { return frameScale_; }
    void setContentScaleFactor(float scale) { contentScale_ = scale; }
    float getContentScaleFactor() const { return contentScale_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool shown) { displayStats_ = shown; }
    bool isDisplayStats() const { return displayStats_; }

    // Scenes. The first scene runs at once; a replacement takes over at the start of the next
    // frame (the old scene exits and is cleaned up then).
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }

    // The loop. A stopped loop runs no frames until started again; after end() the next frame
    // takes the scene down and no frame runs any more.
    void mainLoop(double dt);
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    bool hasEnded() const { return ended_; }
    uint64_t getFrameCount() const { return frameCount_; }
    // Seconds of frames run so far.
    double getTotalTime() const { return totalTime_; }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    TouchDispatcher* getTouchDispatcher() { return touchDispatcher_.get(); }

    // Work run every frame after the actions (network polls). Returns an id for removal.
    int addFrameHook(std::function<void(double)> hook);
    void removeFrameHook(int id);
    // Thread-safe: runs `work` on the main thread in the next frame, in the order handed over.
    void runOnMainThread(std::function<void()> work);

    // Timers by key not tied to any node; they run whatever scene is on.
    bool scheduleGlobal(const std::string& key, double interval, std::function<void(float)> callback,
                        unsigned repeat = Scheduler::kRepeatForever, double delay = 0.0);
    void unscheduleGlobal(const std::string& key);
    bool isGlobalScheduled(const std::string& key) const;

    // Back to the state of a fresh start: background threads joined; no scene, no schedules,
    // actions, listeners, hooks or queued work; no display view and default display settings.
    // For tests.
    void reset();

private:
    Director();
    void applyPendingScene();
    void takeDownScene();
    void runFrameHooks(double dt);
    void runHandedOverWork();
    void updateVisibleArea();

    RefPtr<DisplayView> displayView_;
    Size frameSize_{1280.0f, 720.0f};
    Size designSize_{1280.0f, 720.0f};
    Size visibleSize_{1280.0f, 720.0f};
    Vec2 visibleOrigin_;
    float frameScale_ = 1.0f;
    float contentScale_ = 1.0f;
    double animationInterval_ = 1.0 / 60.0;
    bool displayStats_ = false;

    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    bool animating_ = true;
    bool endRequested_ = false;
    bool ended_ = false;
    uint64_t frameCount_ = 0;
    double totalTime_ = 0.0;

    Scheduler scheduler_;
    ActionManager actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;

    struct FrameHook {
        int id;
        std::function<void(double)> hook;
    };
    std::vector<FrameHook> frameHooks_;
    int nextHookId_ = 1;

    std::mutex handOverMutex_;
    std::vector<std::function<void()>> handedOver_;
};

}  // namespace engine
