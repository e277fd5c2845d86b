// The life of a game at the table when the server does not keep to the script's order: a new
// deal or a status record while the last game's end or result still runs, a restore during
// the deal, bursts of records in one read, the hand changed under the player's finger, and
// the table left or rejoined mid-way. Each case checks what the player sees and what goes out.

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/ui/ImageView.h"
#include "seat/WinLayer.h"
#include "table/ZKSetScence.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;
using Phase = GameLifeCycle::Phase;

// A second hand, unlike the plain one and unlike any winning arrangement below.
const std::vector<uint8_t> kOtherHand = {s(2), s(2), s(4), s(5), s(6), s(7), s(7), s(8), s(9), s(10),
                                         b(1), b(1), b(3), b(4), b(4), b(6), b(7), b(8), b(9), b(10)};

// Chair `winner` wins with a peng of b2 and a run of s1 s2 s3; no xing card.
CMD_S_GameEnd won(uint16_t winner) {
    CMD_S_GameEnd end{};
    end.dwHuKind = 1;
    end.cbHuCard = s(3);
    end.wHuUser = winner;
    end.wDianPaoUser = 0xFFFF;
    // The winner gains what the two others lose: 20 against -10 and -10.
    for (uint16_t chair = 0; chair < 3; ++chair) {
        end.lScore[chair] = chair == winner ? 20 : -10;
    }
    end.cbLeftCards[0] = b(9);
    end.wLeftCount = 1;
    end.WeaveItems[0] = weave(0x20, b(2), {b(2), b(2), b(2)});
    end.WeaveItems[1] = weave(0, s(1), {s(1), s(2), s(3)});
    // Has to match the number of WeaveItems filled above.
    end.cbWeaveCount = 2;
    return end;
}

// A running game restored with `hand` in the local player's hand; chair 1 is on turn unless
// the local player must discard.
CMD_S_StatusPlay restored(const std::vector<uint8_t>& hand, bool localMustDiscard) {
    // Starts from zeros, so whatever is not set below, such as the counts of cards the hand does
    // not hold, stays 0.
    CMD_S_StatusPlay play{};
    play.wBankerUser = 1;
    play.wCurrentUser = localMustDiscard ? 0 : 1;
    play.wLastUser = 0xFFFF;
    play.cbMustOutCard = localMustDiscard ? 1 : 0;
    play.wOutCardUser = 0xFFFF;
    play.cbLeftCardCount = 19;
    for (uint8_t card : hand) {
        // The record carries the hand as one count per kind of card, not as a list. The two s2 of
        // kOtherHand raise the same entry to 2, and its 20 cards add up to 20 over the whole
        // array.
        ++play.cbCardIndex[indexOf(card)];
    }
    return play;
}

// Works on its own copy. Hands are compared sorted because the order of the sprites says nothing
// about which cards are held.
std::vector<uint8_t> sorted(std::vector<uint8_t> cards) {
    std::sort(cards.begin(), cards.end());
    return cards;
}

class LifeCycleTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers();
        roomInfo({0, 0x001, 1, 123456, 1002, 3, {}});
        dealPlainHand();
    }

    // Records the server sends one after another: they arrive in one read.
    void burst(const std::vector<std::pair<int, Bytes>>& records) {
        // No frame is run between the sends; the table gets to work on the records only after the
        // last one is on its way.
        for (const auto& [sub, body] : records) {
            server.sendToClient(200, static_cast<uint16_t>(sub), body);
        }
        run(3);
    }
    void restore(const CMD_S_StatusPlay& play) {
        // The game status, then the status record of a running game (main 100).
        server.sendToClient(100, 100, Bytes{game_cmd::kStatusPlay, 0});
        server.sendToClient(100, 101, statusPlay(play));
        run(3);
    }

    engine::Node* result() const { return table().getChildByName(ZKMJGameScence::kWinLayerName); }
    bool summaryShown() const { return table().getChildByTag(ZKMJGameScence::kMatchSummaryTag) != nullptr; }
    // Counts what has gone out so far. A test that loops over cases, or expects no further ready,
    // takes the count first and compares with it.
    std::size_t readies() const { return server.countOf(100, 2); }
    std::size_t standUps() const { return server.countOf(3, 2); }

    // The cards as drawn, against handCounts(), the cards as counted. The two are kept separately
    // and can drift apart when records interrupt an animation, which is why several tests compare
    // them.
    std::vector<uint8_t> handSprites() const {
        std::vector<uint8_t> codes;
        for (const auto& card : seat(0).m_HandCards) {
            codes.push_back(card->m_cbCardData);
        }
        return sorted(codes);
    }
    int handCount() const {
        int total = 0;
        for (uint8_t count : handCounts()) {
            total += count;
        }
        return total;
    }

    // The hand as the player sees it at rest, column by column from the left, each column's
    // cards from the bottom; or "not at rest" and what is wrong with it: a card off its place,
    // a hole under a card, two cards in one place.
    std::string handAtRest() const {
        // Sorts the cards into columns by their rounded x and into layers by their height above
        // the base line. Both maps iterate in ascending order, which gives the reading from left
        // to right and from the bottom up.
        const ZKMJPlayer& hand = seat(0);
        std::map<int, std::map<int, std::vector<uint8_t>>> columns;
        for (const auto& card : hand.m_HandCards) {
            const engine::Vec2 at = card->getPosition();
            const float layers = (at.y - hand.m_fBasePosY) / hand.m_fLayerHeight;
            const int layer = static_cast<int>(std::lround(layers));
            // A card may be off by a twentieth of a layer: 1.04 layers up counts as layer 1, 1.06
            // is off its place. Valid layers are 0 to 3, so a column holds at most four cards.
            if (std::fabs(layers - static_cast<float>(layer)) > 0.05f || layer < 0 || layer > 3) {
                return "not at rest: a card off its place";
            }
            // The innermost vector keeps both cards when two land in one place, so that the size
            // check below can see it.
            columns[static_cast<int>(std::lround(at.x))][layer].push_back(card->m_cbCardData);
        }
        std::ostringstream text;
        for (const auto& [x, layers] : columns) {
            // Counts up from the bottom within one column. With cards in layers 0 and 2, the
            // second is met while 1 is expected, which is a hole; so is a column whose lowest card
            // is not in layer 0.
            int expected = 0;
            for (const auto& [layer, cards] : layers) {
                if (layer != expected++) {
                    return "not at rest: a hole in a column";
                }
                if (cards.size() != 1) {
                    return "not at rest: two cards in one place";
                }
                // Without the cast the stream would write the card code as a character.
                text << static_cast<int>(cards.front()) << ' ';
            }
            text << "| ";
        }
        return text.str();
    }

    // Moves in two steps with a frame after each, so that the hand sees a moving finger and not a
    // jump. No frame follows the release: the caller has to run some before it looks at the
    // outcome. With a null card the drag fails the test, but the caller's code goes on.
    void drag(Card* card, engine::Vec2 to) {
        ASSERT_NE(card, nullptr);
        const engine::Vec2 from = centreOf(card);
        harness->touchDown(from);
        harness->frame();
        harness->touchMove({(from.x + to.x) / 2, (from.y + to.y) / 2});
        harness->frame();
        harness->touchMove(to);
        harness->frame();
        harness->touchUp(to);
    }
};

// Both interruptions come before the old result is up, which other tests here find 9.5 s after the
// game end. The second case ends the game that the first one started, so the order of the cases
// matters.
TEST_F(LifeCycleTest, AGameEndStillRunningEndsWithTheNextDealOrARestoredGame) {
    const struct {
        const char* what;
        double after;
        bool deal;
    } cases[] = {{"a deal 1 s after the game end", 1.0, true},
                 {"a play-status record 3 s into the game end", 3.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game(game_cmd::SUB_S_GAME_END, gameEnd(won(0)));
        runFor(c.after);
        const std::size_t readiesBefore = readies();
        if (c.deal) {
            game(game_cmd::SUB_S_GAME_START, gameStart(1, 1, kOtherHand));
        } else {
            restore(restored(kOtherHand, false));
        }
        // Watches for 12 s, which goes beyond the moment the old result would have appeared: 13 s
        // after the game end in the first case, 15 s in the second. Looking every half second also
        // catches a result or an old hand that shows up for a short time only.
        for (int halfSecond = 0; halfSecond < 24; ++halfSecond) {
            runFor(0.5);
            ASSERT_EQ(result(), nullptr) << "no old result over the new game, at " << halfSecond * 0.5 << " s";
            ASSERT_EQ(handSprites(), sorted(kOtherHand)) << "the new hand stays, at " << halfSecond * 0.5 << " s";
        }
        EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStatePlaying);
        EXPECT_EQ(seat(0).m_bHandLocked, 0);
        EXPECT_EQ(table().m_bWinLayerShow, 0);
        EXPECT_EQ(readies(), readiesBefore) << "no ready for the old game";
        EXPECT_FALSE(shown("leftCards"));
    }
}

// Here the old result is already on the screen when the new game arrives, unlike in the test
// above. It has to go at once and take its pending time-out with it.
TEST_F(LifeCycleTest, TheResultsAutomaticReadyGoesWithTheResult) {
    const struct {
        const char* what;
        bool deal;
        bool publicRoom;
    } cases[] = {{"a deal while the result is shown", true, false},
                 {"a play-status record while the result is shown, in a public room", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.publicRoom) {
            roomInfo({1, 0x001, 0, 0, 0, 0, {}});
        }
        game(game_cmd::SUB_S_GAME_END, gameEnd(won(1)));
        runFor(9.5);
        ASSERT_NE(result(), nullptr);
        // Both counts are taken with the result up, so that anything sent from here on belongs to
        // the new game.
        const std::size_t readiesBefore = readies();
        const std::size_t standUpsBefore = standUps();
        if (c.deal) {
            game(game_cmd::SUB_S_GAME_START, gameStart(1, 1, kOtherHand));
        } else {
            restore(restored(kOtherHand, false));
        }
        EXPECT_EQ(result(), nullptr);
        EXPECT_FALSE(shown("ready_btn"));
        // A time-out left over from the closed result would send its ready or stand-up in this
        // stretch, in the middle of the new game.
        runFor(10.0);
        EXPECT_EQ(readies(), readiesBefore) << "no ready inside the new game";
        EXPECT_EQ(standUps(), standUpsBefore) << "no stand-up inside the new game";
        EXPECT_EQ(table().lifeCycle().phase(), Phase::Playing);
    }
}

TEST_F(LifeCycleTest, AReadyByHandAfterTheLastResultLeadsOnToTheSummary) {
    game(game_cmd::SUB_S_GAME_END, gameEnd(won(1)));
    runFor(9.5);
    // The result has to be up before the end of the match is sent. With no result on the screen
    // the summary would open at once, and the waiting checked below would not be tested.
    ASSERT_NE(result(), nullptr);
    server.sendToClient(10, 407, peers::FakeRoomServer::privateEnd({}, {}));
    run(3);
    EXPECT_FALSE(summaryShown()) << "the summary waits for the result";
    // The ready button lies under the result's rows; the finger lands where it is.
    engine::Node* ready = node("ready_btn");
    ASSERT_NE(ready, nullptr);
    harness->tap(centreOf(ready));
    runFor(10.0);
    EXPECT_TRUE(summaryShown());
    EXPECT_EQ(readies(), 1u) << "one ready, by hand or by the time-out, never both";
    EXPECT_EQ(table().lifeCycle().phase(), Phase::Summary);
}

TEST_F(LifeCycleTest, AReconnectWhileTheResultIsUpKeepsItForTheReady) {
    game(game_cmd::SUB_S_GAME_END, gameEnd(won(1)));
    runFor(9.5);
    ASSERT_NE(result(), nullptr);
    const std::size_t readiesBefore = readies();
    // The link drops; the server, waiting for the ready, answers with a free table.
    dropAndReconnect(game_cmd::kStatusFree, statusFree(1));
    // Looked up anew after the reconnect, because the pointer checked before the drop says nothing
    // about what is on the table now.
    ASSERT_NE(result(), nullptr) << "the result stays up";
    pressResultOk();
    // Runs on well after the press, so that a second ready from the result's time-out would be
    // counted as well.
    runFor(10.0);
    EXPECT_EQ(readies(), readiesBefore + 1) << "its ready goes out once";
    EXPECT_EQ(result(), nullptr);
    EXPECT_EQ(table().lifeCycle().phase(), Phase::Free);
}

// The restore cuts into the deal after half a second. The lock that the deal puts on the hand must
// go with the deal, or the player who is on turn could not discard.
TEST_F(LifeCycleTest, ARestoreDuringTheDealLeavesTheHandFreeToPlay) {
    game(game_cmd::SUB_S_GAME_START, gameStart(1, 1, kOtherHand));
    runFor(0.5);
    restore(restored(kHand, true));
    runFor(1.0);
    EXPECT_EQ(seat(0).m_bHandLocked, 0);
    EXPECT_EQ(handSprites(), sorted(kHand));
    Card* card = handCard(s(4));
    ASSERT_NE(card, nullptr);
    // Straight up out of the hand, with x unchanged: this is how a card is discarded.
    drag(card, {centreOf(card).x, 520.0f});
    runFor(1.0);
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(sentGame(game_cmd::SUB_C_OUT_CARD).size(), 1u) << "the player's discard goes out";
    EXPECT_EQ(sentGame(game_cmd::SUB_C_OUT_CARD)[0], Bytes{s(4)});
}

// The status record is cut into the deal just as in the test above, but this one must be ignored
// as a whole. Dropping the deal for it would leave the hand half dealt and the finish message
// unsent.
TEST_F(LifeCycleTest, AStatusRecordThatDoesNotReadLeavesTheDealToFinish) {
    std::vector<uint8_t> banker21 = kHand;
    banker21.push_back(s(10));
    // The deal in SetUp may have sent its own finish message, so the test expects one more than
    // this count.
    const std::size_t finished = sentGame(game_cmd::SUB_C_DEAL_FINISHED).size();
    game(game_cmd::SUB_S_GAME_START, gameStart(0, 0, banker21));
    runFor(0.5);
    CMD_S_StatusPlay overfull = restored(kOtherHand, false);
    // Five cards of one kind spoil the record. The rest of it holds kOtherHand, which differs from
    // the dealt hand, so a record applied even in part would show in the sprites.
    overfull.cbCardIndex[indexOf(s(1))] = 5;
    restore(overfull);
    runFor(5.0);
    EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size(), finished + 1) << "the deal's own";
    EXPECT_EQ(handSprites(), sorted(banker21)) << "with the banker's 21st card";
    EXPECT_EQ(handCount(), 21);
    EXPECT_EQ(table().lifeCycle().phase(), Phase::Playing);
}

// The flying s9 belongs to the hand from before the restore. The restored hand holds one s9 of its
// own, so a late landing would show as a second s9 and as 21 cards.
TEST_F(LifeCycleTest, ACardStillFlyingInDoesNotLandOnARestoredHand) {
    game(game_cmd::SUB_S_TWO_SAO_CHUAN, twoSaoChuan(s(9), 0));
    runFor(0.1);
    restore(restored(kOtherHand, false));
    runFor(2.0);
    EXPECT_EQ(handSprites(), sorted(kOtherHand)) << "the hand is the one the server restored";
    EXPECT_EQ(handCount(), 20);
}

// Cards are taken out of the hand while the deal is still laying them out. The deal must finish
// once, the columns must close up, and the drawn cards must agree with the counts.
TEST_F(LifeCycleTest, APengOrAChiDuringTheDealLeavesTheHandWhenTheDealIsOver) {
    std::vector<uint8_t> banker21 = kHand;
    banker21.push_back(s(10));
    const struct {
        const char* what;
        int sub;
        Bytes record;
    } cases[] = {
        {"a peng of s1", game_cmd::SUB_S_USER_PENG_CARD, weaveCard(0, s(1), 0x20)},
        {"a chi of s4 with s2 s3", game_cmd::SUB_S_USER_CHI_CARD, chiCard(0, s(4), {{s(2), s(3), s(4)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t finished = sentGame(game_cmd::SUB_C_DEAL_FINISHED).size();
        game(game_cmd::SUB_S_GAME_START, gameStart(0, 0, banker21));
        // Far enough into the deal for cards to be on the table, but before it has ended.
        runFor(1.5);
        game(c.sub, c.record);
        runFor(5.0);
        EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size(), finished + 1);
        const std::string hand = handAtRest();
        EXPECT_EQ(hand.find("not at rest"), std::string::npos) << hand;
        std::vector<uint8_t> counted;
        for (uint8_t index = 0; index < kCardIndexCount; ++index) {
            // Turns the counts back into a list by adding each card as often as it is counted: a
            // count of 2 adds the card twice, a count of 0 adds nothing.
            counted.insert(counted.end(), handCounts()[index], CGameLogic::getInstance()->SwitchToCardData(index));
        }
        EXPECT_EQ(handSprites(), sorted(counted)) << "the hand shows what it counts";
        EXPECT_EQ(seat(0).m_bHandLocked, 0);
    }
}

TEST_F(LifeCycleTest, ASaoChuanCardIsTheHandsFromItsRecordOnNotFromItsLanding) {
    // The sao chuan card flies in; before it lands the server lays a peng of that card.
    game(game_cmd::SUB_S_TWO_SAO_CHUAN, twoSaoChuan(s(1), 0));
    runFor(0.1);
    game(game_cmd::SUB_S_USER_PENG_CARD, weaveCard(0, s(1), 0x20));
    runFor(2.0);
    // If the card were counted only on landing, the peng would take the s1 already in the hand and
    // one more would turn up afterwards.
    EXPECT_EQ(handCounts()[indexOf(s(1))], 0) << "the peng took every s1, the flying one too";
    EXPECT_EQ(handCard(s(1)), nullptr);
    std::vector<uint8_t> counted;
    for (uint8_t index = 0; index < kCardIndexCount; ++index) {
        counted.insert(counted.end(), handCounts()[index], CGameLogic::getInstance()->SwitchToCardData(index));
    }
    EXPECT_EQ(handSprites(), sorted(counted)) << "the hand shows what it counts";
}

// With all records in one read, the card in the centre can change before an animation has drawn
// it. The cards s5, b7 and s9 are all different, so a flight showing the wrong one is noticed.
TEST_F(LifeCycleTest, ADiscardAndItsPassInOneReadShowThePassedCardAndOneDraw) {
    auto* bigCard = ui::findChild<ui::ImageView>(table().m_pCardInfo, "bigCard");
    ASSERT_NE(bigCard, nullptr);
    // Goes from card code to index to picture name, the same name the image views report.
    const auto largeFace = [](uint8_t card) {
        CGameLogic* logic = CGameLogic::getInstance();
        return logic->getCardNameByIndex(logic->SwitchToCardIndex(card), CARD_SIZE_LARGE);
    };
    const auto flightsFromTheStock = [this] {
        int backs = 0;
        for (engine::Node* child : table().m_pCardInfo->getChildren()) {
            backs += child->getName() == "bigCardBack" ? 1 : 0;
        }
        // With one card on its way from the stock there are two nodes of this name, which gives 1.
        return backs - 1;  // the stock's own back
    };
    const struct {
        const char* what;
        bool withDraw;
    } cases[] = {{"discard, pass and the next draw", true}, {"discard and pass", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A card in the centre before: the one the flight must not show.
        game(game_cmd::SUB_S_PUT_CARD, putCard(s(5), 1, 1));
        runFor(1.0);
        std::vector<std::pair<int, Bytes>> records = {{game_cmd::SUB_S_SEND_CARD, sendCard(2, b(7))},
                                                      {game_cmd::SUB_S_OUT_FOUL_CARD, outFoulCard(2, b(7))}};
        if (c.withDraw) {
            records.push_back({game_cmd::SUB_S_PUT_CARD, putCard(s(9), 0, 1)});
        }
        burst(records);
        // Looked up right after the burst, while the copy is still flying to the seat.
        auto* passed = dynamic_cast<ui::ImageView*>(seat(2).m_pSeatNode->getChildByName("bigCardClone"));
        ASSERT_NE(passed, nullptr) << "the passed card flies to chair 2's passed cards";
        EXPECT_EQ(passed->getImageName(), largeFace(b(7)));
        // Early enough to catch the draw in flight. The centre is checked a second later, when it
        // must show the drawn s9 or nothing.
        runFor(0.15);
        EXPECT_EQ(flightsFromTheStock(), c.withDraw ? 1 : 0);
        runFor(1.0);
        if (c.withDraw) {
            EXPECT_TRUE(bigCard->isVisible());
            EXPECT_EQ(bigCard->getImageName(), largeFace(s(9)));
        } else {
            EXPECT_FALSE(bigCard->isVisible()) << "the passed card has left the centre";
        }
    }
}

// The sao chuan card has an animation of its own, and its end must not be taken for the end of the
// deal: the hand would be unlocked and the finish message sent while cards are still being laid
// out.
TEST_F(LifeCycleTest, ASecondSaoChuanCardDuringTheDealWaitsForIt) {
    std::vector<uint8_t> banker21 = kHand;
    banker21.push_back(s(10));
    const struct {
        const char* what;
        uint16_t banker;
        std::vector<uint8_t> dealt;
    } cases[] = {{"the banker's 21 cards", 0, banker21}, {"20 cards", 1, kHand}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t finished = sentGame(game_cmd::SUB_C_DEAL_FINISHED).size();
        game(game_cmd::SUB_S_GAME_START, gameStart(c.banker, c.banker, c.dealt));
        runFor(0.5);
        game(game_cmd::SUB_S_TWO_SAO_CHUAN, twoSaoChuan(s(9), 0));
        runFor(0.5);
        EXPECT_EQ(seat(0).m_bHandLocked, 1) << "cards are still fading in";
        runFor(0.4);
        // Now 1.4 s into the deal and 0.9 s after the sao chuan record. A finish message at this
        // point would have been set off by the extra card.
        EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size(), finished) << "the deal is not over";
        runFor(5.0);
        EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size(), finished + 1);
        // The extra card comes on top of the dealt ones: 22 cards for the banker's hand and 21 for
        // the other.
        std::vector<uint8_t> expected = c.dealt;
        expected.push_back(s(9));
        EXPECT_EQ(handSprites(), sorted(expected)) << "the deal's own last card and the sao chuan card";
        EXPECT_EQ(handCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(seat(0).m_bHandLocked, 0);
    }
}

TEST_F(LifeCycleTest, TheServerTakingTheCardsUnderTheDraggedOneLeavesTheHandTidy) {
    // The plain hand lays out a column b2 b2 s2: the player lifts the s2 on top, and an
    // automatic wei takes the two b2 from under it.
    Card* top = handCard(s(2));
    ASSERT_NE(top, nullptr);
    const engine::Vec2 from = centreOf(top);
    harness->touchDown(from);
    harness->frame();
    harness->touchMove({from.x + 40.0f, from.y + 60.0f});
    harness->frame();
    // Makes sure the card is really held before the record arrives; otherwise the test would cover
    // a plain wei with no finger on the hand.
    ASSERT_EQ(seat(0).m_pTouchCard, top);
    game(game_cmd::SUB_S_USER_WEI_CARD, weaveCard(0, b(2), 0x04));
    // The drag goes on after the record, so the touch code has to cope with a column that changed
    // beneath the held card.
    harness->touchMove({from.x + 80.0f, from.y + 20.0f});
    harness->frame();
    harness->touchUp({from.x + 80.0f, from.y + 20.0f});
    runFor(1.0);
    const std::string hand = handAtRest();
    EXPECT_EQ(hand.find("not at rest"), std::string::npos) << hand;
    // Two of the 20 cards went into the wei. The dragged s2 must be among the 18 that are left,
    // back in a column.
    EXPECT_EQ(seat(0).m_HandCards.size(), 18u);
    EXPECT_EQ(handCount(), 18);
    EXPECT_EQ(seat(0).m_bHandLocked, 0);
    EXPECT_EQ(seat(0).m_bTouching, 0);
}

TEST_F(LifeCycleTest, LeavingTheTableWhileTalkingStopsTheRecorderAndBringsTheSoundBack) {
    engine::Node* talk = node("btnYuYin");
    ASSERT_NE(talk, nullptr);
    harness->touchDown(centreOf(talk));
    runFor(0.5);
    ASSERT_TRUE(javaBridge.isRecording());
    // Talking mutes the effects. Checking this first shows that the volume compared below was
    // really brought back.
    ASSERT_EQ(engine::AudioPlayer::getInstance()->effectsVolume(), 0.0f);
    // The room server closes the room for the player: the table goes back to the lobby.
    server.sendToClient(4, 101, Bytes{'b', 'y', 'e'});
    // The lobby building its root node is the sign that the table has been left.
    ASSERT_TRUE(runUntil([this] { return lobby.rootsMade > 0; }));
    run(5);
    EXPECT_FALSE(javaBridge.isRecording());
    // The volume has to return to the player's stored setting, not to some fixed value.
    const float effect = engine::SettingsStore::getInstance()->getFloat(ZKSetScence::kEffectKey, 0.0f);
    EXPECT_EQ(engine::AudioPlayer::getInstance()->effectsVolume(), effect);
    harness->touchUp(centreOf(talk));
}

TEST_F(LifeCycleTest, TheTurnTimerStaysHiddenOnceTheGameIsOver) {
    engine::ProgressTimer* timer = table().m_pTurnTimer;
    ASSERT_NE(timer, nullptr);
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(1, 1));
    // Shows that a turn record does make the timer visible during a game, so that its staying
    // hidden later means something.
    EXPECT_TRUE(timer->isVisible());
    game(game_cmd::SUB_S_GAME_END, gameEnd(won(1)));
    EXPECT_FALSE(timer->isVisible());
    // A turn record of the game that has ended, the result, its time-out and the free table
    // after it.
    game(game_cmd::SUB_S_PUT_CARD, putCard(s(9), 1, 1));
    EXPECT_FALSE(timer->isVisible());
    for (int second = 0; second < 40; ++second) {
        runFor(1.0);
        ASSERT_FALSE(timer->isVisible()) << "at " << second << " s";
        // Sent after the check of this second, so the next pass, at 21 s, is the first to see its
        // effect.
        if (second == 20) {
            game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(1, 1));
        }
    }
}

// A player who rejoins a running game has seen no deal in this run of the app.
class RejoinTest : public TableFixture {};

TEST_F(RejoinTest, ADrawFaceDownShowsBeforeAnyDealOfTheRun) {
    // The running game is passed in while the players are seated, and no deal comes before it.
    // Whatever the drawing of a card needs must therefore exist without a deal having prepared it.
    seatPlayers(0, game_cmd::kStatusPlay, statusPlay(restored(kHand, false)));
    game(game_cmd::SUB_S_PUT_CARD, putCard(b(3), 1, 0));
    // Short enough to find the back while the card is still turning; a second later the turned
    // card has to be in its place.
    runFor(0.2);
    engine::Node* centre = table().m_pCardInfo;
    EXPECT_NE(centre->getChildByName("hideCardBack"), nullptr) << "the card turns over in the centre";
    runFor(1.0);
    EXPECT_NE(centre->getChildByName("hideCard"), nullptr) << "and stays there face down";
}

}  // namespace
