#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Action.h"

namespace ui {

// The animation of an editor scene file: key frames of node properties, addressed by node
// name below the node the timeline runs on.
struct TimelineData {
    enum class Property { Position, Scale, Rotation, Opacity, Visible };
    struct Key {
        int frame = 0;
        float x = 0.0f;  // position x, scale x, rotation, opacity, or 0/1 for visibility
        float y = 0.0f;  // position y, scale y
    };
    struct Track {
        // The node the track moves: the timeline's own node when empty or when it is its
        // name, otherwise the first node of that name below it (depth first).
        std::string node;
        Property property = Property::Position;
        std::vector<Key> keys;  // ascending frames
    };

    int durationFrames = 0;
    double framesPerSecond = 60.0;
    std::vector<Track> tracks;
};

// Plays a timeline on the node it runs on. Between two keys a value moves linearly; before the
// first key it holds the first, after the last it holds the last; visibility switches at its
// keys. Played with looping it never ends: past the last frame it starts again from the
// frame it was started at.
class Timeline : public engine::Action {
public:
    static Timeline* create(std::shared_ptr<const TimelineData> data);
    bool init(std::shared_ptr<const TimelineData> data);

    // Where to start and whether to loop; takes effect at once when running, else when run.
    void gotoFrameAndPlay(int startFrame, bool loop);
    int getStartFrame() const { return m_startFrame; }
    bool isLooping() const { return m_loop; }
    int getDurationFrames() const { return m_data->durationFrames; }
    // The frame shown now (fractional between key frames).
    double getCurrentFrame() const { return m_currentFrame; }

    void start(engine::Node* target) override;
    double advance(double dt) override;
    double getDuration() const override;

private:
    void showFrame(double frame);

    std::shared_ptr<const TimelineData> m_data;
    int m_startFrame = 0;
    bool m_loop = false;
    double m_elapsed = 0.0;
    double m_currentFrame = 0.0;
};

}  // namespace ui
