#pragma once

namespace engine {

// The app's side of the platform's application lifecycle. The app derives its one delegate
// from it; the platform (the phone's activity, here the host program or a test) calls the
// entry points below on the main thread, and they call the delegate's operations:
//
//   launch():          initSurfaceAttributes(), then applicationDidFinishLaunching()
//   enterBackground(): applicationDidEnterBackground()
//   enterForeground(): applicationWillEnterForeground()
//   run():             launch(), then frames in real time until the director has ended
//
// Only one application exists at a time; it is reached through getInstance().
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // None while no application exists.
    static Application* getInstance();

    // Before the drawing surface exists: the delegate sets the surface attributes it needs
    // (DisplayView::setDefaultSurfaceAttributes).
    virtual void initSurfaceAttributes() {}
    // The app starts; false ends the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background and comes back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    bool launch();
    void enterBackground();
    void enterForeground();
    // Launches and runs the main loop in real time until the director has ended (or after
    // maxSeconds when that is positive). 0 when the launch succeeded, 1 otherwise.
    int run(double maxSeconds = 0.0);

private:
    bool launched_ = false;
};

}  // namespace engine
