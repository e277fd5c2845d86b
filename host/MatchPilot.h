#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "peers/MatchScript.h"

namespace engine {
class Node;
}
namespace peers {
class FakeRoomServer;
}
class Card;
class ZKMJGameScence;

// Makes the local player's moves of a match script at the table with touches, as a player
// makes them: a card dragged over the line, the operate buttons, the chi and luo rows, the
// ready button or the result's ok, the dismiss vote and the summary's out button. Each move
// waits (on the run's clock) until the table shows what it needs.
namespace host {

class FrameWaiter {
public:
    virtual ~FrameWaiter() = default;
    // Frames until the condition holds; false when it did not within the seconds, or the run
    // failed meanwhile.
    virtual bool waitFor(const std::function<bool()>& ready, double seconds) = 0;
    virtual void frame() = 0;
};

class MatchPilot {
public:
    static constexpr double kMoveWaitSeconds = 30.0;

    MatchPilot(FrameWaiter& waiter, const peers::FakeRoomServer& room);

    // False with `error` saying what the table did not show.
    bool make(const peers::LocalMove& move, std::string& error);

    // The chi and luo rows of the operate panel while they are open.
    static std::vector<engine::Node*> choiceRows(const engine::Node* panel);

private:
    ZKMJGameScence* table() const;
    bool waitUntilUsable(const std::function<bool()>& ready);
    bool tapWhenShown(const std::function<engine::Node*()>& find);
    bool tapButton(const char* name);
    bool ready();
    bool discard(uint8_t code);
    bool chooseChi(int row, int luo);
    bool tapRow(const std::function<engine::Node*()>& panel, int index);
    Card* handCard(uint8_t code) const;
    bool mayDiscard() const;

    FrameWaiter& waiter_;
    const peers::FakeRoomServer& room_;
};

}  // namespace host
