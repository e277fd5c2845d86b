// The deal: the hand fades in card by card while 60 backs fly out of the deal position, the
// banker's 21st card arrives through the last-card flight, and the server is told when the
// deal is over (game sub 5).
#include <algorithm>
#include <utility>

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "rules/CGameLogic.h"
#include "seat/Card.h"
#include "seat/SeatNodes.h"
#include "seat/ZKMJPlayer.h"
#include "seat/ZKMJTableScene.h"

namespace {

constexpr int kDealFinishedSub = 5;
constexpr int kBacksPerDirection = 20;
// Seconds between two neighbouring cards. The fades of the hand and the flying backs share it, so
// fade i and the three backs numbered i start together: number 19 starts at 1.9 s.
constexpr double kDealStep = 0.1;
using seatnodes::cloneOf;
using seatnodes::kBigCardBackFrame;

}  // namespace

float ZKMJPlayer::startGame(const uint8_t cards[kMaxHandCardCount], ZKMJTableScene* table,
                            int count, engine::Vec2 origin) {
    if (m_pReadySp != nullptr) {
        m_pReadySp->setVisible(false);
    }
    if (m_pWeaveNode != nullptr) {
        m_WeaveOrgPos = m_pWeaveNode->getPosition();
        m_WeaveNextPos = m_WeaveOrgPos;
    }
    m_pGameScence = table;
    m_bHandLocked = 1;
    m_bLastCardShown = 0;
    m_bDealRunning = 1;
    m_iSorted = 0;
    initCardSize();
    if (m_pHandNode != nullptr) {
        m_SendCardOrgPos = m_pHandNode->convertToNodeSpace(origin);
    }

    CGameLogic* logic = CGameLogic::getInstance();
    m_cbLastCard = 0;
    m_bLastCardCounted = 0;
    if (cards != nullptr && count == kMaxHandCardCount) {
        if (logic->IsValidCard(cards[20])) {
            m_cbLastCard = cards[20];
            uint8_t& held = m_cbCardIndex[logic->SwitchToCardIndex(m_cbLastCard)];
            held = held > 0 ? static_cast<uint8_t>(held - 1) : 0;
        } else {
            ZK_LOGW("inVailCard--cardType[20]:%x", cards[20]);
        }
    }
    int made = 0;
    for (int i = 0; cards != nullptr && i < 20; ++i) {
        ZK_LOGD("cardType[%d]:%x", i, cards[i]);
        if (!logic->IsValidCard(cards[i])) {
            ZK_LOGW("inVailCard--cardType[%d]:%x", i, cards[i]);
            continue;
        }
        if (addNewHandCard(cards[i]) != nullptr) {
            ++made;
        }
    }
    // The deal counts the sprites it made, so that a refused code cannot hold it up.
    m_iDealCardCount = made + (m_cbLastCard != 0 ? 1 : 0);
    sortWeaveCards(false);

    for (std::size_t i = 0; i < m_HandCards.size(); ++i) {
        m_HandCards[i]->setOpacity(0);
        cardFadeAction(m_HandCards[i].get(),
                       static_cast<float>(kDealStep * static_cast<double>(i)));
    }
    sendCardsMove();
    if (made == 0) {
        finishDealStep();
    }
    return static_cast<float>(kDealStep * static_cast<double>(m_HandCards.size()));
}

void ZKMJPlayer::cardFadeAction(Card* card, float delay) {
    if (card == nullptr) {
        return;
    }
    card->runAction(engine::Sequence::create({
        engine::Delay::create(delay),
        engine::FadeTo::create(0.2, 255),
        engine::CallFunction::create([this] { dealStep(); }),
    }));
}

// One finished fade or placement of the deal. Only a running deal counts them: a later
// animated layout (the second sao chuan card) must not tell the server again.
void ZKMJPlayer::dealStep() {
    // sendStartMsg() clears the flag, so steps that finish after it are ignored.
    if (!m_bDealRunning) {
        return;
    }
    ++m_iSorted;
    ZK_LOGD("m_iSorted:%d", m_iSorted);
    finishDealStep();
}

// Decides what follows a step. With 20 sprites and a last card the target is 21: step 20 starts
// the flight, joinLastCard() sets the count back to 0, and the new layout counts up to 21, which
// ends the deal. On that second pass step 20 starts no flight, because m_bLastCardShown is set.
// Without a last card the target is 20 and the fades alone reach it.
void ZKMJPlayer::finishDealStep() {
    if (m_iSorted == m_iDealCardCount) {
        sendStartMsg();
        return;
    }
    const bool lastCardWaits = m_cbLastCard != 0 && !m_bLastCardShown;
    if (lastCardWaits && m_iSorted == m_iDealCardCount - 1) {
        showLastCard(m_cbLastCard);
    }
}

// What the server took from the hand while the deal ran leaves the display once it is over.
void ZKMJPlayer::showTakenDuringDeal() {
    const std::vector<uint8_t> taken = std::exchange(m_TakenDuringDeal, {});
    if (!taken.empty()) {
        updateHandCard(taken);
    }
}

void ZKMJPlayer::sendStartMsg() {
    if (m_pGameScence == nullptr) {
        return;
    }
    m_pGameScence->sendGameMessage(kDealFinishedSub, nullptr, 0);
    m_bHandLocked = 0;
    m_bDealRunning = 0;
    m_iSorted = 0;
    showTakenDuringDeal();
    const std::vector<uint8_t> waiting = std::move(m_WaitingExtraCards);
    m_WaitingExtraCards.clear();
    for (uint8_t card : waiting) {
        showLastCard(card);
    }
    m_pGameScence->dealFinished();
}

// Card backs -----------------------------------------------------------------------------------

void ZKMJPlayer::sendCardsMove() {
    // The backs are decoration only. They count no steps, so the deal finishes without them.
    if (m_pBigCard == nullptr) {
        return;
    }
    for (int direction = 0; direction < 3; ++direction) {
        for (int i = 0; i < kBacksPerDirection; ++i) {
            ui::ImageView* back = createCardBack();
            if (back == nullptr) {
                continue;
            }
            // The list holds a reference to each back still waiting or flying, which lets
            // cleanSendCardAction() remove them all before their time.
            m_SendCardBacks.emplace_back(back);
            sendCardAction(back, static_cast<float>(kDealStep * i), direction);
        }
    }
}

ui::ImageView* ZKMJPlayer::createCardBack() {
    ui::ImageView* back = cloneOf(m_pBigCard);
    if (back == nullptr || m_pSeatNode == nullptr) {
        return nullptr;
    }
    back->loadTexture(kBigCardBackFrame, ui::ImageSource::Frame);
    // Hidden until its own delay has passed; otherwise the waiting backs would lie in a pile at
    // the deal position from the start.
    back->setVisible(false);
    m_pSeatNode->addChild(back);
    return back;
}

void ZKMJPlayer::sendCardAction(ui::ImageView* back, float delay, int direction) {
    if (back == nullptr || m_pSeatNode == nullptr) {
        return;
    }
    // m_SendCardPos is in world coordinates, while the back is a child of the seat node.
    back->setPosition(m_pSeatNode->convertToNodeSpace(m_SendCardPos));
    const float h = back->getContentSize().height;
    engine::Vec2 movement;
    // Each back travels half its height. Direction 0 goes down unturned; 1 and 2 go left and right
    // turned by 90 degrees, so that the long side points along the path. A back 100 high moves by
    // 50.
    switch (direction) {
        case 0:
            back->setRotation(0.0f);
            movement = engine::Vec2(0.0f, -h / 2);
            break;
        case 1:
            back->setRotation(90.0f);
            movement = engine::Vec2(-h / 2, 0.0f);
            break;
        case 2:
            back->setRotation(90.0f);
            movement = engine::Vec2(h / 2, 0.0f);
            break;
        default:
            back->setRotation(90.0f);
            break;
    }
    back->runAction(engine::Sequence::create({
        engine::Delay::create(delay),
        engine::Show::create(),
        engine::MoveBy::create(0.2, movement),
        engine::CallFunction::create([this, back] {
            // The extra reference keeps the back alive while the list and then the parent let go
            // of it.
            engine::RefPtr<ui::ImageView> keep(back);
            std::erase_if(m_SendCardBacks, [back](const auto& held) { return held.get() == back; });
            keep->removeFromParent();
        }),
    }));
}

void ZKMJPlayer::cleanSendCardAction() {
    // The list is moved out first, so the member is already empty while the nodes are removed.
    // Removal stops a back's actions, so its end callback no longer runs.
    std::vector<engine::RefPtr<ui::ImageView>> backs = std::move(m_SendCardBacks);
    m_SendCardBacks.clear();
    for (const engine::RefPtr<ui::ImageView>& back : backs) {
        back->removeFromParent();
    }
}

// The last card ----------------------------------------------------------------------------------

void ZKMJPlayer::showLastCard(uint8_t card) {
    // Set before the checks below, so that finishDealStep() asks for the flight once per deal even
    // if nothing can be shown.
    m_bLastCardShown = 1;
    if (m_pBigCard == nullptr || m_pSeatNode == nullptr || m_pBigCard->getParent() == nullptr) {
        return;
    }
    // The game start tells this client only its own cards: another banker's extra card comes
    // as no card and is shown face down.
    const bool faceUp = CGameLogic::getInstance()->IsValidCard(card);
    // The local seat needs a real card, because joinLastCard() turns the code into an index of the
    // counts. For the other seats joinLastCard() does nothing, so the flight is only shown.
    if (!faceUp && m_iIdex == 0) {
        ZK_LOGW("ZKMJPlayer::showLastCard: 0x%02x is no card", card);
        return;
    }
    const engine::Vec2 backPlace = m_pSeatNode->convertToNodeSpace(m_BigCardBackPos);
    // The big card's position is given in its parent's space, so it goes through world space to
    // reach the seat's.
    const engine::Vec2 facePlace = m_pSeatNode->convertToNodeSpace(
        m_pBigCard->getParent()->convertToWorldSpace(m_pBigCard->getPosition()));

    ui::ImageView* face = cloneOf(m_pBigCard);
    ui::ImageView* back = cloneOf(m_pBigCard);
    if (face == nullptr || back == nullptr) {
        return;
    }
    face->setName("lastCardClone");
    face->setVisible(false);
    face->setPosition(facePlace);
    face->loadTexture(bigFaceName(card, faceUp), ui::ImageSource::Frame);
    m_pSeatNode->addChild(face);
    back->setName("lastCardBackClone");
    back->loadTexture(kBigCardBackFrame, ui::ImageSource::Frame);
    back->setVisible(true);
    back->setPosition(backPlace);
    m_pSeatNode->addChild(back);

    // The action runs on the back, so nothing in it would keep the face alive; the callback
    // therefore holds its own reference. The card joins the hand before the two clones disappear.
    engine::RefPtr<ui::ImageView> shown(face);
    engine::CallFunction* join = engine::CallFunction::create([this, card, shown, back] {
        joinLastCard(card);
        shown->removeFromParent();
        back->removeFromParent();
    });
    back->runAction(seatnodes::turnOver(back, shown, join));
}

// The card the flight brought joins the local hand, and the hand is laid out again.
void ZKMJPlayer::joinLastCard(uint8_t code) {
    if (m_iIdex != 0) {
        return;
    }
    CGameLogic* logic = CGameLogic::getInstance();
    const uint8_t index = logic->SwitchToCardIndex(code);
    // The deal's own last card lands while the deal runs; the sao chuan cards after it.
    const auto counted = m_bDealRunning ? m_CountedInFlight.end()
                                        : std::find(m_CountedInFlight.begin(), m_CountedInFlight.end(), code);
    if (counted != m_CountedInFlight.end()) {
        // A sao chuan card counted since its record: its sprite joins unless a weave the server
        // laid meanwhile took it.
        m_CountedInFlight.erase(counted);
        const auto shown = std::count_if(m_HandCards.begin(), m_HandCards.end(),
                                         [code](const auto& held) { return held->m_cbCardData == code; });
        if (shown >= m_cbCardIndex[index]) {
            return;
        }
    } else if (!m_bDealRunning || !m_bLastCardCounted) {
        // The deal's own last card. A weave the server laid while it flew counted it already
        // (handCountOf): it joins the hand's sprites (and leaves with the weave's) but not its
        // counts.
        raiseCount(m_cbCardIndex[index]);
        m_bLastCardCounted = 1;
    }
    Card* card = addNewHandCard(code);
    if (card != nullptr) {
        card->setLocalZOrder(101);
        card->setPosition(
            engine::Vec2(m_fOrgPosX + 5 * m_CardSize.width, m_fBasePosY + m_fLayerHeight));
    }
    m_iSorted = 0;
    sortWeaveCards(true);
    if (!m_bDealRunning && m_pSeatNode != nullptr) {
        // A card that joins after the deal: the hand waits for the columns to settle.
        m_bHandLocked = 1;
        holdHandForMove(m_pSeatNode);
    }
}

// The flip deal, offered and used by no flow ------------------------------------------------------

void ZKMJPlayer::cardMoveToAndFlip(engine::Node* card, float delay, engine::Vec2 target) {
    if (card == nullptr || m_pHandNode == nullptr) {
        return;
    }
    engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("normalCardBack.png");
    if (back == nullptr) {
        return;
    }
    // A separate back sprite makes the flight, while the card itself stays hidden and is put in
    // place only on landing.
    back->setPosition(m_SendCardOrgPos);
    m_pHandNode->addChild(back);
    card->setVisible(false);
    // The turn ends at a horizontal scale of -1, which mirrors the picture. Mirroring it
    // beforehand makes the face come out the right way round.
    if (auto* sprite = dynamic_cast<engine::Sprite*>(card)) {
        sprite->setFlippedX(true);
    }
    // Keeps the card alive for the callback, which runs only after the delay and the flight of 0.4
    // s.
    engine::RefPtr<engine::Node> turning(card);
    const auto cardTurn = [this, turning, target] {
        engine::Node* node = turning.get();
        node->setPosition(target);
        node->runAction(engine::Sequence::create({
            engine::CallFunction::create([this, node] { showFrontCallBack(node); }),
            engine::Spawn::create({
                engine::ScaleTo::create(0.2, -1.0f, 1.0f),
                engine::Sequence::create({engine::Delay::create(0.1), engine::Show::create(),
                                          engine::Delay::create(0.1), engine::Show::create()}),
            }),
            engine::CallFunction::create([this] { flipEnded(); }),
        }));
    };
    // The card's turn starts as the back's own turn begins, and both pass their edge after 0.1 s,
    // where the back hides and the card shows. With a delay of 0.5 the back lands at 0.9, the
    // sides change at 1.0 and the turn ends at 1.1.
    back->runAction(engine::Sequence::create({
        engine::Delay::create(delay),
        engine::MoveTo::create(0.4, target),
        engine::CallFunction::create(cardTurn),
        engine::Spawn::create({
            engine::ScaleTo::create(0.2, -1.0f, 1.0f),
            engine::Sequence::create({engine::Delay::create(0.1), engine::Hide::create(),
                                      engine::Delay::create(0.1), engine::Hide::create()}),
        }),
        engine::RemoveSelf::create(),
    }));
}

void ZKMJPlayer::flipEnded() {
    ++m_iFlipCount;
    // Of a full hand of kMaxHandCardCount only 20 cards are waited for, as the last one comes by
    // its own flight. A smaller deal waits for all its cards.
    const int wanted = m_iDealCardCount == kMaxHandCardCount ? 20 : m_iDealCardCount;
    if (m_iFlipCount == wanted) {
        sortWeaveCards(m_pGameScence != nullptr);
        m_iFlipCount = 0;
    }
}

void ZKMJPlayer::showFrontCallBack(engine::Node* card) {
    if (auto* shown = dynamic_cast<Card*>(card)) {
        if (engine::SpriteFrame* face = normalFaceOf(shown->m_cbCardData)) {
            shown->setSpriteFrame(face);
        }
    }
}

void ZKMJPlayer::showFrontCard(Card* card) {
    if (card == nullptr) {
        return;
    }
    // Cards above the bottom layer get the lower order, so the bottom card of a column is drawn
    // over them.
    card->setLocalZOrder(card->getPosition().y > m_fBasePosY ? 101 : 102);
    showFrontCallBack(card);
}
