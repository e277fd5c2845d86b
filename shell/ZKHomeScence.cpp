/*
 * Runs the lobby screen: it wires the layout's buttons to other screens and layers, keeps the
 * player's name, id, head image and balance up to date, and scrolls the server's notice along a
 * bar. The constructor registers this node for server-list, notice and user callbacks, and the
 * destructor takes them back. init looks up the widgets that later methods use; the optional ones
 * stay null when missing and are tested before use. onEnter asks for the notice, while EnterScence
 * refreshes the player data, starts the music and schedules the game-server check. The player
 * panel and its touch listener are opened and closed as a pair.
 */
#include "shell/ZKHomeScence.h"

#include <algorithm>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetData.h"
#include "platform/ui/WidgetFind.h"
#include "seat/ZKMJSoundFun.h"
#include "services/CGMatchMission.h"
#include "services/DownloadPage.h"
#include "services/GameManagerBase.h"
#include "services/MissionWeiXin.h"
#include "services/NoticeMsg.h"
#include "services/UserInfo.h"
#include "shell/CustomerLayer.h"
#include "shell/RecordLayer.h"
#include "shell/ShellSupport.h"
#include "shell/SysMsgLayer.h"
#include "shell/ZKPrivateScenceZK.h"
#include "shell/ZKScenceManager.h"
#include "table/ZKSetScence.h"

namespace {

// Puts a comma after every text, the last one included: {"a", "b"} gives "a,b,", and an empty list
// gives an empty string.
std::string joinedWithCommas(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += text + ",";
    }
    return joined;
}

}  // namespace

// The notice service takes its address and port from the script tables, so these must be loaded
// before a lobby is made.
ZKHomeScence::ZKHomeScence()
    : m_kNoticeMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")) {
    m_kNoticeMission.setMissionSink(this);
    // The server list keeps one receiver: the lobby replaces any earlier one.
    ServerList::getInstance()->setSink(this);
    UserInfo* user = UserInfo::getInstance();
    // Both callbacks are registered under this node's pointer, the key by which delCallByPoint
    // removes them.
    user->addUpPlayerInfoCB(this, &ZKHomeScence::upPlayerInfo);
    user->addLoginSucessCB(this, &ZKHomeScence::LogonSucess);
}

ZKHomeScence::~ZKHomeScence() {
    // pInstance may give null, unlike the way getInstance is used elsewhere here, so a lobby
    // destroyed without a live singleton skips the step.
    if (ServerList* servers = ServerList::pInstance()) {
        servers->setSink(nullptr);
    }
    if (UserInfo* user = UserInfo::pInstance()) {
        user->delCallByPoint(this);
    }
    // The listener's touch handler captures this node, so it must leave the dispatcher before the
    // node is gone.
    removePanelListener();
    // The sink is cleared before the stop, so an answer arriving in between finds no lobby to
    // call.
    m_kNoticeMission.setMissionSink(nullptr);
    m_kNoticeMission.stop();
}

bool ZKHomeScence::init() {
    if (!engine::Node::init()) {
        return false;
    }
    // The main layout is required: without it init fails. The rule panel below is optional.
    m_pLayoutRoot = shell::loadScreen(kLayoutFile);
    if (m_pLayoutRoot == nullptr) {
        return false;
    }
    addChild(m_pLayoutRoot);
    shell::scaleChildren(m_pLayoutRoot, {"title"}, shell::uniformScreenScale());
    m_pRulePanel = shell::loadScreen(kRulesFile);
    if (m_pRulePanel != nullptr) {
        addChild(m_pRulePanel);
        shell::scaleChildren(m_pRulePanel, {"ruleScroll"}, shell::screenWidthScale());
        m_pRulePanel->setVisible(false);
        // The handler captures the panel itself and only hides it, so Button_Help can show the
        // same panel again.
        engine::Node* rules = m_pRulePanel;
        shell::bindClick(rules, "btnQuit", true, [rules](engine::Node*) { rules->setVisible(false); });
    }
    if (auto* bar = ui::findWidget<ui::Layout>(m_pLayoutRoot, "msgLayout")) {
        m_pMarqueeText = ui::findWidget<ui::Text>(bar, "textMsg");
    }
    if (m_pMarqueeText != nullptr) {
        // The drawn position is kept before the first move, because each pass and each new notice
        // starts from it again.
        m_kMarqueeStart = m_pMarqueeText->getPosition();
        startMarquee();
    }
    init_Button(m_pLayoutRoot);
    // loadScreen has already laid the root out once; this second pass follows the scaling of the
    // title and the filling of the balance text.
    ui::doLayout(m_pLayoutRoot);
    return true;
}

// A button the layout lacks is logged by bindClick and skipped, and the others are still wired.
void ZKHomeScence::init_Button(engine::Node* root) {
    // This button is kept because it is also the parent of the name, the id and the head clip that
    // upPlayerInfo fills.
    m_pHeadButton = shell::bindClick(root, "btnHead", false,
                                     [this](engine::Node* sender) { Button_HomeHead(sender); });
    shell::bindClick(root, "btnOut", true, [this](engine::Node* sender) { Button_HomeExit(sender); });
    engine::Node* balance = ui::findWidget<engine::Node>(root, "inputBg");
    if (balance != nullptr) {
        shell::setTextOf(balance, "pineText", std::to_string(UserInfo::getInstance()->getUserInsure()));
        shell::bindClick(balance, "btnAdd", true, [](engine::Node*) {});
    }
    shell::bindClick(root, "btnShare", true, [this](engine::Node*) { shareDownloadLink(); });
    shell::bindClick(root, "btnMessage", true, [this](engine::Node* sender) { showMsgLayer(sender); });
    shell::bindClick(root, "btnSetting", true, [this](engine::Node* sender) { Button_Setting(sender); });
    if (ui::Button* more = shell::bindClick(root, "btnMoreGame", true, [](engine::Node*) {})) {
        more->setVisible(true);
    }
    shell::bindClick(root, "btnCreateRoom", true,
                     [this](engine::Node* sender) { Button_ShowCreateRoomScene(sender); });
    shell::bindClick(root, "btnJoinRoom", true,
                     [this](engine::Node* sender) { Button_ShowJoinRoomScene(sender); });
    shell::bindClick(root, "btnPublic", true, [](engine::Node* sender) {
        // The room scene is looked up at the moment of the press, so the handler holds no pointer
        // to it; a null result makes the press do nothing.
        if (ZKPrivateScenceZK* rooms = ZKScenceManager::getInstance()->getPrivateScene()) {
            rooms->JoinPublic(sender);
        }
    });
    shell::bindClick(root, "btnHelp", true, [](engine::Node*) {});
    shell::bindClick(root, "btnRecord", true, [this](engine::Node* sender) { Button_Record(sender); });
    shell::bindClick(root, "btnCustomer", true, [this](engine::Node*) { openLayer<CustomerLayer>(); });
}

// Entering and leaving ----------------------------------------------------------------------

void ZKHomeScence::onEnter() {
    engine::Node::onEnter();
    requestNotice();
}

void ZKHomeScence::onExit() {
    engine::Node::onExit();
    UserInfo::getInstance()->delCallByPoint(this);
    // Drops a check that EnterScence scheduled and that has not run yet, so it does not fire after
    // the lobby has left the stage.
    unschedule(kCheckKey);
}

void ZKHomeScence::EnterScence() {
    ZK_LOGD("checkInGameServer ----- home");
    // A panel left open when the lobby was last left goes, listener and all: hiding only its
    // background would leave an invisible layer over the lobby that swallows every tap.
    closePlayerPanel();
    // Shows the data already at hand at once; the delayed check below draws it again.
    upPlayerInfo();
    ZKMJSoundFun::stopBackMusic();
    ZKMJSoundFun::playBackMusic(kMusic);
    // One check at a time: a second entry while one is pending adds none.
    schedule(
        [this](float) {
            // Removing the schedule on its first call turns the repeating timer into a single
            // check.
            unschedule(kCheckKey);
            UserInfo::getInstance()->checkInGameServer();
            upPlayerInfo();
        },
        kCheckKey, kCheckDelay);
}

void ZKHomeScence::LogonSucess() {
    UserInfo::getInstance()->reqAccountInfo(0);
    // Draws what is known now, without waiting for an answer to the account request.
    upPlayerInfo();
}

// Called on entry, after the delayed check, after login and as the user-info callback, so it has
// to be repeatable. It works in steps: balance, then name and id, then head image, and a missing
// widget ends it only from that step on.
void ZKHomeScence::upPlayerInfo() {
    UserInfo* user = UserInfo::getInstance();
    // The balance follows every change of the player's data, not only the first.
    if (engine::Node* balance = ui::findWidget<engine::Node>(m_pLayoutRoot, "inputBg")) {
        shell::setTextOf(balance, "pineText", std::to_string(user->getUserInsure()));
    }
    if (m_pHeadButton == nullptr) {
        return;
    }
    shell::setTextOf(m_pHeadButton, "name", user->getUserNicName());
    // User id 42 is shown as "ID:000042".
    shell::setTextOf(m_pHeadButton, "id", "ID:" + shell::paddedUserId(user->getUserID()));
    const std::string head = user->getHeadHttp();
    engine::Node* clip = m_pHeadButton->getChildByName("headClip");
    // By now the name and id are set, so a player without an image address or an IP loses only the
    // picture.
    if (head.empty() || user->getUserIP().empty() || clip == nullptr) {
        return;
    }
    // Repeated calls add no further clips: showRoundHead finds the one it made under this holder
    // and loads the image into it.
    shell::showRoundHead(clip, kHeadMask, clip->getContentSize(), head, user->getUserID());
}

// Buttons ------------------------------------------------------------------------------------

void ZKHomeScence::Button_HomeHead(engine::Node*) { showPlayerInfo(); }

// Ends the application at once, with no question to the player.
void ZKHomeScence::Button_HomeExit(engine::Node*) { engine::Director::getInstance()->end(); }

void ZKHomeScence::Button_Setting(engine::Node*) {
    if (ZKSetScence* settings = ZKScenceManager::getInstance()->getSetScene()) {
        settings->EnterScence();
    }
}

void ZKHomeScence::Button_ShowCreateRoomScene(engine::Node*) {
    if (ZKPrivateScenceZK* rooms = ZKScenceManager::getInstance()->getPrivateScene()) {
        rooms->showCreateRoomScene();
    }
}

void ZKHomeScence::Button_ShowJoinRoomScene(engine::Node*) {
    if (ZKPrivateScenceZK* rooms = ZKScenceManager::getInstance()->getPrivateScene()) {
        rooms->showJoinRoomScene();
    }
}

// LayerType needs a static create() that gives null on failure, and must be a node. Each call adds
// a new layer on top of the lobby; none is kept for reuse.
template <class LayerType>
void ZKHomeScence::openLayer() {
    // Made in two phases; one whose initialisation fails is destroyed and nothing is added.
    if (LayerType* layer = LayerType::create()) {
        addChild(layer);
    }
}

void ZKHomeScence::Button_Record(engine::Node*) { openLayer<RecordLayer>(); }

void ZKHomeScence::showMsgLayer(engine::Node*) {
    SysMsgLayer* layer = SysMsgLayer::create();
    if (layer == nullptr) {
        return;
    }
    // The layer must be a child before setMsg runs, because setMsg removes it from its parent when
    // the scroll view is missing. For the same reason the pointer is not used afterwards.
    addChild(layer);
    // setMsg also binds the back button, so the player can close the layer before any notice
    // arrives.
    layer->setMsg(SysMsgLayer::kPlaceholder);
}

void ZKHomeScence::shareDownloadLink() {
    // The stored page came from the network: friends are sent only a web page, as the update
    // prompt only opens one; otherwise the configured page goes out.
    const std::string link = download_page::current();
    if (link.empty()) {
        ZK_LOGW("ZKHomeScence: no web page to share");
        return;
    }
    MissionWeiXin::getInstance()->shareUrlWeiXin(link, ui::scriptText("PrivateTxt2"),
                                                 ui::scriptText("PrivateTxt3"), 0);
}

// Notice bar ---------------------------------------------------------------------------------

void ZKHomeScence::requestNotice() { m_kNoticeMission.requestNotice(kNoticeKey); }

// Needs a marquee text; both callers test for it first. It adds an endless action, so an earlier
// one has to be stopped before it is called again.
void ZKHomeScence::startMarquee() {
    // The font size is set before the width is read, since the width depends on it.
    m_pMarqueeText->setFontSize(kMarqueeFontSize);
    // The text moves from its start to x = -width. From x = 800 a text 400 wide covers 1200 units
    // in the 20 s, or 60 per second; one 1200 wide covers 2000, or 100 per second. Place then
    // jumps back to the start without a visible return.
    const float width = m_pMarqueeText->getContentSize().width;
    const float y = m_pMarqueeText->getPositionY();
    // One pass takes 20 s whatever the length: a longer text moves faster.
    m_pMarqueeText->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveTo::create(kMarqueeSeconds, {-width, y}), engine::Place::create(m_kMarqueeStart)})));
}

void ZKHomeScence::onGPPublicNoticeResult(const std::string&, int code, const char* text) {
    // The server's text is GB2312 and the widgets take UTF-8; a null text becomes an empty one.
    const std::string notice = utility::gb2312ToUtf8(text != nullptr ? text : "");
    ZK_LOGD("ZKHomeScence: notice %d %s", code, notice.c_str());
    // Without a bar there is nothing to fill, so a failed answer is not retried either.
    if (m_pMarqueeText == nullptr) {
        return;
    }
    if (code != 0) {
        // Each failed answer asks once more, 3 s later; the bar keeps scrolling meanwhile.
        runAction(engine::Sequence::create({engine::Delay::create(kNoticeRetrySeconds),
                                            engine::CallFunction::create([this] { requestNotice(); })}));
        return;
    }
    // Stops the old pass first, or two endless moves would pull at the same text. The new string
    // is set before startMarquee, which measures its width. A retry runs on the lobby node, not on
    // the text, so this does not cancel it.
    m_pMarqueeText->stopAllActions();
    m_pMarqueeText->setString(notice);
    m_pMarqueeText->setPosition(m_kMarqueeStart);
    startMarquee();
}

// Only the text is used: success and failure are shown in the same way, and the match is ignored.
void ZKHomeScence::onGPNoticeResult(tagGameMatch&, bool, const char* text) {
    NoticeMsg::getInstance()->ShowTopMsg(utility::gb2312ToUtf8(text != nullptr ? text : ""));
}

// Player panel -------------------------------------------------------------------------------

void ZKHomeScence::showPlayerInfo() {
    // The new panel is loaded before the old one is closed, so a missing file leaves an open panel
    // as it was.
    engine::Node* panel = ui::SceneReader::createNode(kPlayerPanelFile);
    if (panel == nullptr) {
        return;
    }
    if (m_pPanelRoot != nullptr) {
        closePlayerPanel();
    }
    addChild(panel);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    panel->setPosition(visible.width / 2, visible.height / 2);
    // Set before initTouchEvent, which ties the listener to this node.
    m_pPanelRoot = panel;
    m_pPanelBackground = ui::findWidget<ui::ImageView>(panel, "playerInfoBg");
    initTouchEvent();
    UserInfo* user = UserInfo::getInstance();
    engine::Node* background = m_pPanelBackground;
    shell::setTextOf(background, "textName", ui::scriptText("playeInfoName") + user->getUserNicName());
    shell::setTextOf(background, "textId", ui::scriptText("playerInfoID") + shell::paddedUserId(user->getUserID()));
    user->reqAccountInfo(0);
    const std::string head = user->getHeadHttp();
    const std::string ip = user->getUserIP();
    // Name and id are already shown here. The IP line and the head image appear together or not at
    // all: both need an image address and an IP.
    if (background == nullptr || head.empty() || ip.empty()) {
        return;
    }
    shell::setTextOf(background, "textIp", "IP:" + ip);
    if (engine::Node* holder = ui::findWidget<engine::Node>(background, "headBg")) {
        const engine::Size size = holder->getContentSize();
        // The image is made smaller than its holder by the inset in each direction, so the
        // holder's border stays visible around it.
        shell::showRoundHead(holder, kPanelHeadMask,
                             {size.width - kPanelHeadInset, size.height - kPanelHeadInset}, head,
                             user->getUserID());
    }
}

// Builds the listener that makes the panel modal. A touch released inside the background keeps the
// panel open, and one released outside closes it; when no background was found, any release closes
// it.
void ZKHomeScence::initTouchEvent() {
    engine::TouchListener* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // The panel takes every touch while it is open: nothing of the lobby below can be pressed.
    listener->onTouchBegan = [](engine::Touch*, engine::TouchEvent*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::TouchEvent*) { ZK_LOGD("touch move"); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::TouchEvent*) {
        if (m_pPanelRoot == nullptr) {
            return;
        }
        // Brings the touch into the panel root's coordinates, in which the background's box is
        // tested.
        const engine::Vec2 point = m_pPanelRoot->convertToNodeSpace(touch->getLocation());
        if (m_pPanelBackground != nullptr && m_pPanelBackground->getBoundingBox().containsPoint(point)) {
            return;
        }
        closePlayerPanel();
    };
    m_pPanelListener = listener;
    // This reference belongs to the lobby and keeps the pointer valid until removePanelListener
    // gives it back.
    m_pPanelListener->retain();
    engine::Director::getInstance()->getTouchDispatcher()->addListener(listener, m_pPanelRoot);
}

// May be called with no panel open, as the destructor and closePlayerPanel do. Clearing the
// pointer ensures that one retain is matched by exactly one release.
void ZKHomeScence::removePanelListener() {
    if (m_pPanelListener != nullptr) {
        engine::Director::getInstance()->getTouchDispatcher()->removeListener(m_pPanelListener);
        m_pPanelListener->release();
        m_pPanelListener = nullptr;
    }
}

void ZKHomeScence::closePlayerPanel() {
    // The listener goes first, while the node it is tied to still exists.
    removePanelListener();
    if (m_pPanelRoot != nullptr) {
        m_pPanelRoot->removeFromParent();
    }
    // Removing the root may destroy it and the background with it, so both pointers are cleared;
    // the touch handler and showPlayerInfo read a null root as "no panel".
    m_pPanelRoot = nullptr;
    m_pPanelBackground = nullptr;
}

void ZKHomeScence::setAddPineconeInfo(const std::vector<std::string>& suggestions,
                                      const std::vector<std::string>& questions,
                                      const std::string& officialNumber) {
    const std::string suggest = joinedWithCommas(suggestions);
    const std::string question = joinedWithCommas(questions);
    engine::Node* panel = ui::SceneReader::createNode(kPineconeFile);
    if (panel == nullptr) {
        return;
    }
    addChild(panel);
    engine::Node* background = ui::findWidget<engine::Node>(panel, "addPineconeBg");
    if (background == nullptr) {
        return;
    }
    shell::setTextOf(background, "textSuggest", suggest);
    shell::setTextOf(background, "textQuestion", question);
    shell::setTextOf(background, "textOfficialNum",
                     ui::scriptText("attention") + officialNumber + "," + ui::scriptText("surprise"));
    // The button lies inside the panel it removes, so the captured pointer is valid whenever the
    // button can be pressed.
    shell::bindClick(background, "btnComfirm", true, [panel](engine::Node*) { panel->removeFromParent(); });
}

// Parts no button calls ---------------------------------------------------------------------

void ZKHomeScence::Button_Help(engine::Node*) {
    if (m_pRulePanel != nullptr) {
        m_pRulePanel->setVisible(true);
    }
}

void ZKHomeScence::Button_BackHome(engine::Node*) {
    if (GameManagerBase* rooms = GameManagerBase::pInstance()) {
        // The table connection is closed before the scene changes; with no game manager only the
        // change happens.
        rooms->disconnectServer();
    }
    ZKScenceManager::getInstance()->InHomeScence();
}

void ZKHomeScence::Button_GameRoom(engine::Node*, const ui::WidgetData* data) {
    // Missing data or a text that is no whole number gives 0, which is still passed on: "12 "
    // reads as 12, "12a" as 0.
    const int serverId = shell::parseWholeNumber(data != nullptr ? data->value("GameServerID") : "");
    if (GameManagerBase* rooms = GameManagerBase::pInstance()) {
        rooms->connectGameServerByServerID(serverId);
    }
}

std::string ZKHomeScence::gettimecurrent() { return shell::localTimeText(true); }

void ZKHomeScence::setMsg(const std::string& text) {
    engine::Node* panel = ui::SceneReader::createNode(kMessageFile);
    if (panel == nullptr) {
        return;
    }
    addChild(panel, kMessageZOrder);
    auto* scroll = ui::findWidget<ui::ScrollView>(panel, "ScrollView");
    if (scroll == nullptr) {
        // Without the scroll view the text cannot be shown, so the panel is taken away instead of
        // covering the lobby.
        panel->removeFromParent();
        return;
    }
    if (auto* content = ui::findWidget<ui::Text>(scroll->getInnerContainer(), "textContent")) {
        const float fontSize = content->getFontSize();
        // This is the width of the text stored in the layout, read before the new string goes in.
        const float width = content->getContentSize().width;
        // Counts bytes, not characters: a Chinese character takes three in UTF-8, so the height
        // estimated from it comes out larger.
        const float length = static_cast<float>(text.size());
        // Without a measured width (an empty text) the panel keeps its bare height.
        const float lines = width > 0.0f ? fontSize * length / width : 0.0f;
        // With font size 20, width 400 and 100 bytes this is 20 * 100 / 400 = 5 lines, and 20 * 5
        // + 100 = 200 high.
        const float height = fontSize * lines + 100.0f;
        const engine::Size view = scroll->getContentSize();
        // The view shrinks to a short text but never grows past its drawn height: for a view 300
        // high, a height of 200 gives 200 and one of 500 stays at 300, with the rest reached by
        // scrolling.
        scroll->setContentSize({view.width, std::min(height, view.height)});
        scroll->setInnerContainerSize({width, height});
        content->setContentSize({width, height});
        // y runs upwards, so this places the text at the top edge of the inner container.
        content->setPosition(0.0f, height);
        content->setString(text);
    }
    shell::bindClick(panel, "btnBack", true, [panel](engine::Node*) { panel->removeFromParent(); });
}
