/*
 * Builds the two stages that wait for a running scene and then for a login scene free of the
 * loading overlay, leaving the time limit to the caller and fixing how long each is looked at.
 */
#include "host/OpeningStages.h"

#include <string>

#include "platform/engine/Director.h"
#include "host/Screens.h"
#include "shell/ZKScenceManager.h"

namespace host {

Stage launchedStage(double timeout) {
    return {"launched", [] { return engine::Director::getInstance()->getRunningScene() != nullptr; },
            [] { return std::string("launched"); }, timeout, 0.2};
}

Stage loginSceneStage(double timeout) {
    return {"login-scene",
            [] { return screens::shownLobbyScene(ZKScenceManager::kTagLogon) && !screens::overlayShown(); },
            [] { return std::string("login scene shown"); }, timeout, kFadeLookSeconds};
}

}  // namespace host
