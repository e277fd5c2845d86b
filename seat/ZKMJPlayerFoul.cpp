// Shown and passed cards: each seat's grid of passed cards (five to a row, oriented by the
// seat's place), the flight of the passed card into it, the list of cards passed by anyone, the
// card drawn face down and the clean-up of the clones.
#include <algorithm>

#include "platform/engine/Actions.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "rules/CGameLogic.h"
#include "seat/SeatNodes.h"
#include "seat/ZKMJPlayer.h"

namespace {

// Cell n sits in column n % 5 and row n / 5, so both the grid and the flight towards it depend on
// this value.
constexpr int kCellsPerRow = 5;
using seatnodes::cloneOf;
using seatnodes::kBigCardBackFrame;
using seatnodes::removeAllNamed;

}  // namespace

void ZKMJPlayer::addFoulCard(uint8_t card) {
    m_FoulCards.push_back(card);
}

// Replaces the list with counts[index] copies of each card, in index order. The grid on screen
// stays as it was until showFoulCards runs.
void ZKMJPlayer::addFoulCards(const uint8_t counts[kCardIndexCount]) {
    // Clearing before the null check makes a null argument empty the list.
    m_FoulCards.clear();
    if (counts == nullptr) {
        return;
    }
    CGameLogic* logic = CGameLogic::getInstance();
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        m_FoulCards.insert(m_FoulCards.end(), counts[index], logic->SwitchToCardData(index));
    }
}

// Takes out one copy only: of two equal cards the later one stays, and a card that is not listed
// changes nothing.
void ZKMJPlayer::removeFoulCard(uint8_t card) {
    const auto found = std::find(m_FoulCards.begin(), m_FoulCards.end(), card);
    if (found != m_FoulCards.end()) {
        m_FoulCards.erase(found);
    }
}

// The result is local to m_pFoulNode. For n = 6 (column 1, row 1), place 2 gets x = 1.5 widths and
// the others 3.5; place 0 gets y = 1.5 heights and the others 0.5.
engine::Vec2 ZKMJPlayer::foulCellCentre(int n) const {
    const engine::Size cell = m_pFoulItem ? m_pFoulItem->getContentSize() : engine::Size();
    const int col = n % kCellsPerRow;
    const int row = n / kCellsPerRow;
    // The local seat fills right to left and grows upwards from its base; the seat on the
    // right fills right to left and the one on the left left to right, both growing downwards.
    const float x = m_iIdex == 2 ? col * cell.width + cell.width / 2
                                 : (kCellsPerRow - 1 - col) * cell.width + cell.width / 2;
    // Away from place 0 the third row goes below the node's origin: n = 10 gives y = -0.5 heights.
    const float y = m_iIdex == 0 ? row * cell.height + cell.height / 2
                                 : (1 - row) * cell.height + cell.height / 2;
    return engine::Vec2(x, y);
}

// Rebuilds the whole grid from m_FoulCards, so it can be called again after any change to the
// list.
void ZKMJPlayer::showFoulCards() {
    if (m_pFoulNode == nullptr) {
        return;
    }
    m_pFoulNode->removeAllChildren();
    if (!m_pFoulItem) {
        return;
    }
    CGameLogic* logic = CGameLogic::getInstance();
    for (uint8_t card : m_FoulCards) {
        // Read before addChild, the child count is the index of the new cell. This holds as long
        // as the node has no children but cells.
        const int n = static_cast<int>(m_pFoulNode->getChildrenCount());
        ui::ImageView* cell = cloneOf(m_pFoulItem.get());
        if (cell == nullptr) {
            return;
        }
        cell->loadTexture(getCardNameByIndex(logic->SwitchToCardIndex(card), CARD_SIZE_SMALL),
                          ui::ImageSource::Frame);
        m_pFoulNode->addChild(cell);
        cell->setPosition(foulCellCentre(n));
    }
}

void ZKMJPlayer::addAllFoul(uint8_t card) {
    m_AllFoulCards.push_back(card);
}

void ZKMJPlayer::cleanAllFoul() {
    m_AllFoulCards.clear();
}

// Zero never counts as passed, even if addAllFoul was given one.
bool ZKMJPlayer::isWeiFoul(uint8_t card) const {
    return card != 0 &&
           std::find(m_AllFoulCards.begin(), m_AllFoulCards.end(), card) != m_AllFoulCards.end();
}

void ZKMJPlayer::bigCardMoveToFoul(engine::Node* bigCard, engine::Vec2 worldPosition) {
    auto* image = dynamic_cast<ui::ImageView*>(bigCard);
    if (image == nullptr || m_pSeatNode == nullptr || m_pFoulNode == nullptr) {
        return;
    }
    ui::ImageView* flying = cloneOf(image);
    if (flying == nullptr) {
        return;
    }
    flying->setVisible(true);
    flying->setName("bigCardClone");
    m_pSeatNode->addChild(flying);
    flying->setPosition(m_pSeatNode->convertToNodeSpace(worldPosition));
    // The first free cell: with six cells shown, n is 6. A grid that already shows the passed card
    // would send the flight one cell too far.
    const int n = static_cast<int>(m_pFoulNode->getChildrenCount());
    // The clone moves in m_pSeatNode's space, so the cell centre is shifted by the foul node's
    // position.
    const engine::Vec2 target = m_pFoulNode->getPosition() + foulCellCentre(n);
    // The move and the shrinking run together for half a second, then the grid is redrawn and the
    // clone goes. The card must be in m_FoulCards by then, or no cell takes the clone's place.
    flying->runAction(engine::Sequence::create({
        engine::Spawn::create(
            {engine::MoveTo::create(0.5, target), engine::ScaleTo::create(0.5, 0.3f)}),
        engine::CallFunction::create([this] { showFoulCards(); }),
        engine::RemoveSelf::create(),
    }));
}

// Works on two clones beside m_pBigCard, a hidden face and a visible back, and leaves the big card
// itself unchanged.
void ZKMJPlayer::showHideCard(uint8_t card, bool isOwn) {
    if (m_pBigCard == nullptr || m_pBigCard->getParent() == nullptr) {
        return;
    }
    engine::Node* parent = m_pBigCard->getParent();
    ui::ImageView* face = cloneOf(m_pBigCard);
    ui::ImageView* back = cloneOf(m_pBigCard);
    if (face == nullptr || back == nullptr) {
        return;
    }
    face->setName("hideCard");
    face->setVisible(false);
    face->setPosition(m_pBigCard->getPosition());
    // A draw that comes masked (no card) shows its back, to its owner too.
    const bool faceUp = isOwn && CGameLogic::getInstance()->IsValidCard(card);
    face->loadTexture(bigFaceName(card, faceUp), ui::ImageSource::Frame);
    parent->addChild(face);

    back->setName("hideCardBack");
    back->loadTexture(kBigCardBackFrame, ui::ImageSource::Frame);
    back->setVisible(true);
    // m_BigCardBackPos is taken as a world position and needs converting; the face copies a
    // sibling's position and does not.
    back->setPosition(parent->convertToNodeSpace(m_BigCardBackPos));
    parent->addChild(back);
    back->runAction(seatnodes::turnOver(back, engine::RefPtr<ui::ImageView>(face),
                                        engine::RemoveSelf::create()));
}

void ZKMJPlayer::removeHideCard() {
    if (m_pBigCard == nullptr) {
        return;
    }
    removeAllNamed(m_pBigCard->getParent(), "hideCard");
    removeAllNamed(m_pBigCard->getParent(), "hideCardBack");
}

void ZKMJPlayer::hideBigCard() {
    if (m_pBigCard != nullptr) {
        m_pBigCard->setVisible(false);
    }
}

void ZKMJPlayer::showBigCard(uint8_t card) {
    if (m_pBigCard == nullptr) {
        return;
    }
    // An action still running would go on changing the scale or position set below.
    m_pBigCard->stopAllActions();
    m_pBigCard->setScale(1.0f);
    m_pBigCard->setVisible(true);
    m_pBigCard->setPosition(m_BigCardOrgPos);
    m_pBigCard->loadTexture(bigFaceName(card, true), ui::ImageSource::Frame);
}

// The large face of a card, or the big back where the face stays hidden.
std::string ZKMJPlayer::bigFaceName(uint8_t code, bool faceUp) const {
    // Returning here keeps a masked card's code away from the index conversion, which showHideCard
    // relies on.
    if (!faceUp) {
        return kBigCardBackFrame;
    }
    return getCardNameByIndex(CGameLogic::getInstance()->SwitchToCardIndex(code), CARD_SIZE_LARGE);
}

// With showFace set, the copy shows the card's face, so the code must then be a real card. It
// removes itself after 1.5 seconds.
void ZKMJPlayer::showBigCardBack(uint8_t card, bool showFace) {
    if (m_pBigCard == nullptr || m_pSeatNode == nullptr || m_pBigCard->getParent() == nullptr) {
        return;
    }
    ui::ImageView* shown = cloneOf(m_pBigCard);
    if (shown == nullptr) {
        return;
    }
    shown->setName("bigCardBack");
    shown->setVisible(true);
    // The copy hangs on m_pSeatNode rather than the big card's parent, so the position passes
    // through world space.
    shown->setPosition(m_pSeatNode->convertToNodeSpace(
        m_pBigCard->getParent()->convertToWorldSpace(m_pBigCard->getPosition())));
    shown->loadTexture(bigFaceName(card, showFace), ui::ImageSource::Frame);
    m_pSeatNode->addChild(shown);
    shown->runAction(
        engine::Sequence::create({engine::Delay::create(1.5), engine::RemoveSelf::create()}));
}

// Finds the copies by the names that bigCardMoveToFoul and showBigCardBack give them; the names
// must stay in step.
void ZKMJPlayer::cleanBigCardClone() {
    removeAllNamed(m_pSeatNode, "bigCardClone");
    removeAllNamed(m_pSeatNode, "bigCardBack");
}

// Leaves the clones of a passed big card alone; those need cleanBigCardClone.
void ZKMJPlayer::cleanCloneCardInfo() {
    dropLastCardFlights();
    removeHideCard();
}

void ZKMJPlayer::dropLastCardFlights() {
    removeAllNamed(m_pSeatNode, "lastCardClone");
    removeAllNamed(m_pSeatNode, "lastCardBackClone");
}
