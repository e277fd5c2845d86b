/*
 * Fills the result sheet of one game from data its caller hands in. init loads the layout and
 * keeps its root node; writeRecord then scales the sheet, writes the game's own texts and passes a
 * line node per player on to writePlayer, which fills that line. The shared root pointer ties them
 * together: while it is null, before init or after the exit button, writeRecord does nothing.
 */
#include "shell/EachGameRecord.h"

#include <string>
#include <utility>

#include "platform/engine/Director.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "shell/ShellSupport.h"

EachGameRecord::~EachGameRecord() = default;

bool EachGameRecord::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // A missing layout does not fail init: the layer then exists without content and writeRecord
    // returns early.
    m_pRootNode = shell::loadScreen(kLayoutFile);
    if (m_pRootNode != nullptr) {
        addChild(m_pRootNode);
    }
    return true;
}

void EachGameRecord::writeRecord(const EachGamePlayerRecord* players, int count,
                                 const std::string& time, const std::string& games, int gameId,
                                 int) {
    engine::Node* sheet = m_pRootNode != nullptr ? m_pRootNode->getChildByName("sceneBG") : nullptr;
    if (sheet == nullptr) {
        return;
    }
    // The scale follows the width alone and applies to both axes: a visible width of 667 gives 667
    // / 1334 = 0.5.
    sheet->setScale(engine::Director::getInstance()->getVisibleSize().width / kSheetWidth);
    shell::setTextOf(sheet, "gameID", std::to_string(gameId));
    shell::setTextOf(sheet, "textTime", time);
    shell::setTextOf(sheet, "textJu", games);
    engine::Node* root = m_pRootNode;
    shell::bindClick(root, "btnOut", true, [this](engine::Node*) {
        // Takes the sheet away but leaves this layer with its parent. Clearing the pointer makes a
        // later writeRecord return early instead of using a removed node.
        if (m_pRootNode != nullptr) {
            m_pRootNode->removeFromParent();
            m_pRootNode = nullptr;
        }
    });
    shell::bindClick(root, "btnShare", true, [](engine::Node*) {});
    // Null players write no lines. A player without a matching "player_<i>" node is skipped, and
    // lines from count upwards keep the texts they had.
    for (int i = 0; players != nullptr && i < count; ++i) {
        if (engine::Node* line = ui::findWidget<engine::Node>(sheet, "player_" + std::to_string(i))) {
            writePlayer(line, players[i]);
        }
    }
}

void EachGameRecord::writePlayer(engine::Node* line, const EachGamePlayerRecord& player) {
    // Pairs widget names with pointers into the player, so no text is copied; the table must not
    // outlive this call.
    const std::pair<const char*, const std::string*> texts[] = {
        {"name", &player.name},          {"score", &player.score},   {"textPinghu", &player.pinghu},
        {"textDihu", &player.dihu},      {"textDianpao", &player.dianpao},
        {"textTotal", &player.total},    {"textTianhu", &player.tianhu},
        {"textZimo", &player.zimo},      {"text35", &player.sanLongWuKan},
    };
    for (const auto& [name, text] : texts) {
        shell::setTextOf(line, name, *text);
    }
    // Each line shows its own player's head, not the signed-in player's.
    engine::Node* head = line->getChildByName("head");
    // Without an address the head stays as the layout drew it.
    if (head != nullptr && !player.headHttp.empty()) {
        shell::showRoundHead(head, "headMask.png", head->getContentSize(), player.headHttp,
                             player.userId);
    }
}
