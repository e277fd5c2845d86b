#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Layer.h"
#include "rules/GameLogicDefine.h"

class ZKMJPlayer;
namespace ui {
class ImageView;
class Layout;
}  // namespace ui

// The result of one finished game: the room line, time and games left, the winner's weaves
// with the winning card circled, the hu statistics, the cards left in the stock (xing cards
// greyed with their values) and one row per player. A passive view: the table fills it with
// plain values and hands it a ready and a share callback. "btnRecord" opens the table's
// per-game record layer over it.
class WinLayer : public engine::Layer {
public:
    // The outcome of one player, set per seat by the table.
    enum WinState : uint32_t {
        WinStateWinner = 1,
        WinStateLoser = 2,
        WinStateProvider = 3,  // discarded the winning card
    };

    static constexpr const char* kSceneFile = "kv_game_res/WinLayer.csb";

    WinLayer();
    ~WinLayer() override;

    using engine::Layer::init;
    // False when the layer set-up fails or the scene file cannot be loaded.
    bool init() override;
    void initButton();

    void setRootInfo(const std::string& roomId, const std::string& huType,
                     const std::string& zhuangCount, const std::string& games);
    void showCurrentInfo(const std::string& time, int32_t gamesLeft);
    void showHuStatis(int32_t huXi, int32_t diHu, int32_t ziMo, int32_t tianHu, int32_t xing,
                      int32_t sanLongWuKan, int32_t rate, int32_t score);
    // `score` is accepted and not shown.
    void showWeaveCards(const tagWeaveItem* weaves, int32_t score, int32_t count);
    void showLeftCards(const uint8_t* cards, int32_t count, std::vector<uint8_t> xingCards,
                       std::vector<int32_t> xingValues);
    void showPlayerInfo(ZKMJPlayer* const* players, const std::string* names, const int32_t* scores,
                        const WinState* states, int32_t count, bool selfDrawn);
    // Fills the per-game record panel, which this layer never has: it does nothing.
    void showCurrentRecord(const std::string* names, const int32_t (*scores)[3], int32_t games,
                           int32_t owner);
    void onBtnWeixinImg(engine::Node* sender);

    const char* typeName() const override { return "WinLayer"; }

    engine::Node* m_pRootNode = nullptr;
    engine::Node* m_pRecordNode = nullptr;
    std::function<void()> m_kReadyCallback;
    std::function<void()> m_kShareCallback;

private:
    void openGameRecord();
    void showOutcome(ui::ImageView* bg, ui::Layout* row, int32_t index, WinState state);
    void showDrawnGame(ui::ImageView* bg, int32_t count);
    void showHead(ui::Layout* row, ZKMJPlayer* player);
};
