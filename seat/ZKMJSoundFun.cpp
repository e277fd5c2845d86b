/*
 * Holds no state of its own: music and `playEffectEX` go straight to the audio player singleton.
 */
#include "seat/ZKMJSoundFun.h"

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/SettingsStore.h"

void ZKMJSoundFun::playBackMusic(const std::string& file) {
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    // Set before the early return, so a call made while a track plays still applies a changed
    // volume, although `file` is then ignored.
    audio->setMusicVolume(engine::SettingsStore::getInstance()->getFloat("Music", 0.0f));
    if (audio->isMusicPlaying()) {
        return;
    }
    audio->playMusic(file, true);
}

void ZKMJSoundFun::stopBackMusic() {
    engine::AudioPlayer::getInstance()->stopMusic();
}

void ZKMJSoundFun::playEffect(const std::string&, bool) {}

void ZKMJSoundFun::playCardIndexByGender(int, int) {}

void ZKMJSoundFun::playEffectEX(const std::string& file) {
    engine::AudioPlayer::getInstance()->playEffect(file);
}

void ZKMJSoundFun::playEffectByGender(int gender, const std::string& file) {
    playEffect(gender != 0 ? "g_" + file : file, false);
}
