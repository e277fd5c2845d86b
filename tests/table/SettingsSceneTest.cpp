// The settings panel, driven by touches: the stored defaults, the two voice boxes as a radio
// pair, saving the sliders, and the back button that undoes unsaved moves.

#include <gtest/gtest.h>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/WidgetFind.h"
#include "support/EngineHarness.h"
#include "table/ZKSetScence.h"
#include "tests/table/TableWorld.h"

namespace {

// Opens a real settings panel, touches it and checks that its widgets, the settings store and the
// audio player agree. A test may first put values in the store; open() then builds the panel and
// enters it, which is when stored values are read. The touch helpers find widgets by name in the
// panel opened last, so open() must come before them. The store and the player are singletons
// reached through settings() and audio(), which lets a test see what the panel wrote.
class SettingsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui3.plist");
    }

    // Builds a new panel on each call and forgets the previous one, so a test that opens several
    // removes the old one itself. The panel is hidden first and then entered, with a frame after
    // each step so the change takes effect before any touch.
    ZKSetScence* open() {
        panel = ZKSetScence::create();
        harness.scene()->addChild(panel);
        panel->hideAll();
        harness.frame();
        panel->EnterScence();
        harness.frame();
        return panel;
    }

    template <class T>
    T* widget(const char* name) const {
        return ui::findWidget<T>(panel, name);
    }
    void tap(const char* name) {
        harness.tap(tabletest::centreOf(widget<ui::Widget>(name)));
        harness.frame();
    }
    // A touch on the slider where its bar shows `percent`.
    void slide(const char* name, int percent) {
        auto* slider = widget<ui::Slider>(name);
        const engine::Size size = slider->getContentSize();
        // Turns the percent into a point on the bar: on a slider 400 wide, 53 percent is x = 212
        // at half height. The point is local to the slider, while a tap needs world coordinates.
        harness.tap(slider->convertToWorldSpace({size.width * percent / 100.0f, size.height / 2}));
        harness.frame();
    }
    engine::SettingsStore& settings() { return *engine::SettingsStore::getInstance(); }
    engine::AudioPlayer& audio() { return *engine::AudioPlayer::getInstance(); }

    // Declared before the harness, so it is built first and destroyed last, and the engine runs
    // wholly within its lifetime.
    svctest::TempSettings fresh;
    testing_support::EngineHarness harness;
    ZKSetScence* panel = nullptr;
};

TEST_F(SettingsSceneTest, AFreshInstallStoresFullVolumesAndTheMandarinVoice) {
    open();
    // The fallback of -1 is no valid volume, so a key that opening the panel failed to write would
    // show up here.
    EXPECT_FLOAT_EQ(settings().getFloat("Music", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(settings().getFloat("Effect", -1.0f), 1.0f);
    EXPECT_EQ(settings().getInt("mandarin", -1), 1);
    EXPECT_EQ(widget<ui::Slider>("sliderMusic")->getPercent(), 100);
    EXPECT_EQ(widget<ui::Slider>("sliderEffect")->getPercent(), 100);
    EXPECT_TRUE(widget<ui::CheckBox>("cbPuTongHua")->isSelected());
    EXPECT_FALSE(widget<ui::CheckBox>("cbKelBrunHua")->isSelected());
}

TEST_F(SettingsSceneTest, TheVoiceBoxesActAsARadioPair) {
    open();
    struct Step {
        const char* tapped;
        bool mandarinTicked;
        int stored;
    } steps[] = {
        {"cbKelBrunHua", false, 0},
        {"cbKelBrunHua", false, 0},  // tapping the ticked box keeps it ticked
        {"cbPuTongHua", true, 1},
        {"cbPuTongHua", true, 1},
    };
    // The steps build on each other, starting from the Mandarin box ticked by default. Both boxes
    // and the stored value are checked after each tap, since a tap on one box has to change the
    // other.
    for (const Step& step : steps) {
        tap(step.tapped);
        EXPECT_EQ(widget<ui::CheckBox>("cbPuTongHua")->isSelected(), step.mandarinTicked) << step.tapped;
        EXPECT_EQ(widget<ui::CheckBox>("cbKelBrunHua")->isSelected(), !step.mandarinTicked) << step.tapped;
        EXPECT_EQ(settings().getInt("mandarin", -1), step.stored) << step.tapped;
    }
}

TEST_F(SettingsSceneTest, AStoredDialectChoiceIsKeptAndHigherValuesBecomeMandarin) {
    struct Case {
        int stored;
        bool mandarinTicked;
        // Values above 1 are rewritten, so 7 becomes 1. Zero and below count as the dialect and
        // stay as stored, so -3 is still -3 after opening.
        int after;
    } cases[] = {{0, false, 0}, {-3, false, -3}, {1, true, 1}, {7, true, 1}};
    for (const Case& c : cases) {
        settings().setInt("mandarin", c.stored);
        open();
        EXPECT_EQ(widget<ui::CheckBox>("cbPuTongHua")->isSelected(), c.mandarinTicked) << c.stored;
        EXPECT_EQ(widget<ui::CheckBox>("cbKelBrunHua")->isSelected(), !c.mandarinTicked) << c.stored;
        // The fallback is -9 because -3 is itself an expected result here.
        EXPECT_EQ(settings().getInt("mandarin", -9), c.after) << c.stored;
        panel->removeFromParent();
    }
}

TEST_F(SettingsSceneTest, SavingAPercentShowsTheSamePercentAgainWithoutDrifting) {
    open();
    // Such percents suffer when a volume is cut instead of rounded: 0.53 as a float lies just
    // below 0.53, and 100 times it is about 52.999997, which would show as 52. Each further save
    // could then lose another percent.
    for (int percent : {53, 59, 29, 1}) {
        slide("sliderMusic", percent);
        slide("sliderEffect", percent);
        ASSERT_EQ(widget<ui::Slider>("sliderMusic")->getPercent(), percent);
        // Saved and opened five times over: the percent stays what the player chose.
        for (int round = 0; round < 5; ++round) {
            tap("btnComfirm");
            EXPECT_FALSE(panel->isVisible());
            // Enters the same panel again instead of building a new one, so the sliders must be
            // set from the store on each entry.
            panel->EnterScence();
            harness.frame();
            EXPECT_EQ(widget<ui::Slider>("sliderMusic")->getPercent(), percent) << "round " << round;
            EXPECT_EQ(widget<ui::Slider>("sliderEffect")->getPercent(), percent) << "round " << round;
        }
        EXPECT_NEAR(settings().getFloat("Music", -1.0f), percent / 100.0f, 1e-6);
        EXPECT_NEAR(audio().musicVolume(), percent / 100.0f, 1e-6);
        EXPECT_NEAR(audio().effectsVolume(), percent / 100.0f, 1e-6);
    }
}

TEST_F(SettingsSceneTest, BackUndoesUnsavedSliderMoves) {
    settings().setFloat("Music", 0.4f);
    settings().setFloat("Effect", 0.7f);
    open();
    slide("sliderMusic", 90);
    slide("sliderEffect", 10);
    EXPECT_FLOAT_EQ(settings().getFloat("Music", -1.0f), 0.4f) << "a move alone stores nothing";
    tap("btnBackHome");
    EXPECT_FALSE(panel->isVisible());
    // The sliders can be read while the panel is hidden. Back has set them from the store again,
    // 0.4 giving 40 and 0.7 giving 70.
    EXPECT_EQ(widget<ui::Slider>("sliderMusic")->getPercent(), 40);
    EXPECT_EQ(widget<ui::Slider>("sliderEffect")->getPercent(), 70);
    EXPECT_NEAR(audio().musicVolume(), 0.4f, 1e-6);
    EXPECT_NEAR(audio().effectsVolume(), 0.7f, 1e-6);
}

TEST_F(SettingsSceneTest, AMutedMusicIsMutedAgainOnEveryOpening) {
    open();
    slide("sliderMusic", 0);
    tap("btnComfirm");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.0f);
    audio().setMusicVolume(0.8f);  // something else raised it meanwhile
    // No frame runs before the check, so entering the panel must itself hand the stored volume to
    // the player.
    panel->EnterScence();
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.0f);
    // A stored 0 is a real choice and must not be taken for a missing value and replaced by the
    // default of 1.
    EXPECT_FLOAT_EQ(settings().getFloat("Music", -1.0f), 0.0f);
}

}  // namespace
