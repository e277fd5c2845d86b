// Passed cards: the grid of each seat, the flight of the passed card into it, the list of cards
// passed by anyone and the card drawn face down.
#include "seat/SeatTestWorld.h"

namespace seattest {
namespace {

// Checks how passed cards are kept and drawn, with a user on each of the three seats and the table
// prepared as at game start. A seat holds two records: its own passed cards, which fill its grid,
// and a note of cards passed by anyone, which isWeiFoul answers from. pass() feeds both and starts
// the flight, and the tests then advance the harness clock to see the card land. The last tests
// cover the card drawn face down and the clearing of clones still under way.
class PassedCards : public SeatFixture {
protected:
    void SetUp() override {
        SeatFixture::SetUp();
        for (int i = 0; i < 3; ++i) {
            sitDown(i, SeatUser(static_cast<uint32_t>(i + 1), static_cast<uint16_t>(i)));
        }
        // Sets the table's bigCard, which is null until then and which pass() dereferences, and
        // gives the seats their start positions for the card animations.
        table->prepareGameStart();
        cell = local().m_pFoulItem->getContentSize();
    }

    // What the table does with game message 112: the card goes to the chair's passed cards and
    // flies there from the centre; every seat notes it.
    void pass(int index, uint8_t card) {
        ZKMJPlayer& view = seat(index);
        view.addFoulCard(card);
        ui::ImageView* big = table->bigCard;
        big->loadTexture(
            CGameLogic::getInstance()->getCardNameByIndex(indexOf(card), CARD_SIZE_LARGE),
            ui::ImageSource::Frame);
        big->setVisible(true);
        const engine::Vec2 from = big->getParent()->convertToWorldSpace(big->getPosition());
        // The big card is hidden again before the flight starts, so the flying clone has to be
        // visible on its own account.
        big->setVisible(false);
        view.bigCardMoveToFoul(big, from);
        for (int i = 0; i < 3; ++i) {
            seat(i).addAllFoul(card);
        }
    }

    // Relies on the grid's children being in the order the cards were passed. The result is null
    // past the last card or for a child that is not an image.
    ui::ImageView* cellAt(int index, std::size_t n) {
        const auto& children = seat(index).m_pFoulNode->getChildren();
        return n < children.size() ? dynamic_cast<ui::ImageView*>(children[n]) : nullptr;
    }

    engine::Size cell;
};

TEST_F(PassedCards, TheGridFillsInTheDirectionOfEachSeat) {
    struct Cell {
        int view;
        int n;
        float column;  // centre, in cell widths
        float row;     // centre, in cell heights
    };
    // The local seat fills right to left and grows upwards; the right-hand seat fills right to
    // left and the left-hand one left to right, both from one row up, growing downwards.
    const Cell cells[] = {{0, 0, 4.5f, 0.5f},   {0, 4, 0.5f, 0.5f}, {0, 5, 4.5f, 1.5f},
                          {0, 9, 0.5f, 1.5f},   {1, 0, 4.5f, 1.5f}, {1, 5, 4.5f, 0.5f},
                          {1, 10, 4.5f, -0.5f}, {2, 0, 0.5f, 1.5f}, {2, 4, 4.5f, 1.5f},
                          {2, 5, 0.5f, 0.5f}};
    for (int view = 0; view < 3; ++view) {
        // Eleven cards are the fewest that reach a third row; the eleventh wraps round to small 1.
        for (int n = 0; n < 11; ++n) {
            seat(view).addFoulCard(small(n % 10 + 1));
        }
        seat(view).showFoulCards();
    }
    for (const Cell& expected : cells) {
        ui::ImageView* shown = cellAt(expected.view, static_cast<std::size_t>(expected.n));
        ASSERT_NE(shown, nullptr) << expected.view << "/" << expected.n;
        EXPECT_EQ(shown->getPosition(),
                  engine::Vec2(expected.column * cell.width, expected.row * cell.height))
            << "seat " << expected.view << " cell " << expected.n;
        EXPECT_EQ(shown->getImageName(), "s_s_card" + std::to_string(expected.n % 10 + 1) + ".png");
    }
}

TEST_F(PassedCards, APassedCardFliesFromTheCentreIntoItsCell) {
    for (uint8_t card : {small(1), small(2), small(3), small(4), small(5)}) {
        pass(0, card);
        // Lets each flight finish before the next card is passed, so the first row of five is
        // complete when the sixth card starts.
        harness.advance(0.6);
    }
    pass(0, big(7));
    engine::Node* flying = local().m_pSeatNode->getChildByName("bigCardClone");
    ASSERT_NE(flying, nullptr);
    EXPECT_TRUE(flying->isVisible());
    EXPECT_FALSE(table->bigCard->isVisible());
    // The sixth card has n = 5, the first cell of the second row. Adding the grid node's position
    // puts the point in the seat node's space, as is done for the landed card below.
    const engine::Vec2 target =
        local().m_pFoulNode->getPosition() + engine::Vec2(4.5f * cell.width, 1.5f * cell.height);
    harness.advance(0.5);
    EXPECT_EQ(local().m_pSeatNode->getChildByName("bigCardClone"), nullptr);
    ASSERT_EQ(local().m_pFoulNode->getChildrenCount(), 6u);
    ui::ImageView* sixth = cellAt(0, 5);
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(local().m_pFoulNode->getPosition() + sixth->getPosition(), target);
    EXPECT_EQ(sixth->getImageName(), "b_s_card7.png");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(seat(i).isWeiFoul(big(7))) << "every seat knows the card was passed";
        // Code 0 stands for no card and must not count as passed.
        EXPECT_FALSE(seat(i).isWeiFoul(0));
    }
    // The other seats only note the card; it is drawn in the grid of the seat that passed it.
    EXPECT_EQ(seat(1).m_pFoulNode->getChildrenCount(), 0u);
}

TEST_F(PassedCards, TheListsFromCountsAndTheirRemovals) {
    uint8_t counts[kCardIndexCount] = {};
    // The array is indexed by card index, not by card code, and each count expands into that many
    // entries: 2 gives small 3 twice.
    counts[indexOf(small(3))] = 2;
    counts[indexOf(big(1))] = 1;
    // Added first to show that addFoulCards replaces the list: small 9 is gone from the result.
    local().addFoulCard(small(9));
    local().addFoulCards(counts);
    EXPECT_EQ(local().m_FoulCards, (std::vector<uint8_t>{small(3), small(3), big(1)}));
    local().removeFoulCard(small(3));
    EXPECT_EQ(local().m_FoulCards, (std::vector<uint8_t>{small(3), big(1)})) << "only the first";
    // Removing a card that is not in the list leaves it unchanged.
    local().removeFoulCard(small(8));
    EXPECT_EQ(local().m_FoulCards.size(), 2u);
    EXPECT_FALSE(local().isWeiFoul(0));
    local().addAllFoul(small(6));
    EXPECT_TRUE(local().isWeiFoul(small(6)));
    local().cleanAllFoul();
    EXPECT_FALSE(local().isWeiFoul(small(6)));
}

TEST_F(PassedCards, ARebuiltHandKeepsThePassedCards) {
    // A restored game lists the passed cards, then lays the hand out anew: the next passed
    // card joins them in the grid instead of replacing them.
    uint8_t counts[kCardIndexCount] = {};
    counts[indexOf(small(3))] = 1;
    counts[indexOf(big(1))] = 1;
    local().addFoulCards(counts);
    local().showFoulCards();
    // Fills only the seat's card counts; resetHandCards then builds the hand, and the passed cards
    // must survive that call.
    setHand({small(1), small(2), big(5)});
    local().resetHandCards();
    EXPECT_EQ(local().m_FoulCards, (std::vector<uint8_t>{small(3), big(1)}));
    pass(0, small(7));
    harness.advance(0.6);
    EXPECT_EQ(local().m_FoulCards, (std::vector<uint8_t>{small(3), big(1), small(7)}));
    EXPECT_EQ(local().m_pFoulNode->getChildrenCount(), 3u);
}

TEST_F(PassedCards, ACardDrawnFaceDownShowsItsFaceOnlyToItsOwner) {
    engine::Node* centre = table->bigCard->getParent();
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        local().showHideCard(big(4), own);
        auto* face = dynamic_cast<ui::ImageView*>(centre->getChildByName("hideCard"));
        auto* back = dynamic_cast<ui::ImageView*>(centre->getChildByName("hideCardBack"));
        ASSERT_NE(face, nullptr);
        ASSERT_NE(back, nullptr);
        // For anyone but the owner even the face node carries the back picture, so turning the
        // card over reveals nothing.
        EXPECT_EQ(face->getImageName(), own ? "b_fp_card4.png" : "bigCardBack.png");
        EXPECT_FALSE(face->isVisible());
        EXPECT_EQ(back->getImageName(), "bigCardBack.png");
        // Read before the clock advances, since the back moves down by its own height from here.
        const engine::Vec2 start = back->getPosition();
        EXPECT_EQ(centre->convertToWorldSpace(start), local().m_BigCardBackPos);
        harness.advance(0.3);
        EXPECT_FLOAT_EQ(back->getPosition().y, start.y - back->getContentSize().height);
        EXPECT_FALSE(back->isVisible());
        EXPECT_TRUE(face->isVisible());
        harness.advance(0.5);
        EXPECT_EQ(centre->getChildByName("hideCardBack"), nullptr);
        EXPECT_NE(centre->getChildByName("hideCard"), nullptr) << "the face stays until removed";
        // The face has no timed removal, and without this call the second round could find the
        // first round's node by name.
        local().removeHideCard();
        EXPECT_EQ(centre->getChildByName("hideCard"), nullptr);
    }
}

TEST_F(PassedCards, ClearingTheDeskRemovesEveryClone) {
    local().showLastCard(small(2));
    local().showHideCard(small(5), true);
    // No time passes between these calls, so the desk is cleared while the animations are still
    // running.
    pass(0, small(6));
    local().showBigCardBack(small(7), true);
    local().cleanDeskInfo();
    for (const char* name : {"lastCardClone", "lastCardBackClone", "bigCardClone", "bigCardBack"}) {
        EXPECT_EQ(local().m_pSeatNode->getChildByName(name), nullptr) << name;
    }
    engine::Node* centre = table->bigCard->getParent();
    EXPECT_EQ(centre->getChildByName("hideCard"), nullptr);
    EXPECT_EQ(centre->getChildByName("hideCardBack"), nullptr);
    EXPECT_EQ(local().m_pFoulNode->getChildrenCount(), 0u);
    // Runs the clock past the time the flights would have taken, so an end step that survived the
    // clearing would show itself as a card in the hand.
    harness.advance(1.0);
    EXPECT_TRUE(local().m_HandCards.empty()) << "a flight removed early adds no card";
}

}  // namespace
}  // namespace seattest
