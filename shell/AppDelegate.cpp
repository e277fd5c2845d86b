/*
 * Starts the app and carries it through background and foreground changes. Launch prepares the
 * view, scaling and asset path before it runs the first scene. The two later callbacks mirror each
 * other: one stops animation, tells the room manager and pauses music, and the other undoes this
 * in the same order.
 */
#include "shell/AppDelegate.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Director.h"
#include "platform/engine/DisplayView.h"
#include "platform/engine/ResourceFiles.h"
#include "services/GameManagerBase.h"
#include "shell/StartScene.h"

void AppDelegate::initSurfaceAttributes() {
    // RGBA8 with 24-bit depth and 8-bit stencil.
    engine::DisplayView::setDefaultSurfaceAttributes({8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    if (director->getDisplayView() == nullptr) {
        director->setDisplayView(engine::DisplayView::create(kViewName));
    }
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::NoBorder);
    const engine::Size window = director->getWinSize();
    // The smaller ratio wins: a reported size of 1600 by 720 gives min(1, 1.25), which is 1.
    director->setContentScaleFactor(
        std::min(window.height / kDesignHeight, window.width / kDesignWidth));
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    // Added before the start scene is created, so that files it asks for can be found under this
    // root.
    engine::ResourceFiles::getInstance()->addSearchPath(kAssetRoot);
    // Seeds the drand48 family, not rand(). Launches within the same second get the same sequence.
    srand48(static_cast<long>(engine::clock().unixSeconds()));
    director->runWithScene(StartScene::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    // There may be no room manager at this moment, so both callbacks check for one.
    if (GameManagerBase* rooms = GameManagerBase::pInstance()) {
        rooms->applicationDidEnterBackground();
    }
    // Sound effects are left alone.
    engine::AudioPlayer::getInstance()->pauseMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    if (GameManagerBase* rooms = GameManagerBase::pInstance()) {
        rooms->applicationWillEnterForeground();
    }
    engine::AudioPlayer::getInstance()->resumeMusic();
}

AppDelegate& appEntry() {
    static AppDelegate delegate;
    return delegate;
}
