#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/RefPtr.h"

namespace engine {
class Node;
}

// The life of a game at the table as one state machine: the phase the table is in, and the
// timed steps and passing nodes that phase owns. The server can end a phase at any moment (a
// new deal, a status record, a second game end), so nothing of a game is left running on its
// own: every delayed step of the table runs on the node of the phase that armed it, and a
// phase that ends takes that node off the table, which stops all of them at once. Nodes that
// only make sense within the phase (a card flight, the game result) are taken off with it.
//
// What ends each phase, and where each event leads (`handle`), is written in docs/table.md.
class GameLifeCycle {
public:
    enum class Phase : uint8_t {
        Free,     // no game: before the first deal, or readied after a result
        Dealing,  // a deal runs; the hand fades in
        Playing,  // the hand is dealt (or restored); the game runs
        Ending,   // the game end's chain: winner, xing cards, open hands, undrawn cards
        Result,   // the game result is shown; its automatic ready is armed
        Summary,  // the match summary is shown
    };

    enum class Event : uint8_t {
        Deal,         // a game start record
        DealShown,    // the local hand's deal is over
        StatusFree,   // a free game-status record
        StatusPlay,   // a playing game-status record
        GameEnd,      // a game end record
        ResultShown,  // the game end's chain opens the result
        Ready,        // the player readies, by hand or by the result's time-out
        RoomEnd,      // the match summary opens
        Reconnect,    // the room connection is back; a status record follows
        Exit,         // the table leaves the screen
    };

    // The owner is the node (the table) under which each phase keeps the node its steps run
    // on. Steps only run while the owner is on the running scene.
    explicit GameLifeCycle(engine::Node* owner);
    ~GameLifeCycle();
    GameLifeCycle(const GameLifeCycle&) = delete;
    GameLifeCycle& operator=(const GameLifeCycle&) = delete;

    Phase phase() const { return phase_; }
    bool inPlay() const;
    // A game result is pending or shown.
    bool resultDue() const { return phase_ == Phase::Ending || phase_ == Phase::Result; }

    // Moves on by `event`. True when the phase that was running ended: its steps and its nodes
    // are gone, and a fresh phase (perhaps of the same kind) has begun.
    bool handle(Event event);

    // `step` after `seconds`, unless the phase ends first. A key other than 0 names the step:
    // arming a key again replaces the step still pending under it.
    void after(double seconds, int key, std::function<void()> step);
    void cancel(int key);

    // `node` is taken off its parent when the phase ends, or when `key` (if not 0) is
    // cancelled or armed again. A node that leaves its parent on its own is forgotten.
    void own(engine::Node* node, int key = 0);

private:
    struct Owned {
        engine::RefPtr<engine::Node> node;
        int key = 0;
    };

    void endPhase();
    void removeOwned(int key);
    void forgetDetached();

    engine::Node* owner_;
    engine::RefPtr<engine::Node> steps_;
    std::vector<Owned> owned_;
    Phase phase_ = Phase::Free;
};
