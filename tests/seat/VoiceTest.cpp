// The seat's voices, its voice-message bubble, the pictures over the seat and the background
// music.
#include "platform/engine/AudioPlayer.h"
#include "seat/SeatTestWorld.h"
#include "seat/ZKMJSoundFun.h"

namespace seattest {
namespace {

// Plays voices, pictures and music and checks them against the recorded audio events and the
// seat's widgets. For voices, a test notes how many effects have been played, triggers one, and
// asks lastEffect for the file added since; it returns an empty string if none was added, which is
// how silence is checked. Bubbles and pictures are followed by advancing the harness clock and
// reading the widgets between steps. The settings store and audio player are shared singletons, so
// tests set the values they depend on first.
class Voices : public SeatFixture {
protected:
    // Keeps only the PlayEffect events, in the order played, so music and volume events do not
    // upset the counts the tests compare.
    std::vector<engine::AudioEvent> effects() const {
        std::vector<engine::AudioEvent> played;
        for (const engine::AudioEvent& event : harness.played()) {
            if (event.kind == engine::AudioEventKind::PlayEffect) {
                played.push_back(event);
            }
        }
        return played;
    }
    // With before = 4, a list still 4 long gives "", while a list of 5 gives the file of the fifth
    // effect. If several were added, only the newest is returned.
    std::string lastEffect(std::size_t before) const {
        const auto played = effects();
        return played.size() > before ? played.back().file : "";
    }
    ui::Text* timeText() { return ui::findChild<ui::Text>(local().m_pVoiceBg, "time"); }
    engine::Node* ripple(int n) {
        return local().m_pVoiceBg->getChildByName("ripple" + std::to_string(n));
    }
};

TEST_F(Voices, TheFolderFollowsTheSpeakersGenderAndTheMandarinSetting) {
    const struct {
        int mandarin;
        uint8_t gender;
        const char* folder;
    } folders[] = {{1, 0, "sound/02/"},
                   {1, 1, "sound/12/"},
                   {0, 0, "sound/01/"},
                   {0, 1, "sound/11/"},
                   {1, 2, "sound/12/"}};
    // The first digit of the folder follows the gender: 0 gives 0, while 1 and 2 both give 1. The
    // second follows the setting: 2 when mandarin is 1, otherwise 1. So mandarin 1 with gender 2
    // ends in sound/12/, the same as gender 1.
    for (const auto& voice : folders) {
        engine::SettingsStore::getInstance()->setInt("mandarin", voice.mandarin);
        sitDown(1, UserSpec(20, 1).withGender(voice.gender));
        seat(1).defaultState(0);  // the gender is taken at the reset
        const std::size_t before = effects().size();
        seat(1).playSound(0x20, false);
        EXPECT_EQ(lastEffect(before), std::string(voice.folder) + "peng.mp3")
            << voice.mandarin << "/" << int(voice.gender);
    }
    // The effect left by the last row stands for the rest: it is played once, at normal pitch,
    // centred and at full gain.
    const engine::AudioEvent peng = effects().back();
    EXPECT_FALSE(peng.loop);
    EXPECT_FLOAT_EQ(peng.pitch, 1.0f);
    EXPECT_FLOAT_EQ(peng.pan, 0.0f);
    EXPECT_FLOAT_EQ(peng.gain, 1.0f);
}

TEST_F(Voices, EachActionAndHuKindHasItsVoiceAndKanHasNone) {
    engine::SettingsStore::getInstance()->setInt("mandarin", 0);
    sitDown(0, UserSpec(1, 0).withGender(1));
    // Takes up gender 1, which together with mandarin 0 fixes the folder as sound/11/ for the
    // whole table.
    local().defaultState(0);
    const auto weave = [](uint32_t kind) {
        tagWeaveItem item{};
        item.dwWeaveKind = kind;
        return item;
    };
    // Code 2 depends on the weaves: alone it gives kaiduo, and beside a weave of kind 1 it gives
    // chongduo, but a weave of kind 0x20 does not count towards that. Codes 8 and 16 share one
    // voice, and 7 shows that an unlisted code stays silent.
    const struct {
        uint32_t code;
        bool hu;
        std::vector<tagWeaveItem> weaves;
        const char* file;  // "" for silence
    } voices[] = {
        {0x100, true, {}, "hu_slwk.mp3"},
        {0x200, true, {}, "hu_zimo.mp3"},
        {0x4000, true, {}, "hu_dihu.mp3"},
        {0x8000, true, {}, "hu_tianhu.mp3"},
        {0x40, true, {}, "hu.mp3"},
        {1, false, {}, "saochuan.mp3"},
        {2, false, {weave(2)}, "kaiduo.mp3"},
        {2, false, {weave(1), weave(2)}, "chongduo.mp3"},
        {2, false, {weave(0x20), weave(2)}, "kaiduo.mp3"},
        {4, false, {}, "sao.mp3"},
        {5, false, {}, "guoSao.mp3"},
        {8, false, {}, "chi.mp3"},
        {16, false, {}, "chi.mp3"},
        {32, false, {}, "peng.mp3"},
        {0x10000, false, {}, ""},
        {7, false, {}, ""},
    };
    for (const auto& voice : voices) {
        // Replaces the weaves of the row before; a row without weaves passes a count of 0, so its
        // data pointer may be null.
        local().setWeaveItemArray(voice.weaves.data(), static_cast<int>(voice.weaves.size()), true);
        const std::size_t before = effects().size();
        local().playSound(voice.code, voice.hu);
        // Tests the first character of the name: a silent row must expect "" with no folder in
        // front.
        const std::string expected = *voice.file ? std::string("sound/11/") + voice.file : "";
        EXPECT_EQ(lastEffect(before), expected)
            << std::hex << voice.code << (voice.hu ? " hu" : "");
    }
}

TEST_F(Voices, AVoiceBubbleCountsDownAndASecondMessageMeanwhileGetsNone) {
    sitDown(0, UserSpec(1, 0));
    local().playVoiceAction(3.5f);
    ASSERT_TRUE(local().m_pVoiceBg->isVisible());
    ASSERT_NE(timeText(), nullptr);
    EXPECT_EQ(timeText()->getString(), "3.5");
    // The text ends 10 short of the right edge of the 150 wide bubble, and 33.5 is half its height
    // of 67.
    EXPECT_FLOAT_EQ(timeText()->getPosition().x, 150 - timeText()->getContentSize().width - 10);
    EXPECT_FLOAT_EQ(timeText()->getPosition().y, 33.5f);
    // The ripples step every 0.2 s: neither, then the second, then both, then neither again.
    EXPECT_FALSE(ripple(2)->isVisible());
    harness.advance(0.2);
    EXPECT_TRUE(ripple(2)->isVisible());
    EXPECT_FALSE(ripple(3)->isVisible());
    harness.advance(0.2);
    EXPECT_TRUE(ripple(3)->isVisible());
    harness.advance(0.2);
    EXPECT_FALSE(ripple(2)->isVisible());
    EXPECT_FALSE(ripple(3)->isVisible());

    // Brings the elapsed time to 0.6 + 0.4 = 1.0 s, so 3.5 has run down to 2.5. The inch-like mark
    // appears only once the countdown has ticked; the opening text has none.
    harness.advance(0.4);
    EXPECT_EQ(timeText()->getString(), "2.5\"");
    local().playVoiceAction(3.0f);
    EXPECT_EQ(timeText()->getString(), "2.5\"") << "the running countdown is not extended";
    // The remaining 2.5 s plus two frames, so the final tick falls inside the advance even if the
    // frames do not add up exactly.
    harness.advance(2.5 + 2 * testing_support::EngineHarness::kFrame);  // past the end
    EXPECT_EQ(timeText()->getString(), "0\"");
    EXPECT_FALSE(local().m_pVoiceBg->isVisible());
    EXPECT_EQ(local().m_bVoicePlaying, 0);
    EXPECT_FALSE(local().m_pSeatNode->isScheduled("UpdateTime"));

    // Once the first countdown has ended a new message is accepted again. A whole number of
    // seconds is written without decimals, "10" and not "10.0".
    local().playVoiceAction(10.0f);
    EXPECT_EQ(timeText()->getString(), "10");
    EXPECT_TRUE(local().m_pVoiceBg->isVisible());
}

TEST_F(Voices, ABubbleWithoutItsRipplesOrTimeStillCountsDown) {
    sitDown(2, UserSpec(4, 2));
    ZKMJPlayer& view = seat(2);
    for (const char* name : {"ripple2", "ripple3", "time"}) {
        view.m_pVoiceBg->removeChildByName(name);
    }
    view.playVoiceAction(1.0f);
    // 0.2 s beyond the one-second message, so hiding the bubble must not depend on the removed
    // children.
    harness.advance(1.2);
    EXPECT_FALSE(view.m_pVoiceBg->isVisible());
    EXPECT_EQ(view.m_bVoicePlaying, 0);
}

TEST_F(Voices, AnActionPicturePopsForNineTenthsOfASecond) {
    sitDown(1, UserSpec(2, 1));
    // One sprite serves each picture in turn, so this pointer stays good across the calls below.
    engine::Sprite* shown = seat(1).m_pAnimationSp;
    seat(1).showAnimation("kv_game_res/peng.png");
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->getPictureName(), "kv_game_res/peng.png");
    EXPECT_FLOAT_EQ(shown->getScaleX(), 1.0f);
    harness.advance(0.2);
    EXPECT_FLOAT_EQ(shown->getScaleX(), 0.5f);
    harness.advance(0.2);
    EXPECT_FLOAT_EQ(shown->getScaleX(), 1.5f);
    seat(1).showAnimation("kv_game_res/hu.png");
    EXPECT_EQ(shown->getPictureName(), "kv_game_res/hu.png");
    EXPECT_FLOAT_EQ(shown->getScaleX(), 1.0f) << "a new picture starts again";
    // The first picture had 0.5 s left when it was replaced. Still being visible after 0.85 s
    // shows that its timer no longer counts; the next 0.1 s crosses the 0.9 s limit.
    harness.advance(0.85);
    EXPECT_TRUE(shown->isVisible());
    harness.advance(0.1);
    EXPECT_FALSE(shown->isVisible());

    seat(1).showAnimation("kv_game_res/zimo.png");
    seat(1).showDianPao();
    ASSERT_EQ(seat(1).m_pDianPaoNode->getChildrenCount(), 1u);
    // Clears both the action picture and the child that showDianPao added, without waiting for
    // either to run out.
    seat(1).hideImage();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(seat(1).m_pDianPaoNode->getChildrenCount(), 0u);
    EXPECT_FALSE(seat(1).m_pDianPaoNode->isVisible());
    seat(1).showDianPao();
    // Without hideImage, the added child must remove itself within three seconds.
    harness.advance(3.0);
    EXPECT_EQ(seat(1).m_pDianPaoNode->getChildrenCount(), 0u);
}

TEST_F(Voices, BackgroundMusicStartsOnceAndOnlyTakesItsVolumeWhilePlaying) {
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    engine::SettingsStore::getInstance()->setFloat("Music", 0.4f);
    // Music left playing would make the next call change only the volume, so the player is stopped
    // first.
    ZKMJSoundFun::stopBackMusic();
    ZKMJSoundFun::playBackMusic("sound/background.mp3");
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_EQ(audio->musicFile(), "sound/background.mp3");
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.4f);
    // Drops the events of the first start, so the loop below sees only what the second call
    // caused.
    audio->clearEvents();

    engine::SettingsStore::getInstance()->setFloat("Music", 0.7f);
    ZKMJSoundFun::playBackMusic("sound/other.mp3");
    EXPECT_EQ(audio->musicFile(), "sound/background.mp3") << "a playing track is never interrupted";
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.7f);
    for (const engine::AudioEvent& event : audio->events()) {
        EXPECT_NE(event.kind, engine::AudioEventKind::PlayMusic);
    }
    ZKMJSoundFun::stopBackMusic();
    EXPECT_FALSE(audio->isMusicPlaying());

    audio->clearEvents();
    ZKMJSoundFun::playEffect("sound/x.mp3", false);
    ZKMJSoundFun::playCardIndexByGender(1, 3);
    ZKMJSoundFun::playEffectByGender(1, "sound/y.mp3");
    EXPECT_TRUE(audio->events().empty()) << "kept empty";
    // The one effect call here that reaches the player; the three before it must leave the event
    // list empty.
    ZKMJSoundFun::playEffectEX("sound/z.mp3");
    ASSERT_EQ(audio->events().size(), 1u);
    EXPECT_EQ(audio->events()[0].file, "sound/z.mp3");
    EXPECT_FALSE(audio->events()[0].loop);
}

}  // namespace
}  // namespace seattest
