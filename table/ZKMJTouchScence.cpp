/*
 * Passes one finger's touches from the engine to the table. Every handler asks accepts() first, so
 * a touch that arrives before setGameScence() has run is dropped and never follows a null table.
 */
#include "table/ZKMJTouchScence.h"

#include "platform/engine/TouchDispatcher.h"
#include "platform/framework/TextUtility.h"
#include "table/ZKMJGameScence.h"

bool ZKMJTouchScence::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setTouchEnabled(true);
    setSwallowsTouches(true);
    return true;
}

// The null test stands before getId(), so a null touch is refused and not read. Visibility is
// checked anew at each event, not just at the begin.
bool ZKMJTouchScence::accepts(const engine::Touch* touch) const {
    // Only the first finger plays: a second one on the screen is ignored while it drags.
    return utility::isNodeVisible(this) && touch != nullptr && touch->getId() == 0 &&
           m_pGameScence != nullptr;
}

bool ZKMJTouchScence::onTouchBegan(engine::Touch* touch, engine::TouchEvent*) {
    return accepts(touch) && m_pGameScence->ccTouchBegan(touch);
}

void ZKMJTouchScence::onTouchMoved(engine::Touch* touch, engine::TouchEvent*) {
    if (accepts(touch)) {
        m_pGameScence->ccTouchMoved(touch);
    }
}

void ZKMJTouchScence::onTouchEnded(engine::Touch* touch, engine::TouchEvent*) {
    if (accepts(touch)) {
        m_pGameScence->ccTouchEnded(touch);
    }
}

void ZKMJTouchScence::onTouchCancelled(engine::Touch* touch, engine::TouchEvent*) {
    if (accepts(touch)) {
        m_pGameScence->ccTouchCancelled(touch);
    }
}
