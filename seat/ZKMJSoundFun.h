#pragma once

#include <string>

// The app's background music and a few effect helpers, all static, over the platform's audio
// player. The lobby, the login scene and the table each stop the music and start
// "sound/background.mp3" when they are entered.
class ZKMJSoundFun {
public:
    // The music volume becomes the stored "Music" setting (0 when never stored); a track that
    // already plays goes on, otherwise `file` starts looping.
    static void playBackMusic(const std::string& file);
    // Stops the track (it is not released).
    static void stopBackMusic();

    // Kept empty: effects of these forms are played by the seat views themselves.
    static void playEffect(const std::string& file, bool loop);
    static void playCardIndexByGender(int gender, int index);
    // Plays `file` once as a sound effect.
    static void playEffectEX(const std::string& file);
    // The female form of a voice carries "g_" before its name; the play itself is the empty
    // `playEffect`.
    static void playEffectByGender(int gender, const std::string& file);
};
