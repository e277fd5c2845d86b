/*
 * Lists the player's room records as rows cloned from a layout template. Entering the screen sends
 * the query and puts up the loading overlay; the mission answers through the sink methods, which
 * take the overlay down. The success text is not used: the records are read from the shared
 * UserInfo, so they must be stored there before the success call. A summary record passes through
 * two writeRecord overloads, the first turning it into plain player texts and the second writing
 * these into a new row.
 */
#include "shell/RecordLayer.h"

#include <string>

#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "services/IndividualRecords.h"
#include "services/UserInfo.h"
#include "shell/ShellSupport.h"

// Address and port are read from the script tables at construction, so the tables must be loaded
// before a RecordLayer is made.
RecordLayer::RecordLayer()
    : m_kIndividualMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")) {
    m_kIndividualMission.setMissionSink(this);
}

RecordLayer::~RecordLayer() {
    // A reply that comes later reaches nobody.
    m_kIndividualMission.setMissionSink(nullptr);
    m_kIndividualMission.stop();
}

bool RecordLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // Init succeeds even without the layout; the layer is then empty, with no back button bound.
    m_pRootNode = shell::loadScreen(kLayoutFile);
    if (m_pRootNode == nullptr) {
        return true;
    }
    addChild(m_pRootNode);
    shell::bindClick(m_pRootNode, "btnBack", true, [this](engine::Node*) { removeFromParent(); });
    return true;
}

void RecordLayer::onEnter() {
    engine::Layer::onEnter();
    m_kIndividualMission.queryAllRecord();
    LoadingOverlay::getInstance()->show();
}

// The overlay is a shared object, not a child of this layer, so leaving before the reply has to
// take it down here.
void RecordLayer::onExit() {
    engine::Layer::onExit();
    LoadingOverlay::getInstance()->remove();
}

// The overlay goes for every kind of reply, while a kind other than these two changes nothing
// else.
void RecordLayer::onGPIndividualSuccess(int kind, const char*) {
    LoadingOverlay::getInstance()->remove();
    if (kind == static_cast<int>(IndividualRequestKind::AllRecord)) {
        createRoomUserSumRecord();
    } else if (kind == static_cast<int>(IndividualRequestKind::Record)) {
        createRoomUserSingleRecord();
    }
}

// The list keeps whatever it showed before.
void RecordLayer::onGPIndividualFailure(int, const char*) {
    LoadingOverlay::getInstance()->remove();
}

void RecordLayer::createRoomUserSumRecord() {
    auto* list = ui::findWidget<ui::ListView>(m_pRootNode, "ListView");
    if (list == nullptr) {
        return;
    }
    list->removeAllItems();
    int row = 0;
    // Row numbers start at 1, in the order UserInfo holds the records. A null record adds no row
    // but still uses up its number, so the next one shows a gap.
    for (const auto& record : UserInfo::getInstance()->getSumRecord()) {
        writeRecord(record.get(), ++row);
    }
    list->refreshView();
}

// Empties the list as the summary does, but the overload called here writes nothing, so the list
// stays empty.
void RecordLayer::createRoomUserSingleRecord() {
    auto* list = ui::findWidget<ui::ListView>(m_pRootNode, "ListView");
    if (list == nullptr) {
        return;
    }
    list->removeAllItems();
    int index = 0;
    for (const auto& record : UserInfo::getInstance()->getSingleRecord()) {
        writeRecord(record.get(), index++);
    }
}

void RecordLayer::writeRecord(const RoomUserSumRecord* record, int rowNumber) {
    if (record == nullptr) {
        return;
    }
    // Slots not filled below keep empty texts, which later blank the matching widgets of the
    // cloned row.
    tagPlayerInfo players[kPlayersPerRow];
    // Three limits apply: the record's player count, the row's three places and the length of each
    // vector. With iPlayerCount 4 the fourth player is dropped; with three names but two scores
    // the third player gets a name and an empty score.
    for (int i = 0; i < record->iPlayerCount && i < kPlayersPerRow; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < record->kNickName.size()) {
            players[i].name = utility::gb2312ToUtf8(record->kNickName[at]);
        }
        if (at < record->kScore.size()) {
            players[i].score = std::to_string(record->kScore[at]);
        }
    }
    // Passes kPlayersPerRow, not the record's own count, so that unused places are overwritten
    // too.
    writeRecord(players, kPlayersPerRow, record->kTime, record->iGameID, rowNumber);
}

void RecordLayer::writeRecord(const RoomUserSingleRecord*, int) {
    // Nothing asks the plaza for single games, and such a row shows nothing.
}

// Appends one row and does not clear the list, so callers empty it first. Without the template or
// the list nothing is added.
void RecordLayer::writeRecord(const tagPlayerInfo* players, int count, const std::string& time,
                              int roomId, int rowNumber) {
    auto* templateRow = ui::findWidget<ui::Widget>(m_pRootNode, "recordItem");
    auto* list = ui::findWidget<ui::ListView>(m_pRootNode, "ListView");
    if (templateRow == nullptr || list == nullptr) {
        return;
    }
    // Sets an absolute scale, so repeating it for every row does not add up.
    list->setScale(shell::screenWidthScale());
    ui::Widget* row = templateRow->clone();
    if (row == nullptr) {
        return;
    }
    list->pushBackCustomItem(row);
    shell::setTextOf(row, "textGameId", std::to_string(roomId));
    shell::setTextOf(row, "num", std::to_string(rowNumber));
    shell::setTextOf(row, "textTime", time);
    for (int i = 0; i < kPlayersPerRow && i < count; ++i) {
        // Player 0 uses the widgets "player_0" and "player_0_score".
        const std::string player = "player_" + std::to_string(i);
        shell::setTextOf(row, player, players[i].name);
        shell::setTextOf(row, player + "_score", players[i].score);
    }
}
