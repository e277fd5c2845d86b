#pragma once

#include <array>
#include <cstdint>

#include "rules/GameLogicDefine.h"
#include "services/ZKPrivateScenceBase.h"

namespace ui {
class CheckBox;
class Text;
}  // namespace ui

// The lobby's private-room scene: the create page (room rules and game count) and the join
// page (six-digit room number). The room rule bits m_dwPlayRule defined here are the ones the
// table shows for a running room.
class ZKPrivateScenceZK : public ZKPrivateScenceBase {
public:
    static constexpr const char* kCreatePageFile = "CreateRoom_res/CreateRoom.csb";
    static constexpr const char* kJoinPageFile = "JoinRoom_res/JoinRoom.csb";
    static constexpr const char* kGamesPopupFile = "CreateRoom_res/GamesLayer.csb";
    static constexpr uint16_t kGameKind = 407;

    // Room rule bits: one of each pair (the first box's when both are selected), and the free
    // xing options.
    static constexpr uint32_t kRuleHu10 = kRoomRuleHu10;
    static constexpr uint32_t kRuleHu15 = kRoomRuleHu15;
    static constexpr uint32_t kRule3HuEach = kRoomRule3HuEach;
    static constexpr uint32_t kRule5HuEach = kRoomRule5HuEach;
    static constexpr uint32_t kRuleZimoDouble = kRoomRuleZimoDouble;
    static constexpr uint32_t kRuleZimoAdd1 = kRoomRuleZimoAdd1;
    static constexpr uint32_t kRuleTop = kRoomRuleXingTop;
    static constexpr uint32_t kRuleMiddle = kRoomRuleXingMiddle;
    static constexpr uint32_t kRuleBottom = kRoomRuleXingBottom;

    // Pad keys.
    static constexpr int kKeyDigit0 = 11000;
    static constexpr int kKeyBack = 11010;
    static constexpr int kKeyClear = 11011;

    ZKPrivateScenceZK();
    ~ZKPrivateScenceZK() override;
    static ZKPrivateScenceZK* create() { return engine::createObject<ZKPrivateScenceZK>(); }
    using ZKPrivateScenceBase::init;
    bool init() override;
    const char* typeName() const override { return "ZKPrivateScenceZK"; }

    void showCreateRoomScene();
    void showJoinRoomScene();
    void hideAll();
    void Button_CreateRoom(engine::Node* sender);
    void JoinPublic(engine::Node* sender);

    void initJoinRoomScene(engine::Node* page);
    void initNumLabel(engine::Node* page);
    void cancelNum();
    void cleanNum();

    // Parts no flow opens.
    void selectGames(engine::Node* sender);
    void initTouchEvent(engine::Node* node);
    void Button_JoinPublic(engine::Node* sender, const ui::WidgetData* data);
    void Button_Show_Create_Private(engine::Node* sender, const ui::WidgetData* data);
    void Button_Show_Create_Public(engine::Node* sender, const ui::WidgetData* data);
    void Button_Show_Join_Private(engine::Node* sender, const ui::WidgetData* data);
    void Button_PrivateAgagin(engine::Node* sender, const ui::WidgetData* data);
    void Button_PrivatePlayCout(engine::Node* sender, const ui::WidgetData* data);
    void ButtonGameRule(engine::Node* sender, const ui::WidgetData* data);
    void setPlayerCoutIdex(int index);
    void setGameRuleIdex(int index);

    uint32_t getPlayRule() const { return m_dwPlayRule; }
    int getGameCountIndex() const { return m_iGameCountIdex; }
    engine::Node* getCreatePage() const { return m_pCreatePage; }
    engine::Node* getJoinPage() const { return m_pJoinPage; }

    // The room rule bits of the rule boxes as they stand.
    uint32_t gatherPlayRule();

private:
    enum RuleBox { Hu10, Hu15, Hu5Each, Hu3Each, ZimoAdd1, ZimoDouble, Top, Middle, Bottom, kRuleBoxes };

    void prepareCreatePage();
    void pairBoxes(ui::CheckBox* first, ui::CheckBox* second);
    void prepareGameCountBoxes(engine::Node* background);
    void onGameCountBox(engine::Node* background, int tag);
    void sendRoomRequest(uint8_t requestType, uint8_t publicFlag);
    void onPadKey(int tag);
    void joinTypedRoom();

    uint32_t m_dwPlayRule = 0;
    engine::Node* m_pCreatePage = nullptr;
    engine::Node* m_pJoinPage = nullptr;
    std::array<ui::CheckBox*, kRuleBoxes> m_pRuleBoxes{};
    std::array<ui::Text*, 6> m_pNumLabels{};
    int m_iGameCountIdex = 0;
    // The second game-count index of the XML public button; nothing sets it.
    int m_iPlayCoutIdex = 0;
};
