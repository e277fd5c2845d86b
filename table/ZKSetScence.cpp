/*
 * Keeps two volumes and a voice choice in step between the controls, the settings store and the
 * audio player. init() reads the store, writes the values back and applies the volumes;
 * EnterScence() rereads them for each showing. Slider positions reach the store through
 * saveVolumes() alone, while chooseVoice() writes at once. Sliders are checked for null where they
 * are used, but the voice helpers rely on their callers to have checked both boxes.
 */
#include "table/ZKSetScence.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Slider.h"
#include "platform/ui/WidgetFind.h"
#include "table/ZKGameManager.h"

namespace {

engine::SettingsStore& settings() { return *engine::SettingsStore::getInstance(); }
engine::AudioPlayer& audio() { return *engine::AudioPlayer::getInstance(); }

// Flushes with each write, so a stored volume never waits for some later flush.
void storeFloat(const char* key, float value) {
    settings().setFloat(key, value);
    settings().flush();
}

void storeInt(const char* key, int value) {
    settings().setInt(key, value);
    settings().flush();
}

void showVolume(ui::Slider* slider, float volume) {
    if (slider != nullptr) {
        slider->setPercent(ZKSetScence::percentOfVolume(volume));
    }
}

}  // namespace

// NaN and both infinities give 0 before the clamp, because lround() has no defined result for
// them. The rest is clamped and then rounded: 0.256 shows as 26, 1.7 as 100 and -0.2 as 0.
int ZKSetScence::percentOfVolume(float volume) {
    if (!std::isfinite(volume)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 100.0f));
}

bool ZKSetScence::init() {
    if (!engine::Node::init()) {
        return false;
    }
    engine::Node* layout = ui::SceneReader::createNode(kSceneFile);
    if (layout != nullptr) {
        // The size is set before the layout pass, so that pass works with the visible screen size.
        layout->setContentSize(engine::Director::getInstance()->getVisibleSize());
        ui::doLayout(layout);
        addChild(layout);
    }
    // Without the layout or its panel init() still carries on: the stored volumes must be written
    // and applied even when no control can show them.
    engine::Node* panel = layout ? ui::seekByName(layout, "settingBg") : nullptr;
    if (panel == nullptr) {
        ZK_LOGW("ZKSetScence: no \"settingBg\" in %s", kSceneFile);
    }
    m_pBtnBackHome = ui::findWidget<ui::Button>(panel, "btnBackHome");
    if (m_pBtnBackHome != nullptr) {
        m_pBtnBackHome->setPressedZoomEnabled(true);
        m_pBtnBackHome->addClickEventListener([this](engine::Node* sender) { Button_BackHome(sender); });
    }
    if (auto* confirm = ui::findWidget<ui::Button>(panel, "btnComfirm")) {
        confirm->setPressedZoomEnabled(true);
        confirm->addClickEventListener([this](engine::Node*) { saveVolumes(); });
    }

    // A fresh install gets full volumes stored, so they exist before any sound plays.
    m_pSliderMusic = ui::findWidget<ui::Slider>(panel, "sliderMusic");
    const float music = settings().getFloat(kMusicKey, 1.0f);
    storeFloat(kMusicKey, music);
    audio().setMusicVolume(music);
    showVolume(m_pSliderMusic, music);

    m_pSliderEffect = ui::findWidget<ui::Slider>(panel, "sliderEffect");
    const float effect = settings().getFloat(kEffectKey, 1.0f);
    storeFloat(kEffectKey, effect);
    audio().setEffectsVolume(effect);
    showVolume(m_pSliderEffect, effect);

    m_pCbPuTongHua = ui::findWidget<ui::CheckBox>(panel, "cbPuTongHua");
    m_pCbKelBrunHua = ui::findWidget<ui::CheckBox>(panel, "cbKelBrunHua");
    // The boxes work only as a pair. With either one missing neither is filled in nor bound, since
    // the helpers use both pointers unchecked.
    if (m_pCbPuTongHua != nullptr && m_pCbKelBrunHua != nullptr) {
        showStoredVoice(true);
        bindVoiceBoxes();
    }
    return true;
}

// A value of 1 or more means mandarin, and so does a missing key, through the default of 1. With
// storeMandarin set it is written back as exactly 1, so a stored 3 becomes 1.
void ZKSetScence::showStoredVoice(bool storeMandarin) {
    if (settings().getInt(kMandarinKey, 1) >= 1) {
        m_pCbPuTongHua->setSelected(true);
        m_pCbKelBrunHua->setSelected(false);
        if (storeMandarin) {
            storeInt(kMandarinKey, 1);
        }
        return;
    }
    // A stored dialect choice is left as it is.
    m_pCbPuTongHua->setSelected(false);
    m_pCbKelBrunHua->setSelected(true);
}

void ZKSetScence::bindVoiceBoxes() {
    // Whatever the event, the tapped box ends up ticked: the two behave as radio buttons.
    m_pCbPuTongHua->addEventListener([this](engine::Node*, ui::CheckBox::EventType) { chooseVoice(true); });
    m_pCbKelBrunHua->addEventListener([this](engine::Node*, ui::CheckBox::EventType) { chooseVoice(false); });
}

// Sets both boxes on each call, so exactly one is ticked even if the chosen one already was. The 1
// or 0 stored here is what showStoredVoice() tests with >= 1.
void ZKSetScence::chooseVoice(bool mandarin) {
    m_pCbPuTongHua->setSelected(mandarin);
    m_pCbKelBrunHua->setSelected(!mandarin);
    storeInt(kMandarinKey, mandarin ? 1 : 0);
}

void ZKSetScence::EnterScence() {
    setVisible(true);
    if (m_pCbPuTongHua != nullptr && m_pCbKelBrunHua != nullptr) {
        showStoredVoice(true);
    }
    // The fallback is 0 here, not 1 as in init(). Since init() has stored both volumes, it counts
    // only if the key has gone since.
    const float effect = settings().getFloat(kEffectKey, 0.0f);
    if (m_pSliderEffect != nullptr) {
        showVolume(m_pSliderEffect, effect);
        // A volume above zero is only shown. A zero is also stored and applied, which turns a
        // missing key into a stored 0.
        if (effect == 0.0f) {
            storeFloat(kEffectKey, 0.0f);
            audio().setEffectsVolume(0.0f);
        }
    }
    const float music = settings().getFloat(kMusicKey, 0.0f);
    if (m_pSliderMusic != nullptr) {
        showVolume(m_pSliderMusic, music);
        if (music == 0.0f) {
            storeFloat(kMusicKey, 0.0f);
            audio().setMusicVolume(0.0f);
        }
    }
}

// Hiding keeps the widgets and their listeners, so EnterScence() can show the panel again without
// another init().
void ZKSetScence::hideAll() { setVisible(false); }

// A slider at 37 is stored as 0.37, which percentOfVolume() turns back into 37. A missing slider
// keeps the volume already stored.
void ZKSetScence::saveVolumes() {
    const float effect = m_pSliderEffect ? static_cast<float>(m_pSliderEffect->getPercent()) / 100.0f
                                         : settings().getFloat(kEffectKey, 0.0f);
    const float music = m_pSliderMusic ? static_cast<float>(m_pSliderMusic->getPercent()) / 100.0f
                                       : settings().getFloat(kMusicKey, 0.0f);
    storeFloat(kEffectKey, effect);
    audio().setEffectsVolume(effect);
    storeFloat(kMusicKey, music);
    audio().setMusicVolume(music);
    ZK_LOGD("ZKSetScence: saved effect %.2f, music %.2f", effect, music);
    hideAll();
}

// Slider moves write nothing to the store, so rereading it is the whole undo. A volume without its
// slider is left alone, as there was nothing to move.
void ZKSetScence::Button_BackHome(engine::Node*) {
    hideAll();
    const float music = settings().getFloat(kMusicKey, 0.0f);
    const float effect = settings().getFloat(kEffectKey, 0.0f);
    if (m_pSliderMusic != nullptr) {
        showVolume(m_pSliderMusic, music);
        audio().setMusicVolume(music);
    }
    if (m_pSliderEffect != nullptr) {
        showVolume(m_pSliderEffect, effect);
        audio().setEffectsVolume(effect);
    }
}

void ZKSetScence::Button_DisMissRoom(engine::Node*) {
    ZK_LOGD("ZKSetScence::Button_DisMissRoom");
    ZKGameManager::getInstance()->showDissMissScene();
    hideAll();
}
