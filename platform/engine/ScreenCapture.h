#pragma once

#include <functional>
#include <string>

namespace engine {

// Told on the frame after the request whether the capture was written, and the file's full
// path (also when it failed).
using CaptureCallback = std::function<void(bool succeeded, const std::string& path)>;

// Saves the screen to a PNG file and reports on the next frame, through the director's main
// loop, never from inside this call: the frame runs first, then the running scene is drawn
// as it stands (SceneRenderer.h, at the design size) and written, then `afterCaptured` is
// called. A relative file name lies in the writable folder (ResourceFiles::writablePath); an
// absolute one is used as it is. A stopped loop captures nothing until it runs again.
void captureScreen(CaptureCallback afterCaptured, const std::string& fileName);

// Where captureScreen puts `fileName`.
std::string captureFilePath(const std::string& fileName);

// Draws the running scene and writes it to `path` now; false (with a log line) when it
// cannot be written. Main thread.
bool saveScreenToFile(const std::string& path);

}  // namespace engine
