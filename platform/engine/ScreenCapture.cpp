#include "platform/engine/ScreenCapture.h"

#include <cstdint>
#include <utility>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRenderer.h"

namespace engine {
namespace {

struct CaptureRequest {
    uint64_t askedInFrame = 0;
    std::string path;
    CaptureCallback done;
};

// A screen is only read back once the next frame has been drawn: a request made during a
// frame (from a schedule or an action) waits for the frame after it, one made between frames
// (a touch) for the next one.
void deliverWhenDue(CaptureRequest request) {
    Director* director = Director::getInstance();
    if (director->getFrameCount() <= request.askedInFrame) {
        director->runOnMainThread(
            [request = std::move(request)]() mutable { deliverWhenDue(std::move(request)); });
        return;
    }
    const bool saved = saveScreenToFile(request.path);
    if (request.done) {
        request.done(saved, request.path);
    }
}

}  // namespace

std::string captureFilePath(const std::string& fileName) {
    if (!fileName.empty() && fileName.front() == '/') {
        return fileName;
    }
    return ResourceFiles::getInstance()->writablePath() + fileName;
}

bool saveScreenToFile(const std::string& path) {
    Director* director = Director::getInstance();
    const CairoSurface image = renderScene(director->getRunningScene(), director->getWinSize());
    if (!writePng(image.get(), path)) {
        return false;
    }
    ZK_LOGD("capture: saved %s", path.c_str());
    return true;
}

void captureScreen(CaptureCallback afterCaptured, const std::string& fileName) {
    Director* director = Director::getInstance();
    CaptureRequest request{director->getFrameCount(), captureFilePath(fileName),
                           std::move(afterCaptured)};
    director->runOnMainThread(
        [request = std::move(request)]() mutable { deliverWhenDue(std::move(request)); });
}

}  // namespace engine
