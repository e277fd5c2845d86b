// The seat's voices, its voice-message bubble, the pictures over the seat and the background
// music.
#include <functional>

#include "platform/engine/Animation.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/ui/Button.h"
#include "seat/SeatTestWorld.h"
#include "seat/ZKMJSoundFun.h"

namespace seattest {
namespace {

// The tests read sound from the harness's event log. The log keeps growing during a test, so they
// note its length, act, and then look at what was added; otherwise a file left over from an
// earlier step would pass as the new one.
class Voices : public SeatFixture {
protected:
    std::vector<engine::AudioEvent> effects() const {
        std::vector<engine::AudioEvent> played;
        for (const engine::AudioEvent& event : harness.played()) {
            if (event.kind == engine::AudioEventKind::PlayEffect) {
                played.push_back(event);
            }
        }
        return played;
    }
    // Returns an empty string when nothing was added since the count in before. With before at 4,
    // four effects give an empty string and six give the sixth, so an effect in between goes
    // unnoticed.
    std::string lastEffect(std::size_t before) const {
        const auto played = effects();
        return played.size() > before ? played.back().file : "";
    }
    ui::Text* timeText() { return ui::findChild<ui::Text>(local().m_pVoiceBg, "time"); }
    engine::Node* ripple(int n) {
        return local().m_pVoiceBg->getChildByName("ripple" + std::to_string(n));
    }
};

// The two digits of the folder are chosen apart: the first is 0 for gender 0 and 1 for genders 1
// and 2, the second is 2 for mandarin 1 and 1 for mandarin 0. Mandarin 0 with gender 1 therefore
// gives sound/11/.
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
    for (const auto& voice : folders) {
        engine::SettingsStore::getInstance()->setInt("mandarin", voice.mandarin);
        sitDown(1, SeatUser(20, 1).withGender(voice.gender));
        seat(1).defaultState(0);  // the gender is taken at the reset
        const std::size_t before = effects().size();
        seat(1).playSound(0x20, false);
        EXPECT_EQ(lastEffect(before), std::string(voice.folder) + "peng.mp3")
            << voice.mandarin << "/" << int(voice.gender);
    }
    const engine::AudioEvent peng = effects().back();
    EXPECT_FALSE(peng.loop);
    EXPECT_FLOAT_EQ(peng.pitch, 1.0f);
    EXPECT_FLOAT_EQ(peng.pan, 0.0f);
    EXPECT_FLOAT_EQ(peng.gain, 1.0f);
}

TEST_F(Voices, EachActionAndHuKindHasItsVoiceAndKanHasNone) {
    engine::SettingsStore::getInstance()->setInt("mandarin", 0);
    sitDown(0, SeatUser(1, 0).withGender(1));
    local().defaultState(0);
    const auto weave = [](uint32_t kind) {
        tagWeaveItem item{};
        item.dwWeaveKind = kind;
        return item;
    };
    // For code 2 the weaves held decide the voice: a weave of kind 2 alone or beside one of kind
    // 0x20 gives kaiduo, beside one of kind 1 it gives chongduo. Code 5 has a voice of its own and
    // is not taken as 4 plus 1, and 7 has none, so it is silent.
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
        local().setWeaveItemArray(voice.weaves.data(), static_cast<int>(voice.weaves.size()), true);
        const std::size_t before = effects().size();
        local().playSound(voice.code, voice.hu);
        // A silent row must compare with an empty string and not with the bare folder, because
        // lastEffect returns an empty string when nothing was played.
        const std::string expected = *voice.file ? std::string("sound/11/") + voice.file : "";
        EXPECT_EQ(lastEffect(before), expected)
            << std::hex << voice.code << (voice.hu ? " hu" : "");
    }
}

TEST_F(Voices, AVoiceBubbleCountsDownAndASecondMessageMeanwhileGetsNone) {
    sitDown(0, SeatUser(1, 0));
    local().playVoiceAction(3.5f);
    ASSERT_TRUE(local().m_pVoiceBg->isVisible());
    ASSERT_NE(timeText(), nullptr);
    EXPECT_EQ(timeText()->getString(), "3.5");
    // The x is the bubble's width of 150 less the text's own width less 10, so a longer text
    // starts further left; y is half of the bubble's height, 67 / 2.
    EXPECT_FLOAT_EQ(timeText()->getPosition().x, 150 - timeText()->getContentSize().width - 10);
    EXPECT_FLOAT_EQ(timeText()->getPosition().y, 33.5f);
    // The ripples change in steps of 0.2 s: neither at first, then ripple2, then both, then
    // neither again at 0.6 s.
    EXPECT_FALSE(ripple(2)->isVisible());
    harness.advance(0.2);
    EXPECT_TRUE(ripple(2)->isVisible());
    EXPECT_FALSE(ripple(3)->isVisible());
    harness.advance(0.2);
    EXPECT_TRUE(ripple(3)->isVisible());
    harness.advance(0.2);
    EXPECT_FALSE(ripple(2)->isVisible());
    EXPECT_FALSE(ripple(3)->isVisible());

    // 0.6 + 0.4 makes one second, and the tick there takes the text from 3.5 to 2.5. The text
    // written by a tick carries a mark that the starting text lacks.
    harness.advance(0.4);
    EXPECT_EQ(timeText()->getString(), "2.5\"");
    local().playVoiceAction(3.0f);
    EXPECT_EQ(timeText()->getString(), "2.5\"") << "the running countdown is not extended";
    // One second of the 3.5 has gone, which leaves 2.5; the two extra frames carry the clock past
    // the end despite the frame steps.
    harness.advance(2.5 + 2 * testing_support::EngineHarness::kFrame);  // past the end
    EXPECT_EQ(timeText()->getString(), "0\"");
    EXPECT_FALSE(local().m_pVoiceBg->isVisible());
    EXPECT_EQ(local().m_bVoicePlaying, 0);
    EXPECT_FALSE(local().m_pSeatNode->isScheduled("UpdateTime"));

    // The end of the first message has to clear the playing flag, or this one would be ignored
    // like the one above. A whole number is shown without decimals.
    local().playVoiceAction(10.0f);
    EXPECT_EQ(timeText()->getString(), "10");
    EXPECT_TRUE(local().m_pVoiceBg->isVisible());
}

TEST_F(Voices, ABubbleWithoutItsRipplesOrTimeStillCountsDown) {
    sitDown(2, SeatUser(4, 2));
    ZKMJPlayer& view = seat(2);
    for (const char* name : {"ripple2", "ripple3", "time"}) {
        view.m_pVoiceBg->removeChildByName(name);
    }
    view.playVoiceAction(1.0f);
    // 1.2 s covers a ripple step at 0.2 and the end of the countdown at 1.0, the moments at which
    // the removed children would be used.
    harness.advance(1.2);
    EXPECT_FALSE(view.m_pVoiceBg->isVisible());
    EXPECT_EQ(view.m_bVoicePlaying, 0);
}

TEST_F(Voices, AnActionPicturePopsForNineTenthsOfASecond) {
    sitDown(1, SeatUser(2, 1));
    engine::Sprite* shown = seat(1).m_pAnimationSp;
    seat(1).showAnimation("kv_game_res/peng.png");
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->getPictureName(), "kv_game_res/peng.png");
    EXPECT_FLOAT_EQ(shown->getScaleX(), 1.0f);
    harness.advance(0.2);
    EXPECT_FLOAT_EQ(shown->getScaleX(), 0.5f);
    harness.advance(0.2);
    EXPECT_FLOAT_EQ(shown->getScaleX(), 1.5f);
    // This comes 0.4 s into the first picture. If the first one's 0.9 s still ran, it would hide
    // the sprite 0.5 s from here, and the check after 0.85 s would fail.
    seat(1).showAnimation("kv_game_res/hu.png");
    EXPECT_EQ(shown->getPictureName(), "kv_game_res/hu.png");
    EXPECT_FLOAT_EQ(shown->getScaleX(), 1.0f) << "a new picture starts again";
    harness.advance(0.85);
    EXPECT_TRUE(shown->isVisible());
    harness.advance(0.1);
    EXPECT_FALSE(shown->isVisible());

    seat(1).showAnimation("kv_game_res/zimo.png");
    seat(1).showDianPao();
    ASSERT_EQ(seat(1).m_pDianPaoNode->getChildrenCount(), 1u);
    seat(1).hideImage();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(seat(1).m_pDianPaoNode->getChildrenCount(), 0u);
    EXPECT_FALSE(seat(1).m_pDianPaoNode->isVisible());
    seat(1).showDianPao();
    harness.advance(3.0);
    EXPECT_EQ(seat(1).m_pDianPaoNode->getChildrenCount(), 0u);
}

// A row is a call on the seat, the sprite it should use, and how long that sprite stays. With an
// empty picture the sprite must stay hidden, and seconds is not read.
struct PictureCase {
    const char* name;
    std::function<void(ZKMJPlayer&)> show;
    bool onFace;          // the expression sprite, else the effect sprite
    const char* picture;  // what it shows first; empty when nothing is shown
    double seconds;       // how long it stays
};

// The pictures the seat offers beside the action pictures: a sheet frame for a second, an
// expression jumping over the head, a frame animation from the engine's cache.
TEST_F(Voices, OtherPicturesOverTheSeatShowForTheirTimeAndGo) {
    sitDown(1, SeatUser(2, 1));
    ZKMJPlayer& view = seat(1);
    auto* frames = engine::SpriteFrameCache::getInstance();
    // Two frames of 0.1 s run for 0.2 s, which is where the 0.2 + 2.0 in the table comes from. The
    // animation goes into the cache under the name that showHuAnimation is given.
    engine::Animation* hu = engine::Animation::create(
        {frames->getSpriteFrameByName("wz_hu.png"), frames->getSpriteFrameByName("wz_chi.png")}, 0.1f);
    ASSERT_NE(hu, nullptr);
    engine::AnimationCache::getInstance()->addAnimation(hu, "huAnimation");
    const std::vector<PictureCase> cases = {
        {"a sheet frame", [](ZKMJPlayer& s) { s.showImage("wz_peng.png"); }, false, "wz_peng.png", 1.0},
        {"an expression", [](ZKMJPlayer& s) { s.showExpression(3); }, true, "biaoqing_3.png", 5.0},
        {"a frame animation, then two seconds", [](ZKMJPlayer& s) { s.showHuAnimation("huAnimation"); },
         false, "wz_hu.png", 0.2 + 2.0},
        {"an animation the cache does not hold", [](ZKMJPlayer& s) { s.showHuAnimation("noSuchAnimation"); },
         false, "", 0.0},
    };
    for (const PictureCase& picture : cases) {
        SCOPED_TRACE(picture.name);
        engine::Sprite* sprite = picture.onFace ? view.m_pFace : view.m_pAnimationSp;
        ASSERT_NE(sprite, nullptr);
        sprite->setVisible(false);
        picture.show(view);
        if (*picture.picture == 0) {
            EXPECT_FALSE(sprite->isVisible()) << "nothing is left on the seat";
            harness.advance(3.0);
            EXPECT_FALSE(sprite->isVisible());
            continue;
        }
        // The frame run here is taken off again below. For a picture of 1.0 s the sprite is
        // checked at 0.95, where it must be visible, and at 1.05, where it must be gone.
        harness.frame();
        EXPECT_TRUE(sprite->isVisible());
        EXPECT_TRUE(utility::isNodeVisible(sprite)) << "over a seat the player sees";
        EXPECT_EQ(sprite->getPictureName(), picture.picture);
        harness.advance(picture.seconds - 0.05 - testing_support::EngineHarness::kFrame);
        EXPECT_TRUE(sprite->isVisible());
        harness.advance(0.1);
        EXPECT_FALSE(sprite->isVisible());
    }

    // The expression jumps in place at the head button; the animation shows its frames in turn.
    view.m_pFace->setPosition(engine::Vec2());
    // The face was just moved to the origin, so finding it at the button proves that
    // showExpression places it.
    view.showExpression(7);
    const engine::Vec2 button = view.m_pHeadBtn->getPosition();
    EXPECT_EQ(view.m_pFace->getPosition(), button);
    harness.advance(0.5);
    EXPECT_GT(view.m_pFace->getPosition().y, button.y + 5.0f) << "in the air";
    EXPECT_FLOAT_EQ(view.m_pFace->getPosition().x, button.x);
    harness.advance(4.6);
    EXPECT_EQ(view.m_pFace->getPosition(), button);
    // After 0.1 s the pop's scale is on its way from 1 to 0.5, so a scale of 1 afterwards has to
    // come from showHuAnimation.
    view.showAnimation("kv_game_res/peng.png");
    harness.advance(0.1);
    view.showHuAnimation("huAnimation");
    EXPECT_FLOAT_EQ(view.m_pAnimationSp->getScaleX(), 1.0f) << "the running pop is stopped";
    harness.advance(0.15);
    EXPECT_EQ(view.m_pAnimationSp->getPictureName(), "wz_chi.png");
}

TEST_F(Voices, BackgroundMusicStartsOnceAndOnlyTakesItsVolumeWhilePlaying) {
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    engine::SettingsStore::getInstance()->setFloat("Music", 0.4f);
    // playBackMusic does not replace a running track, so one left from an earlier test has to be
    // stopped first.
    ZKMJSoundFun::stopBackMusic();
    ZKMJSoundFun::playBackMusic("sound/background.mp3");
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_EQ(audio->musicFile(), "sound/background.mp3");
    EXPECT_FLOAT_EQ(audio->musicVolume(), 0.4f);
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
    ZKMJSoundFun::playEffectEX("sound/z.mp3");
    ASSERT_EQ(audio->events().size(), 1u);
    EXPECT_EQ(audio->events()[0].file, "sound/z.mp3");
    EXPECT_FALSE(audio->events()[0].loop);
}

}  // namespace
}  // namespace seattest
