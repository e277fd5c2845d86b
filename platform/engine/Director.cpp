/*
 * Drives the program frame by frame and owns what a frame works on: the scenes, scheduler,
 * actions, hooks and queued work. Scene changes and the end of the run are only requested between
 * frames and carried out at the start of mainLoop, so a running scene is not taken down in the
 * middle of its own callbacks. Everything belongs to the main thread except the handed-over queue,
 * which has its own mutex. Display setters feed updateVisibleArea, which derives the scale and
 * visible area from the two sizes.
 */
#include "platform/engine/Director.h"

#include <algorithm>

#include "platform/engine/BackgroundThreads.h"
#include "platform/engine/DisplayView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {
namespace {

// The owner of the global timers in the scheduler.
const char kGlobalTimers = 0;

}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes released during the program's exit still reach it.
    static Director* director = new Director();
    return director;
}

Director::Director() : touchDispatcher_(std::make_unique<TouchDispatcher>()) {}

void Director::setDisplayView(DisplayView* view) {
    displayView_ = view;
    if (view != nullptr) {
        setFrameSize(view->getFrameSize());
    }
}

void Director::setFrameSize(Size size) {
    // This check and the one on the design size keep zero out of the divisions in
    // updateVisibleArea.
    if (size.width <= 0.0f || size.height <= 0.0f) {
        ZK_LOGW("Director::setFrameSize: ignored %gx%g", double(size.width), double(size.height));
        return;
    }
    frameSize_ = size;
    updateVisibleArea();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0f || height <= 0.0f) {
        ZK_LOGW("Director::setDesignResolutionSize: ignored %gx%g", double(width), double(height));
        return;
    }
    (void)policy;
    designSize_ = {width, height};
    updateVisibleArea();
}

void Director::updateVisibleArea() {
    const float scaleX = frameSize_.width / designSize_.width;
    const float scaleY = frameSize_.height / designSize_.height;
    // The larger scale covers the frame, and the other axis is cropped evenly on both sides. A
    // 2560x1080 frame over a 1280x720 design has scales 2 and 1.5, so 2 is used; 1280x540 is
    // visible, starting at (0, 90).
    frameScale_ = std::max(scaleX, scaleY);
    visibleSize_ = {frameSize_.width / frameScale_, frameSize_.height / frameScale_};
    visibleOrigin_ = {(designSize_.width - visibleSize_.width) / 2,
                      (designSize_.height - visibleSize_.height) / 2};
}

void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0.0) {
        ZK_LOGW("Director::setAnimationInterval: ignored %g", seconds);
        return;
    }
    animationInterval_ = seconds;
}

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr) {
        ZK_LOGW("Director::runWithScene without a scene");
        return;
    }
    // replaceScene calls back here only when no scene is running, so the two cannot call each
    // other endlessly.
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    runningScene_ = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (scene == nullptr) {
        ZK_LOGW("Director::replaceScene without a scene");
        return;
    }
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    // A second replacement before the next frame overrides the first, which then never enters.
    nextScene_ = scene;
}

void Director::applyPendingScene() {
    if (!nextScene_) {
        return;
    }
    // Taken out before the new scene enters, so a replaceScene made from its onEnter stays pending
    // for the next frame.
    RefPtr<Scene> next = std::move(nextScene_);
    nextScene_.reset();
    if (next == runningScene_) {
        return;
    }
    takeDownScene();
    runningScene_ = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::takeDownScene() {
    // The local reference keeps the old scene alive through its exit calls, while
    // getRunningScene() already returns null.
    RefPtr<Scene> old = std::move(runningScene_);
    runningScene_.reset();
    if (!old) {
        return;
    }
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
}

void Director::mainLoop(double dt) {
    if (ended_) {
        return;
    }
    // Checked before animating_, so end() takes effect even while the loop is stopped.
    if (endRequested_) {
        nextScene_.reset();
        takeDownScene();
        ReleasePool::instance().drain();
        ended_ = true;
        return;
    }
    if (!animating_) {
        return;
    }
    ++frameCount_;
    totalTime_ += dt;
    applyPendingScene();
    scheduler_.update(dt, frameCount_);
    actionManager_.update(dt, frameCount_);
    runFrameHooks(dt);
    runHandedOverWork();
    ReleasePool::instance().drain();
}

int Director::addFrameHook(std::function<void(double)> hook) {
    // Ids start at 1 because 0 marks a removed entry.
    const int id = nextHookId_++;
    frameHooks_.push_back({id, std::move(hook)});
    return id;
}

void Director::removeFrameHook(int id) {
    for (FrameHook& entry : frameHooks_) {
        if (entry.id == id) {
            // Emptied, not erased: the hook may be removing itself while it runs.
            entry.id = 0;
        }
    }
}

void Director::runFrameHooks(double dt) {
    // The size is read again on each pass, so a hook added by another hook already runs in this
    // frame.
    for (std::size_t i = 0; i < frameHooks_.size(); ++i) {
        if (frameHooks_[i].id == 0) {
            continue;
        }
        // Called through a copy, as a hook that adds another may move the vector's storage while
        // it runs.
        std::function<void(double)> hook = frameHooks_[i].hook;
        hook(dt);
    }
    std::erase_if(frameHooks_, [](const FrameHook& entry) { return entry.id == 0; });
}

void Director::runOnMainThread(std::function<void()> work) {
    if (!work) {
        return;
    }
    std::lock_guard<std::mutex> lock(handOverMutex_);
    handedOver_.push_back(std::move(work));
}

void Director::runHandedOverWork() {
    std::vector<std::function<void()>> batch;
    {
        // The lock covers only the swap, so the work can call runOnMainThread itself without
        // deadlocking.
        std::lock_guard<std::mutex> lock(handOverMutex_);
        batch.swap(handedOver_);
    }
    // Work handed over while this batch runs waits for the next frame.
    for (auto& work : batch) {
        work();
    }
}

bool Director::scheduleGlobal(const std::string& key, double interval,
                              std::function<void(float)> callback, unsigned repeat, double delay) {
    // The address of kGlobalTimers, not its value, tells these timers apart from those of other
    // owners with the same key.
    return scheduler_.schedule(std::move(callback), static_cast<const void*>(&kGlobalTimers), key,
                               interval, repeat, delay, false);
}

void Director::unscheduleGlobal(const std::string& key) { scheduler_.unschedule(key, &kGlobalTimers); }

bool Director::isGlobalScheduled(const std::string& key) const {
    return scheduler_.isScheduled(key, &kGlobalTimers);
}

void Director::reset() {
    // A loader thread may still be filling tables that the reset below is about to empty.
    joinBackgroundThreads();
    nextScene_.reset();
    // The scene exits while the scheduler, actions and listeners are still filled, and what it
    // leaves behind is cleared afterwards.
    takeDownScene();
    actionManager_.clear();
    scheduler_.clear();
    touchDispatcher_->clear();
    // nextHookId_ is not put back, so an id kept from before the reset cannot remove a later hook.
    frameHooks_.clear();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(handOverMutex_);
        dropped.swap(handedOver_);
    }
    // Destroyed outside the lock, because freeing captured objects may run code that hands over
    // work.
    dropped.clear();
    ReleasePool::instance().drain();
    displayView_.reset();
    DisplayView::setDefaultSurfaceAttributes({});
    frameSize_ = {1280.0f, 720.0f};
    designSize_ = {1280.0f, 720.0f};
    contentScale_ = 1.0f;
    animationInterval_ = 1.0 / 60.0;
    displayStats_ = false;
    updateVisibleArea();
    animating_ = true;
    endRequested_ = false;
    ended_ = false;
    frameCount_ = 0;
    totalTime_ = 0.0;
}

}  // namespace engine
