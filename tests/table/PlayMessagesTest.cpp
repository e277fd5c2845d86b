// The game messages during play, delivered over TCP: the deal, every action message, what each
// changes at the table, what it sends back, and the records that are dropped.

#include <tuple>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/ui/ImageView.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// The banker's 21 cards: the plain hand and one more.
std::vector<uint8_t> hand21() {
    // The order matters: the extra card goes in as the 21st byte, which the table keeps apart from
    // the hand, so a deal of these 21 cards still counts 20 in hand.
    std::vector<uint8_t> cards = kHand;
    cards.push_back(s(10));
    return cards;
}

// Most cases here call deal() first and then feed single messages through game(). Where a message
// must be dropped, a state() taken just before it is compared with one taken just after.
class PlayTest : public TableFixture {
protected:
    // Seated at chair 0 with a dealt game; the deal animation has run out.
    void deal(uint16_t banker = 1, std::vector<uint8_t> cards = kHand) {
        // The seats must be taken before the game start arrives. The 4 s outlast the deal
        // animation: by then the client has sent its one deal-finished message, so later counts of
        // sent messages are not disturbed by it.
        seatPlayers();
        game(game_cmd::SUB_S_GAME_START, gameStart(banker, banker, cards));
        runFor(4.0);
    }

    // What a dropped message must leave as it was.
    using State = std::tuple<int, int, uint8_t, uint16_t, uint32_t, int, std::array<uint8_t, 20>,
                             bool, uint8_t, std::size_t>;
    // One tuple lets a single EXPECT_EQ cover the turn, the centre card, the offer, the stock and
    // the hand. The last value counts what the server has received, so a dropped message that
    // still caused an answer shows up too. That count grows during a test, so take the state
    // afresh before each message.
    State state() const {
        const ZKMJGameScence& t = table();
        return {t.m_iGameState, t.m_wCurrentUser, t.m_bOutCardData, t.m_wOutCardUser, t.m_dwActionMask,
                t.m_iLeftCardCount, handCounts(), shown("optNode"), seat(0).m_bCanOutCard,
                server.received().size()};
    }
};

// Both sides of the deal run in one test: a banker at another chair with 20 cards known here, then
// the local player as banker with 21. The second round starts from a table that was left, not from
// a new fixture.
TEST_F(PlayTest, TheDealFillsTheHandAndHandsOverOnce) {
    struct Case {
        uint16_t banker;
        std::vector<uint8_t> cards;
    } cases[] = {{1, kHand}, {0, hand21()}};
    for (const Case& c : cases) {
        SCOPED_TRACE("banker " + std::to_string(c.banker));
        seatPlayers();
        // sentGame() still holds the message of the first round, so the check below is on the
        // difference and not on the total.
        const std::size_t finishedBefore = sentGame(game_cmd::SUB_C_DEAL_FINISHED).size();
        game(game_cmd::SUB_S_GAME_START, gameStart(c.banker, c.banker, c.cards, {7, 8, 9}));
        EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStatePlaying);
        // The deck has 20 kinds of card, four of each. From these 80, three hands of 20 and the
        // banker's extra card are dealt: 80 - 60 - 1 = 19.
        EXPECT_EQ(table().m_iLeftCardCount, 19);
        EXPECT_EQ(table().m_wBankerUser, c.banker);
        EXPECT_EQ(table().m_isFirstGame, 0);
        int cards = 0;
        for (uint8_t count : handCounts()) {
            cards += count;
        }
        // A 0 in the 21st byte is no card; the banker's 21st card stays apart from the hand.
        EXPECT_EQ(cards, 20);
        // The start bytes go by chair: of {7, 8, 9}, chair 1 gets 8.
        EXPECT_EQ(table().getPlayerByChairID(1)->m_cbStartByte, 8);
        runFor(3.1);
        if (c.banker != 0) {
            // 0.7 s after the deal another banker's extra card turns up on his seat, face down.
            engine::Node* seatNode = table().getPlayerByChairID(c.banker)->m_pSeatNode;
            // The cast gives null both when no child has the name and when the child is no image,
            // so one assertion covers both.
            auto* extra = dynamic_cast<ui::ImageView*>(seatNode->getChildByName("lastCardClone"));
            ASSERT_NE(extra, nullptr);
            EXPECT_TRUE(extra->isVisible());
            EXPECT_EQ(extra->getImageName(), "bigCardBack.png");
        }
        // Together with the 3.1 s above this makes 4.0 s, the time deal() waits as well.
        runFor(0.9);
        EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size() - finishedBefore, 1u);
        // The banker's seat shows the dang-di picture after the deal.
        EXPECT_TRUE(table().getPlayerByChairID(c.banker)->m_pBankerImg->isVisible());
        // Leaving the table and running two frames clears the way for the next round to seat the
        // players again.
        table().ExitGame();
        run(2);
    }
}

TEST_F(PlayTest, ADealtTableCapture) {
    seatPlayers();
    roomInfo({0, 0x001 | 0x010 | 0x004 | 0x040, 3, 123456, 1002, 10, {}});
    game(game_cmd::SUB_S_GAME_START, gameStart(0, 0, hand21()));
    runFor(4.0);
    runFor(2.0);  // the top message of the head poll has gone again
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1));
    runFor(0.5);
    ASSERT_TRUE(harness->capturePng(capturePath("table-dealt.png")));

    // What the player reads there: the room line,
    engine::Node* room = table().m_pRoomInfo;
    EXPECT_TRUE(shown("roomInfo"));
    EXPECT_EQ(text(room, "id"), "123456");
    EXPECT_EQ(text(room, "ju"), "3/10");
    EXPECT_EQ(text(room, "huType"), ui::scriptText("HuType_10"));
    EXPECT_EQ(text(room, "zimoType"), ui::scriptText("zimoDouble"));
    EXPECT_EQ(text(room, "ziType"), ui::scriptText("ZiType_3"));
    EXPECT_EQ(text(room, "fanXingType"), ui::scriptText("upLetter") + ui::scriptText("XingChater"));
    // the banker's 21 cards face up in the columns of the deal, each bottom to top,
    const std::vector<std::vector<uint8_t>> columns = {
        {b(1), s(1), s(1)}, {b(2), b(2), s(2)}, {b(3), s(3), s(3)},       {s(4), s(5), s(6)},
        {b(7), b(8), b(9)}, {b(10), s(10)},     {s(7), s(8), b(4), b(5)},
    };
    EXPECT_EQ(handColumns(), columns);
    for (const auto& card : seat(0).m_HandCards) {
        EXPECT_TRUE(utility::isNodeVisible(card.get())) << "card " << int(card->m_cbCardData);
    }
    // the cards left in the centre with no card on the table yet, and the hint to discard,
    EXPECT_TRUE(shown("cardInfo"));
    EXPECT_EQ(text(table().m_pCardInfo, "num"), "19");
    EXPECT_FALSE(shown("bigCard"));
    EXPECT_TRUE(shown("TipsNode"));
    // no offer, no ready, no invitation and no quit in a game: dismiss and settings remain,
    for (const char* hidden : {"optNode", "ready_btn", "invite_btn", "btnQuit"}) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    EXPECT_TRUE(shown("btnDismiss"));
    EXPECT_TRUE(shown("setting"));
    // and the three players by name, the banker's mark on his own seat, the owner's on chair 1.
    const char* names[] = {"自己", "东邪", "西毒"};
    for (int view = 0; view < 3; ++view) {
        SCOPED_TRACE("view " + std::to_string(view));
        EXPECT_EQ(seat(view).m_pNameTxt->getString(), names[view]);
        EXPECT_EQ(utility::isNodeVisible(seat(view).m_pBankerImg), view == 0);
        engine::Node* owner = seat(view).m_pHeadNode->getChildByName("imgFangzhu");
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(utility::isNodeVisible(owner), view == 1);
    }
}

TEST_F(PlayTest, RecordsOfAnotherSizeChangeNothing) {
    deal();
    // A discard from chair 1 gives the state a centre card and its owner, so a record wrongly
    // taken would have something to overwrite.
    game(game_cmd::SUB_S_SEND_CARD, sendCard(1, s(9)));
    // The fields of these bodies are in range, which leaves the length as the one reason to drop
    // them.
    const std::pair<int, Bytes> messages[] = {
        {game_cmd::SUB_S_USER_TI_CARD, tiCard(0, s(1), 3, 0, 0)},
        {game_cmd::SUB_S_USER_PAO_CARD, paoCard(0, s(1), 3)},
        {game_cmd::SUB_S_USER_WEI_CARD, weaveCard(0, s(1), 0x04)},
        {game_cmd::SUB_S_USER_PENG_CARD, weaveCard(0, s(1), 0x20)},
        {game_cmd::SUB_S_USER_CHI_CARD, chiCard(0, s(9), {{s(7), s(8), s(9)}})},
        {game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(s(9), 0x20)},
        {game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1)},
        {game_cmd::SUB_S_SEND_CARD, sendCard(0, s(1))},
        {game_cmd::SUB_S_PUT_CARD, putCard(s(2), 0, 1)},
        {game_cmd::SUB_S_OUT_FOUL_CARD, outFoulCard(0, s(2))},
        {game_cmd::SUB_S_TWO_SAO_CHUAN, twoSaoChuan(s(2), 0)},
        {game_cmd::SUB_S_UPDATE_SCORE, updateScore(1, 2, 3)},
        {game_cmd::SUB_S_UPDATE_DATA, updateData(CMD_S_UpdateData{{5, 6, 7}})},
        {game_cmd::SUB_S_GAME_START, gameStart(0, 0, hand21())},
    };
    for (const auto& [sub, body] : messages) {
        for (const Bytes& wrong : {shorter(body), longer(body)}) {
            const State before = state();
            // This label is not part of state(), so it is compared on its own.
            const std::string fanxing = text("textFanxing");
            game(sub, wrong);
            EXPECT_EQ(state(), before) << "sub " << sub << " of " << wrong.size() << " bytes";
            EXPECT_EQ(text("textFanxing"), fanxing) << "sub " << sub;
        }
    }
    // 111 is no message of the table.
    const State before = state();
    game(111, Bytes(7, 1));
    EXPECT_EQ(state(), before);
    // The update record above carries 5 as its first total. A 0 here shows that neither its
    // shortened nor its lengthened form was stored.
    EXPECT_EQ(table().m_pUpdateData[0], 0);
}

TEST_F(PlayTest, FieldsOutOfRangeDropTheMessage) {
    deal();
    game(game_cmd::SUB_S_SEND_CARD, sendCard(1, s(9)));
    // Each row breaks one rule: a chair beyond 0 to 2, a value that is no card, a chi with no
    // group or with four, or a hand with five b(1) where the deck holds four.
    const std::pair<int, Bytes> messages[] = {
        {game_cmd::SUB_S_USER_TI_CARD, tiCard(3, s(1), 3, 0, 0)},
        {game_cmd::SUB_S_USER_PAO_CARD, paoCard(0, 0x1B, 3)},
        {game_cmd::SUB_S_USER_WEI_CARD, weaveCard(0xFFFF, s(1), 0x04)},
        {game_cmd::SUB_S_USER_PENG_CARD, weaveCard(0, 0, 0x20)},
        {game_cmd::SUB_S_USER_CHI_CARD, chiCard(0, s(9), {})},
        {game_cmd::SUB_S_USER_CHI_CARD, chiCard(0, s(9), {{s(7), s(8), s(9)}, {s(7), s(8), s(9)},
                                                           {s(7), s(8), s(9)}, {s(7), s(8), s(9)}})},
        {game_cmd::SUB_S_USER_CHI_CARD, chiCard(0, s(9), {{s(7), 0x0B, s(9)}})},
        {game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(5, 1)},
        {game_cmd::SUB_S_SEND_CARD, sendCard(0, 0x2A)},
        {game_cmd::SUB_S_PUT_CARD, putCard(s(2), 3, 1)},
        {game_cmd::SUB_S_OUT_FOUL_CARD, outFoulCard(0, 0)},
        {game_cmd::SUB_S_TWO_SAO_CHUAN, twoSaoChuan(s(2), 3)},
        {game_cmd::SUB_S_GAME_START, gameStart(3, 0, hand21())},
        {game_cmd::SUB_S_GAME_START, gameStart(0, 0, {b(1), b(1), b(1), b(1), b(1), s(2), s(3)})},
    };
    for (const auto& [sub, body] : messages) {
        // A chi record of four groups is one byte too long: refused by its size as well.
        const State before = state();
        game(sub, body);
        EXPECT_EQ(state(), before) << "sub " << sub;
    }
}

TEST_F(PlayTest, AGameStartOfTheWrongSizeRunsOnlyItsFirstSteps) {
    seatPlayers();
    ASSERT_EQ(table().m_isFirstGame, 1);
    auto* fanxing = ui::findWidget<ui::Text>(root(), "textFanxing");
    ASSERT_NE(fanxing, nullptr);
    fanxing->setString("3 xing");
    game(game_cmd::SUB_S_GAME_START, shorter(gameStart(0, 0, hand21())));
    EXPECT_EQ(table().m_isFirstGame, 0) << "a game has started, broken record or not";
    EXPECT_EQ(text("textFanxing"), "");
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStateFree) << "nothing of the deal itself";
    EXPECT_TRUE(seat(0).m_HandCards.empty());
    EXPECT_TRUE(sentGame(game_cmd::SUB_C_DEAL_FINISHED).empty());
    // The dismiss button now asks for a vote instead of the quit question.
    click("btnDismiss");
    EXPECT_FALSE(utility::isNodeVisible(table().m_pQuitLayer));
    EXPECT_TRUE(utility::isNodeVisible(table().m_pDismissLayer));
}

TEST_F(PlayTest, ADealWithNoCurrentChairAndADrawMaskedForOthersAreShown) {
    seatPlayers();
    game(game_cmd::SUB_S_GAME_START, gameStart(1, 0xFFFF, kHand));
    runFor(4.0);
    EXPECT_EQ(seat(0).m_HandCards.size(), 20u) << "the deal runs";
    EXPECT_EQ(table().m_wCurrentUser, 0xFFFF);
    EXPECT_FALSE(utility::isNodeVisible(table().m_pDirection)) << "no turn to point at yet";
    // A card drawn face down for chair 1 comes masked, as no card.
    game(game_cmd::SUB_S_PUT_CARD, putCard(0, 1, 0));
    EXPECT_EQ(table().m_iLeftCardCount, 18);
    EXPECT_EQ(table().m_wCurrentUser, 1);
    EXPECT_EQ(table().m_bOutCardData, 0);
    auto* back = dynamic_cast<ui::ImageView*>(table().m_pCardInfo->getChildByName("hideCardBack"));
    ASSERT_NE(back, nullptr) << "its back turns over in the centre";
    runFor(1.0);
    auto* hidden = dynamic_cast<ui::ImageView*>(table().m_pCardInfo->getChildByName("hideCard"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->getImageName(), "bigCardBack.png") << "and it stays face down";
}

TEST_F(PlayTest, TheTurnWithoutADiscardSendsContinueAfterThreeSecondsUnlessItGoesStale) {
    deal();
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(1, 0));
    runFor(4.0);
    EXPECT_TRUE(sentGame(game_cmd::SUB_C_CONTINUE_CARD).empty()) << "another chair's turn";

    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 0));
    // 2.9 s and then 0.2 s close in on the 3 s from both sides: nothing at 2.9 s, one message at
    // 3.1 s.
    runFor(2.9);
    EXPECT_TRUE(sentGame(game_cmd::SUB_C_CONTINUE_CARD).empty());
    runFor(0.2);
    EXPECT_EQ(sentGame(game_cmd::SUB_C_CONTINUE_CARD).size(), 1u);
    EXPECT_TRUE(sentGame(game_cmd::SUB_C_CONTINUE_CARD)[0].empty());

    // The turn moves on before the 3 s are over: the continue is stale and never goes out.
    const struct {
        int sub;
        Bytes body;
    } nextTurns[] = {
        {game_cmd::SUB_S_PUT_CARD, putCard(s(4), 1, 1)},
        {game_cmd::SUB_S_USER_PENG_CARD, weaveCard(2, s(4), 0x20)},
        {game_cmd::SUB_S_SEND_CARD, sendCard(2, s(5))},
        {game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(s(5), 0)},
        {game_cmd::SUB_S_GAME_END, gameEnd(CMD_S_GameEnd{})},
    };
    // Each round opens a new wait and replaces it after 1 s. The further 3 s reach 4 s after the
    // notify, well past the due time, so a stale continue would raise the total above the 1 left
    // from the first part. Even an operate notify with mask 0 ends the wait.
    for (const auto& next : nextTurns) {
        game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 0));
        runFor(1.0);
        game(next.sub, next.body);
        runFor(3.0);
        EXPECT_EQ(sentGame(game_cmd::SUB_C_CONTINUE_CARD).size(), 1u) << "after sub " << next.sub;
    }
}

TEST_F(PlayTest, AKanLeavesTheTurnTheCentreCardAndTheOfferAlone) {
    deal();
    game(game_cmd::SUB_S_SEND_CARD, sendCard(1, s(9)));
    game(game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(s(9), 0x20));
    const int current = table().m_wCurrentUser;
    // Kan and wei arrive under the same message number; the weave kind in the record, 0x10000 or
    // 0x04, decides whether the turn moves.
    game(game_cmd::SUB_S_USER_WEI_CARD, weaveCard(2, s(6), 0x10000));
    EXPECT_EQ(table().m_wCurrentUser, current);
    EXPECT_EQ(table().m_bOutCardData, s(9));
    EXPECT_EQ(table().m_dwActionMask, 0x20u);
    EXPECT_TRUE(shown("optNode"));

    // A wei takes the turn: the acting chair is current and the offer is gone.
    game(game_cmd::SUB_S_USER_WEI_CARD, weaveCard(2, s(9), 0x04));
    EXPECT_EQ(table().m_wCurrentUser, 2);
    EXPECT_EQ(table().m_bOutCardData, 0);
    EXPECT_EQ(table().m_dwActionMask, 0u);
    EXPECT_FALSE(shown("optNode"));
}

TEST_F(PlayTest, TheLocalChiTakesEveryGroupCardButTheEatenOneFromTheHand) {
    // The hand holds two s(3) and three b(3), just what the two chi groups need besides the eaten
    // card.
    deal(1, {s(3), s(3), b(3), b(3), b(3), s(1), s(2), s(4), s(5), s(6), s(7), s(8), s(9), s(10),
             b(1), b(2), b(4), b(5), b(6), b(7)});
    game(game_cmd::SUB_S_SEND_CARD, sendCard(1, s(3)));
    auto counts = handCounts();
    // The groups hold three s(3) and three b(3) in all. One s(3) is the discard of chair 1, so the
    // hand gives two s(3) and three b(3), and both counts fall to 0.
    game(game_cmd::SUB_S_USER_CHI_CARD, chiCard(0, s(3), {{s(3), s(3), b(3)}, {s(3), b(3), b(3)}}));
    // The seat takes the cards out of its display; its counts follow.
    counts[indexOf(s(3))] -= 2;
    counts[indexOf(b(3))] -= 3;
    EXPECT_EQ(handCounts(), counts);
    EXPECT_EQ(table().m_wCurrentUser, 0);
    const auto& played = engine::AudioPlayer::getInstance()->events();
    bool chiVoice = false;
    // The voice is looked for among all sounds logged so far, by a part of its file name, so its
    // place among other sounds does not matter.
    for (const engine::AudioEvent& event : played) {
        chiVoice = chiVoice || event.file.find("chi") != std::string::npos;
    }
    EXPECT_TRUE(chiVoice);
}

TEST_F(PlayTest, DiscardsAndDrawsMoveTheCentreCardAndTheStock) {
    deal();
    const auto counts = handCounts();
    game(game_cmd::SUB_S_SEND_CARD, sendCard(2, s(9)));
    EXPECT_EQ(handCounts(), counts) << "another player's discard";
    EXPECT_EQ(table().m_bOutCardData, s(9));
    EXPECT_EQ(table().m_wOutCardUser, 2);
    EXPECT_EQ(table().m_bCardFromStock, 0);

    // The last argument says whether the card is turned up. Face down, it leaves the centre empty,
    // but the stock still goes from 19 to 18 and the turn passes to chair 1.
    game(game_cmd::SUB_S_PUT_CARD, putCard(s(4), 1, 0));
    EXPECT_EQ(table().m_iLeftCardCount, 18) << "a card drawn face down counts too";
    EXPECT_EQ(table().m_bOutCardData, 0);
    EXPECT_EQ(table().m_wCurrentUser, 1);
    game(game_cmd::SUB_S_PUT_CARD, putCard(s(5), 2, 1));
    EXPECT_EQ(table().m_iLeftCardCount, 17);
    EXPECT_EQ(table().m_bOutCardData, s(5));
    EXPECT_EQ(table().m_bCardFromStock, 1);
    EXPECT_EQ(text(table().m_pCardInfo, "num"), "17");
    // A server that turns more cards than the stock holds leaves the count at none.
    for (int turned = 0; turned < 18; ++turned) {
        server.sendToClient(200, game_cmd::SUB_S_PUT_CARD, putCard(s(5), 2, 1));
    }
    run(3);
    EXPECT_EQ(table().m_iLeftCardCount, 0);
    EXPECT_EQ(text(table().m_pCardInfo, "num"), "0");

    // The local player's own discard leaves his hand counts.
    game(game_cmd::SUB_S_SEND_CARD, sendCard(0, s(1)));
    auto after = counts;
    // kHand must hold an s(1) for this: the counts are unsigned bytes, and taking one from 0 would
    // give 255.
    --after[indexOf(s(1))];
    EXPECT_EQ(handCounts(), after);
}

TEST_F(PlayTest, ScoresTotalsPassedCardsAndTheSecondSaoChuanCard) {
    deal();
    game(game_cmd::SUB_S_UPDATE_SCORE, updateScore(10, -4, -6));
    EXPECT_EQ(table().getPlayerByChairID(1)->m_lScore, -4);
    CMD_S_UpdateData totals{{30, -10, -20}, {1, 0, 0}};
    game(game_cmd::SUB_S_UPDATE_DATA, updateData(totals));
    EXPECT_EQ(text(table().getPlayerByChairID(1)->getPlayerNode(), "totalScore"), "1990")
        << "the seat shows the match total over its base of 2000";
    EXPECT_EQ(table().m_pUpdateData[0], 30);
    EXPECT_EQ(table().m_pUpdateData[12], 1);

    game(game_cmd::SUB_S_PUT_CARD, putCard(s(9), 1, 1));
    game(game_cmd::SUB_S_OUT_FOUL_CARD, outFoulCard(1, s(9)));
    EXPECT_EQ(table().getPlayerByChairID(1)->m_FoulCards, std::vector<uint8_t>{s(9)});
    for (int view = 0; view < 3; ++view) {
        EXPECT_TRUE(seat(view).isWeiFoul(s(9))) << "view " << view;
    }

    // The second sao chuan card flies in and joins the local hand.
    auto counts = handCounts();
    ASSERT_EQ(handCard(b(6)), nullptr);
    game(game_cmd::SUB_S_TWO_SAO_CHUAN, twoSaoChuan(b(6), 0));
    runFor(2.0);
    ++counts[indexOf(b(6))];
    EXPECT_EQ(handCounts(), counts);
    ASSERT_NE(handCard(b(6)), nullptr);
    EXPECT_TRUE(utility::isNodeVisible(handCard(b(6))));
    EXPECT_EQ(seat(0).m_HandCards.size(), kHand.size() + 1);
}

TEST_F(PlayTest, ATiOrPaoTakesTheTurnAsItsRecordSaysAndARepeatedOneOnlyClearsTheCentreCard) {
    deal();
    struct Case {
        const char* what;
        int sub;
        Bytes record;
        bool takesTurn;   // the acting chair is current, no offer is left open
        int weaves;       // the acting seat's weaves afterwards
    } cases[] = {
        {"chair 1's ti that takes the turn", game_cmd::SUB_S_USER_TI_CARD, tiCard(1, s(9), 0, 0, 0), true, 1},
        {"chair 2's ti that leaves it", game_cmd::SUB_S_USER_TI_CARD, tiCard(2, s(8), 0, 1, 0), false, 1},
        {"chair 1's ti of s9 again", game_cmd::SUB_S_USER_TI_CARD, tiCard(1, s(9), 0, 0, 0), false, 1},
        {"chair 2's pao", game_cmd::SUB_S_USER_PAO_CARD, paoCard(2, s(7), 0), true, 2},
        {"chair 2's pao of s7 again", game_cmd::SUB_S_USER_PAO_CARD, paoCard(2, s(7), 0), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Chair 2 discards, the local player is offered a peng of it.
        game(game_cmd::SUB_S_SEND_CARD, sendCard(2, b(9)));
        game(game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(b(9), 0x20));
        const int current = table().m_wCurrentUser;
        const uint16_t acting = framework::ByteReader(c.record.data(), 2).u16();
        game(c.sub, c.record);
        EXPECT_EQ(table().getPlayerByChairID(acting)->m_cbWeaveCount, c.weaves);
        if (c.takesTurn) {
            EXPECT_EQ(table().m_wCurrentUser, acting);
            EXPECT_EQ(table().m_bOutCardData, 0);
            EXPECT_EQ(table().m_dwActionMask, 0u);
            EXPECT_FALSE(shown("optNode"));
        } else {
            EXPECT_EQ(table().m_wCurrentUser, current);
            EXPECT_EQ(table().m_dwActionMask, 0x20u) << "the offer is still open";
            EXPECT_TRUE(shown("optNode"));
        }
    }
    // A repeated weave changes nothing but the centre card.
    game(game_cmd::SUB_S_SEND_CARD, sendCard(2, b(9)));
    game(game_cmd::SUB_S_USER_TI_CARD, tiCard(1, s(9), 0, 0, 0));
    EXPECT_EQ(table().m_bOutCardData, 0);
    EXPECT_EQ(table().m_wOutCardUser, 2);
    // The ti's own picture pops on the acting seat.
    game(game_cmd::SUB_S_USER_TI_CARD, tiCard(2, s(10), 0, 1, 0));
    ASSERT_TRUE(table().getPlayerByChairID(2)->m_pAnimationSp->isVisible());
    EXPECT_EQ(table().getPlayerByChairID(2)->m_pAnimationSp->getPictureName(), "kv_game_res/saoChuan.png");
}

}  // namespace
