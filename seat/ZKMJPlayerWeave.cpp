// The seat's weaves: the list, the columns in the weave area (open, covered, or with the third
// card shown), the local player's peek at covered cards, the weave-action panel that flies into
// the row, and the card-image names.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/WidgetFind.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/ZKMJPlayer.h"

namespace {

// Keeps the seat's weave records in m_WeaveItemArray, counted by m_cbWeaveCount, and draws them as
// a row of columns cloned from m_pWeaveItem. updateShowWeaveCards empties the row, decides for
// each record whether it lies open or covered, and passes it to showWeaveCards, which fills the
// places card_0 to card_3. On the local seat, ti and covered wei columns also get a button that
// turns the cards over for a moment. showWeaveCardsAction works beside the row: it flies a
// separate panel towards it. Card codes must be turned into card indexes before an image name is
// looked up.
constexpr int kPlaces = 4;
constexpr const char* kSmallBack = "smallCardBack.png";
constexpr float kPeekSeconds = 1.0f;

// Place 2 is the child named "card_2". A column without that child gives null, and showPicture
// then skips the place.
ui::ImageView* placeOf(engine::Node* column, int place) {
    char name[16];
    std::snprintf(name, sizeof(name), "card_%d", place);
    return ui::findChild<ui::ImageView>(column, name);
}

void showPicture(engine::Node* column, int place, const std::string& frame) {
    if (ui::ImageView* image = placeOf(column, place)) {
        // The name refers to a sprite frame, not to an image file on disk.
        image->loadTexture(frame, ui::ImageSource::Frame);
        // showWeaveCardsAction hides the panel's children first, so a place becomes visible only
        // when it receives a picture.
        image->setVisible(true);
    }
}

}  // namespace

// The weave list --------------------------------------------------------------------------------

void ZKMJPlayer::setWeaveItemArray(const tagWeaveItem* items, int count, bool) {
    // A bad count or a missing array leaves the old list untouched. A null array is accepted with
    // count 0, which empties the list.
    if (count < 0 || count > kMaxWeaveCount || (count > 0 && items == nullptr)) {
        return;
    }
    m_cbWeaveCount = static_cast<uint8_t>(count);
    std::copy(items, items + count, m_WeaveItemArray);
    for (int i = 0; i < count; ++i) {
        // Restored records come from the server: a weave has four card places.
        m_WeaveItemArray[i].cbCardCount =
            std::min<uint8_t>(m_WeaveItemArray[i].cbCardCount, kPlaces);
    }
    if (m_pWeaveNode != nullptr) {
        // The node's position is kept as the start of the row; showWeaveCardsAction later aims its
        // panel from it.
        m_WeaveOrgPos = m_pWeaveNode->getPosition();
    }
    const float width = m_pWeaveItem ? m_pWeaveItem->getContentSize().width : 0.0f;
    // The next position lies one template width further for each weave: a start at x = 100 with
    // three weaves 40 wide gives 220.
    m_WeaveNextPos =
        engine::Vec2(m_WeaveOrgPos.x + static_cast<float>(count) * width, m_WeaveOrgPos.y);
}

bool ZKMJPlayer::isExistWeave(uint8_t card, uint32_t kind) const {
    const int held = std::min<int>(m_cbWeaveCount, kMaxWeaveCount);
    for (int i = 0; i < held; ++i) {
        const tagWeaveItem& weave = m_WeaveItemArray[i];
        const uint32_t own = weave.dwWeaveKind;
        // Chi and peng records are passed over, so asking for one of those kinds gives false even
        // when the seat holds it.
        if (own != kActionTi && own != kActionPao && own != kActionWei && own != kActionKan) {
            continue;
        }
        if (weave.cbCenterCard == card && own == kind) {
            return true;
        }
    }
    return false;
}

// Turns each card held exactly three times into a kan record. Four of a card stay in the hand
// counts, where setTiCardResoult looks for them, and once the list is full the remaining triples
// stay there too.
void ZKMJPlayer::defalutWeaveArray() {
    CGameLogic* logic = CGameLogic::getInstance();
    for (uint8_t index = 0; index < kCardIndexCount && m_cbWeaveCount < kMaxWeaveCount; ++index) {
        if (m_cbCardIndex[index] != 3) {
            continue;
        }
        const uint8_t code = logic->SwitchToCardData(index);
        tagWeaveItem& weave = m_WeaveItemArray[m_cbWeaveCount++];
        weave.dwWeaveKind = kActionKan;
        weave.dwSecondKind = kActionKan;
        weave.cbCardCount = 3;
        weave.cbCenterCard = code;
        weave.cbCardData[0] = weave.cbCardData[1] = weave.cbCardData[2] = code;
        weave.wExtra1 = 0xFFFF;
        weave.wExtra2 = 0xFFFF;
        // The three cards now belong to the weave, so their hand count is cleared or they would be
        // counted in both places.
        m_cbCardIndex[index] = 0;
    }
}

// The weave columns -------------------------------------------------------------------------------

void ZKMJPlayer::updateShowWeaveCards(bool flag, bool reveal) {
    // The column counter must restart together with the emptied row, or the first new column would
    // be placed where the old row ended.
    m_iWeaveColumn = 0;
    // Every redraw starts from an empty row, so columns never pile up.
    if (m_pWeaveNode != nullptr) {
        m_pWeaveNode->removeAllChildren();
    }
    const int held = std::min<int>(m_cbWeaveCount, kMaxWeaveCount);
    for (int i = 0; i < held; ++i) {
        tagWeaveItem& weave = m_WeaveItemArray[i];
        const uint32_t kind = weave.dwWeaveKind;
        const uint8_t centre = static_cast<uint8_t>(weave.cbCenterCard & 0xFF);
        bool passed = false;
        bool shownOpen = false;
        // These four kinds have a fixed look in showWeaveCards, so reveal has no effect on them.
        if (kind == kActionTi || kind == kActionPao || kind == kActionChi || kind == kActionPeng) {
            shownOpen = false;
        } else if (kind == kActionWei && isWeiFoul(centre)) {
            // A wei of a passed card shows its third card on every seat, whatever reveal says.
            passed = true;
        } else if (kind == kActionWei || kind == kActionKan) {
            shownOpen = reveal;
        } else {
            continue;  // no column for other kinds
        }
        // The count is capped again at drawing time because other code also writes the records;
        // cbCardData has four places.
        weave.cbCardCount = std::min<uint8_t>(weave.cbCardCount, kPlaces);
        // The record's own card array is passed, not a copy, so the reordering of a chi is stored
        // in the list.
        showWeaveCards(weave.cbCardData, weave.cbCardCount, flag, centre, kind, passed, shownOpen);
    }
}

void ZKMJPlayer::showWeaveCards(uint8_t cards[4], uint8_t count, bool, uint8_t centre,
                                uint32_t kind, bool passed, bool reveal) {
    if (!m_pWeaveItem || m_pWeaveNode == nullptr || cards == nullptr) {
        return;
    }
    // Each weave gets its own clone, so filling in a column leaves the template unchanged for the
    // next one.
    auto* column = dynamic_cast<ui::Layout*>(m_pWeaveItem->clone());
    if (column == nullptr) {
        return;
    }
    m_pWeaveNode->addChild(column);
    // Columns advance by their width less 2, so neighbours overlap slightly: at width 40 they
    // start at 0, 38 and 76.
    column->setPosition(engine::Vec2(
        static_cast<float>(m_iWeaveColumn) * (column->getContentSize().width - 2.0f), 0.0f));
    ++m_iWeaveColumn;

    const int places = std::min<int>(count, kPlaces);
    const bool local = m_iIdex == 0;
    switch (kind) {
        case kActionPeng:
        case kActionPao:
            for (int j = 0; j < places; ++j) {
                showPicture(column, j, smallFaceName(cards[j]));
            }
            break;
        case kActionChi:
            // The eaten card goes to the third place, in the record too.
            if (cards[0] == centre) {
                // With the eaten card E in front, {E, a, b} becomes {b, a, E}; {a, E, b} is
                // handled by the next test and becomes {a, b, E}. A later redraw finds E in third
                // place already.
                std::swap(cards[0], cards[2]);
            }
            if (cards[1] == centre) {
                std::swap(cards[1], cards[2]);
            }
            for (int j = 0; j < places; ++j) {
                showPicture(column, j, smallFaceName(cards[j]));
            }
            break;
        case kActionTi:
            for (int j = 0; j < places; ++j) {
                // A ti is covered even for its owner, who can look at it through the peek button.
                showPicture(column, j, kSmallBack);
            }
            if (local) {
                bindPeek(column, cards[0], 4);
            }
            break;
        case kActionWei:
            if (passed) {
                // The third card is already open, so this column gets no peek button.
                showThirdOpen(column, cards, places);
                break;
            }
            for (int j = 0; j < places; ++j) {
                showPicture(column, j, kSmallBack);
            }
            if (local) {
                bindPeek(column, cards[0], 3);
            }
            if (reveal) {
                // The face is drawn over the backs just placed, so a revealed wei ends as back,
                // back, face.
                showThirdOpen(column, cards, places);
            }
            break;
        case kActionKan:
            // The local player sees the third card of a kan without asking; other seats show backs
            // until reveal is set.
            if (local || reveal) {
                showThirdOpen(column, cards, places);
            } else {
                for (int j = 0; j < places; ++j) {
                    showPicture(column, j, kSmallBack);
                }
            }
            break;
        default:
            break;
    }
}

// Backs, with the face of the third card at place 2.
void ZKMJPlayer::showThirdOpen(engine::Node* column, const uint8_t cards[4], int places) {
    for (int j = 0; j < places; ++j) {
        showPicture(column, j, j == 2 ? smallFaceName(cards[2]) : std::string(kSmallBack));
    }
}

// The button sits inside the column and passes the column to its handler. Without a "btnCheck"
// child the weave is still drawn but cannot be peeked at.
void ZKMJPlayer::bindPeek(engine::Node* column, uint8_t card, int count) {
    auto* check = ui::findChild<ui::Button>(column, "btnCheck");
    if (check == nullptr) {
        return;
    }
    check->addTouchEventListener(
        [this, column, card, count](engine::Node* sender, ui::TouchEventType type) {
            onClickWeave(sender, type, column, card, count);
        });
}

std::string ZKMJPlayer::smallFaceName(uint8_t code) const {
    // The image table goes by index, so the code is converted first; passing a code directly would
    // name another card's picture or none.
    return getCardNameByIndex(CGameLogic::getInstance()->SwitchToCardIndex(code), CARD_SIZE_SMALL);
}

void ZKMJPlayer::onClickWeave(engine::Node*, ui::TouchEventType type, engine::Node* column,
                              uint8_t card, int count) {
    // Only the end of a touch counts, so one tap gives one peek rather than one at the press and
    // another at the release.
    if (type == ui::TouchEventType::Ended) {
        showConverCard(column, card, count);
    }
}

void ZKMJPlayer::showConverCard(engine::Node* column, uint8_t card, int count) {
    if (column == nullptr) {
        return;
    }
    // A second tap cancels the hide still pending from the first. Otherwise, with taps at 0.0 and
    // 0.6 s, the cards would turn back at 1.0 instead of 1.6.
    column->stopAllActions();
    hideConverCard(column, card, count);
    for (int j = 0; j < std::min(count, kPlaces); ++j) {
        // One code serves all places, since the peek is bound only to ti and wei, whose cards are
        // all the same.
        showPicture(column, j, smallFaceName(card));
    }
    column->runAction(engine::Sequence::create({
        engine::Delay::create(kPeekSeconds),
        engine::CallFunction::create(
            [this, column, card, count] { hideConverCard(column, card, count); }),
    }));
}

void ZKMJPlayer::hideConverCard(engine::Node* column, uint8_t, int count) {
    if (column == nullptr) {
        return;
    }
    for (int j = 0; j < std::min(count, kPlaces); ++j) {
        showPicture(column, j, kSmallBack);
    }
}

// The weave-action panel
// ------------------------------------------------------------------------------

void ZKMJPlayer::showWeaveCardsAction(const uint8_t cards[], int count, uint32_t kind,
                                      bool showTop) {
    if (m_pNormalCardItem == nullptr || m_pSeatNode == nullptr || cards == nullptr) {
        return;
    }
    auto* panel = dynamic_cast<ui::Layout*>(m_pNormalCardItem->clone());
    if (panel == nullptr) {
        return;
    }
    // The list holds a counted reference to the panel. The panel only hides after its flight, so
    // cleanWeaveActions is what takes it off the seat node.
    m_WeaveActions.emplace_back(panel);
    m_pSeatNode->addChild(panel);
    if (m_pWeaveActionNode != nullptr) {
        panel->setPosition(m_pWeaveActionNode->getPosition());
    }
    // All places start hidden, so a count below four does not leave the template's own pictures
    // showing.
    for (engine::Node* child : panel->getChildren()) {
        child->setVisible(false);
    }
    CGameLogic* logic = CGameLogic::getInstance();
    const auto normalFace = [&](uint8_t code) {
        return getCardNameByIndex(logic->SwitchToCardIndex(code), CARD_SIZE_NORMAL);
    };
    const int places = std::min(count, kPlaces);
    for (int i = 0; i < places; ++i) {
        std::string picture;
        if (kind == kActionChi || kind == kActionPeng) {
            picture = normalFace(cards[i]);
        } else if (kind == kActionTi) {
            // A ti flies with three backs and its fourth card open, so the last face is drawn only
            // when count reaches 4.
            picture = i == 3 ? normalFace(cards[3]) : std::string(kSmallBack);
        } else if (kind == kActionWei) {
            // A wei shows its third card only if showTop is set; otherwise all three places carry
            // backs.
            picture = showTop && i == 2 ? normalFace(cards[2]) : std::string(kSmallBack);
        } else {
            break;  // another kind flies empty
        }
        showPicture(panel, i, picture);
    }
    const float width = m_pWeaveItem ? m_pWeaveItem->getContentSize().width : 0.0f;
    // The wei, peng and chi handlers add their weave before they call this, so it is already
    // counted: start 100, width 40 and a second weave give x = 180.
    const engine::Vec2 target(static_cast<float>(m_cbWeaveCount) * width + m_WeaveOrgPos.x,
                              m_WeaveOrgPos.y);
    // The move and the shrinking to 0.3 run together for 0.5 s after a pause of 0.2.
    panel->runAction(engine::Sequence::create({
        engine::Delay::create(0.2),
        engine::Spawn::create(
            {engine::MoveTo::create(0.5, target), engine::ScaleTo::create(0.5, 0.3f)}),
        engine::Hide::create(),
    }));
}

void ZKMJPlayer::cleanWeaveActions() {
    // The lists are moved into locals first, so the members are empty while nodes are removed, and
    // the local references keep each node alive until its removal is done.
    std::vector<engine::RefPtr<engine::Node>> panels = std::move(m_WeaveActions);
    m_WeaveActions.clear();
    for (const engine::RefPtr<engine::Node>& panel : panels) {
        panel->removeFromParent();
    }
    std::vector<engine::RefPtr<Card>> cards = std::move(m_WeaveMoveCards);
    m_WeaveMoveCards.clear();
    for (const engine::RefPtr<Card>& card : cards) {
        card->removeFromParent();
    }
}

// Offered, used by no flow
// ------------------------------------------------------------------------------

void ZKMJPlayer::showWeaveCards(const std::vector<Card*>& cards, bool) {
    if (!m_pWeaveItem || m_pWeaveNode == nullptr) {
        return;
    }
    auto* column = dynamic_cast<ui::Layout*>(m_pWeaveItem->clone());
    if (column == nullptr) {
        return;
    }
    m_pWeaveNode->addChild(column);
    // This overload shares m_iWeaveColumn with the other one, so its columns join the same row,
    // but they advance by the full width.
    column->setPosition(
        engine::Vec2(static_cast<float>(m_iWeaveColumn) * column->getContentSize().width, 0.0f));
    ++m_iWeaveColumn;
    for (int i = 0; i < static_cast<int>(cards.size()) && i < kPlaces; ++i) {
        // A null entry is skipped without closing the gap: the cards after it keep their own
        // places.
        if (cards[static_cast<std::size_t>(i)] != nullptr) {
            showPicture(column, i, smallFaceName(cards[static_cast<std::size_t>(i)]->m_cbCardData));
        }
    }
}

// Maps a kind to its word picture. An unknown or combined kind gives an empty name, so callers
// should test for that.
std::string ZKMJPlayer::getWeaveNameByKind(uint32_t kind) const {
    switch (kind) {
        case kActionTi:
            return "wz_tilong.png";
        case kActionPao:
            return "wz_pao.png";
        case kActionWei:
            return "wz_sao.png";
        case kActionChi:
        case 0x10:
            return "wz_chi.png";
        case kActionPeng:
            return "wz_peng.png";
        case 0x40:
            return "wz_hu.png";
        case kActionKan:
            return "wz_kan.png";
        default:
            return "";
    }
}

// Card images
// -------------------------------------------------------------------------------------------

std::string ZKMJPlayer::getCardNameByIndex(uint8_t index, CARD_SIZE size) const {
    return CGameLogic::getInstance()->getCardNameByIndex(index, size);
}

void ZKMJPlayer::getCardNameByIndex(uint8_t index, char* buffer, std::size_t bufferSize,
                                    CARD_SIZE size) const {
    const std::string name = getCardNameByIndex(index, size);
    // The buffer stays as it was when there is no name, so a caller that reads it afterwards must
    // have initialised it. A longer name is cut to fit and still terminated.
    if (name.empty() || buffer == nullptr || bufferSize == 0) {
        return;
    }
    std::snprintf(buffer, bufferSize, "%s", name.c_str());
}

engine::SpriteFrame* ZKMJPlayer::getCardFrameByIndex(uint8_t index, CARD_SIZE size) const {
    const std::string name = getCardNameByIndex(index, size);
    // An empty name ends in null without asking the frame cache.
    if (name.empty()) {
        return nullptr;
    }
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

void ZKMJPlayer::setCardFrame(OutCardInfo&, uint8_t) {}
