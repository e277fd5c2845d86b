/*
 * Shows a management panel whose button bar chooses the page drawn in its info area. init loads
 * the frame and finds two slots in it, nodeBtn for the bar and nodeInfo for the page, which the
 * other methods rely on. initPlatformBtn or initAgentBtn then fills the bar through showBar, which
 * ties button names to member functions. A click on a bar button runs such a function; except for
 * showOpenAgent, these pass sample values to a set method. Pages are swapped in by loadPage, and
 * lists are built by cloning a template row into a scroll view.
 */
#include "shell/AgentLayer.h"

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WidgetFind.h"
#include "shell/ShellSupport.h"

namespace {

// sampleAgents and showSampleRecords both make this many rows, numbered 0 to 19.
constexpr int kSampleRows = 20;
constexpr int kLevelShowsAgentButtons = 1;
constexpr int kLevelHidesAgentButtons = 2;

// Gives the script-text key for an agent status, or null for a number outside 0 to 3. setAgentInfo
// checks for null and then leaves the button title empty, so a new status needs its own case here
// before it can show a title.
const char* statusKey(int status) {
    switch (status) {
        case 0:
            return "AgentNormal";
        case 1:
            return "AgentProhibit";
        case 2:
            return "AgentOpen";
        case 3:
            return "AgentStop";
        default:
            return nullptr;
    }
}

// A missing field reads as an empty string, so callers cannot tell it from a field left blank.
std::string fieldText(engine::Node* page, const char* name) {
    auto* field = ui::findWidget<ui::TextField>(page, name);
    return field != nullptr ? field->getString() : std::string();
}

// Ties the page's confirm button to an action that takes no sender. The button name keeps the
// spelling used here, because it is matched against the names in the page.
void bindConfirm(engine::Node* page, std::function<void()> onConfirm) {
    shell::bindClick(page, "btnComfirm", true,
                     [onConfirm = std::move(onConfirm)](engine::Node*) { onConfirm(); });
}

// Turns a zero-based index into a two-digit label that counts from one: index 0 gives "01:" and
// index 19 gives "20:".
std::string rowLabel(int index) { return utility::zeroPadded(index + 1, 2) + ":"; }

}  // namespace

AgentLayer::~AgentLayer() = default;

// Fails when the frame file, its infoBg node or either slot is missing, because showBar and
// loadPage have nowhere to put their content without them. The bar and the info area are filled
// only later, by the init...Btn methods and the clicks that follow.
bool AgentLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_pRootNode = ui::SceneReader::createNode(kFrameFile);
    if (m_pRootNode == nullptr) {
        return false;
    }
    addChild(m_pRootNode);
    engine::Node* frame = ui::findWidget<engine::Node>(m_pRootNode, "infoBg");
    if (frame == nullptr) {
        return false;
    }
    // Centres the frame on the visible area: a visible size of 1280 by 720 puts it at (640, 360).
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    frame->setPosition(visible.width / 2, visible.height / 2);
    m_pInfoNode = ui::findWidget<engine::Node>(frame, "nodeInfo");
    m_pBtnNode = ui::findWidget<engine::Node>(frame, "nodeBtn");
    if (m_pInfoNode == nullptr || m_pBtnNode == nullptr) {
        return false;
    }
    shell::bindClick(frame, "btnClose", true, [this](engine::Node*) { removeFromParent(); });
    return true;
}

std::string AgentLayer::gettimecurrent() { return shell::localTimeText(false); }

// Removes the page but keeps the slot itself for the next one. Widget pointers taken from the old
// page must not be used after this call.
void AgentLayer::cleanInfoNode() {
    if (m_pInfoNode != nullptr) {
        m_pInfoNode->removeAllChildren();
    }
}

void AgentLayer::cleanBtnNode() {
    if (m_pBtnNode != nullptr) {
        m_pBtnNode->removeAllChildren();
    }
}

// Bars ---------------------------------------------------------------------------------------

void AgentLayer::showBar(const char* titleKey, const char* file, const char* barName,
                         const std::vector<BarButton>& buttons) {
    // Both slots are emptied before anything is checked, so a new bar never appears beside a page
    // opened from the old one. If the bar file then fails to load, the new title stays above an
    // empty bar.
    cleanInfoNode();
    cleanBtnNode();
    engine::Node* frame = ui::findWidget<engine::Node>(m_pRootNode, "infoBg");
    if (frame == nullptr || m_pBtnNode == nullptr) {
        return;
    }
    shell::setTextOf(frame, "title", ui::scriptText(titleKey));
    engine::Node* loaded = ui::SceneReader::createNode(file);
    if (loaded == nullptr) {
        return;
    }
    loaded->setPosition(0, 0);
    m_pBtnNode->addChild(loaded);
    engine::Node* bar = ui::findWidget<engine::Node>(loaded, barName);
    for (const BarButton& button : buttons) {
        // The member pointer is copied because button refers into the caller's temporary list,
        // which is gone by the time a click arrives. The handler keeps this copy and calls it on
        // the layer.
        auto operation = button.operation;
        shell::bindClick(bar, button.name, true,
                         [this, operation](engine::Node* sender) { (this->*operation)(sender); });
    }
}

void AgentLayer::initPlatformBtn() {
    showBar("PlatformTitle", "Lobby_res/nodeBtnPlatform.csb", "nodeBtnPlatform",
            {{"btnPlatFormManage", &AgentLayer::platformManage},
             {"btnPresent", &AgentLayer::showPresentInfo},
             {"btnRecord", &AgentLayer::showPlatformRecordInfo},
             {"btnOpenAgent", &AgentLayer::showOpenAgent},
             {"btnAgentManage", &AgentLayer::agentManage},
             {"btnPlayerManage", &AgentLayer::playerMangage},
             {"btnData", &AgentLayer::statisticalData}});
}

// Builds the agent bar, then adjusts two of its buttons by level. Level 1 shows btnMyAgent and
// btnOpenAgent, and level 2 hides both.
void AgentLayer::initAgentBtn(int level) {
    showBar("AgentTitle", "Lobby_res/nodeBtnAgent.csb", "nodeBtnAgent",
            {{"btnMyData", &AgentLayer::showPersonInfo},
             {"btnPresent", &AgentLayer::showPresentInfo},
             {"btnRecord", &AgentLayer::showAgentRecordInfo},
             {"btnMyAgent", &AgentLayer::showMyAgentInfo},
             {"btnOpenAgent", &AgentLayer::showOpenAgent}});
    // Other levels, such as 0 or 3, leave the two buttons as the layout file set them.
    if (level != kLevelShowsAgentButtons && level != kLevelHidesAgentButtons) {
        return;
    }
    for (const char* name : {"btnMyAgent", "btnOpenAgent"}) {
        if (engine::Node* button = ui::findWidget<engine::Node>(m_pBtnNode, name)) {
            button->setVisible(level == kLevelShowsAgentButtons);
        }
    }
}

// Pages --------------------------------------------------------------------------------------

engine::Node* AgentLayer::loadPage(const char* file, const char* pageName) {
    // The old page goes first, so a page that cannot be loaded leaves the info area empty rather
    // than showing outdated content.
    cleanInfoNode();
    if (m_pInfoNode == nullptr) {
        return nullptr;
    }
    engine::Node* loaded = ui::SceneReader::createNode(file);
    if (loaded == nullptr) {
        return nullptr;
    }
    loaded->setPosition(0, 0);
    m_pInfoNode->addChild(loaded);
    // The loaded root is what gets attached, while callers receive the named node inside it. If
    // that name is missing, the result is null although the loaded content stays in the info area.
    return ui::findWidget<engine::Node>(loaded, pageName);
}

void AgentLayer::setPersonInfo(const std::string& name, int id, int pinecone, const std::string& ip) {
    engine::Node* page = loadPage("Lobby_res/nodePersonInfo.csb", "nodeData");
    shell::setTextOf(page, "textName", name);
    shell::setTextOf(page, "textID", std::to_string(id));
    shell::setTextOf(page, "textPinecone", std::to_string(pinecone));
    shell::setTextOf(page, "textIp", ip);
}

// Fills in the remaining count and makes the three inputs show a cursor. The confirm handler reads
// the fields at the click, so it logs what has been typed by then.
void AgentLayer::setPresentInfo(int leftNum) {
    engine::Node* page = loadPage("Lobby_res/nodePresent.csb", "nodePresent");
    if (page == nullptr) {
        return;
    }
    shell::setTextOf(page, "leftNum", std::to_string(leftNum));
    for (const char* name : {"inputNum", "inputID", "inputPwd"}) {
        if (auto* field = ui::findWidget<ui::TextField>(page, name)) {
            field->setCursorEnabled(true);
        }
    }
    // The password field is read by nobody and never written to the log.
    bindConfirm(page, [page] {
        ZK_LOGD("input:num = %s", fieldText(page, "inputNum").c_str());
        ZK_LOGD("input:strID = %s", fieldText(page, "inputID").c_str());
    });
}

void AgentLayer::setPlatformMange(const std::string& time, const std::string& addr, int count) {
    engine::Node* page = loadPage("Lobby_res/nodePlatformMag.csb", "nodePlatformMag");
    shell::setTextOf(page, "textTime", time);
    shell::setTextOf(page, "textAddr", addr);
    shell::setTextOf(page, "textCount", std::to_string(count));
}

// The one bar operation that loads its page directly, since there are no values to fill in.
void AgentLayer::showOpenAgent(engine::Node*) {
    engine::Node* page = loadPage("Lobby_res/nodeOpenAgent.csb", "nodeOpenAgent");
    if (page == nullptr) {
        return;
    }
    bindConfirm(page, [page] { ZK_LOGD("inputID:%s", fieldText(page, "inputID").c_str()); });
}

void AgentLayer::fillAgentPage(const char* file, const char* pageName,
                               const std::vector<tagAgentInfo>& rows, bool withSearch) {
    // Shared by the two agent lists. With search, the confirm button logs the typed ID; it does
    // not filter the rows.
    engine::Node* page = loadPage(file, pageName);
    if (page == nullptr) {
        return;
    }
    if (withSearch) {
        bindConfirm(page, [page] { ZK_LOGD("inputID:=%s", fieldText(page, "inputID").c_str()); });
    }
    auto* scroll = ui::findWidget<ui::ScrollView>(page, "scrollView");
    if (scroll == nullptr) {
        // Without a scroll view there is no place for rows, so the half-built page is taken away
        // again.
        cleanInfoNode();
        return;
    }
    if (!withSearch) {
        // Clears what the layout file placed in the list. The row template is looked up after
        // this, so it has to lie outside the scroll view to be found.
        scroll->removeAllChildren();
    }
    setAgentInfo(scroll, ui::findWidget<engine::Node>(page, "infoLayout"), rows);
}

void AgentLayer::setMyAgentInfo(const std::vector<tagAgentInfo>& rows) {
    fillAgentPage("Lobby_res/nodeMyAgent.csb", "nodeMyAgent", rows, false);
}

void AgentLayer::setAgentManage(const std::vector<tagAgentInfo>& rows) {
    fillAgentPage("Lobby_res/nodeAgentMag.csb", "nodeAgentMag", rows, true);
}

void AgentLayer::setAgentInfo(engine::Node* scroll, engine::Node* rowTemplate,
                              const std::vector<tagAgentInfo>& rows) {
    auto* view = dynamic_cast<ui::ScrollView*>(scroll);
    auto* templateRow = dynamic_cast<ui::Widget*>(rowTemplate);
    if (view == nullptr || templateRow == nullptr) {
        return;
    }
    // The inner area is as tall as all rows together, and rows are placed from its top downwards
    // because y grows upwards. With 20 rows of height 50 the total is 1000: row 0 goes to y 1000
    // and row 19 to y 50.
    const float height = templateRow->getContentSize().height;
    const float total = static_cast<float>(rows.size()) * height;
    view->setInnerContainerSize({view->getContentSize().width, total});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ui::Widget* row = templateRow->clone();
        if (row == nullptr) {
            // A row that could not be cloned leaves a gap, since positions follow the index and
            // not the number of rows added.
            continue;
        }
        row->setPosition(0.0f, total - height * static_cast<float>(i));
        view->addChild(row);
        shell::setTextOf(row, "textID", rows[i].strID);
        shell::setTextOf(row, "textNum", rows[i].strNum);
        if (auto* status = ui::findWidget<ui::Button>(row, "btnStatus")) {
            const char* key = statusKey(rows[i].nStatus);
            status->setTitleText(key != nullptr ? ui::scriptText(key) : std::string());
        }
    }
}

// Reads count entries from rows during the call and does not keep the pointer. A null rows adds no
// entries, though the scroll area is still sized for count.
void AgentLayer::setRecordInfo(const tagRecordInfo* rows, int count) {
    engine::Node* page = loadPage("Lobby_res/nodeRecord.csb", "nodeRecord");
    if (page == nullptr) {
        return;
    }
    auto* scroll = ui::findWidget<ui::ScrollView>(page, "scrollView");
    auto* templateRow = ui::findWidget<ui::Widget>(page, "infoLayout");
    if (scroll == nullptr) {
        cleanInfoNode();
        return;
    }
    if (templateRow == nullptr) {
        return;
    }
    const float height = templateRow->getContentSize().height;
    const float total = static_cast<float>(count) * height;
    scroll->setInnerContainerSize({scroll->getContentSize().width, total});
    scroll->removeAllChildren();
    for (int i = 0; rows != nullptr && i < count; ++i) {
        // Same top-down placement as in setAgentInfo: with 3 rows of height 40, the y values are
        // 120, 80 and 40.
        addRecordInfo(rows[i].strTime, rows[i].strPlayer, std::to_string(rows[i].nFangka), templateRow,
                      scroll, i, {0.0f, total - height * static_cast<float>(i)});
    }
}

void AgentLayer::addRecordInfo(const std::string& time, const std::string& player,
                               const std::string& fangka, engine::Node* rowTemplate,
                               engine::Node* container, int index, engine::Vec2 position) {
    // The container may be a scroll view or a plain node; setRecordInfo passes its scroll view.
    // Without a widget template or a container nothing is added.
    auto* templateRow = dynamic_cast<ui::Widget*>(rowTemplate);
    if (templateRow == nullptr || container == nullptr) {
        return;
    }
    ui::Widget* row = templateRow->clone();
    if (row == nullptr) {
        return;
    }
    if (auto* view = dynamic_cast<ui::ScrollView*>(container)) {
        view->addChild(row);
    } else {
        container->addChild(row);
    }
    row->setPosition(position);
    shell::setTextOf(row, "textIndex", rowLabel(index));
    shell::setTextOf(row, "textTime", time);
    shell::setTextOf(row, "textPlayer", player);
    // The card count stands between two script texts, so the wording can change without touching
    // this code.
    shell::setTextOf(row, "textFangka", ui::scriptText("fangkaInfo") + fangka + ui::scriptText("Zhang"));
}

void AgentLayer::setData(int pay, int online, int reg, int lvl1, int lvl2) {
    engine::Node* page = loadPage("Lobby_res/nodePlatformData.csb", "nodePlatformData");
    shell::setTextOf(page, "textPayCount", std::to_string(pay));
    shell::setTextOf(page, "textOnlineCount", std::to_string(online));
    shell::setTextOf(page, "textRegCount", std::to_string(reg));
    shell::setTextOf(page, "textLvl1Count", std::to_string(lvl1));
    shell::setTextOf(page, "textLvl2Count", std::to_string(lvl2));
}

// Button operations with their sample content -----------------------------------------------

std::vector<tagAgentInfo> AgentLayer::sampleAgents(const char* idPrefix, int evenStatus, int oddStatus) {
    std::vector<tagAgentInfo> rows;
    for (int i = 0; i < kSampleRows; ++i) {
        // The number is appended as text, not added: prefix "2000" gives "20000" for row 0 and
        // "200013" for row 13. Even rows take the first status and odd rows the second.
        rows.push_back({idPrefix + std::to_string(i), std::to_string(i), i % 2 == 0 ? evenStatus : oddStatus});
    }
    return rows;
}

void AgentLayer::showPersonInfo(engine::Node*) { setPersonInfo("test1", 123456, 123, "127.0.11.1"); }

void AgentLayer::showPresentInfo(engine::Node*) { setPresentInfo(166); }

void AgentLayer::platformManage(engine::Node*) { setPlatformMange(gettimecurrent(), "address", 12); }

void AgentLayer::statisticalData(engine::Node*) { setData(1234, 3245, 5124, 122, 12001); }

// Uses the same page as agentManage; only the statuses differ, 0 and 1 here against 2 and 3 there.
void AgentLayer::playerMangage(engine::Node*) { setAgentManage(sampleAgents("2000", 0, 1)); }

void AgentLayer::agentManage(engine::Node*) { setAgentManage(sampleAgents("2000", 2, 3)); }

void AgentLayer::showMyAgentInfo(engine::Node*) { setMyAgentInfo(sampleAgents("1000", 2, 3)); }

void AgentLayer::showSampleRecords(const char* playerPrefix) {
    std::vector<tagRecordInfo> rows;
    for (int i = 0; i < kSampleRows; ++i) {
        rows.push_back({gettimecurrent(), playerPrefix + std::to_string(i), i});
    }
    // The vector outlives the call, which is as long as setRecordInfo needs its data.
    setRecordInfo(rows.data(), static_cast<int>(rows.size()));
}

void AgentLayer::showPlatformRecordInfo(engine::Node*) { showSampleRecords("platform"); }

void AgentLayer::showAgentRecordInfo(engine::Node*) { showSampleRecords("player"); }
