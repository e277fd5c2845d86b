// The local player's hand: columns of at most four cards on a band of ten columns, each card
// a layer above the one below it; the normal layout from the rules engine's display groups,
// the rebuild after a reconnect, the position queries and the winning hand.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/CardMoves.h"
#include "seat/ZKMJPlayer.h"

namespace {

constexpr float kPlaceSeconds = 0.1f;
// Local z-orders of the hand: the lowest layer is drawn in front, so a card covers the lower
// part of the card above it.
constexpr int kLayerZOrder[ZKMJPlayer::kLayerCount] = {102, 101, 100, 99};

bool near(float a, float b) {
    return std::fabs(a - b) <= ZKMJPlayer::kSlotTolerance;
}

bool at(const engine::Node* node, engine::Vec2 position) {
    const engine::Vec2 own = node->getPosition();
    return near(own.x, position.x) && near(own.y, position.y);
}

uint8_t groupSize(const tagWeaveItem& group) {
    return std::min<uint8_t>(group.cbCardCount, 4);
}

// The outermost x of the hand on one side, `pick` choosing between two x; the dragged card
// counts only when it is the hand's lone card. None when no card counts.
template <class Pick>
std::optional<float> outerX(const std::vector<engine::RefPtr<Card>>& hand, const Card* dragged,
                            Pick pick) {
    if (hand.size() == 1) {
        return hand.front()->getPosition().x;
    }
    std::optional<float> outer;
    for (const engine::RefPtr<Card>& card : hand) {
        if (card.get() != dragged) {
            const float x = card->getPosition().x;
            outer = outer ? pick(*outer, x) : x;
        }
    }
    return outer;
}

}  // namespace

// Geometry ------------------------------------------------------------------------------------

float ZKMJPlayer::initCardSize() {
    engine::Size frame;
    if (engine::Sprite* measure = engine::Sprite::createWithSpriteFrameName("b_card1.png")) {
        frame = measure->getContentSize();
    }
    m_CardSize = engine::Size(std::max(0.0f, frame.width - 10.0f), frame.height);
    m_fLayerHeight = static_cast<float>(static_cast<double>(m_CardSize.height) * 7.0 / 12.0);
    float bgHeight = 0.0f;
    if (m_pSeatNode != nullptr) {
        if (auto* bg = dynamic_cast<ui::Layout*>(m_pSeatNode->getChildByName("bg"))) {
            bgHeight = bg->getContentSize().height;
        }
    }
    m_fBasePosY = m_CardSize.height / 4 + bgHeight;
    m_fOrgPosX = m_CardSize.width / 2;
    return m_CardSize.width / 2;
}

void ZKMJPlayer::initCardOrgPos() {
    if (m_pBigCard != nullptr) {
        m_pBigCard->setVisible(false);
    }
    if (m_pSeatNode != nullptr) {
        if (engine::Node* place = m_pSeatNode->getChildByName("bigCardNode")) {
            m_BigCardOrgPos = place->getPosition();
        }
    }
}

// Where `columns` columns start and how far apart they stand: centred on the band, and
// pressed together when there are more than the band holds, so that no card leaves it.
ZKMJPlayer::ColumnSpan ZKMJPlayer::columnSpan(int columns) const {
    const float w = m_CardSize.width;
    if (columns <= kColumnCount) {
        return {(kColumnCount - columns) * w / 2 + w / 2, w};
    }
    return {m_fOrgPosX, (kColumnCount - 1) * w / static_cast<float>(columns - 1)};
}

// The span of a layout by display groups: a column for each group, and the cards of the hand
// that no group holds in columns of four after them.
ZKMJPlayer::ColumnSpan ZKMJPlayer::groupsSpan(const std::vector<tagWeaveItem>& groups) const {
    int grouped = 0;
    for (const tagWeaveItem& group : groups) {
        grouped += groupSize(group);
    }
    int total = 0;
    for (uint8_t count : m_cbCardIndex) {
        total += count;
    }
    const int leftover = std::max(0, total - grouped);
    return columnSpan(static_cast<int>(groups.size()) + (leftover + 3) / 4);
}

// Normal layout -------------------------------------------------------------------------------

void ZKMJPlayer::sortWeaveCards(bool animated) {
    releaseTouchCard();
    settleHandCards();
    uint8_t counts[kCardIndexCount];
    std::copy(std::begin(m_cbCardIndex), std::end(m_cbCardIndex), counts);
    std::vector<tagWeaveItem> groups;
    CGameLogic::getInstance()->getHandWeaveCards(counts, groups);
    addSameCards();

    std::vector<engine::RefPtr<Card>> pool = std::move(m_HandCards);
    m_HandCards.clear();

    const ColumnSpan span = groupsSpan(groups);
    m_CursorPos = engine::Vec2(span.startX, m_fBasePosY);

    for (const tagWeaveItem& group : groups) {
        for (uint8_t j = 0; j < groupSize(group); ++j) {
            engine::RefPtr<Card> card = takeCard(group.cbCardData[j], pool);
            if (card) {
                placeHandCard(card, animated);
            }
        }
        m_CursorPos = engine::Vec2(m_CursorPos.x + span.step, m_fBasePosY);
    }
    // The cards no group took, four to a column. They stay hand cards like the others, or
    // they could never be dragged, played or taken by the server.
    int inColumn = 0;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        placeHandCard(pool[i], animated);
        if (++inColumn == kLayerCount && i + 1 < pool.size()) {
            inColumn = 0;
            m_CursorPos = engine::Vec2(m_CursorPos.x + span.step, m_fBasePosY);
        }
    }
}

void ZKMJPlayer::placeHandCard(const engine::RefPtr<Card>& card, bool animated) {
    m_HandCards.push_back(card);
    placeWithoutListing(card.get(), animated);
}

void ZKMJPlayer::addSameCards() {
    m_SameCards.clear();
    CGameLogic* logic = CGameLogic::getInstance();
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        if (m_cbCardIndex[index] < 3) {
            continue;
        }
        const uint8_t code = logic->SwitchToCardData(index);
        ZK_LOGD("cbCardIndex[%d]>=3,type =%x ", index, code);
        for (const engine::RefPtr<Card>& card : m_HandCards) {
            if (card->m_cbCardData == code) {
                m_SameCards.push_back(card);
            }
        }
    }
}

void ZKMJPlayer::setCardZorder(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    const float y = node->getPosition().y;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (near(y, m_fBasePosY + layer * m_fLayerHeight)) {
            node->setLocalZOrder(kLayerZOrder[layer]);
            return;
        }
    }
}

engine::Action* ZKMJPlayer::cardMoveToDelay(Card* card, float, engine::Vec2 position) {
    // A move that adds up with others on the card: the older layout by value shifts the
    // whole hand while the cards are still on their way.
    engine::Action* place = engine::Sequence::create({
        CardMoveTo::create(kPlaceSeconds, position),
        engine::CallFunction::create([this, card] { setCardZorder(card); }),
        engine::CallFunction::create([this] { dealStep(); }),
    });
    if (card != nullptr) {
        card->runAction(place);
    }
    return place;
}

// Rebuild and clearing --------------------------------------------------------------------------

void ZKMJPlayer::resetHandCards() {
    // A rebuilt hand (a restored game) keeps the passed cards the restore has just listed;
    // only a hand that ends (a new game, an emptied table) forgets them.
    const std::vector<uint8_t> passed = m_FoulCards;
    clearHandCards();
    m_FoulCards = passed;
    initCardSize();
    // Every card the counts hold: a banker's hand with a second sao chuan card has 22.
    constexpr uint8_t kMostCards = kCardIndexCount * 4;
    uint8_t codes[kMostCards] = {};
    CGameLogic* logic = CGameLogic::getInstance();
    const uint8_t count = logic->SwitchToCardData(m_cbCardIndex, codes, kMostCards);
    for (uint8_t i = 0; i < count; ++i) {
        if (!logic->IsValidCard(codes[i])) {
            continue;
        }
        addNewHandCard(codes[i]);
    }
    m_CursorPos = engine::Vec2(m_CardSize.width / 2, m_fBasePosY);
    sortWeaveCards(false);
}

Card* ZKMJPlayer::addNewHandCard(uint8_t code) {
    Card* card = Card::create(code);
    if (card == nullptr) {
        return nullptr;
    }
    if (engine::SpriteFrame* face = normalFaceOf(code)) {
        card->setSpriteFrame(face);
    }
    if (m_pHandNode != nullptr) {
        m_pHandNode->addChild(card);
    }
    m_HandCards.emplace_back(card);
    return card;
}

engine::SpriteFrame* ZKMJPlayer::normalFaceOf(uint8_t code) const {
    return getCardFrameByIndex(CGameLogic::getInstance()->SwitchToCardIndex(code),
                               CARD_SIZE_NORMAL);
}

void ZKMJPlayer::clearHandCards() {
    dropHandSprites();
    m_iFlipCount = 0;
    m_FoulCards.clear();
}

// The hand's sprites go, with whatever the hand was doing; the cards the deal owed the
// display go with them.
void ZKMJPlayer::dropHandSprites() {
    m_TakenDuringDeal.clear();
    resetHandState();
    m_HandCards.clear();
    if (m_pHandNode == nullptr) {
        return;
    }
    const auto children = m_pHandNode->getChildren();
    std::vector<engine::RefPtr<engine::Node>> snapshot(children.begin(), children.end());
    for (const engine::RefPtr<engine::Node>& child : snapshot) {
        child->stopAllActions();
        m_pHandNode->removeChild(child.get());
    }
}

void ZKMJPlayer::cleanCardsInfo() {
    if (m_pFoulNode != nullptr) {
        m_pFoulNode->removeAllChildren();
    }
    if (m_pWeaveNode != nullptr) {
        m_pWeaveNode->removeAllChildren();
    }
    m_cbWeaveCount = 0;
    m_FoulCards.clear();
}

void ZKMJPlayer::addHandCard(uint8_t card) {
    if (m_pBigCard == nullptr) {
        return;
    }
    CGameLogic* logic = CGameLogic::getInstance();
    if (m_iIdex == 0 && logic->IsValidCard(card)) {
        // The card is the hand's from its record on; only its sprite waits for the flight.
        raiseCount(m_cbCardIndex[logic->SwitchToCardIndex(card)]);
        m_CountedInFlight.push_back(card);
    }
    // The deal owns its last-card flight and counts its own placements: a card that comes
    // meanwhile waits for the deal to be over.
    if (m_bDealRunning) {
        m_WaitingExtraCards.push_back(card);
        return;
    }
    showLastCard(card);
}

// Finding cards -------------------------------------------------------------------------------

Card* ZKMJPlayer::getCardByType(uint8_t card) const {
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        if (held->m_cbCardData == card) {
            return held.get();
        }
    }
    return nullptr;
}

Card* ZKMJPlayer::getCardByType(uint8_t card, std::vector<engine::RefPtr<Card>>& list) const {
    // The sprite lives on through its parent node once the list lets it go.
    return takeCard(card, list).get();
}

engine::RefPtr<Card> ZKMJPlayer::takeCard(uint8_t code, std::vector<engine::RefPtr<Card>>& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->m_cbCardData == code) {
            engine::RefPtr<Card> card = *it;
            list.erase(it);
            return card;
        }
    }
    return {};
}

Card* ZKMJPlayer::getCardByPos(engine::Vec2 position) const {
    return getTopCardByPos(position, nullptr);
}

Card* ZKMJPlayer::getTopCardByPos(engine::Vec2 position, const Card* except) const {
    for (const engine::RefPtr<Card>& card : m_HandCards) {
        if (card.get() != except && at(card.get(), position)) {
            return card.get();
        }
    }
    return nullptr;
}

engine::Vec2 ZKMJPlayer::getCardTopPos(const Card* card, const Card* moving) const {
    if (card == nullptr || moving == nullptr) {
        return {};
    }
    engine::Vec2 position = card->getPosition();
    // A column holds every card of the hand at most; the bound also ends the climb should the
    // layer height be 0.
    for (std::size_t step = 0; step <= m_HandCards.size(); ++step) {
        if (getTopCardByPos(position, moving) == nullptr) {
            break;
        }
        position.y += m_fLayerHeight;
    }
    return position;
}

int ZKMJPlayer::getColCount(const Card* card) const {
    if (card == nullptr) {
        return 0;
    }
    const float x = card->getPosition().x;
    return static_cast<int>(std::count_if(
        m_HandCards.begin(), m_HandCards.end(),
        [x](const auto& held) { return std::fabs(held->getPosition().x - x) < kSlotTolerance; }));
}

float ZKMJPlayer::getLeftPointX() const {
    return outerX(m_HandCards, m_pTouchCard, [](float a, float b) { return std::min(a, b); })
        .value_or(m_fOrgPosX);
}

float ZKMJPlayer::getRightPointX() const {
    return outerX(m_HandCards, m_pTouchCard, [](float a, float b) { return std::max(a, b); })
        .value_or(m_fOrgPosX + (kColumnCount - 1) * m_CardSize.width);
}

bool ZKMJPlayer::isOutOfLeft() const {
    return getLeftPointX() <= m_fOrgPosX + m_CardSize.width / 2 + kSlotTolerance;
}

bool ZKMJPlayer::isOutOfRight() const {
    return getRightPointX() >= m_fOrgPosX + (kColumnCount - 1) * m_CardSize.width -
                                   m_CardSize.width / 2 - kSlotTolerance;
}

void ZKMJPlayer::removeCard(Card* card) {
    std::erase_if(m_HandCards, [card](const auto& held) { return held.get() == card; });
}

void ZKMJPlayer::removeCards(const std::vector<Card*>& cards) {
    for (const Card* wanted : cards) {
        if (wanted == nullptr) {
            continue;
        }
        engine::RefPtr<Card> held = takeCard(wanted->m_cbCardData, m_HandCards);
        if (held) {
            held->removeFromParent();
        }
    }
}

// The winning hand -----------------------------------------------------------------------------

void ZKMJPlayer::showHuHandCards(const std::vector<tagWeaveItem>& groups) {
    // The winning arrangement replaces the hand whatever it was doing.
    dropHandSprites();
    m_CursorPos = engine::Vec2(m_CardSize.width / 2, m_fBasePosY);
    const int shown = m_cbWeaveCount;
    const int entries = static_cast<int>(groups.size());
    if (shown >= entries) {
        return;
    }
    const ColumnSpan span = columnSpan(entries - shown);
    m_CursorPos.x = span.startX;
    CGameLogic* logic = CGameLogic::getInstance();
    for (int i = shown; i < entries; ++i) {
        const tagWeaveItem& group = groups[static_cast<std::size_t>(i)];
        for (uint8_t k = 0; k < groupSize(group); ++k) {
            // The groups come from the server: a byte that is no card is no sprite.
            if (!logic->IsValidCard(group.cbCardData[k])) {
                continue;
            }
            if (Card* card = addNewHandCard(group.cbCardData[k])) {
                card->setPosition(m_CursorPos);
                setCardZorder(card);
                m_CursorPos.y += m_fLayerHeight;
            }
        }
        m_CursorPos = engine::Vec2(m_CursorPos.x + span.step, m_fBasePosY);
    }
}

// Older layouts, offered and not used by the game's flows ----------------------------------------

void ZKMJPlayer::sortSameCards(const uint8_t counts[kCardIndexCount], bool animated) {
    addSameCards();
    m_CursorPos = engine::Vec2(m_CardSize.width / 2, m_fBasePosY);
    CGameLogic* logic = CGameLogic::getInstance();
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        if (counts[index] < 3) {
            continue;
        }
        const uint8_t code = logic->SwitchToCardData(index);
        for (const engine::RefPtr<Card>& card : m_SameCards) {
            if (card->m_cbCardData == code) {
                placeWithoutListing(card.get(), animated);
            }
        }
        m_CursorPos = engine::Vec2(m_CursorPos.x + m_CardSize.width, m_fBasePosY);
    }
    ZK_LOGD("SameCardSize:%d", static_cast<int>(m_SameCards.size()));
}

void ZKMJPlayer::placeWithoutListing(Card* card, bool animated) {
    if (animated) {
        cardMoveToDelay(card, 0.0f, m_CursorPos);
    } else {
        card->setPosition(m_CursorPos);
        setCardZorder(card);
    }
    m_CursorPos.y += m_fLayerHeight;
}

void ZKMJPlayer::sortCards(bool animated) {
    releaseTouchCard();
    m_CursorPos = engine::Vec2(m_CardSize.width / 2, m_fBasePosY);
    sortSameCards(m_cbCardIndex, animated);
    int columns = 0;
    for (uint8_t value = 1; value <= 10; ++value) {
        const uint8_t small = value - 1;
        const uint8_t big = value + 9;
        const bool smallSame = m_cbCardIndex[small] >= 3;
        const bool bigSame = m_cbCardIndex[big] >= 3;
        // Every column laid out counts, those of a value held three times in both sizes
        // too, or the shift below would push the hand past the band's right edge.
        columns += (smallSame ? 1 : 0) + (bigSame ? 1 : 0);
        bool placed = false;
        for (const uint8_t index : {big, small}) {
            if (m_cbCardIndex[index] >= 3) {
                continue;
            }
            const uint8_t code = CGameLogic::getInstance()->SwitchToCardData(index);
            for (const engine::RefPtr<Card>& card : m_HandCards) {
                if (card->m_cbCardData == code) {
                    placeWithoutListing(card.get(), animated);
                    placed = true;
                }
            }
        }
        if (placed) {
            ++columns;
            m_CursorPos = engine::Vec2(m_CursorPos.x + m_CardSize.width, m_fBasePosY);
        }
    }
    ZK_LOGD("iCol = %d ", columns);
    if (columns < kColumnCount) {
        const float shift = (kColumnCount - columns) * m_CardSize.width / 2;
        for (const engine::RefPtr<Card>& card : m_HandCards) {
            card->runAction(CardMoveBy::create(kPlaceSeconds, engine::Vec2(shift, 0)));
        }
    }
}

void ZKMJPlayer::showHuHandCards() {
    uint8_t counts[kCardIndexCount];
    std::copy(std::begin(m_cbCardIndex), std::end(m_cbCardIndex), counts);
    std::vector<tagWeaveItem> groups;
    CGameLogic::getInstance()->getHuHandWeaveCards(counts, groups);
    m_TakenDuringDeal.clear();
    resetHandState();
    addSameCards();
    m_HandCards.clear();
    if (m_pHandNode != nullptr) {
        m_pHandNode->removeAllChildren();
    }
    const ColumnSpan span = groupsSpan(groups);
    m_CursorPos = engine::Vec2(span.startX, m_fBasePosY);
    for (const tagWeaveItem& group : groups) {
        for (uint8_t k = 0; k < groupSize(group); ++k) {
            if (Card* card = addNewHandCard(group.cbCardData[k])) {
                card->setPosition(m_CursorPos);
                setCardZorder(card);
                m_CursorPos.y += m_fLayerHeight;
            }
        }
        m_CursorPos = engine::Vec2(m_CursorPos.x + span.step, m_fBasePosY);
    }
}
