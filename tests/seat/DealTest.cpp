// The deal: fades, flying backs, the banker's last card and the deal-finished message.
#include <cmath>

#include "seat/SeatTestWorld.h"

namespace seattest {
namespace {

// Twenty cards of a plausible hand, and the banker's 21st.
const uint8_t kDealt[21] = {small(1), small(2), small(3), small(7), small(7), small(10), big(2),
                            big(2),   big(2),   big(5),   big(6),   big(7),   small(4),  small(4),
                            big(10),  small(9), big(9),   small(6), big(3),   big(1),    big(8)};

class Deal : public SeatFixture {
protected:
    void SetUp() override {
        SeatFixture::SetUp();
        sitDown(0, SeatUser(1, 0).named("本家"));
        table->prepareGameStart();
    }

    // The table counts every dealt byte into the hand before it deals.
    float deal(const uint8_t (&cards)[21], int count) {
        // All 21 bytes are counted even when 20 cards are dealt, so the counts can be one ahead of
        // the card sprites.
        CGameLogic::getInstance()->SwitchToCardIndex(cards, 21, local().m_cbCardIndex);
        return local().startGame(cards, table.get(), count, engine::Vec2(640, 600));
    }

    // Sums the counts, not the sprites in m_HandCards; the tests compare the two because they
    // change at different moments of a deal.
    int handCount() const {
        int total = 0;
        for (uint8_t count : table->seats[0]->m_cbCardIndex) {
            total += count;
        }
        return total;
    }

    // A card counts once its fade has reached full opacity; one still fading in does not.
    int fullyShown() const {
        int shown = 0;
        for (const auto& card : table->seats[0]->m_HandCards) {
            shown += card->getOpacity() == 255 ? 1 : 0;
        }
        return shown;
    }
};

TEST_F(Deal, TwentyCardsFadeInOneByOneAndTheServerIsToldOnce) {
    const float span = deal(kDealt, 20);
    // The returned span is 0.1 s for each of the 20 cards. The last fade ends slightly later, at
    // 1.9 + 0.2 = 2.1 s.
    EXPECT_FLOAT_EQ(span, 2.0f);
    EXPECT_EQ(local().m_HandCards.size(), 20u);
    EXPECT_EQ(local().m_bHandLocked, 1);
    EXPECT_EQ(fullyShown(), 0);
    EXPECT_EQ(local().m_SendCardBacks.size(), 60u);

    // Card i is fully shown 0.1 i + 0.2 s after the start.
    for (int i = 0; i < 20; ++i) {
        // The first step covers a whole fade and each later one the 0.1 s between cards, so
        // exactly one more card is complete per step. The message goes out with the twentieth, not
        // before.
        harness.advance(i == 0 ? 0.2 : 0.1);
        EXPECT_EQ(fullyShown(), i + 1) << "at " << 0.2 + 0.1 * i << " s";
        EXPECT_EQ(table->countSent(5), i == 19 ? 1 : 0);
    }
    EXPECT_EQ(local().m_bHandLocked, 0);
    EXPECT_EQ(local().m_iSorted, 0);
    EXPECT_TRUE(local().m_SendCardBacks.empty()) << "every back has flown";
    ASSERT_EQ(table->sent.size(), 1u);
    EXPECT_TRUE(table->sent[0].body.empty());

    // More time passes to show that the message is not repeated.
    harness.advance(3.0);
    EXPECT_EQ(table->countSent(5), 1);
}

TEST_F(Deal, SixtyBacksFlyInThreeDirectionsFromTheDealPosition) {
    deal(kDealt, 20);
    const auto& backs = local().m_SendCardBacks;
    ASSERT_EQ(backs.size(), 60u);
    // The deal position is converted to the seat node's space, the one in which the backs'
    // positions are given.
    const engine::Vec2 from = local().m_pSeatNode->convertToNodeSpace(local().m_SendCardPos);
    int upright = 0;
    for (const auto& back : backs) {
        EXPECT_EQ(back->getImageName(), "bigCardBack.png");
        EXPECT_FALSE(back->isVisible()) << "each waits for its turn";
        EXPECT_EQ(back->getPosition(), from);
        upright += back->getRotation() == 0.0f ? 1 : 0;
    }
    // Each direction has 20 backs; those flying down stay upright and the 40 going left or right
    // are turned. In the list the directions follow each other in blocks, at 0, 20 and 40.
    EXPECT_EQ(upright, 20);
    // The first back of each direction moves by half its height in 0.2 s (held here: a back
    // that has flown is gone).
    const engine::RefPtr<ui::ImageView> down = backs[0];
    const engine::RefPtr<ui::ImageView> left = backs[20];
    const engine::RefPtr<ui::ImageView> right = backs[40];
    const float h = down->getContentSize().height;
    harness.advance(0.1);
    EXPECT_TRUE(down->isVisible());
    harness.advance(0.1);
    EXPECT_NEAR(down->getPosition().y, from.y - h / 2, 0.01);
    EXPECT_NEAR(left->getPosition().x, from.x - h / 2, 0.01);
    EXPECT_NEAR(right->getPosition().x, from.x + h / 2, 0.01);
    // After 0.2 s the first back of each direction has landed and left both the list and the
    // scene, so 60 - 3 remain.
    EXPECT_EQ(local().m_SendCardBacks.size(), 57u);
    EXPECT_EQ(down->getParent(), nullptr);
}

TEST_F(Deal, TheBankersLastCardArrivesAfterTheFadesAndThenTheServerIsTold) {
    // The span is that of 20 cards, since the banker's extra card is not part of the fades.
    EXPECT_FLOAT_EQ(deal(kDealt, 21), 2.0f);
    EXPECT_EQ(handCount(), 20) << "the 21st card stays apart while the hand fades in";
    EXPECT_EQ(local().m_cbLastCard, big(8));
    // The fades end at 2.1 s; then the flying card exists twice, as a visible back and a hidden
    // face, which swap before it lands.
    harness.advance(2.1);
    engine::Node* back = local().m_pSeatNode->getChildByName("lastCardBackClone");
    engine::Node* face = local().m_pSeatNode->getChildByName("lastCardClone");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->isVisible());
    EXPECT_EQ(dynamic_cast<ui::ImageView*>(face)->getImageName(), "b_fp_card8.png");
    harness.advance(0.3);
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(face->isVisible());
    EXPECT_EQ(table->countSent(5), 0);

    // By 2.9 s the flight is over and the card is in both the counts and the sprites. The hand
    // stays locked and the message waits until the layout ends 0.1 s later.
    harness.advance(0.5);
    EXPECT_EQ(local().m_pSeatNode->getChildByName("lastCardClone"), nullptr);
    EXPECT_EQ(handCount(), 21);
    ASSERT_EQ(local().m_HandCards.size(), 21u);
    EXPECT_EQ(local().m_bHandLocked, 1) << "the animated layout is still placing the cards";
    harness.advance(0.1);
    EXPECT_EQ(table->countSent(5), 1);
    EXPECT_EQ(local().m_bHandLocked, 0);
    EXPECT_NE(local().getCardByType(big(8)), nullptr);
}

TEST_F(Deal, RefusedCodesDoNotHoldTheDealUp) {
    uint8_t cards[21];
    std::copy(std::begin(kDealt), std::end(kDealt), cards);
    cards[3] = 0x00;
    cards[11] = 0x2B;
    testing_support::LogCapture log;
    CGameLogic::getInstance()->SwitchToCardIndex(cards, 21, local().m_cbCardIndex);
    // Two refused codes leave 18 cards, so the span shrinks to 1.8 s and the last fade ends at 1.7
    // + 0.2 = 1.9 s. Waiting for 20 fades would never finish the deal.
    EXPECT_FLOAT_EQ(local().startGame(cards, table.get(), 20, {640, 600}), 1.8f);
    EXPECT_TRUE(log.contains("inVailCard--cardType[11]:2b"));
    EXPECT_EQ(local().m_HandCards.size(), 18u);
    harness.advance(1.9);
    EXPECT_EQ(table->countSent(5), 1);
    EXPECT_EQ(local().m_bHandLocked, 0);

    // A banker whose 21st byte is no card gets a deal of 20.
    table->sent.clear();
    std::copy(std::begin(kDealt), std::end(kDealt), cards);
    cards[20] = 0xEE;
    // The seat is cleared first so that the second deal does not add to the cards and counts of
    // the first.
    local().cleanDeskInfo();
    CGameLogic::getInstance()->SwitchToCardIndex(cards, 21, local().m_cbCardIndex);
    local().startGame(cards, table.get(), 21, {640, 600});
    harness.advance(2.1);
    EXPECT_EQ(table->countSent(5), 1);
    EXPECT_EQ(local().m_pSeatNode->getChildByName("lastCardBackClone"), nullptr);
}

TEST_F(Deal, ALaterAnimatedLayoutDoesNotTellTheServerAgain) {
    deal(kDealt, 20);
    harness.advance(2.2);
    ASSERT_EQ(table->countSent(5), 1);
    // The second sao chuan card joins the hand through the last-card flight.
    local().addHandCard(small(5));
    harness.advance(1.5);
    // The extra card also ends in an animated layout, but the message belongs to the deal, so the
    // count stays at one.
    EXPECT_EQ(local().m_HandCards.size(), 21u);
    EXPECT_EQ(table->countSent(5), 1);
}

TEST_F(Deal, AKanLaidDuringTheDealLeavesTheHandOnceTheDealIsOver) {
    // The dealt bytes hold three big 2s, so this kan takes cards that are still fading in.
    const CMD_S_UserWeiCard kan{0, big(2), 0x10000, 0};
    for (int count : {20, 21}) {
        SCOPED_TRACE(count);
        table->sent.clear();
        local().cleanDeskInfo();
        deal(kDealt, count);
        harness.advance(0.5);
        // Laid at 0.5 s, in the middle of the fades. Removing the sprites now would disturb the
        // running deal, so their removal has to wait for its end.
        local().setWeiCardResoult(&kan, true, false);
        EXPECT_EQ(local().m_HandCards.size(), 20u) << "the fading cards stay until the deal is over";
        harness.advance(4.0);
        EXPECT_EQ(table->countSent(5), 1);
        EXPECT_EQ(local().getCardByType(big(2)), nullptr);
        // The sprites come to 17 or 18, depending on whether the 21st card was dealt, while the
        // counts give 21 - 3 = 18 both times.
        EXPECT_EQ(local().m_HandCards.size(), static_cast<std::size_t>(count - 3));
        EXPECT_EQ(handCount(), 18) << "all 21 dealt bytes count, less the kan";
        EXPECT_EQ(local().m_bHandLocked, 0);
    }
}

TEST_F(Deal, AKanOfTheBankersLastCardTakesItOnArrival) {
    // The 21st card is the third b8 while it flies; the server lays the kan meanwhile.
    uint8_t cards[21];
    std::copy(std::begin(kDealt), std::end(kDealt), cards);
    // With these two, the hand holds a pair of big 8s and the third is the last byte, which has
    // not joined the hand when the kan arrives.
    cards[0] = big(8);
    cards[1] = big(8);
    deal(cards, 21);
    harness.advance(0.5);
    const CMD_S_UserWeiCard kan{0, big(8), 0x10000, 0};
    local().setWeiCardResoult(&kan, true, false);
    harness.advance(4.0);
    EXPECT_EQ(table->countSent(5), 1);
    EXPECT_EQ(local().getCardByType(big(8)), nullptr);
    EXPECT_EQ(local().m_cbCardIndex[CGameLogic::getInstance()->SwitchToCardIndex(big(8))], 0);
    // All three must go, the late one included: 21 - 3 = 18 in sprites and counts alike, with none
    // left over from the flight.
    EXPECT_EQ(local().m_HandCards.size(), 18u);
    EXPECT_EQ(handCount(), 18);
}

TEST_F(Deal, ATiOfTheBankersLastCardDuringTheDealTakesItToo) {
    // The server counts the 21st card from the game start: a ti laid while it flies (four
    // dealt, or three and the card on the table) holds it with the others.
    struct Case {
        int dealtBefore;  // copies of b8 among the first 20
        uint8_t removeCount;
    } cases[] = {{3, 4}, {2, 3}};
    const uint8_t index = CGameLogic::getInstance()->SwitchToCardIndex(big(8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dealtBefore);
        table->sent.clear();
        local().cleanDeskInfo();
        uint8_t cards[21];
        std::copy(std::begin(kDealt), std::end(kDealt), cards);
        std::fill(cards, cards + c.dealtBefore, big(8));
        deal(cards, 21);
        harness.advance(0.5);
        const CMD_S_UserTiCard ti{0, big(8), c.removeCount, 0, 0, 0};
        local().setTiCardResoult(&ti, false);
        ASSERT_EQ(local().m_cbWeaveCount, 1);
        const uint32_t kind = local().m_WeaveItemArray[0].dwWeaveKind;  // a packed record
        EXPECT_EQ(kind, static_cast<uint32_t>(kActionTi));
        EXPECT_EQ(local().m_cbCardIndex[index], 0);
        harness.advance(4.0);
        EXPECT_EQ(table->countSent(5), 1);
        EXPECT_EQ(local().getCardByType(big(8)), nullptr) << "no b8 stays in the hand";
        EXPECT_EQ(local().m_cbCardIndex[index], 0);
        EXPECT_EQ(local().m_HandCards.size(), static_cast<std::size_t>(handCount()));
        EXPECT_EQ(local().m_HandCards.size(), static_cast<std::size_t>(21 - c.dealtBefore - 1));
    }
}

TEST_F(Deal, AHandRebuiltDuringTheDealEndsIt) {
    deal(kDealt, 20);
    harness.advance(0.5);
    // A restored game: the seat recovers and lays the hand out anew (the table tells the
    // server itself).
    local().recoverGame();
    // Laying the hand out anew drops the running deal, so its message must not follow, and the
    // lock must not stay behind with it.
    local().resetHandCards();
    harness.advance(3.0);
    EXPECT_EQ(table->countSent(5), 0);
    EXPECT_EQ(local().m_bHandLocked, 0);
    // The second sao chuan card's layout is no deal either.
    const std::size_t held = local().m_HandCards.size();
    local().addHandCard(small(5));
    harness.advance(1.5);
    EXPECT_EQ(local().m_HandCards.size(), held + 1);
    EXPECT_EQ(table->countSent(5), 0);
}

TEST_F(Deal, TheLastCardAtAnotherSeatShowsOnlyTheFlight) {
    // A card the server names shows its face (the second sao chuan card); another banker's
    // extra card, which the game start does not tell, shows face down.
    const std::pair<uint8_t, const char*> cases[] = {{small(3), "s_fp_card3.png"},
                                                     {0x00, "bigCardBack.png"}};
    for (const auto& [card, shown] : cases) {
        SCOPED_TRACE(shown);
        ZKMJPlayer& other = seat(1);
        other.showLastCard(card);
        ASSERT_NE(other.m_pSeatNode->getChildByName("lastCardBackClone"), nullptr);
        auto* face = dynamic_cast<ui::ImageView*>(other.m_pSeatNode->getChildByName("lastCardClone"));
        ASSERT_NE(face, nullptr);
        // This is long enough for the back to give way to the second picture, which is itself a
        // back when the code is 0x00.
        harness.advance(0.35);
        EXPECT_TRUE(face->isVisible());
        EXPECT_EQ(face->getImageName(), shown);
        harness.advance(0.55);
        EXPECT_EQ(other.m_pSeatNode->getChildByName("lastCardBackClone"), nullptr);
        EXPECT_EQ(other.m_pSeatNode->getChildByName("lastCardClone"), nullptr);
        // Both flying pictures are gone and nothing was added: another seat's hand and counts stay
        // empty, even for a card that was named.
        EXPECT_TRUE(other.m_HandCards.empty());
        for (uint8_t count : other.m_cbCardIndex) {
            EXPECT_EQ(count, 0);
        }
    }
}

// The flip deal the seat offers beside the fading one: a back flies from the deal origin to
// each card's place and turns into the card; the hand is laid out when the deal's cards have
// all turned (twenty of a banker's 21, whose last card comes apart).
TEST_F(Deal, AFlipDealTurnsEachCardAtItsPlaceAndThenLaysTheHandOut) {
    const struct {
        const char* name;
        std::vector<uint8_t> cards;
        int dealCount;
    } cases[] = {
        {"three cards", {small(4), big(4), small(9)}, 3},
        {"a banker's twenty", std::vector<uint8_t>(std::begin(kDealt), std::begin(kDealt) + 20), 21},
    };
    for (const auto& flip : cases) {
        SCOPED_TRACE(flip.name);
        local().cleanDeskInfo();
        setHand(flip.cards);
        local().resetHandCards();
        const std::string laidOut = handLayout(local());
        const std::vector<engine::RefPtr<Card>> cards = local().m_HandCards;
        local().m_iDealCardCount = flip.dealCount;
        local().m_SendCardOrgPos = engine::Vec2(100, 300);
        const float w = local().m_CardSize.width;
        const auto target = [&](std::size_t i) {
            return engine::Vec2(local().m_fOrgPosX + static_cast<float>(i % 10) * w,
                                local().m_fBasePosY + 4 * local().m_fLayerHeight +
                                    static_cast<float>(i / 10) * 60.0f);
        };
        for (std::size_t i = 0; i < cards.size(); ++i) {
            local().cardMoveToAndFlip(cards[i].get(), 0.1f * static_cast<float>(i), target(i));
        }
        int backs = 0;
        for (engine::Node* child : local().m_pHandNode->getChildren()) {
            auto* back = dynamic_cast<engine::Sprite*>(child);
            if (back != nullptr && back->getPictureName() == "normalCardBack.png") {
                ++backs;
                EXPECT_EQ(back->getPosition(), engine::Vec2(100, 300));
            }
        }
        EXPECT_EQ(backs, static_cast<int>(cards.size()));
        for (const auto& card : cards) {
            EXPECT_FALSE(card->isVisible()) << "the card waits for its back";
        }

        // The first card turns 0.4 s after its back set off, in 0.2 s, mirrored twice so that
        // it reads the right way round.
        harness.advance(0.4 + 0.2 + testing_support::EngineHarness::kFrame);
        EXPECT_TRUE(cards[0]->isVisible());
        EXPECT_EQ(cards[0]->getPosition(), target(0));
        EXPECT_TRUE(cards[0]->isFlippedX());
        EXPECT_FLOAT_EQ(cards[0]->getScaleX(), -1.0f);
        EXPECT_EQ(cards[0]->getPictureName(),
                  local().getCardNameByIndex(indexOf(cards[0]->m_cbCardData), CARD_SIZE_NORMAL));

        // Until the last card has turned, the cards stay where they turned.
        harness.advance(0.1 * static_cast<double>(cards.size() - 1) - 0.05);
        EXPECT_EQ(cards[0]->getPosition(), target(0));
        harness.advance(0.05 + 0.2);
        EXPECT_EQ(handLayout(local()), laidOut);
        EXPECT_EQ(local().m_iFlipCount, 0);
        int backsLeft = 0;
        for (engine::Node* child : local().m_pHandNode->getChildren()) {
            backsLeft += dynamic_cast<Card*>(child) == nullptr ? 1 : 0;
        }
        EXPECT_EQ(backsLeft, 0);
        EXPECT_EQ(table->countSent(5), 0) << "the flip deal tells the server nothing";
    }

    // A card given its face by hand: in front when it stands on the lowest layer.
    for (const float rise : {0.0f, 0.5f, 40.0f}) {
        Card* card = Card::create(big(3));
        ASSERT_NE(card, nullptr);
        local().m_pHandNode->addChild(card);
        card->setPosition(engine::Vec2(200, local().m_fBasePosY + rise));
        local().showFrontCard(card);
        EXPECT_EQ(card->getPictureName(), "b_card3.png");
        EXPECT_EQ(card->getLocalZOrder(), rise > 0.0f ? 101 : 102) << rise;
    }
}

TEST_F(Deal, ADealtHandLooksLikeAPlayersHand) {
    sitDown(1, SeatUser(2, 1).named("下家"));
    sitDown(2, SeatUser(3, 2).named("上家"));
    local().setBanker(true, 0);
    deal(kDealt, 21);
    harness.advance(3.5);
    ASSERT_EQ(table->countSent(5), 1);
    EXPECT_TRUE(harness.capturePng(capturePath("seat_dealt_hand.png")));

    // What the capture shows: the 21 cards in eight columns centred on the band (the groups,
    // then the singles four to a column), each card fully shown with its lower neighbour in
    // front, and nothing of the deal left in flight.
    EXPECT_EQ(handLayout(local()),
              "1:b2 b2 b2 | 2:b7 s7 s7 | 3:s4 s4 | 4:s1 s2 s3 | 5:b8 b9 b10 | 6:b6 s6 | "
              "7:s9 s10 b5 b3 | 8:b1");
    ASSERT_EQ(local().m_HandCards.size(), 21u);
    const int kZOrder[4] = {102, 101, 100, 99};
    for (const auto& card : local().m_HandCards) {
        EXPECT_TRUE(utility::isNodeVisible(card.get()));
        EXPECT_EQ(card->getOpacity(), 255);
        EXPECT_EQ(card->getPictureName(),
                  local().getCardNameByIndex(indexOf(card->m_cbCardData), CARD_SIZE_NORMAL));
        const long layer = std::lround((card->getPosition().y - local().m_fBasePosY) /
                                       local().m_fLayerHeight);
        ASSERT_GE(layer, 0);
        ASSERT_LT(layer, 4);
        EXPECT_EQ(card->getLocalZOrder(), kZOrder[layer]);
    }
    EXPECT_EQ(local().m_pHandNode->getChildrenCount(), 21u) << "no back left among the cards";
    EXPECT_TRUE(local().m_SendCardBacks.empty());
    EXPECT_EQ(local().m_pSeatNode->getChildByName("lastCardClone"), nullptr);
    EXPECT_EQ(local().m_pSeatNode->getChildByName("lastCardBackClone"), nullptr);
    // The heads: each name, the banker mark on the local seat only, no ready mark.
    const char* names[] = {"本家", "下家", "上家"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(utility::isNodeVisible(seat(i).m_pHeadNode));
        EXPECT_EQ(seat(i).m_pNameTxt->getString(), names[i]);
        EXPECT_TRUE(utility::isNodeVisible(seat(i).m_pNameTxt));
        EXPECT_EQ(utility::isNodeVisible(seat(i).m_pBankerImg), i == 0);
        EXPECT_FALSE(utility::isNodeVisible(seat(i).m_pReadySp));
        if (i > 0) {
            EXPECT_TRUE(seat(i).m_HandCards.empty()) << "no other hand is known";
        }
    }
}

}  // namespace
}  // namespace seattest
