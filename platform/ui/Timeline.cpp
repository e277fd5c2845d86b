/*
 * Plays keyframe tracks on a target node and its descendants, turning elapsed seconds into
 * fractional frames. gotoFrameAndPlay sets the start frame and looping, start shows the first
 * pose, and advance adds time until a run without looping marks itself done. They apply poses
 * through showFrame, which finds each track's node and sets its value at that frame. init must
 * succeed first, since the later steps read m_data and divide by its frame rate.
 */
#include "platform/ui/Timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace ui {
namespace {

using Property = TimelineData::Property;
using Key = TimelineData::Key;

// The value pair at a (fractional) frame.
Key valueAt(const std::vector<Key>& keys, double frame, bool stepped) {
    // The keys must not be empty and must be in frame order. Frames outside their range take the
    // first or last key.
    if (frame <= keys.front().frame) {
        return keys.front();
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Key& before = keys[i - 1];
        const Key& after = keys[i];
        if (frame >= after.frame) {
            continue;
        }
        if (stepped || after.frame == before.frame) {
            return before;
        }
        // From x = 0 at frame 10 to x = 100 at frame 20, frame 15 gives t = 0.5 and x = 50.
        const float t = static_cast<float>((frame - before.frame) / (after.frame - before.frame));
        return {0, before.x + (after.x - before.x) * t, before.y + (after.y - before.y) * t};
    }
    return keys.back();
}

engine::Node* trackNode(engine::Node* target, const std::string& name) {
    if (name.empty() || name == target->getName()) {
        return target;
    }
    // The result may be null, in which case showFrame skips the track.
    return target->findDescendantByName(name);
}

void applyValue(engine::Node* node, Property property, const Key& value) {
    switch (property) {
        case Property::Position:
            node->setPosition(value.x, value.y);
            break;
        case Property::Scale:
            node->setScale(value.x, value.y);
            break;
        case Property::Rotation:
            node->setRotation(value.x);
            break;
        case Property::Opacity:
            // Clamping comes before the cast, since 260 would otherwise wrap to 4.
            node->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value.x), 0L, 255L)));
            break;
        case Property::Visible:
            node->setVisible(value.x != 0.0f);
            break;
    }
}

}  // namespace

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    return engine::createObject<Timeline>(std::move(data));
}

bool Timeline::init(std::shared_ptr<const TimelineData> data) {
    if (data == nullptr || data->durationFrames <= 0 || data->framesPerSecond <= 0.0) {
        ZK_LOGW("Timeline: no frames to play");
        return false;
    }
    m_data = std::move(data);
    return true;
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) {
    m_startFrame = std::clamp(startFrame, 0, m_data->durationFrames);
    m_loop = loop;
    m_elapsed = 0.0;
    // With no target yet, the start frame is just stored, and start shows it later.
    if (getTarget() != nullptr) {
        showFrame(m_startFrame);
    }
}

void Timeline::start(engine::Node* target) {
    engine::Action::start(target);
    m_elapsed = 0.0;
    showFrame(m_startFrame);
}

double Timeline::getDuration() const {
    // A looping run has no end, reported as -1. Otherwise 60 frames at 30 per second, started at
    // frame 15, last 1.5 seconds.
    if (m_loop) {
        return -1.0;
    }
    return (m_data->durationFrames - m_startFrame) / m_data->framesPerSecond;
}

double Timeline::advance(double dt) {
    m_elapsed += dt;
    const double span = m_data->durationFrames - m_startFrame;
    double played = m_elapsed * m_data->framesPerSecond;
    // Times within the clock's tolerance of a frame count as that frame, so a key is reached
    // on the frame clock exactly when its time has passed.
    const double nearest = std::round(played);
    // kTimeEpsilon is in seconds, so it is scaled to frames here.
    if (std::fabs(played - nearest) < engine::kTimeEpsilon * m_data->framesPerSecond) {
        played = nearest;
    }
    if (m_loop) {
        // Start 10 and duration 40 give a span of 30, so 65 played frames show frame 15. A span of
        // 0 would make fmod return NaN, so the start frame is shown instead.
        showFrame(span > 0.0 ? m_startFrame + std::fmod(played, span) : m_startFrame);
        return 0.0;
    }
    const double end = span / m_data->framesPerSecond;
    if (m_elapsed + engine::kTimeEpsilon < end) {
        showFrame(m_startFrame + played);
        return 0.0;
    }
    // The last frame is shown exactly, however far the step overshot. The return value is the time
    // left over: an end at 2.0 with 2.05 elapsed gives 0.05.
    showFrame(m_data->durationFrames);
    markDone();
    return std::max(0.0, m_elapsed - end);
}

void Timeline::showFrame(double frame) {
    m_currentFrame = frame;
    engine::Node* target = getTarget();
    if (target == nullptr) {
        return;
    }
    for (const TimelineData::Track& track : m_data->tracks) {
        // valueAt reads the first key, so a track without keys must not reach it.
        if (track.keys.empty()) {
            continue;
        }
        if (engine::Node* node = trackNode(target, track.node)) {
            // Visible is stepped: it holds one key's value until the next key, with no blending
            // between shown and hidden.
            applyValue(node, track.property,
                       valueAt(track.keys, frame, track.property == Property::Visible));
        }
    }
}

}  // namespace ui
