/*
 * Loads the match score sheet from a scene file and fills it by looking widgets up by name. init
 * builds and centres the layout and wires the button that closes it, and it fails when the root or
 * its background is missing. showCurrentRecord then works in a fixed order: names, rows, totals.
 * The row pass adds up the scores it lists and hands the sums to the totals pass, so the last line
 * matches the rows above it.
 */
#include "table/GameRecord.h"

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/RefPtr.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/ListView.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"

namespace {

// Columns count from 0, so column("player_", 2) gives "player_2".
std::string column(const char* prefix, int index) { return prefix + std::to_string(index); }

// When the lookup finds no label nothing is written or logged, so a renamed widget shows up only
// as text that did not change.
void setText(engine::Node* parent, const std::string& name, const std::string& text) {
    if (auto* label = ui::findWidget<ui::Text>(parent, name)) {
        label->setString(text);
    }
}

}  // namespace

bool GameRecord::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_pRootNode = ui::SceneReader::createNode(kSceneFile);
    if (m_pRootNode == nullptr) {
        return false;
    }
    addChild(m_pRootNode);
    ui::doLayout(m_pRootNode);
    m_pRootNode->setAnchorPoint({0.5f, 0.5f});
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // With the anchor at its middle, the root lands centred: a visible size of 1280 by 720 puts it
    // at (640, 360).
    m_pRootNode->setPosition(visible.width / 2.0f, visible.height / 2.0f);

    engine::Node* bg = ui::childByName(m_pRootNode, "bg");
    if (bg == nullptr) {
        ZK_LOGW("GameRecord: no \"bg\" in %s", kSceneFile);
        m_pRootNode->removeFromParent();
        // Cleared along with the removal, so showCurrentRecord sees null and returns instead of
        // using a detached node.
        m_pRootNode = nullptr;
        return false;
    }
    if (auto* confirm = ui::findWidget<ui::Button>(bg, "btnComfirm")) {
        confirm->setPressedZoomEnabled(true);
        // Leaving the parent may release the last reference to the sheet, so nothing that uses it
        // may follow in this handler.
        confirm->addClickEventListener([this](engine::Node*) { removeFromParent(); });
    }
    // The sheet is filled by whoever opens it, with the games it knows; a sheet of made-up
    // sample rows would read as the player's own record.
    return true;
}

void GameRecord::showCurrentRecord(const std::array<std::string, 3>& names,
                                   const std::vector<GameScores>& games, int gameCount,
                                   int ownerColumn) {
    engine::Node* bg = m_pRootNode ? ui::childByName(m_pRootNode, "bg") : nullptr;
    if (bg == nullptr || ui::childByName(bg, "nodeTitle") == nullptr) {
        return;
    }
    showTitle(bg, names, ownerColumn);
    const Totals totals = showRows(bg, games, gameCount);
    showTotals(bg, totals);
}

void GameRecord::showTitle(engine::Node* bg, const std::array<std::string, 3>& names,
                           int ownerColumn) {
    engine::Node* title = ui::childByName(bg, "nodeTitle");
    for (int i = 0; i < 3; ++i) {
        engine::Node* panel = ui::childByName(title, column("player_", i));
        if (panel == nullptr) {
            continue;
        }
        // An ownerColumn such as -1 or 3 equals no i, so no column gets the mark.
        setText(panel, "textFangZhu", i == ownerColumn ? kOwnerMark : "");
        setText(panel, "textName", names[static_cast<std::size_t>(i)]);
    }
}

// Sums only the games it lists: five triples with a gameCount of 3 total the first three. Without
// the list or its row template the sums stay zero.
GameRecord::Totals GameRecord::showRows(engine::Node* bg, const std::vector<GameScores>& games,
                                            int gameCount) {
    Totals totals{};
    auto* list = ui::findWidget<ui::ListView>(bg, "listView");
    if (list == nullptr) {
        return totals;
    }
    // Held by reference because the template leaves the list below but is still cloned for each
    // game.
    engine::RefPtr<ui::Layout> row = ui::findChild<ui::Layout>(list, "recordLayout");
    if (!row) {
        return totals;
    }
    list->removeItem(static_cast<std::size_t>(std::max<long>(list->getIndex(row.get()), 0)));
    // Keeps games[g - 1] in range: a count of -1 lists nothing, and 10 with four triples lists
    // four.
    const int rows = std::clamp(gameCount, 0, static_cast<int>(games.size()));
    for (int g = 1; g <= rows; ++g) {
        auto* copy = dynamic_cast<ui::Layout*>(row->clone());
        if (copy == nullptr) {
            break;
        }
        list->pushBackCustomItem(copy);
        const GameScores& scores = games[static_cast<std::size_t>(g - 1)];
        for (int k = 0; k < 3; ++k) {
            const int32_t score = scores[static_cast<std::size_t>(k)];
            setText(copy, column("player_", k), std::to_string(score));
            totals[static_cast<std::size_t>(k)] += score;
        }
        if (auto* index = ui::findWidget<ui::TextAtlas>(copy, "atlasIndex")) {
            index->setString(std::to_string(g));
        }
    }
    return totals;
}

void GameRecord::showTotals(engine::Node* bg, const Totals& totals) {
    engine::Node* total = ui::childByName(bg, "totalLayout");
    if (total == nullptr) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        setText(total, column("player_", k), std::to_string(totals[static_cast<std::size_t>(k)]));
    }
}
