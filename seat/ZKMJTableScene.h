#pragma once

#include <cstdint>

namespace engine {
class Node;
}

// What the seat views and the game-result layer need of the table scene. The table lives
// above the seat in the link graph, so the seat names these operations here and the table
// scene (`ZKMJGameScence`) implements them; the seat never sees the table's own class.
class ZKMJTableScene {
public:
    virtual ~ZKMJTableScene() = default;

    // The room connection is being re-established (`m_bReconnecting` of the table's
    // game-kernel receiver): seats keep their users and cards meanwhile.
    virtual bool isReconnecting() const = 0;

    // Sends a game message (main 200) through the table base; false when nothing was sent.
    virtual bool sendGameMessage(int sub, const void* data, int size) = 0;

    // The table sends a played card now: the turn is the local player's and a game is being
    // played. The seat lets a card leave the hand only then.
    virtual bool canSendOutCard() const = 0;

    // Asks the plaza for the individual information of the users at the table; the answers
    // update their room records.
    virtual void queryPlayerInfo() = 0;

    // Plays again the last voice message received from that chair; nothing when none was.
    virtual void playChairVoice(uint16_t chair) = 0;

    // The per-game record layer (`GameRecord`), made in two phases and handed to the release
    // pool; none when its set-up fails.
    virtual engine::Node* createGameRecord() = 0;

    // The local hand's deal is over (its deal-finished message has gone out): the game is
    // in play from now on.
    virtual void dealFinished() {}
};
