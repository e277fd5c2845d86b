#pragma once

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Node.h"
#include "platform/framework/PublicNoticeService.h"
#include "platform/framework/ServerList.h"

struct tagGameMatch;

namespace engine {
class TouchListener;
}
namespace ui {
class Button;
class ImageView;
class Text;
class WidgetData;
}  // namespace ui

// The lobby home: the player's nickname, six-digit id, head image and room-card balance, the
// scrolling notice bar, and the buttons to the player panel, the private-room pages, the
// record and system-message layers, the settings, customer service, a link share and quitting.
// Each entry restarts the lobby music, refreshes the header and, 0.5 s later, asks whether the
// player still sits in a running game.
class ZKHomeScence : public engine::Node, public IServerListDataSink, public CGPublicNoticMissionSink {
public:
    static constexpr const char* kLayoutFile = "Lobby_res/Lobby.csb";
    static constexpr const char* kRulesFile = "Lobby_res/Rule.csb";
    static constexpr const char* kPlayerPanelFile = "Lobby_res/nodePlayerInfo.csb";
    static constexpr const char* kMessageFile = "Lobby_res/msgLayer.csb";
    static constexpr const char* kPineconeFile = "Lobby_res/addPinecone.csb";
    static constexpr const char* kHeadMask = "Lobby_res/headMask.png";
    static constexpr const char* kPanelHeadMask = "headMask.png";
    static constexpr const char* kMusic = "sound/background.mp3";
    static constexpr const char* kNoticeKey = "Notice";
    static constexpr const char* kCheckKey = "checkGameServer";
    static constexpr float kCheckDelay = 0.5f;
    static constexpr float kMarqueeFontSize = 26.0f;
    static constexpr float kMarqueeSeconds = 20.0f;
    static constexpr float kNoticeRetrySeconds = 3.0f;
    static constexpr float kPanelHeadInset = 20.0f;
    static constexpr int kMessageZOrder = 1000;

    ZKHomeScence();
    ~ZKHomeScence() override;
    static ZKHomeScence* create() { return engine::createObject<ZKHomeScence>(); }
    using engine::Node::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "ZKHomeScence"; }

    // Server-list changes: nothing to do.
    void OnGameItemFinish() override {}
    void OnGameKindFinish(uint16_t) override {}
    void OnGameItemUpdateFinish() override {}
    void OnGameItemInsert(GameServerItem*) override {}
    void OnGameItemUpdate(GameServerItem*) override {}
    void OnGameItemDelete(GameServerItem*) override {}

    void onGPPublicNoticeResult(const std::string& key, int code, const char* text) override;
    void onGPNoticeResult(tagGameMatch& match, bool flag, const char* text);

    void EnterScence();
    // Hides the home; the scene manager shows it again when the player enters the lobby.
    void hideAll() { setVisible(false); }
    void upPlayerInfo();
    void LogonSucess();
    void init_Button(engine::Node* root);

    void Button_HomeHead(engine::Node* sender);
    void Button_HomeExit(engine::Node* sender);
    void Button_Setting(engine::Node* sender);
    void Button_ShowCreateRoomScene(engine::Node* sender);
    void Button_ShowJoinRoomScene(engine::Node* sender);
    void Button_Record(engine::Node* sender);
    void showMsgLayer(engine::Node* sender);

    // The player panel.
    void showPlayerInfo();
    void initTouchEvent();
    void setAddPineconeInfo(const std::vector<std::string>& suggestions,
                            const std::vector<std::string>& questions, const std::string& officialNumber);

    // Parts no button or flow calls.
    void Button_Help(engine::Node* sender);
    void Button_BackHome(engine::Node* sender);
    void Button_GameRoom(engine::Node* sender, const ui::WidgetData* data);
    static std::string gettimecurrent();
    void upGameSever() {}
    void setMsg(const std::string& text);

    engine::Node* getPanelRoot() const { return m_pPanelRoot; }
    ui::Text* getMarqueeText() const { return m_pMarqueeText; }

private:
    void startMarquee();
    void requestNotice();
    void shareDownloadLink();
    void closePlayerPanel();
    void removePanelListener();
    template <class LayerType>
    void openLayer();

    engine::Node* m_pLayoutRoot = nullptr;
    engine::Node* m_pRulePanel = nullptr;
    ui::Button* m_pHeadButton = nullptr;
    ui::Text* m_pMarqueeText = nullptr;
    engine::Vec2 m_kMarqueeStart;
    ui::ImageView* m_pPanelBackground = nullptr;
    engine::Node* m_pPanelRoot = nullptr;
    engine::TouchListener* m_pPanelListener = nullptr;
    framework::PublicNoticeService m_kNoticeMission;
};
