#pragma once

#include "host/StageWatcher.h"
#include "shell/ZKGame.h"

// The stages every run opens with, against the loopback world or a plaza elsewhere.
namespace host {

// A screen that fades in is looked at once the fade has played.
inline constexpr double kFadeLookSeconds = ZKGame::kFadeInSeconds + 0.3;

// The app has a running scene.
Stage launchedStage(double timeout);
// The login scene is shown, with no loading overlay over it.
Stage loginSceneStage(double timeout);

}  // namespace host
