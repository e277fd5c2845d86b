// Dragging the local player's hand cards with one finger: which card a touch picks, the discard
// above the play line, where a card that is not played comes to rest, and how the gaps that
// cards leave (dragged away, played, or taken by the server) are closed.
#include <algorithm>
#include <cmath>

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/ui/Layout.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/CardMoves.h"
#include "seat/ZKMJPlayer.h"
#include "seat/ZKMJTableScene.h"

namespace {

// The slides of moveCards and the hold in holdHandForMove share this duration, so the hand unlocks
// about when its cards come to rest. A longer slide without a longer hold would let a touch pick a
// card that is still moving.
constexpr double kRestSeconds = 0.2;
// Higher than the 101 and 102 that joinLastCard and showFrontCard give, so the dragged card is
// drawn over cards at those orders.
constexpr int kDraggedZOrder = 103;

bool isBigCode(uint8_t code) {
    return code >= 0x11 && code <= 0x1A;
}
bool isSmallCode(uint8_t code) {
    return code >= 0x01 && code <= 0x0A;
}

// The order of a column from its bottom: big cards before small ones, each size ascending; a
// card of another code is never placed before another card.
bool comesBefore(const Card* a, const Card* b) {
    // std::sort needs a strict order, so two cards outside both ranges compare as equal: the first
    // test answers false whichever way round they are passed. The size is compared before the code
    // because small codes are the lower numbers. 0x03, 0x12, 0x11 sorts to 0x11, 0x12, 0x03.
    const uint8_t x = a->m_cbCardData;
    const uint8_t y = b->m_cbCardData;
    const bool xValid = isBigCode(x) || isSmallCode(x);
    const bool yValid = isBigCode(y) || isSmallCode(y);
    if (!xValid) {
        return false;
    }
    if (!yValid) {
        return true;
    }
    if (isBigCode(x) != isBigCode(y)) {
        return isBigCode(x);
    }
    return x < y;
}

// Each axis is checked on its own, so this is a square around b and not a circle. Slots are
// compared this way because float positions seldom match exactly after a slide.
bool within(engine::Vec2 a, engine::Vec2 b) {
    return std::fabs(a.x - b.x) <= ZKMJPlayer::kSlotTolerance &&
           std::fabs(a.y - b.y) <= ZKMJPlayer::kSlotTolerance;
}

}  // namespace

// Picking ---------------------------------------------------------------------------------------

bool ZKMJPlayer::ccTouchBegan(engine::Touch* touch, ZKMJTableScene*) {
    // One drag at a time, and none while the hand is moving: a card picked in mid-slide would
    // record a resting place that is not a slot.
    if (m_bTouching || m_bHandLocked || touch == nullptr || m_pHandNode == nullptr) {
        return false;
    }
    const engine::Vec2 point = m_pHandNode->convertToNodeSpace(touch->getLocation());
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        // The position is taken as the card's centre, and the touch box covers the middle three
        // quarters of each side. A card 80 wide reacts from 30 left to 30 right of its centre,
        // which keeps touches near a border from picking the wrong neighbour. The first match in
        // m_HandCards order wins.
        const engine::Size size = held->getContentSize();
        const engine::Vec2 centre = held->getPosition();
        const engine::Rect box(centre.x - size.width * 3 / 8, centre.y - size.height * 3 / 8,
                               size.width * 3 / 4, size.height * 3 / 4);
        if (!box.containsPoint(point)) {
            continue;
        }
        // A locked card ends the search instead of being skipped, so the touch cannot fall through
        // to another card whose box also contains the point.
        const bool locked = std::any_of(m_SameCards.begin(), m_SameCards.end(),
                                        [&](const auto& same) { return same == held; });
        if (locked) {
            // Three or four of a kind stay together.
            m_pTouchCard = nullptr;
            m_bTouching = 0;
            return false;
        }
        m_pTouchCard = held.get();
        m_bTouching = 1;
        // This is the slot the card leaves, not the place of the finger. It is where a refused
        // drop returns to and the gap that moveCards closes, and closeColumnFromSide shifts it
        // when the column moves during the drag.
        m_TouchCardOrgPos = centre;
        held->setLocalZOrder(kDraggedZOrder);
        return true;
    }
    return false;
}

void ZKMJPlayer::ccTouchMoved(engine::Touch* touch) {
    if (touch == nullptr || m_pHandNode == nullptr || m_pTouchCard == nullptr) {
        return;
    }
    Card* card = m_pTouchCard;
    card->setPosition(m_pHandNode->convertToNodeSpace(touch->getLocation()));
    if (!m_bHandLocked) {
        return;
    }
    // The hand is closing a gap (the server took cards meanwhile): the drag is over.
    card->runAction(engine::Sequence::create({
        CardMoveTo::create(kRestSeconds, m_TouchCardOrgPos),
        engine::CallFunction::create([this, card] { setCardZorder(card); }),
    }));
    // With the pointer cleared, later move and end events of the same touch return at their first
    // test, so they can neither pull the card back nor play it.
    m_pTouchCard = nullptr;
    m_bTouching = 0;
}

// Returns true only when the card was played. Every other drop goes through playerMoveCard and
// returns false.
bool ZKMJPlayer::ccTouchEnded(engine::Touch*, engine::Vec2 line, engine::Vec2 other) {
    if (m_pTouchCard == nullptr || m_pHandNode == nullptr) {
        return false;
    }
    // The play line is compared in world coordinates, while the card's position is relative to the
    // hand node.
    const engine::Vec2 world = m_pHandNode->convertToWorldSpace(m_pTouchCard->getPosition());
    ZK_LOGD("MoveCard:%d", m_pTouchCard->m_cbCardData);
    // Queued before the outcome is known, so that a discard and a return to the hand both release
    // m_bTouching. Without it ccTouchBegan would refuse the next touch.
    runHandStep(kRestSeconds, [this] { m_bTouching = 0; });
    // The card leaves the hand only when the table will send it: the turn is the local
    // player's and the table can send now.
    const bool tableSends = m_pGameScence != nullptr && m_pGameScence->canSendOutCard();
    // A card exactly on the limit is played. With line.y at 300 and m_fBasePosY at 40, a world y
    // of 340 plays the card and 339 puts it back.
    if (m_bCanOutCard && tableSends && world.y >= line.y + m_fBasePosY) {
        SendCard(m_pTouchCard, other);
        m_pTouchCard = nullptr;
        return true;
    }
    // The slot is passed by value: closing the gap can change m_TouchCardOrgPos, but the drop
    // still works with the place the card started from.
    playerMoveCard(m_pTouchCard, m_TouchCardOrgPos);
    m_pTouchCard = nullptr;
    return false;
}

void ZKMJPlayer::SendCard(Card* card, engine::Vec2) {
    if (card == nullptr) {
        return;
    }
    ZK_LOGD("Player SendCard");
    // The gap is closed while m_pTouchCard still points to the card. closeColumnFromSide then sees
    // it as a card under the finger and starts no slide for it.
    moveCards(m_TouchCardOrgPos);
    m_cbOutCard = card->m_cbCardData;
    // One card per turn: a second drop before the server answers must not play another.
    m_bCanOutCard = 0;
    // This reference keeps the card alive between its removal from the hand and its removal from
    // the node tree.
    engine::RefPtr<Card> played(card);
    removeCard(card);
    played->removeFromParent();
    m_pTouchCard = nullptr;
}

// Dropping ----------------------------------------------------------------------------------------

void ZKMJPlayer::playerMoveCard(Card*& card, engine::Vec2 start) {
    if (card == nullptr) {
        return;
    }
    ZK_LOGD("Player MoveCard");
    // The drop is sorted by position: below the hand node's zero line it goes back, a full card
    // width past either end it opens a new column, and in between it joins a column. With the end
    // columns at 100 and 400 and a width of 50, x up to 50 is a left drop, x from 450 a right
    // drop.
    const engine::Vec2 at = card->getPosition();
    if (at.y < 0.0f) {
        touchCardMoveTo(card, start);
        return;
    }
    const float w = m_CardSize.width;
    if (at.x <= getLeftPointX() - w) {
        dropLeft(card, start);
        return;
    }
    if (at.x >= getRightPointX() + w) {
        dropRight(card, start);
        return;
    }
    dropOverHand(card, start);
}

void ZKMJPlayer::dropLeft(Card*& card, engine::Vec2 start) {
    if (isOutOfLeft()) {
        ZK_LOGD("isOutOfLeft");
        touchCardMoveTo(card, start);
        return;
    }
    ZK_LOGD("MoveLeft");
    if (within(start, engine::Vec2(m_fOrgPosX, m_fBasePosY))) {
        touchCardMoveTo(card, start);  // the lone card of column 0
        return;
    }
    // One width beyond the present left end, on the bottom layer.
    const engine::Vec2 newColumn(getLeftPointX() - m_CardSize.width, m_fBasePosY);
    // The slide starts before moveCards on purpose. The card then has a running action, so
    // closeColumnFromSide shifts it with the others instead of treating it as still held by the
    // finger.
    touchCardMoveTo(card, newColumn);
    // If the new column is the very slot the card came from, no gap was left and nothing may close
    // up.
    if (!within(start, newColumn)) {
        moveCards(start);
        ZK_LOGD("return");
    }
}

void ZKMJPlayer::dropRight(Card*& card, engine::Vec2 start) {
    if (isOutOfRight()) {
        ZK_LOGD("isOutOfRight");
        touchCardMoveTo(card, start);
        return;
    }
    ZK_LOGD("moveRight");
    // Columns count from 0, so the last one lies kColumnCount - 1 widths from m_fOrgPosX.
    const float lastColumn = m_fOrgPosX + (kColumnCount - 1) * m_CardSize.width;
    if (within(start, engine::Vec2(lastColumn, m_fBasePosY))) {
        touchCardMoveTo(card, start);
        return;
    }
    // The mirror of dropLeft, with the same order: first the card's own slide, then the gap it
    // left.
    const engine::Vec2 newColumn(getRightPointX() + m_CardSize.width, m_fBasePosY);
    touchCardMoveTo(card, newColumn);
    if (!within(start, newColumn)) {
        moveCards(start);
    }
}

void ZKMJPlayer::dropOverHand(Card*& card, engine::Vec2 start) {
    const double halfWidth = static_cast<double>(m_CardSize.width) / 2;
    const float x = card->getPosition().x;
    Card* column = nullptr;
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        // The dragged card is skipped because it would match its own x. The comparison is strict,
        // so a drop exactly midway finds no column: with columns at 100 and 150 and a width of 50,
        // x = 125 is 25 from both, and the card goes back to its slot.
        if (held.get() != card &&
            std::fabs(static_cast<double>(held->getPosition().x) - x) < halfWidth) {
            column = held.get();
            break;
        }
    }
    if (column == nullptr) {
        touchCardMoveTo(card, start);
        return;
    }
    ZK_LOGD("movecardTop");
    // Layers run from 0 to 3 upwards, so a landing place above the third layer would make a fifth
    // card in the column.
    const engine::Vec2 top = getCardTopPos(column, card);
    if (top.y > m_fBasePosY + 3 * m_fLayerHeight + kSlotTolerance) {
        touchCardMoveTo(card, start);  // that column is full
        return;
    }
    if (std::fabs(start.x - column->getPosition().x) <= kSlotTolerance) {
        touchCardMoveTo(card, start);  // its own column
        return;
    }
    ZK_LOGD("else");
    // Setting x first makes the card part of the column: sortMoveCard collects its cards by x and
    // would otherwise miss the dropped one.
    card->setPositionX(column->getPosition().x);
    // A card that brings the column to kLayerCount lands on top as it is. A lower column is sorted
    // again, which can move its other cards too.
    if (getColCount(card) == kLayerCount) {
        touchCardMoveTo(card, top);
    } else {
        sortMoveCard(card);
    }
    moveCards(start);
}

void ZKMJPlayer::touchCardMoveTo(Card*& card, engine::Vec2 target) {
    if (card == nullptr) {
        return;
    }
    // The callback captures no card and walks m_HandCards when the slide ends, so it restacks the
    // cards held at that moment. The dragged card keeps its raised z-order until then.
    card->runAction(engine::Sequence::create({
        CardMoveTo::create(kRestSeconds, target),
        engine::CallFunction::create([this] { restackZOrders(); }),
    }));
}

void ZKMJPlayer::restackZOrders() {
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        setCardZorder(held.get());
    }
}

void ZKMJPlayer::sortMoveCard(Card* card) {
    if (card == nullptr) {
        return;
    }
    // The card must already stand at the column's x, as dropOverHand sees to. Heights do not
    // matter here, because each card gets a new layer from its sorted place.
    const float x = card->getPosition().x;
    std::vector<Card*> column;
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        if (std::fabs(held->getPosition().x - x) < kSlotTolerance) {
            column.push_back(held.get());
        }
    }
    std::sort(column.begin(), column.end(), comesBefore);
    for (std::size_t i = 0; i < column.size(); ++i) {
        Card* held = column[i];
        ZK_LOGD("vSameColCard[%d]:type = %x", static_cast<int>(i), held->m_cbCardData);
        // The sorted place is the layer. For 0x12, 0x15 and a dropped 0x03, the big cards take
        // layers 0 and 1 and the small one layer 2.
        const engine::Vec2 slot(x, m_fBasePosY + static_cast<float>(i) * m_fLayerHeight);
        held->runAction(engine::Sequence::create({
            CardMoveTo::create(kRestSeconds, slot),
            engine::CallFunction::create([this, held] { setCardZorder(held); }),
        }));
    }
}

// Closing gaps ------------------------------------------------------------------------------------

void ZKMJPlayer::moveCards(engine::Vec2 gap) {
    // `gap` is the slot a card has left, in hand node coordinates. Its height decides what closes
    // it: cards above it in the column come down one layer, and only an emptied column draws in
    // the sides. With the base at 40 and a layer of 30, a gap at y = 70 is layer 1, so the cards
    // at 100 and 130 each drop by 30.
    ZK_LOGD("MoveCards");
    // Locked before any slide starts, so that no new touch begins while slots are changing. A drag
    // already under way is ended by ccTouchMoved when it sees the lock.
    m_bHandLocked = 1;
    const float base = m_fBasePosY;
    const float layer = m_fLayerHeight;
    const auto onLayer = [&](int n) {
        return std::fabs(gap.y - (base + n * layer)) <= kSlotTolerance;
    };
    if (gap.y > base + 3 * layer) {
        ZK_LOGD("Out of range");
    } else if (onLayer(3)) {
        ZK_LOGD("remove 4 ceng ");
    } else if (onLayer(2)) {
        ZK_LOGD("remove 3 ceng ");
        dropCardAt(engine::Vec2(gap.x, gap.y + layer));
    } else if (onLayer(1)) {
        ZK_LOGD("remove 2 ceng ");
        dropCardAt(engine::Vec2(gap.x, gap.y + layer));
        dropCardAt(engine::Vec2(gap.x, gap.y + 2 * layer));
    } else {
        ZK_LOGD("1ceng");
        bool above = false;
        for (int n = 3; n >= 1; --n) {
            // The call stands left of the `||` so that it runs for every layer. The other way
            // round, the first card found would stop the ones below it from dropping.
            above = dropCardAt(engine::Vec2(gap.x, gap.y + n * layer)) || above;
        }
        if (!above) {
            closeColumnFromSide(gap);
        }
    }
    // Unlocked when the last of the moves started here (or still running) has ended.
    if (m_iPendingMoves == 0) {
        // No slide is pending, for instance after a gap on the top layer, so no handMoveEnded will
        // come to unlock the hand.
        m_bHandLocked = 0;
    }
}

// The result tells moveCards whether the column still has a card above the gap.
bool ZKMJPlayer::dropCardAt(engine::Vec2 position) {
    Card* card = getCardByPos(position);
    if (card == nullptr) {
        return false;
    }
    ZK_LOGD("move ceng ");
    runHandMove(card, engine::Vec2(0.0f, -m_fLayerHeight));
    return true;
}

// The move's end is counted on the seat, not on the card: the server may take a card while it
// still slides, and its removal stops the card's actions, which would keep the hand locked.
void ZKMJPlayer::runHandMove(engine::Node* card, engine::Vec2 delta) {
    card->runAction(CardMoveBy::create(kRestSeconds, delta));
    // The card itself carries the hold only when there is no seat node.
    holdHandForMove(m_pSeatNode != nullptr ? m_pSeatNode : card);
}

// One more move holds the hand until `counter` has waited out its time.
void ZKMJPlayer::holdHandForMove(engine::Node* counter) {
    // Only the count is raised here; callers set m_bHandLocked themselves. Two slides make the
    // count 2, the first end leaves 1, and the second reaches 0 and unlocks.
    ++m_iPendingMoves;
    const unsigned generation = m_uMoveGeneration;
    engine::Action* hold = engine::Sequence::create({
        engine::Delay::create(kRestSeconds),
        engine::CallFunction::create([this, generation] { handMoveEnded(generation); }),
    });
    hold->setTag(kHandStepTag);
    counter->runAction(hold);
}

void ZKMJPlayer::handMoveEnded(unsigned generation) {
    // The tests run left to right, so the count is lowered only for an end of the current
    // generation and never below zero. If a reset raised the generation from 4 to 5, a late end
    // carrying 4 leaves the new count alone.
    if (generation == m_uMoveGeneration && m_iPendingMoves > 0 && --m_iPendingMoves == 0) {
        m_bHandLocked = 0;
    }
}

// A reset ends the running moves' hold on the hand: those still under way end unnoticed.
void ZKMJPlayer::forgetHandMoves() {
    // m_bHandLocked is not touched. Since the old ends can no longer clear it, whoever resets the
    // moves must also settle the lock.
    ++m_uMoveGeneration;
    m_iPendingMoves = 0;
}

void ZKMJPlayer::closeColumnFromSide(engine::Vec2 gap) {
    const float w = m_CardSize.width;
    // Free space outside the hand on each side, measured from the end columns to the outermost
    // column places.
    const float leftRoom = getLeftPointX() - m_fOrgPosX;
    const float rightRoom = (m_fOrgPosX + (kColumnCount - 1) * w) - getRightPointX();
    // Take the snapshot first: the bounds above and the choice below use the cards as they
    // stand now.
    std::vector<Card*> cards;
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        cards.push_back(held.get());
    }
    // The side with less room closes the gap, which keeps the hand near the middle. With a width
    // of 50, rooms of 0 and 100 move the cards left of the gap right by 50; rooms of 50 and 0 move
    // the cards right of it left by 50. When the rooms are nearly equal, both sides move by 25.
    const auto shiftFor = [&](float x) {
        if (leftRoom + w < rightRoom) {
            return x < gap.x ? w : 0.0f;
        }
        if (leftRoom >= rightRoom + w) {
            return x > gap.x ? -w : 0.0f;
        }
        return x > gap.x ? -w / 2 : (x < gap.x ? w / 2 : 0.0f);
    };
    ZK_LOGD(leftRoom + w < rightRoom    ? "1ceng moveRight"
            : leftRoom >= rightRoom + w ? "1ceng moveLet"
                                        : "1ceng moveInsert");
    for (Card* card : cards) {
        // Only a card without a running action counts as held by the finger. One that was just
        // dropped already has its slide and is shifted below like the rest.
        if (card == m_pTouchCard && card->getNumberOfRunningActions() == 0) {
            // Still under the finger: its slot moves with its column.
            m_TouchCardOrgPos.x += shiftFor(m_TouchCardOrgPos.x);
            continue;
        }
        const float shift = shiftFor(card->getPosition().x);
        if (shift != 0.0f) {
            ZK_LOGD("move 1 ceng ");
            card->runAction(CardMoveBy::create(kRestSeconds, engine::Vec2(shift, 0.0f)));
        }
    }
    // One hold covers the whole sideways shift, because its slides all last equally long. Without
    // a seat node no hold is taken, and moveCards may unlock at once.
    if (m_pSeatNode != nullptr) {
        holdHandForMove(m_pSeatNode);
    }
}

// Cards the server takes
// ---------------------------------------------------------------------------

void ZKMJPlayer::updateHandCard(const uint8_t* indexes, uint8_t count) {
    // The values are card indexes, not card codes; the vector overload turns them into codes.
    if (indexes == nullptr) {
        return;
    }
    updateHandCard(std::vector<uint8_t>(indexes, indexes + count));
}

void ZKMJPlayer::updateHandCard(const std::vector<uint8_t>& indexes) {
    ZK_LOGD("updateHandCard");
    // sendStartMsg clears m_bDealRunning before showTakenDuringDeal passes the stored list back
    // here. In the other order the cards would only be stored again.
    if (m_bDealRunning) {
        // The deal counts its own cards as they fade in and land: what the server takes
        // meanwhile (a peng, a chi, a wei) leaves the display when the deal is over.
        m_TakenDuringDeal.insert(m_TakenDuringDeal.end(), indexes.begin(), indexes.end());
        return;
    }
    // Both calls come before positions are read: the gaps recorded below must be slots, or
    // moveCards would assign them to the wrong layer.
    releaseTouchCard();
    settleHandCards();
    CGameLogic* logic = CGameLogic::getInstance();
    std::vector<engine::RefPtr<Card>> taken;
    std::vector<engine::Vec2> gaps;
    for (uint8_t index : indexes) {
        if (index >= kCardIndexCount) {
            continue;
        }
        Card* card = getCardByType(logic->SwitchToCardData(index));
        if (card == nullptr) {
            continue;
        }
        taken.emplace_back(card);
        gaps.push_back(card->getPosition());
        // Removed inside the loop, so that a repeated index finds the next copy. The indexes {3,
        // 3} take two cards and not the same one twice.
        removeCard(card);
    }
    for (const engine::RefPtr<Card>& card : taken) {
        card->removeFromParent();
    }
    // Gaps are closed only after every taken card has left the hand, so none of the leaving cards
    // is shifted as part of it.
    for (engine::Vec2 gap : gaps) {
        moveCards(gap);
    }
    ZK_LOGD("handCardSize:%d", static_cast<int>(m_HandCards.size()));
}

// Offered by the seat, used by no flow of the game
// ----------------------------------------------------

void ZKMJPlayer::moveWeaveCard(const std::vector<uint8_t>& indexes) {
    if (m_pHandNode == nullptr || m_pWeaveNode == nullptr || !m_pWeaveItem) {
        return;
    }
    CGameLogic* logic = CGameLogic::getInstance();
    std::vector<engine::Vec2> gaps;
    std::vector<Card*> flying;
    for (uint8_t index : indexes) {
        if (index >= kCardIndexCount) {
            continue;
        }
        Card* card = getCardByType(logic->SwitchToCardData(index));
        if (card == nullptr) {
            continue;
        }
        // This list keeps the card alive during its flight, since removeCard takes it out of the
        // hand.
        m_WeaveMoveCards.emplace_back(card);
        gaps.push_back(card->getPosition());
        flying.push_back(card);
        removeCard(card);
    }
    for (engine::Vec2 gap : gaps) {
        moveCards(gap);
    }
    // The flying cards stay children of the hand node, so the weave node's origin is converted
    // into its coordinates.
    const engine::Vec2 origin =
        m_pHandNode->convertToNodeSpace(m_pWeaveNode->convertToWorldSpace(engine::Vec2()));
    // The next free place in the weave row: with two children and an item width of 60, it lies 120
    // right of the origin. All cards of one call fly to this same place.
    const engine::Vec2 target(origin.x + static_cast<float>(m_pWeaveNode->getChildrenCount()) *
                                             m_pWeaveItem->getContentSize().width,
                              origin.y);
    for (Card* card : flying) {
        card->runAction(engine::Sequence::create({
            engine::Spawn::create(
                {engine::MoveTo::create(0.4, target), engine::ScaleTo::create(0.4, 0.5f)}),
            engine::CallFunction::create([this, card] {
                // Erasing the list entry may drop a reference the card still needs, so this one
                // holds it until it has left its parent.
                engine::RefPtr<Card> keep(card);
                std::erase_if(m_WeaveMoveCards,
                              [card](const auto& held) { return held.get() == card; });
                keep->removeFromParent();
            }),
        }));
    }
    // The delay equals the flight time, so the redraw does not come before the cards arrive.
    redrawLater(0.4);
}

void ZKMJPlayer::cardMoveBoth(Card*& card, engine::Vec2, engine::Vec2 point) {
    // Half a width to each side opens room for exactly one column at `point`. These slides do not
    // go through runHandMove, so they neither count as pending moves nor lock the hand.
    const float half = m_CardSize.width / 2;
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        if (held.get() != card) {
            const float shift = held->getPosition().x < point.x ? -half : half;
            held->runAction(CardMoveBy::create(kRestSeconds, engine::Vec2(shift, 0.0f)));
        }
    }
}

void ZKMJPlayer::cardMoveLeft(Card*& card, engine::Vec2, engine::Vec2 point) {
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        // A card exactly at point.x stays where it is, here and in cardMoveRight, whereas
        // cardMoveBoth sends it to the right.
        if (held.get() != card && held->getPosition().x < point.x) {
            held->runAction(
                CardMoveBy::create(kRestSeconds, engine::Vec2(-m_CardSize.width, 0.0f)));
        }
    }
}

void ZKMJPlayer::cardMoveRight(Card*& card, engine::Vec2, engine::Vec2 point) {
    for (const engine::RefPtr<Card>& held : m_HandCards) {
        if (held.get() != card && held->getPosition().x > point.x) {
            held->runAction(CardMoveBy::create(kRestSeconds, engine::Vec2(m_CardSize.width, 0.0f)));
        }
    }
}

void ZKMJPlayer::moveInsert(Card*& card, engine::Vec2 start, engine::Vec2 point,
                            engine::Vec2 other) {
    ZK_LOGD("ZKMJPlayer::moveInsert");
    if (card == nullptr) {
        return;
    }
    initCardSize();
    const float w = m_CardSize.width;
    const float layer = m_fLayerHeight;
    const auto onLayer = [&](int n) {
        return std::fabs(start.y - (m_fBasePosY + n * layer)) <= kSlotTolerance;
    };
    // Opens a column between two others. With columns at 100 and 150, a width of 50, `point` at
    // 125 and `other` at 100: room on both sides moves them to 75 and 175 and the card to 125;
    // room only on the right moves 150 to 200 and the card to 150; otherwise 100 moves to 50 and
    // the card takes 100.
    const auto insertBetween = [&] {
        if (!isOutOfLeft() && !isOutOfRight()) {
            ZK_LOGD("cardMoveBoth");
            cardMoveBoth(card, start, point);
            touchCardMoveTo(card, point);
        } else if (isOutOfLeft() && !isOutOfRight()) {
            ZK_LOGD("cardMoveRight");
            cardMoveRight(card, start, point);
            touchCardMoveTo(card, engine::Vec2(point.x + w / 2, point.y));
        } else {
            // Both callers return first when neither side has room, so here it is the right side
            // that is full.
            ZK_LOGD("cardMoveLeft");
            cardMoveLeft(card, start, point);
            touchCardMoveTo(card, other);
        }
    };
    const auto dropAbove = [&](double seconds, int layers) {
        for (int n = 1; n <= layers; ++n) {
            if (Card* above = getTopCardByPos(engine::Vec2(start.x, start.y + n * layer), card)) {
                above->runAction(CardMoveBy::create(seconds, engine::Vec2(0.0f, -layer)));
            }
        }
    };
    // From a raised layer the old column stays, so the insertion needs one column more and is
    // refused when both ends are full.
    if (onLayer(1) || onLayer(2) || onLayer(3)) {
        ZK_LOGD("2ceng 3ceng");
        if (isOutOfLeft() && isOutOfRight()) {
            touchCardMoveTo(card, start);
            return;
        }
        if (onLayer(2)) {
            dropAbove(0.3, 1);
        } else if (onLayer(1)) {
            ZK_LOGD("2cengcard  insert,3ceng move down");
            dropAbove(0.3, 2);
        }
        insertBetween();
        return;
    }
    // A card with nothing above it takes its column along. The number of columns stays the same,
    // so this path needs no room at the ends.
    const bool alone = getTopCardByPos(engine::Vec2(start.x, start.y + layer), card) == nullptr;
    if (alone) {
        if (point.x > start.x) {
            for (const engine::RefPtr<Card>& held : m_HandCards) {
                const float x = held->getPosition().x;
                // The columns passed over move one width towards the vacated slot. From 50 with
                // `other` at 100, the column at 100 moves to 50 and the card lands on 100.
                if (held.get() != card && x > start.x && x <= other.x) {
                    held->runAction(CardMoveBy::create(kRestSeconds, engine::Vec2(-w, 0.0f)));
                }
            }
            touchCardMoveTo(card, other);
        } else {
            for (const engine::RefPtr<Card>& held : m_HandCards) {
                const float x = held->getPosition().x;
                if (held.get() != card && x > point.x && x < start.x) {
                    held->runAction(CardMoveBy::create(kRestSeconds, engine::Vec2(w, 0.0f)));
                }
            }
            touchCardMoveTo(card, engine::Vec2(point.x + w / 2, point.y));
        }
        return;
    }
    ZK_LOGD("1ceng");
    if (isOutOfLeft() && isOutOfRight()) {
        ZK_LOGD("isOutOfLeft");
        ZK_LOGD("isOutOfRight");
        touchCardMoveTo(card, start);
        return;
    }
    // The bottom card leaves up to three cards above it; they come down one layer before the new
    // column is opened.
    dropAbove(kRestSeconds, 3);
    insertBetween();
}
