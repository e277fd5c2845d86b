#include "platform/engine/AudioPlayer.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// NaN needs its own test because std::clamp would hand it back unchanged.
float clampVolume(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

}  // namespace

const char* audioEventKindName(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::PlayEffect: return "PlayEffect";
        case AudioEventKind::StopEffect: return "StopEffect";
        case AudioEventKind::StopAllEffects: return "StopAllEffects";
        case AudioEventKind::PlayMusic: return "PlayMusic";
        case AudioEventKind::StopMusic: return "StopMusic";
        case AudioEventKind::PauseMusic: return "PauseMusic";
        case AudioEventKind::ResumeMusic: return "ResumeMusic";
        case AudioEventKind::MusicVolume: return "MusicVolume";
        case AudioEventKind::EffectsVolume: return "EffectsVolume";
        case AudioEventKind::PauseAll: return "PauseAll";
        case AudioEventKind::ResumeAll: return "ResumeAll";
    }
    return "?";
}

AudioPlayer::AudioPlayer() = default;

AudioEvent& AudioPlayer::record(AudioEventKind kind, const std::string& file, float volume) {
    if (m_events.size() >= kRecordLimit) {
        m_events.pop_front();
    }
    AudioEvent& event = m_events.emplace_back();
    event.kind = kind;
    event.file = file;
    event.volume = volume;
    return event;
}

unsigned AudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const unsigned id = m_nextEffectId++;
    if (m_nextEffectId == 0) {
        m_nextEffectId = 1;
    }
    AudioEvent& event = record(AudioEventKind::PlayEffect, file, m_effectsVolume);
    event.id = id;
    event.loop = loop;
    event.pitch = pitch;
    event.pan = pan;
    event.gain = gain;
    ZK_LOGD("audio: effect %u %s%s", id, file.c_str(), loop ? " (looping)" : "");
    return id;
}

void AudioPlayer::stopEffect(unsigned id) {
    record(AudioEventKind::StopEffect, {}, m_effectsVolume).id = id;
}

void AudioPlayer::stopAllEffects() { record(AudioEventKind::StopAllEffects, {}, m_effectsVolume); }

void AudioPlayer::playMusic(const std::string& file, bool loop) {
    m_musicFile = file;
    m_musicStarted = true;
    m_musicPaused = false;
    record(AudioEventKind::PlayMusic, file, m_musicVolume).loop = loop;
    ZK_LOGD("audio: music %s%s", file.c_str(), loop ? " (looping)" : "");
}

void AudioPlayer::stopMusic() {
    // The file name stays, so this event and later music events still name the last track.
    m_musicStarted = false;
    m_musicPaused = false;
    record(AudioEventKind::StopMusic, m_musicFile, m_musicVolume);
}

void AudioPlayer::pauseMusic() {
    // Without a started track the paused flag stays false.
    if (m_musicStarted) {
        m_musicPaused = true;
    }
    record(AudioEventKind::PauseMusic, m_musicFile, m_musicVolume);
}

void AudioPlayer::resumeMusic() {
    // After stopMusic this does not restart the track, since m_musicStarted remains false.
    m_musicPaused = false;
    record(AudioEventKind::ResumeMusic, m_musicFile, m_musicVolume);
}

void AudioPlayer::setMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    record(AudioEventKind::MusicVolume, m_musicFile, m_musicVolume);
}

void AudioPlayer::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    record(AudioEventKind::EffectsVolume, {}, m_effectsVolume);
}

void AudioPlayer::pauseAll() {
    m_pausedAll = true;
    if (m_musicStarted) {
        m_musicPaused = true;
    }
    record(AudioEventKind::PauseAll, m_musicFile, m_musicVolume);
}

void AudioPlayer::resumeAll() {
    m_pausedAll = false;
    m_musicPaused = false;
    record(AudioEventKind::ResumeAll, m_musicFile, m_musicVolume);
}

// The effect id counter is left running, so ids handed out before a reset are not given out again
// straight after it.
void AudioPlayer::reset() {
    m_events.clear();
    m_musicFile.clear();
    m_musicStarted = false;
    m_musicPaused = false;
    m_pausedAll = false;
    m_musicVolume = 1.0f;
    m_effectsVolume = 1.0f;
}

}  // namespace engine
