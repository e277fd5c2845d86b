#include "table/GameLifeCycle.h"

#include <algorithm>

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace {

using Phase = GameLifeCycle::Phase;
using Event = GameLifeCycle::Event;

constexpr const char* kStepsNodeName = "gamePhaseSteps";

struct Move {
    bool moves = false;
    Phase to = Phase::Free;
    // The phase that was running ends: its steps and nodes go.
    bool ends = true;
};

constexpr Move to(Phase phase) { return {true, phase, true}; }
constexpr Move stay() { return {}; }

bool isPlayPhase(Phase phase) { return phase == Phase::Dealing || phase == Phase::Playing; }

Move moveOf(Phase from, Event event) {
    switch (event) {
        case Event::Deal:
            return to(Phase::Dealing);
        case Event::DealShown:
            // The deal's steps (the after-deal step, a continue armed meanwhile) belong to the
            // game that it starts.
            return from == Phase::Dealing ? Move{true, Phase::Playing, false} : stay();
        case Event::StatusPlay:
            return to(Phase::Playing);
        case Event::StatusFree:
            // A game the server has ended is still being shown: its result comes (and leads
            // to the ready the server waits for), and a summary stays.
            if (from == Phase::Ending || from == Phase::Result || from == Phase::Summary) {
                return stay();
            }
            return to(Phase::Free);
        case Event::GameEnd:
            return to(Phase::Ending);
        case Event::ResultShown:
            return from == Phase::Ending ? to(Phase::Result) : stay();
        case Event::Ready:
            return from == Phase::Result ? to(Phase::Free) : stay();
        case Event::RoomEnd:
            return to(Phase::Summary);
        case Event::Reconnect:
            // What was waiting to go out belongs to the link that was lost; the status record
            // that follows decides anew. A game end, a result or a summary carries on.
            return isPlayPhase(from) ? to(from) : stay();
        case Event::Exit:
            return to(Phase::Free);
    }
    return stay();
}

const char* nameOfPhase(Phase phase) {
    switch (phase) {
        case Phase::Free: return "free";
        case Phase::Dealing: return "dealing";
        case Phase::Playing: return "playing";
        case Phase::Ending: return "ending";
        case Phase::Result: return "result";
        case Phase::Summary: return "summary";
    }
    return "?";
}

const char* nameOfEvent(Event event) {
    switch (event) {
        case Event::Deal: return "deal";
        case Event::DealShown: return "deal shown";
        case Event::StatusFree: return "free status";
        case Event::StatusPlay: return "play status";
        case Event::GameEnd: return "game end";
        case Event::ResultShown: return "result shown";
        case Event::Ready: return "ready";
        case Event::RoomEnd: return "room end";
        case Event::Reconnect: return "reconnect";
        case Event::Exit: return "exit";
    }
    return "?";
}

}  // namespace

GameLifeCycle::GameLifeCycle(engine::Node* owner) : owner_(owner) {}

// The owner (the table) is going: the nodes it holds go with it.
GameLifeCycle::~GameLifeCycle() = default;


bool GameLifeCycle::inPlay() const { return isPlayPhase(phase_); }

bool GameLifeCycle::handle(Event event) {
    const Move move = moveOf(phase_, event);
    if (!move.moves) {
        return false;
    }
    ZK_LOGD("GameLifeCycle: %s, %s -> %s", nameOfEvent(event), nameOfPhase(phase_), nameOfPhase(move.to));
    if (move.ends) {
        endPhase();
    }
    phase_ = move.to;
    return move.ends;
}

void GameLifeCycle::endPhase() {
    if (steps_) {
        // With cleanup: every step still pending is dropped, closures and all.
        steps_->removeFromParentAndCleanup(true);
        steps_.reset();
    }
    std::vector<Owned> owned = std::move(owned_);
    owned_.clear();
    for (const Owned& entry : owned) {
        if (entry.node->getParent() != nullptr) {
            entry.node->removeFromParent();
        }
    }
}

void GameLifeCycle::after(double seconds, int key, std::function<void()> step) {
    if (owner_ == nullptr) {
        return;
    }
    if (key != 0) {
        cancel(key);
    }
    if (!steps_ || steps_->getParent() != owner_) {
        steps_ = engine::Node::create();
        steps_->setName(kStepsNodeName);
        owner_->addChild(steps_.get());
    }
    engine::Action* action = engine::Sequence::create(
        {engine::Delay::create(seconds), engine::CallFunction::create(std::move(step))});
    if (key != 0) {
        action->setTag(key);
    }
    steps_->runAction(action);
}

void GameLifeCycle::cancel(int key) {
    if (key == 0) {
        return;
    }
    if (steps_) {
        steps_->stopAllActionsByTag(key);
    }
    removeOwned(key);
}

void GameLifeCycle::own(engine::Node* node, int key) {
    if (node == nullptr) {
        return;
    }
    forgetDetached();
    owned_.push_back({engine::RefPtr<engine::Node>(node), key});
}

void GameLifeCycle::removeOwned(int key) {
    std::vector<engine::RefPtr<engine::Node>> leaving;
    std::erase_if(owned_, [&](const Owned& entry) {
        if (entry.key != key) {
            return false;
        }
        leaving.push_back(entry.node);
        return true;
    });
    for (const engine::RefPtr<engine::Node>& node : leaving) {
        if (node->getParent() != nullptr) {
            node->removeFromParent();
        }
    }
}

void GameLifeCycle::forgetDetached() {
    std::erase_if(owned_, [](const Owned& entry) { return entry.node->getParent() == nullptr; });
}
