#pragma once

#include "platform/engine/Node.h"

namespace ui {
class Button;
class CheckBox;
class Slider;
}  // namespace ui

// The settings panel: the music and effect volume sliders and the choice between the
// mandarin and the local-dialect voice. The lobby keeps one (tag 205) and the table one
// (tag 102); initialising the table's, when the game manager is made at start, stores the
// default settings, so they exist before any sound plays.
//
// The sliders work in whole percent. A slider move changes nothing by itself: the save
// button applies and stores both volumes, the back button puts the sliders and the volumes
// back to what is stored. The voice choice is stored at once.
class ZKSetScence : public engine::Node {
public:
    static constexpr const char* kSceneFile = "Setting_res/SetScene.csb";
    static constexpr const char* kMusicKey = "Music";
    static constexpr const char* kEffectKey = "Effect";
    static constexpr const char* kMandarinKey = "mandarin";

    static ZKSetScence* create() { return engine::createObject<ZKSetScence>(); }
    using engine::Node::init;
    bool init() override;
    const char* typeName() const override { return "ZKSetScence"; }

    // Shows the panel with its controls read from the settings.
    void EnterScence();
    void hideAll();
    // Cancel: hides the panel and undoes unsaved slider moves.
    void Button_BackHome(engine::Node* sender);
    // Shows the table's dismiss-vote panel and hides this one. No button of the layout binds it.
    void Button_DisMissRoom(engine::Node* sender);

    // The percent a stored volume shows as: the nearest whole percent, so that a volume saved
    // from a percent shows that same percent again and repeated saves cannot drift.
    static int percentOfVolume(float volume);

private:
    void bindVoiceBoxes();
    void showStoredVoice(bool storeMandarin);
    void chooseVoice(bool mandarin);
    void saveVolumes();

    ui::CheckBox* m_pCbPuTongHua = nullptr;
    ui::CheckBox* m_pCbKelBrunHua = nullptr;
    ui::Button* m_pBtnBackHome = nullptr;
    ui::Slider* m_pSliderMusic = nullptr;
    ui::Slider* m_pSliderEffect = nullptr;
};
