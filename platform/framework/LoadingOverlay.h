#pragma once

#include "platform/engine/RefPtr.h"

namespace engine {
class Layer;
class Node;
class TouchListener;
}  // namespace engine

// The busy indicator: a spinning mark over a dimmed screen, on top of the running scene, that
// swallows every touch until it is removed. One for the whole run; showing it while it is shown
// changes nothing, and one remove takes it away however often it was shown. Main thread only.
class LoadingOverlay {
public:
    static constexpr int kZOrder = 1000000;
    static constexpr const char* kNodeName = "LoadingOverlay";
    static constexpr const char* kSpinnerName = "spinner";
    // Degrees per second the spinner turns.
    static constexpr float kTurnRate = 360.0f;

    static LoadingOverlay* getInstance();
    static LoadingOverlay* pInstance();

    void show();
    void remove();
    bool isShown() const { return m_shown; }

    // The overlay's node in the running scene, none while it is not shown or no scene runs.
    engine::Layer* getNode() const { return m_layer.get(); }

    // Forgets everything without touching the director (tests, before the director's reset).
    void reset();

private:
    LoadingOverlay() = default;

    // Keeps the overlay on top of whichever scene runs; called every frame while shown.
    void follow();
    void attachTo(engine::Node* scene);
    void detach();

    bool m_shown = false;
    engine::RefPtr<engine::Layer> m_layer;
    engine::RefPtr<engine::TouchListener> m_listener;
    int m_frameHook = 0;
};
