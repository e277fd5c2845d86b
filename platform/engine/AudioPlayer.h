#pragma once

#include "common/FvSingleton.h"

#include <cstddef>
#include <deque>
#include <string>

namespace engine {

enum class AudioEventKind {
    PlayEffect,
    StopEffect,
    StopAllEffects,
    PlayMusic,
    StopMusic,
    PauseMusic,
    ResumeMusic,
    MusicVolume,
    EffectsVolume,
    PauseAll,
    ResumeAll,
};

// One thing the player was asked to do. `volume` is the volume of the channel at that moment
// (music or effects; the new volume for a volume change).
struct AudioEvent {
    AudioEventKind kind = AudioEventKind::PlayEffect;
    std::string file;
    unsigned id = 0;  // the effect's id for PlayEffect and StopEffect
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

const char* audioEventKindName(AudioEventKind kind);

// Sound effects and one background track. Nothing is heard on this machine: the player keeps
// the state a real one would have and records the recent requests, so tests can see what was
// played. The record keeps the last kRecordLimit requests: the app asks for dozens a match and
// runs for hours, and nothing reads further back than a test's few steps. Main thread only.
class AudioPlayer : public FvSingleton<AudioPlayer> {
public:
    static constexpr std::size_t kRecordLimit = 256;

    AudioPlayer();

    // Starts an effect; the id (never 0) stops it. Pitch, pan and gain are recorded as given.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();

    // Starts the background track, replacing the one that plays.
    void playMusic(const std::string& file, bool loop = true);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    // True from playMusic until stopMusic, except while paused.
    bool isMusicPlaying() const { return m_musicStarted && !m_musicPaused; }
    const std::string& musicFile() const { return m_musicFile; }

    // Volumes from 0 to 1; values outside (and NaN, as 0) are clamped.
    void setMusicVolume(float volume);
    float musicVolume() const { return m_musicVolume; }
    void setEffectsVolume(float volume);
    float effectsVolume() const { return m_effectsVolume; }

    // The app going to the background and coming back: music and effects pause and resume.
    void pauseAll();
    void resumeAll();
    bool isPausedAll() const { return m_pausedAll; }

    // The recent requests, oldest first; at most kRecordLimit.
    const std::deque<AudioEvent>& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    // Back to the start state: nothing playing, both volumes 1, no events.
    void reset();

private:
    AudioEvent& record(AudioEventKind kind, const std::string& file, float volume);

    std::deque<AudioEvent> m_events;
    unsigned m_nextEffectId = 1;
    std::string m_musicFile;
    bool m_musicStarted = false;
    bool m_musicPaused = false;
    bool m_pausedAll = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

}  // namespace engine
