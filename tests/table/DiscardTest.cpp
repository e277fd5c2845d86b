// Discarding by dragging a hand card over the play line, through the table's touch layer.

#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// Each test starts with the players seated and a plain hand dealt. myTurn brings the table to the
// point where chair 0 must discard, dragTo plays a whole finger gesture on one card, and the
// outcome is read from two sides: discards() gives what reached the server, inHand() what is still
// held. A test that skips myTurn checks a table that has not asked for a card.
class DiscardTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers();
        dealPlainHand();
    }

    void myTurn() {
        // Both messages name chair 0 and go in this order: the card is put first, then the notice
        // to discard opens the turn.
        game(game_cmd::SUB_S_PUT_CARD, putCard(s(9), 0, 1));
        game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1));
        runFor(0.5);
    }

    int inHand(uint8_t code) const {
        int count = 0;
        for (const auto& card : seat(0).m_HandCards) {
            // Copies are counted rather than merely found, so a card that was played and also put
            // back, or put back twice, shows as a wrong number.
            count += card->m_cbCardData == code ? 1 : 0;
        }
        return count;
    }
    // Drags the card to a height and lets it go (or has the touch cancelled there).
    void dragTo(uint8_t code, float height, bool cancel = false, int finger = 0) {
        // A fatal assertion leaves just this helper, not the calling test, so the caller's own
        // checks still run after a missing card.
        Card* card = handCard(code);
        ASSERT_NE(card, nullptr);
        const engine::Vec2 from = centreOf(card);
        harness->touchDown(from, finger);
        harness->frame();
        // The finger passes the midpoint first: from y 100 to a height of 520 it stops at 310.
        // Each move gets its own frame, so the table handles a drag and not one jump.
        harness->touchMove({from.x, (from.y + height) / 2}, finger);
        harness->frame();
        harness->touchMove({from.x, height}, finger);
        harness->frame();
        if (cancel) {
            // The cancel happens at the very point where a lift would drop the card, so the way
            // the touch ends is the sole difference.
            harness->touchCancel({from.x, height}, finger);
        } else {
            harness->touchUp({from.x, height}, finger);
        }
        runFor(1.0);
    }
    // The list grows over the whole test. Callers compare totals, so a count still at 1 after a
    // second drop means that nothing new was sent.
    std::vector<Bytes> discards() const { return sentGame(game_cmd::SUB_C_OUT_CARD); }
};

TEST_F(DiscardTest, ACardLetGoAboveTheLineIsDiscarded) {
    myTurn();
    EXPECT_TRUE(shown("TipsNode")) << "the discard hint shows while the player must discard";
    EXPECT_TRUE(shown("outCardLine"));
    dragTo(s(4), 520.0f);
    ASSERT_EQ(discards().size(), 1u);
    EXPECT_EQ(discards()[0], Bytes{s(4)});
    EXPECT_EQ(inHand(s(4)), 0);
    EXPECT_FALSE(shown("TipsNode"));
    EXPECT_FALSE(shown("outCardLine"));

    // One card a turn: a second drop before the server's answer plays nothing.
    dragTo(s(5), 520.0f);
    EXPECT_EQ(discards().size(), 1u);
    EXPECT_EQ(inHand(s(5)), 1);
}

TEST_F(DiscardTest, TheHintsHandMovesClearOfItsTextAndOfTheHand) {
    myTurn();
    engine::Node* tips = node("imgTips");
    engine::Node* hand = node("tipsHand");
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(hand, nullptr);
    const auto worldBox = [](engine::Node* of) {
        const engine::Rect box = of->getBoundingBox();
        // A bounding box is given in the parent's space, so its origin is converted through the
        // parent, not the node itself. The size is carried over as it is, which holds as long as
        // no ancestor scales or turns the node.
        const engine::Vec2 low = of->getParent()->convertToWorldSpace(box.origin);
        return engine::Rect(low.x, low.y, box.size.width, box.size.height);
    };
    float lowest = 1e9f, highest = -1e9f;
    // Twelve samples, five frames apart, span 60 frames of the movement.
    for (int frame = 0; frame < 60; frame += 5) {
        const engine::Rect finger = worldBox(hand);
        lowest = std::min(lowest, finger.minY());
        highest = std::max(highest, finger.minY());
        EXPECT_FALSE(finger.intersects(worldBox(tips))) << "frame " << frame << ": the hint's words show";
        for (const auto& card : seat(0).m_HandCards) {
            EXPECT_FALSE(finger.intersects(worldBox(card.get()))) << "frame " << frame;
        }
        run(5);
    }
    EXPECT_GT(highest - lowest, 20.0f) << "the hand moves up and down";
}

TEST_F(DiscardTest, CardsThatAreNotDiscardedGoBackIntoTheHand) {
    myTurn();
    struct Case {
        const char* what;
        float height;
        bool cancel;
    } cases[] = {
        {"let go below the line", 250.0f, false},
        {"a cancelled touch is no drop", 520.0f, true},
    };
    for (const Case& c : cases) {
        // Both cases share one turn and one card, so the second depends on the first having put
        // s(6) back and left the turn open.
        dragTo(s(6), c.height, c.cancel);
        EXPECT_TRUE(discards().empty()) << c.what;
        EXPECT_EQ(inHand(s(6)), 1) << c.what;
    }
    // Still the player's turn: a proper drop goes out.
    dragTo(s(6), 520.0f);
    EXPECT_EQ(discards().size(), 1u);
}

TEST_F(DiscardTest, OnlyThePlayerWhoseTurnItIsDiscardsAndOnlyDuringPlay) {
    // Not told to discard: the card is not played.
    dragTo(s(7), 520.0f);
    EXPECT_TRUE(discards().empty());
    EXPECT_EQ(inHand(s(7)), 1);

    // Told to discard, but the server then turned a card for another chair: the card stays,
    // because nothing could be sent for it.
    myTurn();
    // Changed directly on the table after the notice, so the turn is open while the current chair
    // no longer matches the player's.
    table().m_wCurrentUser = 1;
    dragTo(s(7), 520.0f);
    EXPECT_TRUE(discards().empty());
    EXPECT_EQ(inHand(s(7)), 1) << "a card never leaves the hand without being sent";

    // After the game end the hand is frozen: no card is even picked.
    table().m_wCurrentUser = 0;
    // The current chair is back at 0 by now, which leaves the ended state as the reason why no
    // card is picked.
    table().setGameState(ZKMJGameScence::kStateEnded);
    Card* card = handCard(s(8));
    ASSERT_NE(card, nullptr);
    harness->touchDown(centreOf(card));
    EXPECT_EQ(seat(0).getTouchCard(), nullptr);
    harness->touchUp(centreOf(card));
}

TEST_F(DiscardTest, ASecondFingerIsIgnoredWhileTheFirstDrags) {
    myTurn();
    Card* first = handCard(s(4));
    Card* second = handCard(b(7));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const engine::Vec2 from = centreOf(first);
    harness->touchDown(from, 0);
    harness->frame();
    ASSERT_EQ(seat(0).getTouchCard(), first);
    harness->touchDown(centreOf(second), 1);
    // By height alone this would be a valid drop, since 520 is above the line. It must neither
    // send b(7) nor take the drag away from finger 0.
    harness->touchMove({centreOf(second).x, 520.0f}, 1);
    harness->touchUp({centreOf(second).x, 520.0f}, 1);
    harness->frame();
    EXPECT_EQ(seat(0).getTouchCard(), first);
    EXPECT_TRUE(discards().empty());
    harness->touchMove({from.x, 520.0f}, 0);
    harness->touchUp({from.x, 520.0f}, 0);
    runFor(1.0);
    ASSERT_EQ(discards().size(), 1u);
    EXPECT_EQ(discards()[0], Bytes{s(4)});
    EXPECT_EQ(inHand(b(7)), 1);
}

TEST_F(DiscardTest, ATapOutsideTheEmotePanelClosesIt) {
    engine::Node* panel = table().m_pBiaoQingBg;
    ASSERT_NE(panel, nullptr);
    panel->setVisible(true);
    const engine::Vec2 inside = centreOf(panel);
    harness->touchDown(inside);
    harness->touchUp(inside);
    EXPECT_TRUE(panel->isVisible()) << "a tap inside leaves it open";
    // The panel has to close on the press itself: visibility is checked before the finger is
    // lifted.
    harness->touchDown({20, 700});
    EXPECT_FALSE(panel->isVisible());
    harness->touchUp({20, 700});
}

}  // namespace
