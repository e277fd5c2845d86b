/*
 * Cancels an object's pending callbacks on destruction, without creating a manager.
 */
#include "platform/framework/TimeNode.h"

#include "platform/framework/TimerManager.h"

TimeNode::~TimeNode() {
    if (TimerManager* manager = TimerManager::pInstance()) {
        manager->cancelTimers(this);
    }
}
