// The table scene's centre panel: the cards left, the centre card, the turn indicator and the
// turn timer, and the per-frame update that also keeps the clock and the recording bar.

#include <cmath>

#include "platform/engine/Actions.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"
#include "rules/CGameLogic.h"
#include "seat/ZKMJPlayer.h"
#include "table/ZKMJGameScence.h"

namespace {

constexpr const char* kDirectionImage = "loading_w.png";
constexpr const char* kDirectionBackImage = "loading_bg.png";
constexpr const char* kTimerImage = "loading_y.png";
constexpr const char* kTimerRedImage = "loading_r.png";
// A third of the ring, one share for each of three seats. It goes with the 120 degree steps in
// showCardInfoDirection.
constexpr float kDirectionPercent = 33.3f;
// Points of the turn timer lost per second, and the degrees it turns per point lost.
constexpr double kTimerPointsPerSecond = 6.0;
// At 6 points a second, 100 points last about 16.7 seconds. Over that time the ring turns 100 *
// 1.8 = 180 degrees.
constexpr double kTimerDegreesPerPoint = 1.8;

}  // namespace

void ZKMJGameScence::updateCardInfo(bool animate) {
    if (m_dwActionMask == 0) {
        closeChiChoice();
    }
    const bool tableFull = updateInviteButton();
    if (!tableFull) {
        if (m_pCardInfo != nullptr) {
            m_pCardInfo->setVisible(false);
        }
        return;
    }
    if (m_pCardInfo != nullptr) {
        m_pCardInfo->setVisible(true);
    }
    if (auto* count = cardInfoChild<ui::Text>("num")) {
        count->setString(std::to_string(m_iLeftCardCount));
    }
    // One refresh at a time: a burst of records (a discard, its pass, the next draw) refreshes
    // the centre once, for the card that stands there last, with one flight at most.
    m_bCardInfoAnimate = m_bCardInfoAnimate || animate;
    m_kLife.after(0.1, kCardInfoTag, [this] {
        const bool animated = m_bCardInfoAnimate;
        m_bCardInfoAnimate = false;
        updateCardInfoCard(animated);
    });
    updateCardInfoDirection();
}

bool ZKMJGameScence::updateInviteButton() {
    bool tableFull = true;
    for (ZKMJPlayer* seat : m_pPlayers) {
        tableFull = tableFull && seat->getUserItem() != nullptr;
    }
    // An empty seat of a private room is a seat to invite someone to.
    if (engine::Node* invite = ui::childByName(m_pRootNode, "invite_btn")) {
        invite->setVisible(!tableFull && m_cbGameType != 1);
    }
    return tableFull;
}

// Gives the frame name of a card's large picture. The card value is first converted to an index,
// because the name lookup works on indexes and not on card values.
std::string ZKMJGameScence::largeFaceOf(uint8_t card) {
    CGameLogic* logic = CGameLogic::getInstance();
    return logic->getCardNameByIndex(logic->SwitchToCardIndex(card), CARD_SIZE_LARGE);
}

void ZKMJGameScence::updateCardInfoCard(bool animate) {
    auto* bigCard = cardInfoChild<ui::ImageView>("bigCard");
    if (m_pCardInfo == nullptr || bigCard == nullptr) {
        return;
    }
    // A card still flying in belongs to an earlier centre card.
    m_kLife.cancel(kCentreFlightTag);
    if (m_bOutCardData == 0) {
        bigCard->setVisible(false);
        return;
    }
    bigCard->loadTexture(largeFaceOf(m_bOutCardData), ui::ImageSource::Frame);
    bigCard->setVisible(true);
    if (!animate) {
        return;
    }
    bigCard->setVisible(false);
    if (m_bCardFromStock == 1) {
        sendCardAction(m_bOutCardData);
        return;
    }
    const int view = getPlayerByChairID(m_wOutCardUser)->getIdex();
    engine::Node* marker = cardInfoChild<engine::Node>(("bigCardPos_" + std::to_string(view)).c_str());
    if (marker == nullptr) {
        bigCard->setVisible(true);
        return;
    }
    if (m_wOutCardUser != game_cmd::kNoChair) {
        bigCardMove(m_bOutCardData, marker->getPosition(), bigCard->getPosition());
    }
}

// The turn indicator -------------------------------------------------------------------------

void ZKMJGameScence::initTurnIndicator() {
    engine::Sprite* back = cardInfoChild<engine::Sprite>("directBg");
    if (back != nullptr) {
        back->setTexture(kDirectionBackImage);
    }
    engine::Sprite* ring = engine::Sprite::create(kDirectionImage);
    m_pDirection = ring ? engine::ProgressTimer::create(ring) : nullptr;
    // The pointer is also cleared when the panel is missing. The other methods test it for null,
    // and would otherwise use a node that was never added to a parent.
    if (m_pDirection == nullptr || m_pCardInfo == nullptr) {
        m_pDirection = nullptr;
        return;
    }
    m_pDirection->setVisible(false);
    // Order 5 puts the indicator above the turn timer, which is added at 4 in the same place.
    m_pCardInfo->addChild(m_pDirection, 5);
    if (back != nullptr) {
        m_pDirection->setPosition(back->getPosition());
    }
}

void ZKMJGameScence::updateCardInfoDirection() {
    if (m_pDirection == nullptr) {
        return;
    }
    // showCardInfoDirection starts a new endless blink on each call and stops none, so the old one
    // has to end here or they would pile up.
    m_pDirection->stopAllActions();
    if (m_wCurrentUser == game_cmd::kNoChair) {
        m_pDirection->setVisible(false);
        return;
    }
    showCardInfoDirection(getPlayerByChairID(m_wCurrentUser)->getIdex());
}

void ZKMJGameScence::showCardInfoDirection(int viewIndex) {
    if (m_pDirection == nullptr) {
        return;
    }
    m_pDirection->setPercentage(kDirectionPercent);
    // View 0 turns the ring to 120 degrees, view 1 to 0 and view 2 to -120, one third of a circle
    // apart.
    m_pDirection->setRotation(120.0f - 120.0f * static_cast<float>(viewIndex));
    m_pDirection->runAction(engine::RepeatForever::create(engine::Blink::create(1.5, 1)));
    m_pDirection->setVisible(true);
}

void ZKMJGameScence::hideCardInfoDirection() {
    if (m_pDirection != nullptr) {
        // The blink switches visibility itself, so it must stop before the ring is hidden or it
        // could bring the ring back.
        m_pDirection->stopAllActions();
        m_pDirection->setVisible(false);
    }
}

// The turn timer -----------------------------------------------------------------------------

void ZKMJGameScence::initTimer() {
    engine::Sprite* ring = engine::Sprite::create(kTimerImage);
    m_pTurnTimer = ring ? engine::ProgressTimer::create(ring) : nullptr;
    if (m_pTurnTimer == nullptr || m_pCardInfo == nullptr) {
        m_pTurnTimer = nullptr;
        return;
    }
    m_pTurnTimer->setVisible(false);
    m_pCardInfo->addChild(m_pTurnTimer, 4);
    if (auto* back = cardInfoChild<engine::Node>("directBg")) {
        m_pTurnTimer->setPosition(back->getPosition());
    }
    m_fTurnPercent = 100.0f;
    m_fTurnRotation = 180.0f;
    m_bTurnTimerRed = 0;
    m_pTurnTimer->setPercentage(m_fTurnPercent);
    m_pTurnTimer->setRotation(m_fTurnRotation);
}

void ZKMJGameScence::resetTime() {
    m_fTurnPercent = 100.0f;
    m_fTurnRotation = 180.0f;
    m_bTurnTimerRed = 0;
    if (m_pTurnTimer == nullptr) {
        return;
    }
    if (engine::Sprite* ring = engine::Sprite::create(kTimerImage)) {
        m_pTurnTimer->setSprite(ring);
    }
    // The timer belongs to a game in play: a turn record that comes at a free table, or after
    // the game end, restarts it unseen.
    m_pTurnTimer->setVisible(m_kLife.inPlay());
    m_pTurnTimer->setPercentage(m_fTurnPercent);
    m_pTurnTimer->setRotation(m_fTurnRotation);
}

void ZKMJGameScence::showRedTime() {
    if (m_pTurnTimer == nullptr) {
        return;
    }
    if (engine::Sprite* ring = engine::Sprite::create(kTimerRedImage)) {
        m_pTurnTimer->setSprite(ring);
    }
}

// Hides the ring but does not stop the countdown, which update carries on; resetTime makes the
// ring visible again.
void ZKMJGameScence::hideTime() {
    if (m_pTurnTimer != nullptr) {
        m_pTurnTimer->setVisible(false);
    }
}

void ZKMJGameScence::showCurrentTime() {
    engine::Node* clock = ui::childByName(m_pRootNode, "imgTime");
    if (auto* text = clock ? ui::findChild<ui::Text>(clock, "textTime") : nullptr) {
        text->setString(gettimecurrent(false));
    }
}

// The per-frame update -----------------------------------------------------------------------

void ZKMJGameScence::update(float dt) {
    if (m_bTalking == 1) {
        m_fTalkTime += dt;
        if (m_fTalkTime * 10.0f <= 100.0f && m_pVoiceProcess != nullptr) {
            m_pVoiceProcess->setPercent(100.0f - m_fTalkTime * 10.0f);
        }
    }
    showCurrentTime();
    // The timer counts only while it is shown: once a game is over (or before one has begun at
    // a table that was used before), the ring must not come back by itself.
    if (m_pTurnTimer == nullptr || !m_pTurnTimer->isVisible()) {
        return;
    }
    if (m_fTurnPercent <= 0.0f) {
        resetTime();
        return;
    }
    m_fTurnPercent -= static_cast<float>(kTimerPointsPerSecond * dt);
    if (m_fTurnPercent / 100.0f * 15.0f <= 3.0f && m_bTurnTimerRed == 0) {
        m_bTurnTimerRed = 1;
        showRedTime();
    }
    m_fTurnRotation = static_cast<float>(static_cast<double>(m_fTurnRotation) +
                                         kTimerPointsPerSecond * dt * kTimerDegreesPerPoint);
    m_pTurnTimer->setPercentage(m_fTurnPercent);
    m_pTurnTimer->setRotation(m_fTurnRotation);
}
