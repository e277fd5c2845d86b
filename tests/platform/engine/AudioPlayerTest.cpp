/*
 * Checks the audio player through the list of requests it records and the state it reports, not
 * through sound. The player is a single shared instance, so the fixture resets it on both sides of
 * a test. Requests add an event that holds the values in force at that moment, and the tests read
 * those events by position; a call added in the middle of a test therefore shifts the indices
 * after it. Volumes, the music file and the playing state are kept apart from the list and survive
 * its clearing and trimming.
 */
#include "platform/engine/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::AudioEventKind;
using engine::AudioPlayer;

class AudioPlayerTest : public ::testing::Test {
protected:
    // The instance outlives the tests, so a volume or event left by one would be seen by the next.
    // The second reset covers tests elsewhere in the same program.
    void SetUp() override { audio().reset(); }
    void TearDown() override { audio().reset(); }
    static AudioPlayer& audio() { return *AudioPlayer::getInstance(); }

    // Reduces the list to its kinds, so that a whole course of requests can be compared in one
    // step.
    std::vector<AudioEventKind> kinds() const {
        std::vector<AudioEventKind> result;
        for (const engine::AudioEvent& event : audio().events()) {
            result.push_back(event.kind);
        }
        return result;
    }
};

// The seven events are: volume, two plays, volume, play, stop of one, stop of all. Volume changes
// take a place too, so the first play is at index 1 and the third at index 4.
TEST_F(AudioPlayerTest, EffectsAreRecordedWithTheirParametersAndTheVolumeOfTheMoment) {
    audio().setEffectsVolume(0.4f);
    const unsigned first = audio().playEffect("sound/01/17.mp3");
    const unsigned second = audio().playEffect("sound/hu.mp3", true, 1.5f, -0.5f, 0.8f);
    audio().setEffectsVolume(0.0f);
    const unsigned third = audio().playEffect("sound/peng.mp3");
    audio().stopEffect(second);
    audio().stopAllEffects();

    // A started effect gets an id other than 0, which leaves 0 free to mean none.
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    // An assertion that ends the test, because the indices up to 6 are read below.
    ASSERT_EQ(audio().events().size(), 7u);
    const engine::AudioEvent& plain = audio().events()[1];
    EXPECT_EQ(plain.kind, AudioEventKind::PlayEffect);
    EXPECT_EQ(plain.file, "sound/01/17.mp3");
    EXPECT_EQ(plain.id, first);
    EXPECT_FALSE(plain.loop);
    // Recorded when the effect was started: the later change to 0 shows in the third play and must
    // not reach back to this one.
    EXPECT_EQ(plain.volume, 0.4f);
    EXPECT_EQ(plain.pitch, 1.0f);
    EXPECT_EQ(plain.pan, 0.0f);
    EXPECT_EQ(plain.gain, 1.0f);
    const engine::AudioEvent& looping = audio().events()[2];
    EXPECT_TRUE(looping.loop);
    EXPECT_EQ(looping.pitch, 1.5f);
    EXPECT_EQ(looping.pan, -0.5f);
    EXPECT_EQ(looping.gain, 0.8f);
    EXPECT_EQ(audio().events()[4].volume, 0.0f);
    EXPECT_EQ(audio().events()[5].kind, AudioEventKind::StopEffect);
    EXPECT_EQ(audio().events()[5].id, second);
    EXPECT_EQ(audio().events()[6].kind, AudioEventKind::StopAllEffects);

    // Clearing drops the records alone; the volume set earlier remains 0.
    audio().clearEvents();
    EXPECT_TRUE(audio().events().empty());
    EXPECT_EQ(audio().effectsVolume(), 0.0f);
}

TEST_F(AudioPlayerTest, OneBackgroundTrackPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio().isMusicPlaying());
    audio().setMusicVolume(0.6f);
    audio().playMusic("sound/background.mp3");
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(audio().musicFile(), "sound/background.mp3");
    // A reference into the list, used up before the next request, which may move or drop elements.
    const engine::AudioEvent& started = audio().events().back();
    EXPECT_EQ(started.kind, AudioEventKind::PlayMusic);
    EXPECT_TRUE(started.loop);
    EXPECT_EQ(started.volume, 0.6f);

    audio().pauseMusic();
    EXPECT_FALSE(audio().isMusicPlaying());
    audio().resumeMusic();
    EXPECT_TRUE(audio().isMusicPlaying());
    audio().stopMusic();
    EXPECT_FALSE(audio().isMusicPlaying());
    audio().resumeMusic();  // nothing to resume after a stop
    EXPECT_FALSE(audio().isMusicPlaying());

    audio().playMusic("sound/a.mp3", false);
    // Starts a second track with no stop between: it replaces the first, and no StopMusic event
    // appears for that.
    audio().playMusic("sound/b.mp3");
    EXPECT_EQ(audio().musicFile(), "sound/b.mp3");
    // The second ResumeMusic is listed although it had no effect: the list holds what was asked
    // for, not what changed.
    EXPECT_EQ(kinds(), (std::vector<AudioEventKind>{AudioEventKind::MusicVolume, AudioEventKind::PlayMusic,
                                                    AudioEventKind::PauseMusic, AudioEventKind::ResumeMusic,
                                                    AudioEventKind::StopMusic, AudioEventKind::ResumeMusic,
                                                    AudioEventKind::PlayMusic, AudioEventKind::PlayMusic}));
    EXPECT_FALSE(audio().events()[6].loop);
}

// Sets one volume to a test value while the other holds a fixed one, then swaps the roles, so a
// value that leaks from one to the other is caught.
TEST_F(AudioPlayerTest, VolumesAreSeparateAndClamped) {
    struct Case {
        float given;
        float kept;
    };
    // Values outside 0 to 1 go to the nearer end, infinity to 1. NaN compares false with
    // everything, so a plain min and max could let it through; it has to end as 0.
    const std::vector<Case> cases = {
        {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {-0.2f, 0.0f}, {1.7f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        audio().setMusicVolume(c.given);
        audio().setEffectsVolume(0.25f);
        EXPECT_EQ(audio().musicVolume(), c.kept);
        EXPECT_EQ(audio().effectsVolume(), 0.25f);
        audio().setEffectsVolume(c.given);
        audio().setMusicVolume(0.75f);
        EXPECT_EQ(audio().effectsVolume(), c.kept);
        EXPECT_EQ(audio().musicVolume(), 0.75f);
    }
}

TEST_F(AudioPlayerTest, PauseAllAndResumeAllFollowTheApp) {
    audio().playMusic("sound/background.mp3");
    // Music under a general pause counts as not playing, yet it comes back by itself on
    // resumeAll() with no new playMusic().
    audio().pauseAll();
    EXPECT_TRUE(audio().isPausedAll());
    EXPECT_FALSE(audio().isMusicPlaying());
    audio().resumeAll();
    EXPECT_FALSE(audio().isPausedAll());
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_EQ(audio().events().back().kind, AudioEventKind::ResumeAll);
    EXPECT_STREQ(engine::audioEventKindName(AudioEventKind::PauseAll), "PauseAll");

    audio().reset();
    EXPECT_FALSE(audio().isMusicPlaying());
    EXPECT_TRUE(audio().events().empty());
    EXPECT_EQ(audio().musicVolume(), 1.0f);
    EXPECT_EQ(audio().effectsVolume(), 1.0f);
}

TEST_F(AudioPlayerTest, ALongSessionKeepsOnlyTheRecentRequestsInOrder) {
    audio().playMusic("sound/background.mp3");
    const std::size_t session = AudioPlayer::kRecordLimit * 10;
    unsigned last = 0;
    for (std::size_t i = 0; i < session; ++i) {
        last = audio().playEffect("sound/01/" + std::to_string(i) + ".mp3");
    }
    audio().stopEffect(last);

    ASSERT_EQ(audio().events().size(), AudioPlayer::kRecordLimit);
    EXPECT_EQ(audio().events().back().kind, AudioEventKind::StopEffect);
    EXPECT_EQ(audio().events().back().id, last);
    // One music start, the effects and one stop make session + 2 requests. The stop takes the last
    // place, leaving limit - 1 effects. With a limit of 100 the session is 1000 and the first kept
    // effect is 901: 901 to 999 is 99 effects, plus the stop.
    const std::size_t firstKept = session + 1 - AudioPlayer::kRecordLimit;
    EXPECT_EQ(audio().events().front().file, "sound/01/" + std::to_string(firstKept) + ".mp3");
    // The place just before the stop holds the last effect, so together with the front this fixes
    // both ends of the kept range.
    EXPECT_EQ(audio().events()[AudioPlayer::kRecordLimit - 2].file,
              "sound/01/" + std::to_string(session - 1) + ".mp3");
    EXPECT_TRUE(audio().isMusicPlaying()) << "dropping old records changes nothing of the state";
    EXPECT_EQ(audio().musicFile(), "sound/background.mp3");
}

}  // namespace
