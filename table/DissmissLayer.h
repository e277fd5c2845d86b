#pragma once

#include <string>
#include <vector>

#include "platform/engine/Layer.h"

// A stand-alone dismiss dialog with the vote vocabulary of the table's dismiss panel and a
// scene file of its own. Nothing opens it: the vote at the table runs through the table's
// panel. It is made the engine's two-phase way (create).
class DissmissLayer : public engine::Layer {
public:
    static constexpr const char* kSceneFile = "kv_game_res/DissmissLayer.csb";
    static constexpr const char* kRejectBoxFile = "kv_game_res/ComfirmBox.csb";

    static DissmissLayer* create() { return engine::createObject<DissmissLayer>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "DissmissLayer"; }

    void showButton();
    void hideButton();
    void showSelection();
    // The vote: agree sends 1, reject sends 0.
    void setDissmissButton();
    // Asking: confirm sends 1, cancel closes the dialog.
    void setSelectButton();
    void showApplyPlayer(const std::string& name);
    void showWaittingPlayers(const std::vector<std::string>& names, int count);
    void showResult(const std::vector<std::string>& names, int count,
                    const std::vector<bool>& waiting);
    void showRejectBox(const std::string& name);

private:
    engine::Node* bg() const;
    engine::Node* rows() const;
    void setButtons(bool shown);

    engine::Node* m_pRootNode = nullptr;
};
