/*
 * Runs the two lobby pages for private rooms: one gathers rules and a game count into a room
 * request, the other collects a room number from a key pad. init loads both pages and binds their
 * widgets by name. On the create page the check boxes hold the rule choices until sendRoomRequest
 * turns them into bits, while the game count is kept as a table index. On the join page each key
 * goes through onPadKey, and the last digit starts the join by itself. Both roads drop the current
 * room server connection before they ask for a new one.
 */
#include "shell/ZKPrivateScenceZK.h"

#include <cstdlib>
#include <string>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "services/GameManagerBase.h"
#include "services/NoticeMsg.h"
#include "shell/ShellSupport.h"

namespace {

constexpr const char* kCreateBackground = "create_room_bg";
constexpr const char* kJoinBackground = "joinRoomBg";
constexpr const char* kCostText = "textFangkaNum";
constexpr int kGameCountBoxes = 6;
constexpr float kGamesPopupLinger = 0.2f;

// The game-count boxes by index: the box, its tag (the number of games) and the room cards
// it costs.
struct GameCountBox {
    const char* name;
    int tag;
    const char* cost;
};
// The position in this table, not the number of games, is what goes into the room request: 20
// games is sent as index 2 and costs "2". Reordering the rows therefore changes what a request
// means, and kGamesPopupBoxes must keep the same order.
constexpr GameCountBox kGameCounts[kGameCountBoxes] = {
    {"cb5Ju", 5, "1"},   {"cb10Ju", 10, "1"}, {"cb20Ju", 20, "2"},
    {"cb30Ju", 30, "3"}, {"cb40Ju", 40, "4"}, {"cb50ju", 50, "5"},
};
// The games popup's boxes, in the order of the table above.
constexpr const char* kGamesPopupBoxes[kGameCountBoxes] = {
    "cb_5games", "cb_10games", "cb_20games", "cb_30games", "cb_40games", "cb_50games"};
// An index into kGameCounts, not a number of games: 1 stands for the 10-game box.
constexpr int kDefaultGameCount = 1;

// Must follow the order of the RuleBox enum, because prepareCreatePage stores the box found under
// name i in slot i, and the rest of the code reads the slots by enum value.
constexpr const char* kRuleBoxNames[] = {"cb10Hu",     "cb15Hu",       "cb5HuEach",
                                         "cb3HuEach",  "cbZimoAdd1",   "cbZimoDouble",
                                         "cbTop",      "cbMiddle",     "cbButtom"};

// Turns a box's tag back into its table index, so tag 30 gives 3. A tag outside the table gives
// -1, which callers must check before they index kGameCounts.
int gameCountIndexOfTag(int tag) {
    for (int i = 0; i < kGameCountBoxes; ++i) {
        if (kGameCounts[i].tag == tag) {
            return i;
        }
    }
    return -1;
}

// A box missing from the layout counts as not selected, so gatherPlayRule needs no null checks of
// its own.
bool isSelected(const ui::CheckBox* box) { return box != nullptr && box->isSelected(); }

// One bit of a pair: the first box's when it is selected, else the second's.
uint32_t pairBit(const ui::CheckBox* first, uint32_t firstBit, const ui::CheckBox* second,
                 uint32_t secondBit) {
    if (isSelected(first)) {
        return firstBit;
    }
    return isSelected(second) ? secondBit : 0;
}

}  // namespace

ZKPrivateScenceZK::ZKPrivateScenceZK() = default;

ZKPrivateScenceZK::~ZKPrivateScenceZK() = default;

// Each page is set up only if it loaded, so the scene still initialises with one or both missing.
// The other methods therefore check the page pointers before using them.
bool ZKPrivateScenceZK::init() {
    if (!ZKPrivateScenceBase::init()) {
        return false;
    }
    m_pCreatePage = shell::loadScreen(kCreatePageFile);
    m_pJoinPage = shell::loadScreen(kJoinPageFile);
    const float scale = shell::uniformScreenScale();
    if (m_pCreatePage != nullptr) {
        addChild(m_pCreatePage);
        shell::scaleChildren(m_pCreatePage, {"role", kCreateBackground}, scale);
        prepareCreatePage();
    }
    if (m_pJoinPage != nullptr) {
        addChild(m_pJoinPage);
        shell::scaleChildren(m_pJoinPage, {"role", kJoinBackground}, scale);
        initJoinRoomScene(m_pJoinPage);
    }
    return true;
}

// Create page -------------------------------------------------------------------------------

void ZKPrivateScenceZK::prepareCreatePage() {
    engine::Node* background = m_pCreatePage->getChildByName(kCreateBackground);
    if (background == nullptr) {
        ZK_LOGW("ZKPrivateScenceZK: the create page has no %s", kCreateBackground);
        return;
    }
    shell::bindClick(background, "btnBackHome", true, [this](engine::Node*) { hideAll(); });
    shell::bindClick(background, "btnCreateRoom", true,
                     [this](engine::Node* sender) { Button_CreateRoom(sender); });
    // A name that is not found leaves a null slot, which pairBoxes and isSelected both accept.
    for (int i = 0; i < kRuleBoxes; ++i) {
        m_pRuleBoxes[i] = ui::findWidget<ui::CheckBox>(background, kRuleBoxNames[i]);
    }
    pairBoxes(m_pRuleBoxes[Hu10], m_pRuleBoxes[Hu15]);
    pairBoxes(m_pRuleBoxes[Hu5Each], m_pRuleBoxes[Hu3Each]);
    prepareGameCountBoxes(background);
    // The zimo pair gets a fixed starting choice here, whereas the two hu pairs start with
    // whatever the layout has selected.
    if (m_pRuleBoxes[ZimoAdd1] != nullptr) {
        m_pRuleBoxes[ZimoAdd1]->setSelected(true);
    }
    if (m_pRuleBoxes[ZimoDouble] != nullptr) {
        m_pRuleBoxes[ZimoDouble]->setSelected(false);
    }
    pairBoxes(m_pRuleBoxes[ZimoAdd1], m_pRuleBoxes[ZimoDouble]);
}

void ZKPrivateScenceZK::pairBoxes(ui::CheckBox* first, ui::CheckBox* second) {
    // Each listener touches both boxes, so with either one missing neither is bound.
    if (first == nullptr || second == nullptr) {
        return;
    }
    // Any event of a box selects it and deselects the other, so the pair acts as radio
    // buttons: a tap on the selected box keeps it selected.
    first->addEventListener([first, second](engine::Node*, ui::CheckBox::EventType) {
        first->setSelected(true);
        second->setSelected(false);
    });
    second->addEventListener([first, second](engine::Node*, ui::CheckBox::EventType) {
        first->setSelected(false);
        second->setSelected(true);
    });
}

void ZKPrivateScenceZK::prepareGameCountBoxes(engine::Node* background) {
    for (const GameCountBox& entry : kGameCounts) {
        auto* box = ui::findWidget<ui::CheckBox>(background, entry.name);
        if (box == nullptr) {
            continue;
        }
        // The tag is how the shared click handler learns which box was tapped; onGameCountBox maps
        // it back to a table row.
        box->setTag(entry.tag);
        box->setSelected(entry.tag == kGameCounts[kDefaultGameCount].tag);
        box->addEventListener([this, background](engine::Node* sender, ui::CheckBox::EventType) {
            onGameCountBox(background, sender->getTag());
        });
    }
    m_iGameCountIdex = kDefaultGameCount;
}

// Makes the six boxes act as one radio group: all are deselected first, then the one matching the
// tag is selected again, so tapping the selected box keeps it selected. Tag 40, for example, gives
// index 4, stores it for the next request and shows "4" as the cost.
void ZKPrivateScenceZK::onGameCountBox(engine::Node* background, int tag) {
    for (const GameCountBox& entry : kGameCounts) {
        if (auto* box = ui::findWidget<ui::CheckBox>(background, entry.name)) {
            box->setSelected(false);
        }
    }
    auto* cost = ui::findWidget<ui::Text>(background, kCostText);
    const int index = gameCountIndexOfTag(tag);
    if (cost == nullptr || index < 0) {
        return;
    }
    if (auto* box = ui::findWidget<ui::CheckBox>(background, kGameCounts[index].name)) {
        box->setSelected(true);
    }
    m_iGameCountIdex = index;
    cost->setString(kGameCounts[index].cost);
}

// Rebuilds the bits from zero on each call, so a deselected option leaves nothing behind. Each
// pair adds at most one bit, and the three xing options are independent of each other.
uint32_t ZKPrivateScenceZK::gatherPlayRule() {
    const auto& box = m_pRuleBoxes;
    m_dwPlayRule = 0;
    m_dwPlayRule |= pairBit(box[Hu10], kRuleHu10, box[Hu15], kRuleHu15);
    // The argument order decides which box wins if both are selected: the 3-hu box here, and the
    // double box in the zimo pair below.
    m_dwPlayRule |= pairBit(box[Hu3Each], kRule3HuEach, box[Hu5Each], kRule5HuEach);
    m_dwPlayRule |= pairBit(box[ZimoDouble], kRuleZimoDouble, box[ZimoAdd1], kRuleZimoAdd1);
    if (isSelected(box[Bottom])) {
        m_dwPlayRule |= kRuleBottom;
    }
    if (isSelected(box[Middle])) {
        m_dwPlayRule |= kRuleMiddle;
    }
    if (isSelected(box[Top])) {
        m_dwPlayRule |= kRuleTop;
    }
    ZK_LOGI("m_dwPlayRule=%d", static_cast<int>(m_dwPlayRule));
    return m_dwPlayRule;
}

// Shared by the create and public buttons, which differ only in request type and public flag. The
// rules are gathered first, so the request carries the boxes as they stand at the tap.
void ZKPrivateScenceZK::sendRoomRequest(uint8_t requestType, uint8_t publicFlag) {
    gatherPlayRule();
    if (GameManagerBase* rooms = GameManagerBase::pInstance()) {
        rooms->disconnectServer();
    }
    CMD_GR_Create_Private request;
    request.cbRequestType = requestType;
    // The table index is sent, so the default choice of 10 games goes out as 1.
    request.cbGameCountIdex = static_cast<uint8_t>(m_iGameCountIdex);
    request.cbPublic = publicFlag;
    request.dwPlayRule = m_dwPlayRule;
    // Without a room server of the kind the room connection manager tells the player so.
    ConnectAndCreatePrivateByKindID(kGameKind, request);
}

void ZKPrivateScenceZK::Button_CreateRoom(engine::Node*) {
    sendRoomRequest(CMD_GR_Create_Private::kRequestCreate, 0);
}

void ZKPrivateScenceZK::JoinPublic(engine::Node*) {
    sendRoomRequest(CMD_GR_Create_Private::kRequestPublic, 1);
}

void ZKPrivateScenceZK::showCreateRoomScene() {
    if (m_pCreatePage != nullptr) {
        m_pCreatePage->setVisible(true);
    }
}

// Only hides the pages; typed digits stay until showJoinRoomScene clears them.
void ZKPrivateScenceZK::hideAll() {
    if (m_pCreatePage != nullptr) {
        m_pCreatePage->setVisible(false);
    }
    if (m_pJoinPage != nullptr) {
        m_pJoinPage->setVisible(false);
    }
}

// Join page ---------------------------------------------------------------------------------

void ZKPrivateScenceZK::initJoinRoomScene(engine::Node* page) {
    // Labels start as null so that the pad stays usable when initNumLabel returns early or does
    // not find one; the code that writes to them checks each pointer.
    m_pNumLabels.fill(nullptr);
    m_iJoinNumCount = 0;
    if (engine::Node* background = page->getChildByName(kJoinBackground)) {
        shell::bindClick(background, "btnBackHome", true, [this](engine::Node*) { hideAll(); });
    }
    initNumLabel(page);
}

void ZKPrivateScenceZK::initNumLabel(engine::Node* page) {
    engine::Node* background = page->getChildByName(kJoinBackground);
    if (background == nullptr) {
        ZK_LOGW("ZKPrivateScenceZK: the join page has no %s", kJoinBackground);
        return;
    }
    std::vector<std::pair<std::string, int>> keys;
    for (int digit = 0; digit <= 9; ++digit) {
        // The tag carries the digit: btnNum7 gets 11007, and onPadKey subtracts kKeyDigit0 to get
        // 7 back. Back and clear take the two values right after the digits.
        keys.emplace_back("btnNum" + std::to_string(digit), kKeyDigit0 + digit);
    }
    keys.emplace_back("btnNumX", kKeyBack);
    keys.emplace_back("btnNumC", kKeyClear);
    for (const auto& [name, tag] : keys) {
        // The pad's keys have no pressed zoom.
        ui::Button* key = shell::bindClick(background, name, false,
                                           [this](engine::Node* sender) { onPadKey(sender->getTag()); });
        // The tag can be set after binding because the callback reads it from the sender at the
        // time of the click.
        if (key != nullptr) {
            key->setTag(tag);
        }
    }
    // Widget names count from 1 and the array from 0, so numText1 lands in slot 0 and shows the
    // first digit.
    for (std::size_t i = 0; i < m_pNumLabels.size(); ++i) {
        m_pNumLabels[i] = ui::findWidget<ui::Text>(background, "numText" + std::to_string(i + 1));
    }
}

// Handles one pad key. m_iJoinNumCount is both the number of digits typed and the position of the
// next one, so it is used as the index before it is incremented.
void ZKPrivateScenceZK::onPadKey(int tag) {
    if (tag == kKeyBack) {
        cancelNum();
        return;
    }
    if (tag == kKeyClear) {
        cleanNum();
        return;
    }
    const int digit = tag - kKeyDigit0;
    // Once the number is full, further digits are ignored until back or clear makes room. The same
    // check keeps the label and buffer indexes in range.
    if (digit < 0 || digit > 9 || m_iJoinNumCount < 0 ||
        m_iJoinNumCount >= private_room::kRoomNumberDigits) {
        return;
    }
    const char text[2] = {static_cast<char>('0' + digit), '\0'};
    if (ui::Text* label = m_pNumLabels[static_cast<std::size_t>(m_iJoinNumCount)]) {
        label->setString(text);
    }
    m_szJoinNum[m_iJoinNumCount] = text[0];
    // Terminating after each digit keeps the buffer a valid string and cuts off leftovers from an
    // earlier, longer entry. The sixth digit goes to position 5 and the terminator to position 6,
    // so the buffer needs seven characters.
    m_szJoinNum[m_iJoinNumCount + 1] = '\0';
    ++m_iJoinNumCount;
    // There is no confirm key: the last digit triggers the join. After a refused number, deleting
    // one digit and typing another tries again.
    if (m_iJoinNumCount == private_room::kRoomNumberDigits) {
        joinTypedRoom();
    }
}

// Derives the server id from the room number and joins only if that server is known and hosts
// private rooms. The check comes before the disconnect, so a wrong number leaves the current
// connection alone.
void ZKPrivateScenceZK::joinTypedRoom() {
    ZK_LOGI("RoomNum:%s", m_szJoinNum);
    m_iRoomNum = private_room::parseRoomNumber(m_szJoinNum);
    const int serverId = private_room::serverIdOfRoomNumber(m_iRoomNum);
    GameManagerBase* rooms = GameManagerBase::pInstance();
    GameServerItem* entry = rooms != nullptr ? rooms->SearchGameServer(serverId) : nullptr;
    // The six digits stay on the pad either way.
    if (entry == nullptr || !entry->IsPrivateRoom()) {
        NoticeMsg::getInstance()->ShowTopMsgByScript("JoinRoomNumError");
        return;
    }
    rooms->disconnectServer();
    // The pending join is recorded only when the connect call reports success, so a failed attempt
    // does not leave one behind.
    if (rooms->connectGameServerByServerID(serverId)) {
        m_iPendingAction = kPendingJoin;
    }
}

void ZKPrivateScenceZK::cancelNum() {
    if (m_iJoinNumCount < 1 || m_iJoinNumCount > private_room::kRoomNumberDigits) {
        return;
    }
    // Decrementing first makes the count point at the last digit typed: with three digits, the
    // count becomes 2 and slot 2 is blanked. The buffer is left as it is, since the next digit
    // overwrites that position and terminates after it.
    --m_iJoinNumCount;
    if (ui::Text* label = m_pNumLabels[static_cast<std::size_t>(m_iJoinNumCount)]) {
        label->setString("");
    }
}

void ZKPrivateScenceZK::cleanNum() {
    for (ui::Text* label : m_pNumLabels) {
        if (label != nullptr) {
            label->setString("");
        }
    }
    // Resetting the count is enough to discard the number; the old characters in the buffer are
    // overwritten as new digits come in.
    m_iJoinNumCount = 0;
}

// Clears the pad on each opening, so digits from an earlier visit do not count towards the new
// number.
void ZKPrivateScenceZK::showJoinRoomScene() {
    if (m_pJoinPage != nullptr) {
        m_pJoinPage->setVisible(true);
    }
    cleanNum();
}

// Parts no flow opens -----------------------------------------------------------------------

void ZKPrivateScenceZK::selectGames(engine::Node*) {
    engine::Node* popup = ui::SceneReader::createNode(kGamesPopupFile);
    if (popup == nullptr) {
        return;
    }
    addChild(popup);
    engine::Node* background = popup->getChildByName("bg");
    if (background == nullptr) {
        return;
    }
    // The list is completed before any listener is bound, because each listener captures its own
    // copy and must be able to deselect all the boxes. A copy is needed since this vector is gone
    // when the taps arrive.
    std::vector<ui::CheckBox*> boxes;
    for (int i = 0; i < kGameCountBoxes; ++i) {
        auto* box = ui::findWidget<ui::CheckBox>(background, kGamesPopupBoxes[i]);
        boxes.push_back(box);
        if (box != nullptr) {
            box->setTag(kGameCounts[i].tag);
            box->setSelected(i == kDefaultGameCount);
        }
    }
    for (ui::CheckBox* box : boxes) {
        if (box == nullptr) {
            continue;
        }
        box->addEventListener([this, boxes, popup](engine::Node* sender, ui::CheckBox::EventType) {
            for (ui::CheckBox* each : boxes) {
                if (each != nullptr) {
                    each->setSelected(false);
                }
            }
            static_cast<ui::CheckBox*>(sender)->setSelected(true);
            const int index = gameCountIndexOfTag(sender->getTag());
            engine::Node* createBackground =
                m_pCreatePage != nullptr ? m_pCreatePage->getChildByName(kCreateBackground) : nullptr;
            auto* cost = ui::findWidget<ui::Text>(createBackground, kCostText);
            if (cost != nullptr && index >= 0) {
                cost->setString(kGameCounts[index].cost);
            }
            // The short delay lets the player see the new selection before the popup removes
            // itself.
            popup->runAction(engine::Sequence::create(
                {engine::Delay::create(kGamesPopupLinger), engine::RemoveSelf::create()}));
        });
    }
}

void ZKPrivateScenceZK::initTouchEvent(engine::Node* node) {
    engine::TouchDispatcher* dispatcher = engine::Director::getInstance()->getTouchDispatcher();
    // Removing the node's earlier listeners first keeps a repeated call from stacking a second
    // one.
    dispatcher->removeListenersForNode(node);
    engine::TouchListener* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, which is what lets the moved and ended callbacks follow;
    // with swallowing on, it is not passed on to listeners behind.
    listener->onTouchBegan = [](engine::Touch*, engine::TouchEvent*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::TouchEvent*) { ZK_LOGD("touch move"); };
    listener->onTouchEnded = [node](engine::Touch* touch, engine::TouchEvent*) {
        engine::Node* inside = node->getChildByName("algBg");
        engine::Node* selection = node->getChildByName("algSelectBg");
        if (inside == nullptr || selection == nullptr) {
            return;
        }
        // The touch is converted into the node's own space because it is compared with the box of
        // one of its children. A touch that ends outside algBg closes the selection, and one
        // inside leaves it open.
        const engine::Vec2 point = node->convertToNodeSpace(touch->getLocation());
        if (!inside->getBoundingBox().containsPoint(point)) {
            selection->setVisible(false);
        }
    };
    dispatcher->addListener(listener, node);
}

void ZKPrivateScenceZK::Button_JoinPublic(engine::Node*, const ui::WidgetData*) {
    if (GameManagerBase* rooms = GameManagerBase::pInstance()) {
        rooms->disconnectServer();
    }
    // The rules as last gathered, not gathered again.
    CMD_GR_Create_Private request;
    request.cbGameCountIdex = static_cast<uint8_t>(m_iPlayCoutIdex);
    request.dwPlayRule = m_dwPlayRule;
    ConnectAndCreatePrivateByKindID(kGameKind, request);
}

void ZKPrivateScenceZK::Button_Show_Create_Private(engine::Node*, const ui::WidgetData*) {}
void ZKPrivateScenceZK::Button_Show_Create_Public(engine::Node*, const ui::WidgetData*) {}
void ZKPrivateScenceZK::Button_Show_Join_Private(engine::Node*, const ui::WidgetData*) {}
void ZKPrivateScenceZK::Button_PrivateAgagin(engine::Node*, const ui::WidgetData*) {}
void ZKPrivateScenceZK::Button_PrivatePlayCout(engine::Node*, const ui::WidgetData*) {}
void ZKPrivateScenceZK::ButtonGameRule(engine::Node*, const ui::WidgetData*) {}
void ZKPrivateScenceZK::setPlayerCoutIdex(int) {}
void ZKPrivateScenceZK::setGameRuleIdex(int) {}
