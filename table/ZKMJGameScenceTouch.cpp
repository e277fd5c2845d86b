// The table scene's touches: the chi and luo rows, the emote panel and head popups that close
// on a touch outside, and the discard by dragging a hand card over the play line.

#include <limits>

#include "platform/engine/Log.h"
#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/TextUtility.h"
#include "seat/ZKMJPlayer.h"
#include "table/RoomRequests.h"
#include "table/ZKMJGameScence.h"
#include "table/ZKMJTouchScence.h"

namespace {

// A line no card can reach: the dragged card goes back into the hand.
constexpr engine::Vec2 kUnreachableLine{0.0f, std::numeric_limits<float>::max()};

}  // namespace

void ZKMJGameScence::initTouch() {
    ZKMJTouchScence* layer = ZKMJTouchScence::create();
    if (layer == nullptr) {
        return;
    }
    addChild(layer);
    layer->setGameScence(this);
}

bool ZKMJGameScence::ccTouchBegan(engine::Touch* touch) {
    if (m_pBiaoQingBg != nullptr && m_pBiaoQingBg->getParent() != nullptr) {
        const engine::Size size = m_pBiaoQingBg->getContentSize();
        const engine::Vec2 centre = worldPositionOf(m_pBiaoQingBg);
        const engine::Rect panel(centre.x - size.width / 2.0f, centre.y - size.height / 2.0f, size.width, size.height);
        if (!panel.containsPoint(touch->getLocation())) {
            m_pBiaoQingBg->setVisible(false);
        }
    }
    for (ZKMJPlayer* seat : m_pPlayers) {
        seat->hideHeadInfo(touch);
    }
    // The touch layer lies over the whole table: a panel shown over the hand (the dismiss
    // vote, the quit question, the settings) takes its own touches, or a hand card hidden
    // under its button would.
    if (panelOverTable()) {
        return false;
    }
    if (m_bLuoSelect != 0) {
        ZK_LOGD("LuoBegan");
        const tagChiCardInfo picked = m_pSelectChi;
        return luoBegan(touch, picked, picked.cbLuoCount);
    }
    if (m_cbChiCount > 0 && m_pChiCardInfo) {
        return chiBegan(touch, m_pChiCardInfo->data(), static_cast<uint8_t>(m_cbChiCount));
    }
    if (isVisible() && getGameState() == kStatePlaying) {
        return m_pSelfPlayer->ccTouchBegan(touch, this);
    }
    return false;
}

void ZKMJGameScence::ccTouchMoved(engine::Touch* touch) {
    if (getGameState() == kStatePlaying) {
        m_pSelfPlayer->ccTouchMoved(touch);
    }
}

void ZKMJGameScence::ccTouchEnded(engine::Touch* touch) {
    hideEmotePanel();
    if (m_cbChiCount > 0) {
        chiEnded(touch);
    }
    endDrag(touch, /*cancelled=*/false);
}

void ZKMJGameScence::ccTouchCancelled(engine::Touch* touch) {
    // A touch the system took away is no choice and no drop: the rows stay open and the
    // dragged card goes back into the hand.
    hideEmotePanel();
    endDrag(touch, /*cancelled=*/true);
}

bool ZKMJGameScence::panelOverTable() const {
    const engine::Node* settings = getChildByTag(kSettingsTag);
    for (const engine::Node* panel : {static_cast<const engine::Node*>(m_pDismissLayer),
                                      static_cast<const engine::Node*>(m_pQuitLayer), settings}) {
        if (panel != nullptr && utility::isNodeVisible(panel)) {
            return true;
        }
    }
    return false;
}

void ZKMJGameScence::hideEmotePanel() {
    if (m_pBiaoQingBg != nullptr) {
        m_pBiaoQingBg->setVisible(false);
    }
}

bool ZKMJGameScence::canSendDiscard() const {
    return isLocalChair(m_wCurrentUser) && getGameState() == kStatePlaying &&
           room_requests::roomInService();
}

void ZKMJGameScence::endDrag(engine::Touch* touch, bool cancelled) {
    if (getGameState() != kStatePlaying) {
        return;
    }
    // The card leaves the hand only when its discard goes out (the seat asks canSendOutCard);
    // a cancelled touch is no drop, so its card goes back whatever its height.
    const engine::Vec2 line = cancelled ? kUnreachableLine : m_pRootNode->convertToWorldSpace(m_posOutCardLine);
    if (!m_pSelfPlayer->ccTouchEnded(touch, line, {0.0f, 0.0f})) {
        return;
    }
    SendOutCard();
    hideDiscardHint();
}

void ZKMJGameScence::SendOutCard() {
    if (!isLocalChair(m_wCurrentUser) || getGameState() != kStatePlaying) {
        ZK_LOGD("ZKMJGameScence::SendOutCard: not the local player's discard");
        return;
    }
    const uint8_t card = m_pSelfPlayer->m_cbOutCard;
    SendSocketData(game_cmd::SUB_C_OUT_CARD, &card, 1);
}

void ZKMJGameScence::hideDiscardHint() {
    if (m_pTipsNode != nullptr) {
        m_pTipsNode->setVisible(false);
    }
    if (m_pOutCardLine != nullptr) {
        m_pOutCardLine->setVisible(false);
    }
}
