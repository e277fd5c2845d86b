/*
 * Fills the result panel shown at the end of a game from values its caller hands in. init() loads
 * the scene and wires the buttons; the show methods then look up nodes by name and write texts,
 * pictures and visibility into them, skipping much of what the scene lacks. Rows of cards are
 * built by taking a template node out of the tree and adding clones of it side by side. The ready
 * and share buttons run callbacks set from outside, and the record button asks the table above the
 * layer for its record.
 */
#include "seat/WinLayer.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/ListView.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "rules/CGameLogic.h"
#include "seat/SeatNodes.h"
#include "seat/ZKMJPlayer.h"
#include "seat/ZKMJTableScene.h"

namespace {

using seatnodes::detachTemplate;

// The arrays of the game-end record that the counts index.
constexpr int32_t kMaxWeaves = 7;
constexpr int32_t kMaxLeftCards = 67;
// Each weave column has the pictures card_0 to card_3.
constexpr int kCardPlaces = 4;
constexpr int kRecordLayerZOrder = 100;
constexpr engine::Color3B kXingGrey{112, 112, 112};

// Gives text for values of 1 and more, such as "+3" for 3 with the sign "+". Zero and negative
// values give an empty string, which blanks the field.
std::string signedText(int32_t value, const char* sign) {
    return value >= 1 ? sign + std::to_string(value) : std::string();
}

// A field the scene does not have is skipped, so callers need no check of their own.
void setText(const engine::Node* parent, const char* name, const std::string& text) {
    if (auto* field = ui::findChild<ui::Text>(parent, name)) {
        field->setString(text);
    }
}

// The picture name is looked up by card index, so the code is converted first.
std::string smallFace(uint8_t code) {
    CGameLogic* logic = CGameLogic::getInstance();
    return logic->getCardNameByIndex(logic->SwitchToCardIndex(code), CARD_SIZE_SMALL);
}

std::string placeName(int place) {
    char name[16];
    std::snprintf(name, sizeof(name), "card_%d", place);
    return name;
}

}  // namespace

WinLayer::WinLayer() = default;

WinLayer::~WinLayer() {
    m_kShareCallback = nullptr;
    m_kReadyCallback = nullptr;
}

bool WinLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    // Without its scene file the layer could show nothing: the table then keeps none.
    m_pRootNode = ui::SceneReader::createNode(kSceneFile);
    if (m_pRootNode == nullptr) {
        ZK_LOGW("WinLayer: no scene file %s", kSceneFile);
        return false;
    }
    // The size is set before the layout pass, so that the pass works from the visible size.
    m_pRootNode->setContentSize(engine::Director::getInstance()->getVisibleSize());
    ui::doLayout(m_pRootNode);
    addChild(m_pRootNode);
    initButton();
    // Both callbacks are empty after init(), so a caller has to set them afterwards; one set
    // earlier is lost.
    m_kReadyCallback = nullptr;
    m_kShareCallback = nullptr;
    return true;
}

void WinLayer::initButton() {
    if (m_pRootNode == nullptr) {
        return;
    }
    if (auto* record = ui::findChild<ui::Button>(m_pRootNode, "btnRecord")) {
        record->setPressedZoomEnabled(true);
        record->addClickEventListener([this](engine::Node*) { openGameRecord(); });
    }
    if (auto* ok = ui::findChild<ui::Button>(m_pRootNode, "ok")) {
        ok->setPressedZoomEnabled(true);
        ok->addClickEventListener([this](engine::Node*) {
            // The callback may take this layer off its parent. The extra reference keeps the layer
            // alive until runAction below has been called.
            engine::RefPtr<WinLayer> self(this);
            if (m_kReadyCallback) {
                m_kReadyCallback();
            }
            // Ready or not, the result goes.
            runAction(engine::RemoveSelf::create(true));
        });
    }
    if (auto* share = ui::findChild<ui::Button>(m_pRootNode, "btnWeixin")) {
        share->setPressedZoomEnabled(true);
        share->addClickEventListener([this](engine::Node* sender) { onBtnWeixinImg(sender); });
    }
}

// The record layer is the table's; the table is the nearest ancestor that offers it.
void WinLayer::openGameRecord() {
    // The search ends at the first table found, even if that table returns no record layer. The
    // warning below is for a walk that reaches the top of the tree without meeting one.
    for (engine::Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (auto* table = dynamic_cast<ZKMJTableScene*>(node)) {
            if (engine::Node* record = table->createGameRecord()) {
                addChild(record, kRecordLayerZOrder);
            }
            return;
        }
    }
    ZK_LOGW("WinLayer: no table to open the game record");
}

void WinLayer::onBtnWeixinImg(engine::Node*) {
    if (m_kShareCallback) {
        m_kShareCallback();
    }
}

void WinLayer::setRootInfo(const std::string& roomId, const std::string& huType,
                           const std::string& zhuangCount, const std::string& games) {
    engine::Node* room = m_pRootNode != nullptr ? m_pRootNode->getChildByName("roomInfo") : nullptr;
    if (room == nullptr) {
        return;
    }
    setText(room, "id", roomId);
    setText(room, "huType", huType);
    setText(room, "ju", games);
    setText(room, "zhuangCount", zhuangCount);
}

void WinLayer::showCurrentInfo(const std::string& time, int32_t gamesLeft) {
    if (m_pRootNode == nullptr) {
        return;
    }
    auto* left = ui::findChild<ui::ImageView>(m_pRootNode, "leftGameBg");
    // The time is written after this check, so a scene without leftGameBg shows neither text.
    if (left == nullptr) {
        return;
    }
    setText(left, "textLeftGames", std::to_string(gamesLeft));
    if (auto* timeBg = ui::findChild<ui::ImageView>(m_pRootNode, "timeBg")) {
        setText(timeBg, "textTime", time);
    }
}

void WinLayer::showHuStatis(int32_t huXi, int32_t diHu, int32_t ziMo, int32_t tianHu, int32_t xing,
                            int32_t sanLongWuKan, int32_t rate, int32_t score) {
    engine::Node* info = m_pRootNode != nullptr ? m_pRootNode->getChildByName("infoRoot") : nullptr;
    engine::Node* hu = info != nullptr ? ui::findChild<ui::Layout>(info, "huLayout") : nullptr;
    if (hu == nullptr) {
        return;
    }
    // Widening the first term makes every addition 64-bit, so six large int32 values cannot
    // overflow. Negative parts count here although their own fields stay blank: 15, -5 and 10 with
    // the rest 0 give 20. The rate and the score are not part of the sum.
    const int64_t total = static_cast<int64_t>(huXi) + diHu + ziMo + tianHu + xing + sanLongWuKan;
    setText(hu, "textHuduo", signedText(huXi, "+"));
    setText(hu, "textDihu", signedText(diHu, "+"));
    setText(hu, "textTianhu", signedText(tianHu, "+"));
    setText(hu, "textZimo", signedText(ziMo, "+"));
    setText(hu, "textFanxing", signedText(xing, "+"));
    setText(hu, "text35", signedText(sanLongWuKan, "+"));
    setText(hu, "textRate", signedText(rate, "X"));
    // The total is 64-bit and signedText takes 32 bits, so the same rule is spelled out here.
    setText(hu, "textTotal", total >= 1 ? "+" + std::to_string(total) : std::string());
    setText(hu, "scoreCount", signedText(score, ""));
}

// Lays out one cloned column per weave from left to right, fills its card pictures and its score,
// and writes the sum of the scores under the account layout. The unnamed second parameter is
// ignored.
void WinLayer::showWeaveCards(const tagWeaveItem* weaves, int32_t, int32_t count) {
    if (m_pRootNode == nullptr) {
        return;
    }
    engine::Node* info = m_pRootNode->getChildByName("infoRoot");
    auto* account = info != nullptr ? ui::findChild<ui::Layout>(info, "accountLayout") : nullptr;
    auto* row = account != nullptr ? ui::findChild<ui::Layout>(account, "weaveLayout") : nullptr;
    engine::RefPtr<ui::Layout> column = detachTemplate<ui::Layout>(row, "weaveItem");
    if (!column) {
        return;
    }
    // Taken off the root, so that the circle is seen only once a clone of it is placed on a
    // winning card.
    engine::RefPtr<ui::ImageView> circleTemplate =
        detachTemplate<ui::ImageView>(m_pRootNode, "huCircle");
    ui::ImageView* circle =
        circleTemplate ? dynamic_cast<ui::ImageView*>(circleTemplate->clone()) : nullptr;
    // The cloned circle has no parent until a winning card turns up. This reference holds it
    // through the loop and lets it go if no card claims it.
    engine::RefPtr<ui::ImageView> circleHeld(circle);

    // A null array or a negative count gives 0 columns, and a count of 9 gives 7. With 0 columns
    // the total is still written, as "0".
    const int32_t shown = weaves == nullptr ? 0 : std::clamp(count, 0, kMaxWeaves);
    int sum = 0;
    for (int32_t i = 0; i < shown; ++i) {
        auto* clone = dynamic_cast<ui::Layout*>(column->clone());
        if (clone == nullptr) {
            break;
        }
        row->addChild(clone);
        // Columns sit edge to edge: with a width of 60, the column of weave 2 starts at x = 120.
        clone->setPosition(
            engine::Vec2(static_cast<float>(i) * clone->getContentSize().width, 0.0f));
        const tagWeaveItem& weave = weaves[i];
        // The count is a byte and could say up to 255, while the record has four codes and the
        // column four pictures. The minimum keeps both lookups in range.
        const int cards = std::min<int>(weave.cbCardCount, kCardPlaces);
        for (int k = 0; k < cards; ++k) {
            auto* image = ui::findChild<ui::ImageView>(clone, placeName(k));
            if (image == nullptr) {
                continue;
            }
            image->loadTexture(smallFace(weave.cbCardData[k]), ui::ImageSource::Frame);
            const bool winning = weave.cbHasHuCard != 0 && weave.cbCardData[k] == weave.cbHuCard;
            // The circle goes to the first match only: once it has a parent, later matches pass it
            // by. In a weave of three equal cards that include the winning one, just the first is
            // circled.
            if (winning && circle != nullptr && circle->getParent() == nullptr) {
                clone->addChild(circle);
                circle->setVisible(true);
                circle->setPosition(image->getPosition());
            }
        }
        // The clone comes with all four places, so a weave of three cards has to hide card_3.
        for (int k = cards; k < kCardPlaces; ++k) {
            if (auto* image = ui::findChild<ui::ImageView>(clone, placeName(k))) {
                image->setVisible(false);
            }
        }
        setText(clone, "score", std::to_string(weave.cbWeaveHuXi));
        sum += weave.cbWeaveHuXi;
    }
    setText(account, "textTotal", std::to_string(sum));
}

// Lays out the remaining stock in drawing order and greys the cards that match xingCards, each
// with its value from xingValues beneath the same clone. Both lists are taken by value and only
// read.
void WinLayer::showLeftCards(const uint8_t* cards, int32_t count, std::vector<uint8_t> xingCards,
                             std::vector<int32_t> xingValues) {
    engine::Node* leave =
        m_pRootNode != nullptr ? ui::findChild<ui::Layout>(m_pRootNode, "leaveCards") : nullptr;
    engine::RefPtr<ui::Layout> slot = detachTemplate<ui::Layout>(leave, "cardLayout");
    if (!slot) {
        return;
    }
    // Null or negative input gives no cards. A count above 67 is cut to 67, and drawing then
    // starts at cards[66].
    const int32_t stock = cards == nullptr ? 0 : std::clamp(count, 0, kMaxLeftCards);
    std::size_t nextXing = 0;
    std::size_t nextValue = 0;
    int placed = 0;
    // The last card of the stock is drawn first, at the left.
    for (int32_t i = stock - 1; i >= 0; --i) {
        auto* clone = dynamic_cast<ui::Layout*>(slot->clone());
        if (clone == nullptr) {
            break;
        }
        leave->addChild(clone);
        // Clears whatever text the template carries, so that cards without a match show no score.
        setText(clone, "textScore", "");
        auto* face = ui::findChild<ui::ImageView>(clone, "cardItem");
        if (face != nullptr) {
            face->loadTexture(smallFace(cards[i]), ui::ImageSource::Frame);
        }
        // A cursor walks xingCards, so its entries have to come in drawing order. With the stock
        // 5, 3, 8 the cards are drawn 8, 3, 5: the list 8, 5 matches both, while the list 5, 8
        // matches only the 5, because 8 has already gone by. An entry that never matches holds
        // back those after it.
        if (nextXing < xingCards.size() && cards[i] == xingCards[nextXing]) {
            ++nextXing;
            if (face != nullptr) {
                face->setColor(kXingGrey);
            }
            // The value cursor moves only on a match, which pairs values with matched cards. When
            // the values run out, the card is still grey but has no score.
            if (nextValue < xingValues.size()) {
                setText(clone, "textScore", std::to_string(xingValues[nextValue++]));
            }
        }
        // The position uses placed and not i, because i runs backwards while the cards go from
        // left to right.
        clone->setPosition(
            engine::Vec2(static_cast<float>(placed) * clone->getContentSize().width, 0.0f));
        ++placed;
    }
}

// Fills one row per player, then falls back to the drawn-game look if no winner is found. The
// arrays run in parallel, so names, scores, states and players each need count entries; a null
// entry in players just leaves that head image empty. Entry 0 is the local player.
void WinLayer::showPlayerInfo(ZKMJPlayer* const* players, const std::string* names,
                              const int32_t* scores, const WinState* states, int32_t count,
                              bool selfDrawn) {
    engine::Node* info = m_pRootNode != nullptr ? m_pRootNode->getChildByName("infoRoot") : nullptr;
    auto* bg = info != nullptr ? ui::findChild<ui::ImageView>(info, "bg") : nullptr;
    if (bg == nullptr || players == nullptr || names == nullptr || scores == nullptr ||
        states == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto* row = ui::findChild<ui::Layout>(bg, "player_" + std::to_string(i));
        if (row == nullptr) {
            continue;
        }
        setText(row, "name", names[i]);
        setText(row, "score",
                scores[i] >= 1 ? "+" + std::to_string(scores[i]) : std::to_string(scores[i]));
        // Both marks are hidden before the outcome is applied, because showOutcome and
        // showDrawnGame turn them on again where they fit. Hiding them later would undo that.
        if (i == 0) {
            for (const char* mark : {"dianPao", "chouZhuangImg"}) {
                if (engine::Node* image = row->getChildByName(mark)) {
                    image->setVisible(false);
                }
            }
        }
        showOutcome(bg, row, i, states[i]);
        if (engine::Node* zimo = row->getChildByName("zimoImg")) {
            zimo->setVisible(selfDrawn && states[i] == WinStateWinner);
        }
        showHead(row, players[i]);
    }
    // At most the first three states decide whether somebody won. The lower bound of 0 in the next
    // statement keeps the range valid for a negative count.
    const int32_t judged = std::min<int32_t>(count, 3);
    const bool anyWinner = std::any_of(states, states + std::max(0, judged),
                                       [](WinState state) { return state == WinStateWinner; });
    if (!anyWinner) {
        // Has to come after the rows: it hides the winImg pictures that showOutcome made visible
        // and replaces the backgrounds chosen there.
        showDrawnGame(bg, count);
    }
}

// The local player's result sets the background of the whole panel, while another player's result
// sets that of their own row. A provider is marked by the extra dianPao picture in the local row
// and by a background of its own in the others.
void WinLayer::showOutcome(ui::ImageView* bg, ui::Layout* row, int32_t index, WinState state) {
    auto* win = ui::findChild<ui::ImageView>(row, "winImg");
    // The range test depends on the order of the WinState values. A state outside it leaves the
    // row's pictures as they were.
    if (win == nullptr || state < WinStateWinner || state > WinStateProvider) {
        return;
    }
    const bool local = index == 0;
    const bool winner = state == WinStateWinner;
    if (local) {
        win->loadTexture(winner ? "kv_game_res/bigWin.png" : "kv_game_res/bigLose.png");
        bg->loadTexture(winner ? "kv_game_res/win_big_bg.png" : "kv_game_res/lose_big_bg.png");
        if (state == WinStateProvider) {
            if (engine::Node* dianPao = row->getChildByName("dianPao")) {
                dianPao->setVisible(true);
            }
        }
    } else {
        win->loadTexture(winner ? "kv_game_res/smallWin.png" : "kv_game_res/smallLost.png");
        row->setBackGroundImage(winner                      ? "kv_game_res/win_small_bg.png"
                                : state == WinStateProvider ? "kv_game_res/bgdianPao.png"
                                                            : "kv_game_res/lose_small_bg.png");
    }
    win->setVisible(true);
}

// Gives every row found the losing background and no win picture. For row 0 that background is the
// whole panel's, and chouZhuangImg appears in the row as well.
void WinLayer::showDrawnGame(ui::ImageView* bg, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        auto* row = ui::findChild<ui::Layout>(bg, "player_" + std::to_string(i));
        if (row == nullptr) {
            continue;
        }
        if (engine::Node* win = row->getChildByName("winImg")) {
            win->setVisible(false);
        }
        if (i == 0) {
            bg->loadTexture("kv_game_res/lose_big_bg.png");
            if (engine::Node* chou = row->getChildByName("chouZhuangImg")) {
                chou->setVisible(true);
            }
        } else {
            row->setBackGroundImage("kv_game_res/lose_small_bg.png");
        }
    }
}

// A round head image in the row's "head" node, filled by the head-image downloader.
void WinLayer::showHead(ui::Layout* row, ZKMJPlayer* player) {
    engine::Node* holder = row->getChildByName("head");
    if (holder == nullptr) {
        return;
    }
    // Runs before the player is checked, so the clipped sprite is built even when there is no
    // address to load from; it then stays empty. Passing false makes the head take the holder's
    // size and not the mask's.
    engine::Sprite* head =
        seatnodes::roundHeadImage(holder, "headMask.png", holder->getContentSize(), false);
    if (head == nullptr || player == nullptr || player->GetHeadHttp().empty()) {
        return;
    }
    HeadImageDownloader::getInstance()->loadHeadImage(head, player->GetHeadHttp(),
                                                      player->GetUserID(), true);
}

// Expects three names and, in scores, one line of three values per game. The owner is a place from
// 0 to 2; any other number marks nobody.
void WinLayer::showCurrentRecord(const std::string* names, const int32_t (*scores)[3],
                                 int32_t games, int32_t owner) {
    // No operation gives the layer a record panel, so this fills nothing.
    if (m_pRecordNode == nullptr || names == nullptr || scores == nullptr) {
        return;
    }
    engine::Node* bg = m_pRecordNode->getChildByName("bg");
    if (bg == nullptr) {
        return;
    }
    if (engine::Node* title = bg->getChildByName("nodeTitle")) {
        for (int k = 0; k < 3; ++k) {
            engine::Node* player = title->getChildByName("player_" + std::to_string(k));
            if (player != nullptr) {
                setText(player, "textName", names[k]);
                setText(player, "textFangZhu", k == owner ? "FangZhu" : "");
            }
        }
    }
    auto* list = ui::findChild<ui::ListView>(bg, "listView");
    // Unlike the card templates above, this one stays in the tree and is only cloned.
    auto* rowTemplate = ui::findChild<ui::Layout>(bg, "recordLayout");
    // Summed in 64 bits, so that many games of large int32 scores cannot overflow.
    int64_t totals[3] = {};
    for (int32_t game = 0; game < games; ++game) {
        for (int k = 0; k < 3; ++k) {
            totals[k] += scores[game][k];
        }
        // Goes on to the next game instead of leaving, because the totals are needed even when no
        // rows can be shown.
        if (list == nullptr || rowTemplate == nullptr) {
            continue;
        }
        auto* row = dynamic_cast<ui::Layout*>(rowTemplate->clone());
        if (row == nullptr) {
            break;
        }
        for (int k = 0; k < 3; ++k) {
            // The temporary string lives until the call is over, so the pointer from c_str() stays
            // valid for the lookup.
            setText(row, ("player_" + std::to_string(k)).c_str(), std::to_string(scores[game][k]));
        }
        if (auto* number = ui::findChild<ui::TextAtlas>(row, "atlasIndex")) {
            // Games are numbered from 1 on screen, from 0 in the array.
            number->setString(std::to_string(game + 1));
        }
        list->pushBackCustomItem(row);
    }
    if (engine::Node* total = bg->getChildByName("totalLayout")) {
        for (int k = 0; k < 3; ++k) {
            setText(total, ("player_" + std::to_string(k)).c_str(), std::to_string(totals[k]));
        }
    }
}
