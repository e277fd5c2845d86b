#include "seat/ZKMJPlayer.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "seat/Card.h"
#include "seat/SeatNodes.h"
#include "seat/ZKMJTableScene.h"

namespace {

// Size the seat panel is laid out for; init scales the panel from it.
constexpr float kDesignWidth = 1280.0f;
constexpr float kDesignHeight = 720.0f;

using seatnodes::detachTemplate;
using seatnodes::setShown;

}  // namespace

ZKMJPlayer::ZKMJPlayer(int index, engine::Node* seatNode, uint32_t rule)
    : GamePlayer(nullptr), m_iIdex(index), m_pSeatNode(seatNode), m_dwGameRule(rule) {
    init();
}

// The widgets belong to the table's tree; the templates and the lists are the seat's.
ZKMJPlayer::~ZKMJPlayer() = default;

// Stops early when the panel or its head is missing. In the second case the hand, foul, weave and
// template pointers also stay null, because they are looked up after the head.
void ZKMJPlayer::init() {
    if (m_pSeatNode == nullptr) {
        ZK_LOGW("ZKMJPlayer %d: no seat panel", m_iIdex);
        return;
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The smaller ratio keeps the panel's proportions and fits it in both directions: a visible
    // size of 1600 x 720 gives min(1.25, 1.0) = 1.0.
    m_pSeatNode->setScale(std::min(visible.width / kDesignWidth, visible.height / kDesignHeight));

    m_pHeadNode = ui::findChild<engine::Sprite>(m_pSeatNode, "headEmpty");
    if (m_pHeadNode == nullptr) {
        ZK_LOGW("ZKMJPlayer %d: the seat panel has no head", m_iIdex);
        return;
    }
    findHeadWidgets();
    // The base class was given a null user, so this is only a first value; defaultState and
    // setFreeInfo read it again as users change.
    m_iGender = GetGender();
    findPanelWidgets();
    findTemplates();

    m_pWeaveNode = ui::findChild<ui::Layout>(m_pSeatNode, "weave");
    m_pFoulNode = ui::findChild<ui::Layout>(m_pSeatNode, "foul");
    m_pHandNode = ui::findChild<ui::Layout>(m_pSeatNode, "selectCard");
    // The designed position is kept as the origin, and the next weave position starts out equal to
    // it.
    if (m_pWeaveNode != nullptr) {
        m_WeaveOrgPos = m_pWeaveNode->getPosition();
        m_WeaveNextPos = m_WeaveOrgPos;
    }
    initCardSize();

    setShown(m_pHeadNode, false);
    setShown(m_pFace, false);
    setShown(m_pSeatNode->getChildByName("bg"), false);
    if (m_pHandNode != nullptr) {
        m_pHandNode->setVisible(false);
        m_pHandNode->removeAllChildren();
    }
    setShown(m_pFoulNode, false);
    setShown(m_pWeaveNode, false);

    m_pDangdiImg = ui::findChild<ui::ImageView>(m_pSeatNode, "dangdiImg");
    setShown(m_pDangdiImg, false);
    hideFangzhu();
}

void ZKMJPlayer::findHeadWidgets() {
    m_pFace = ui::findChild<engine::Sprite>(m_pHeadNode, "face");
    if (m_pFace != nullptr) {
        // The face is raised to 100 and the banker mark and count to 101, so these two draw over
        // the picture.
        m_pFace->setLocalZOrder(100);
    }
    m_pBankerImg = ui::findChild<ui::ImageView>(m_pHeadNode, "banker");
    if (m_pBankerImg != nullptr) {
        m_pBankerImg->setLocalZOrder(101);
    }
    m_pZhuangCount = ui::findChild<ui::TextAtlas>(m_pHeadNode, "zhuangCount");
    if (m_pZhuangCount != nullptr) {
        m_pZhuangCount->setLocalZOrder(101);
    }
    m_pLeaveImg = ui::findChild<ui::ImageView>(m_pHeadNode, "leaveImg");
    setShown(m_pLeaveImg, false);
    m_pNameTxt = ui::findChild<ui::Text>(m_pHeadNode, "name");
    m_pAllScoreTxt = ui::findChild<ui::Text>(m_pHeadNode, "allscore");
    m_pScoreTxt = ui::findChild<ui::Text>(m_pHeadNode, "score");

    m_pHeadBtn = ui::findChild<ui::Button>(m_pHeadNode, "head_btn");
    // The listener captures this seat, so the seat must outlive any tap on the button.
    if (m_pHeadBtn != nullptr) {
        // The table link is set after construction: read it when the head is tapped.
        m_pHeadBtn->addClickEventListener([this](engine::Node*) { showHeadInfo(m_pGameScence); });
    }
    m_pTotalScoreTxt = ui::findChild<ui::Text>(m_pHeadNode, "totalScore");
}

void ZKMJPlayer::findPanelWidgets() {
    m_pReadySp = ui::findChild<engine::Sprite>(m_pSeatNode, "ready");
    m_pAnimationSp = ui::findChild<engine::Sprite>(m_pSeatNode, "animationSp");
    m_pWeaveActionNode = m_pSeatNode->getChildByName("weaveActionNode");
    m_pNormalCardItem = ui::findChild<ui::Layout>(m_pSeatNode, "normalCardItem");
    m_pDianPaoNode = m_pSeatNode->getChildByName("dianPaoNode");
    m_pVoiceBg = ui::findChild<ui::ImageView>(m_pSeatNode, "voice_bugle_bg");
    if (m_pVoiceBg != nullptr) {
        m_pVoiceBg->setContentSize(engine::Size(150.0f, 67.0f));
        m_pVoiceBg->setVisible(false);
    }
    m_pPlayerInfoBg = ui::findChild<ui::ImageView>(m_pSeatNode, "playerInfoBg");
    setShown(m_pPlayerInfoBg, false);
    setShown(m_pAnimationSp, false);
    m_iSorted = 0;
}

// The templates are held by RefPtr, unlike the raw widget pointers, because once detached the
// panel no longer keeps them alive.
void ZKMJPlayer::findTemplates() {
    m_pWeaveItem = detachTemplate<ui::Layout>(m_pSeatNode, "wearItem");
    m_pFoulItem = detachTemplate<ui::ImageView>(m_pSeatNode, "foulItem");
    if (m_pWeaveItem) {
        // A fresh column shows only its touch area; the card places are filled per weave.
        for (engine::Node* child : m_pWeaveItem->getChildren()) {
            child->setVisible(child->getName() == "btnCheck");
        }
    }
}

// Hooks ------------------------------------------------------------------------------------

void ZKMJPlayer::PlayerEnter() {
    // Without a user the seat stays hidden. The ready and offline marks are left to upPlayerState.
    if (getUserItem() == nullptr || m_pSeatNode == nullptr) {
        return;
    }
    setShown(m_pHeadNode, true);
    setShown(m_pSeatNode->getChildByName("bg"), true);
    setShown(m_pHandNode, true);
    setShown(m_pFoulNode, true);
    setShown(m_pWeaveNode, true);
}

void ZKMJPlayer::PlayerLeave() {
    // While reconnecting, the seat keeps its display, so a leave reported then does not wipe the
    // hand. Nothing happens either before the table link is set.
    if (m_pGameScence == nullptr || m_pGameScence->isReconnecting() || getUserItem() == nullptr) {
        return;
    }
    defaultState(m_dwGameRule);
    setShown(m_pHeadNode, false);
    if (m_pSeatNode != nullptr) {
        setShown(m_pSeatNode->getChildByName("bg"), false);
    }
}

// Moves the ready and offline marks to match the user's status; a status without a case leaves
// both as they are.
void ZKMJPlayer::upPlayerState() {
    if (reconnecting() || getUserItem() == nullptr) {
        return;
    }
    switch (GetUserStatus()) {
        case US_READY:
            setLeaveImg(false);
            setShown(m_pReadySp, true);
            break;
        case US_PLAYING:
            setLeaveImg(false);
            setShown(m_pReadySp, false);
            break;
        case US_OFFLINE:
            // The ready mark is not touched here: a user who was ready and drops out shows both
            // marks.
            setLeaveImg(true);
            break;
        default:
            break;
    }
}

// A seat without a table link counts as not reconnecting.
bool ZKMJPlayer::reconnecting() const {
    return m_pGameScence != nullptr && m_pGameScence->isReconnecting();
}

// Resets ------------------------------------------------------------------------------------

void ZKMJPlayer::emptyAreas() {
    // Only the panel's children go here; m_HandCards still holds its references, so both callers
    // also run clearHandCards.
    if (m_pHandNode != nullptr) {
        m_pHandNode->removeAllChildren();
    }
    if (m_pFoulNode != nullptr) {
        m_pFoulNode->removeAllChildren();
    }
    if (m_pWeaveNode != nullptr) {
        m_pWeaveNode->removeAllChildren();
    }
    // Zeroing by bytes is valid only while tagWeaveItem stays a plain struct, and sizeof covers
    // the whole array because the member is an array, not a pointer.
    std::memset(m_WeaveItemArray, 0, sizeof(m_WeaveItemArray));
    std::memset(m_cbCardIndex, 0, sizeof(m_cbCardIndex));
    m_cbWeaveCount = 0;
    m_cbStartByte = 0;
}

// The full reset, used when a user leaves. The rule is only passed on to setBanker and is not
// stored.
void ZKMJPlayer::defaultState(uint32_t rule) {
    emptyAreas();
    setShown(m_pReadySp, false);
    setShown(m_pPlayerInfoBg, false);
    m_bLastCardShown = 0;

    m_iGender = GetGender();
    initCardSize();
    cleanDeskInfo();

    setBanker(false, rule);
    setShown(m_pZhuangCount, false);
    setShown(m_pVoiceBg, false);

    resetTransientState();
    setLeaveImg(false);
    setShown(m_pFace, false);

    hideDangdi();
    // Comes last because the ready and offline marks were cleared above; a user still seated gets
    // the marks of the current status back.
    upPlayerState();
}

void ZKMJPlayer::cleanDeskInfo() {
    cleanBigCardClone();
    cleanCardsInfo();
    clearHandCards();
    cleanCloneCardInfo();
    cleanSendCardAction();
    cleanWeaveActions();
    hideImage();
    hideBigCard();
    reSetScore();
}

// Resets the seat without touching the banker or ready marks itself, and without reading the
// user's status again. Unlike defaultState, it also clears the flip and sort counters and the list
// of all passed cards.
void ZKMJPlayer::setFreeInfo() {
    emptyAreas();
    m_iGender = GetGender();
    initCardOrgPos();
    hideBigCard();
    clearHandCards();
    cleanWeaveActions();
    cleanBigCardClone();

    setShown(m_pVoiceBg, false);
    resetTransientState();
    if (m_pAnimationSp != nullptr) {
        // Stopped before hiding, so that a running action cannot go on changing the hidden sprite.
        m_pAnimationSp->stopAllActions();
        m_pAnimationSp->setVisible(false);
    }
    setLeaveImg(false);
    m_iFlipCount = 0;
    m_iSorted = 0;
    setShown(m_pFace, false);
    m_AllFoulCards.clear();
}

// The lightest reset: it skips emptyAreas, so the weave array and card counts are not zeroed here.
void ZKMJPlayer::recoverGame() {
    resetTransientState();
    m_bOperateWait = 0;
    initCardSize();
    cleanWeaveActions();
    removeHideCard();
    hideImage();
}

void ZKMJPlayer::EndGame() {}

// No card held by a finger, no voice bubble counting, and the hand free of running moves.
void ZKMJPlayer::resetTransientState() {
    m_bVoicePlaying = 0;
    resetHandState();
}

void ZKMJPlayer::resetHandState() {
    releaseTouchCard();
    // A weave redraw still to come is drawn now: the weaves on screen stay the seat's weaves.
    const bool redrawDue = m_iWeaveRedrawsDue > 0;
    m_iWeaveRedrawsDue = 0;
    if (m_pSeatNode != nullptr) {
        m_pSeatNode->stopAllActionsByTag(kHandStepTag);
    }
    m_WaitingExtraCards.clear();
    m_CountedInFlight.clear();
    // A card still flying into the hand (the deal's last card, a sao chuan card) would land on
    // a hand that already counts it, or on one that is over.
    dropLastCardFlights();
    m_bDealRunning = 0;
    m_iSorted = 0;
    m_bHandLocked = 0;
    forgetHandMoves();
    // A deal cut short still owes the display the cards the server took meanwhile.
    showTakenDuringDeal();
    if (redrawDue) {
        updateShowWeaveCards(m_bLastRedrawPassed != 0, false);
    }
}

// The card under the finger goes back to its place at once: the hand is about to change (or
// to be rebuilt) under it, and its gaps close over cards at rest.
void ZKMJPlayer::releaseTouchCard() {
    Card* card = m_pTouchCard;
    m_pTouchCard = nullptr;
    m_bTouching = 0;
    if (card == nullptr) {
        return;
    }
    card->stopAllActions();
    card->setPosition(m_TouchCardOrgPos);
    setCardZorder(card);
}

void ZKMJPlayer::settleHandCards() {
    // The deal's fades count its cards as they end; they are left to run.
    if (m_bDealRunning) {
        return;
    }
    constexpr double kWholeWay = 1.0e6;
    for (const engine::RefPtr<Card>& card : std::vector<engine::RefPtr<Card>>(m_HandCards)) {
        // A hand card's untagged actions are its moves and placements (and the z-order each
        // sets as it lands); the deal's fades were left above.
        for (std::size_t guard = 0; guard < 16; ++guard) {
            engine::Action* move = card->getActionByTag(engine::Action::kNoTag);
            if (move == nullptr) {
                break;
            }
            engine::RefPtr<engine::Action> held(move);
            if (!move->isDone()) {
                move->advance(kWholeWay);
            }
            card->stopAction(move);
        }
    }
}

void ZKMJPlayer::runHandStep(double seconds, std::function<void()> step) {
    if (m_pSeatNode == nullptr) {
        return;
    }
    engine::Action* action = engine::Sequence::create(
        {engine::Delay::create(seconds), engine::CallFunction::create(std::move(step))});
    action->setTag(kHandStepTag);
    m_pSeatNode->runAction(action);
}
