// The table rebuilt from the game-status record: at the first seating, and after the room
// connection dropped and came back.

#include "platform/engine/AudioPlayer.h"
#include "platform/framework/LoadingOverlay.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// Turns a list of cards into one count per card index, the form that cbCardIndex holds. A repeated
// card raises its slot again, so two s(1) in the list leave 2 at indexOf(s(1)). The slot is not
// range-checked, so each code passed in must map to an index below 20.
std::array<uint8_t, 20> countsOf(const std::vector<uint8_t>& cards) {
    std::array<uint8_t, 20> counts{};
    for (uint8_t card : cards) {
        ++counts[indexOf(card)];
    }
    return counts;
}

// A game in its middle: chair 1 has a peng of b2 and a wei; chair 2 passed s9 (and chair 1
// three b6); it is the local player's turn to discard, with s5 on the table from chair 2.
CMD_S_StatusPlay runningGame() {
    // The braces clear the fields that are not set below, dwActionMask among them, so a test has
    // to change just the fields it is about.
    CMD_S_StatusPlay play{};
    play.wBankerUser = 1;
    play.wCurrentUser = 0;
    play.wLastUser = 2;
    // With 1 the restored turn waits for the player's discard; with 0 the client sends a continue
    // by itself after a delay.
    play.cbMustOutCard = 1;
    play.wOutCardUser = 2;
    play.cbOutCardData = s(5);
    play.cbLeftCardCount = 12;
    // Fourteen cards, with s(1) and s(3) held twice. The tests recognise a restored hand by this
    // size, since the plain deal leaves 20 cards.
    const auto hand = countsOf({s(1), s(1), s(2), s(3), s(3), s(4), s(6), s(7), b(1), b(3), b(4), b(7), b(8), b(9)});
    std::copy(hand.begin(), hand.end(), play.cbCardIndex);
    play.cbFoulCardIndex[2][indexOf(s(9))] = 1;
    play.cbFoulCardIndex[1][indexOf(b(6))] = 3;
    play.cbWeaveCount[1] = 2;
    play.WeaveItemArray[1][0] = weave(0x20, b(2), {b(2), b(2), b(2)});
    play.WeaveItemArray[1][1] = weave(0x04, s(10), {s(10), s(10), s(10)});
    // Marks an offer as already answered: even with an action bit in dwActionMask, no offer panel
    // comes up while this is 1.
    play.bResponse = 1;
    play.cbChairValue[0] = 4;
    return play;
}

// The test framework builds a new fixture object for each test, so server, table and message log
// do not carry over. Within one test they do, which is why some checks below compare with an
// earlier count.
class RestoreTest : public TableFixture {
protected:
    // Counts by main and sub number, for messages that are not game messages, such as the ready,
    // 100/2.
    std::size_t count(uint16_t main, uint16_t sub) const { return server.countOf(main, sub); }
};

TEST_F(RestoreTest, AFreeTableRightAfterEnteringOffersTheReadyButton) {
    roomInfo({0, 0x001, 0, 123456, kOwnId, 8, {}});
    seatPlayers();
    EXPECT_TRUE(shown("ready_btn"));
    EXPECT_TRUE(shown("btnQuit"));
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStateFree);
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());

    // Between two games of the same visit a free scene leaves the button as it is.
    click("ready_btn");
    // The deal takes the table out of the free state, so the kStateFree checked at the end can
    // come just from the second free record.
    dealPlainHand();
    dropAndReconnect(game_cmd::kStatusFree, statusFree(1));
    EXPECT_FALSE(shown("ready_btn"));
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStateFree);
}

TEST_F(RestoreTest, ARunningGameComesBackWithHandWeavesPassedCardsTurnAndDuty) {
    seatPlayers(0, game_cmd::kStatusPlay, statusPlay(runningGame()));
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStatePlaying);
    // A restore reports the deal as finished too, although no deal was played on this client.
    EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size(), 1u);
    EXPECT_EQ(seat(0).m_HandCards.size(), 14u);
    EXPECT_EQ(table().m_wCurrentUser, 0);
    EXPECT_EQ(table().m_bOutCardData, s(5));
    EXPECT_EQ(table().m_iLeftCardCount, 12);
    EXPECT_EQ(text(table().m_pCardInfo, "num"), "12");
    EXPECT_EQ(seat(0).m_bCanOutCard, 1);
    EXPECT_TRUE(shown("TipsNode"));
    EXPECT_EQ(table().getPlayerByChairID(1)->m_cbWeaveCount, 2);
    EXPECT_EQ(table().getPlayerByChairID(2)->m_FoulCards, std::vector<uint8_t>{s(9)});
    // A passed count of 3 adds the card once to every seat's list of passed cards.
    EXPECT_EQ(std::count(seat(0).m_AllFoulCards.begin(), seat(0).m_AllFoulCards.end(), b(6)), 1);
    // Chair 2 passed s(9), yet it counts against a wei of the local player: passed cards weigh on
    // the other seats as well.
    EXPECT_TRUE(seat(0).isWeiFoul(s(9)));
    EXPECT_TRUE(table().getPlayerByChairID(1)->m_pBankerImg->isVisible());
    EXPECT_EQ(seat(0).m_cbStartByte, 4);
    EXPECT_FALSE(shown("optNode")) << "the offer was answered before the drop";
    EXPECT_FALSE(shown("btnQuit"));
    // A continue goes out within two seconds of a turn without a discard, so three seconds are
    // enough to show that none was scheduled.
    runFor(3.0);
    EXPECT_TRUE(sentGame(game_cmd::SUB_C_CONTINUE_CARD).empty());
}

TEST_F(RestoreTest, TheOfferAndTheTurnWithoutADiscardComeBackAsTheServerSaysThem) {
    struct Case {
        const char* what;
        uint8_t response;
        uint32_t mask;
        // Goes into cbMustOutCard; the last case clears it and thereby expects one continue.
        uint8_t mustDiscard;
        bool panel;
        std::size_t continues;
    } cases[] = {
        {"an unanswered peng offer", 0, 0x20, 1, true, 0},
        {"an answered peng offer", 1, 0x20, 1, false, 0},
        {"the local turn without a discard", 1, 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_S_StatusPlay play = runningGame();
        play.bResponse = c.response;
        play.dwActionMask = c.mask;
        play.cbMustOutCard = c.mustDiscard;
        // The message log grows through all the cases, so each case measures what it adds rather
        // than the total.
        const std::size_t before = sentGame(game_cmd::SUB_C_CONTINUE_CARD).size();
        seatPlayers(0, game_cmd::kStatusPlay, statusPlay(play));
        EXPECT_EQ(shown("optNode"), c.panel);
        // The two waits bracket the delay of the continue: nothing may be sent after 1.6 seconds,
        // and it must be out after 2.0. A change of that delay in the client has to stay between
        // the two or this test fails.
        runFor(1.6);
        EXPECT_EQ(sentGame(game_cmd::SUB_C_CONTINUE_CARD).size(), before);
        runFor(0.4);
        EXPECT_EQ(sentGame(game_cmd::SUB_C_CONTINUE_CARD).size(), before + c.continues);
        // Leaves the table so that the next case is seated at a fresh one and inherits no panel or
        // pending continue.
        table().ExitGame();
        run(2);
    }
}

TEST_F(RestoreTest, AChiOfferRestoredWithoutACentreCardStaysOpenForAnAnswer) {
    // The server waits on the local player's answer to a chi offer and names no card.
    CMD_S_StatusPlay play = runningGame();
    play.bResponse = 0;
    // The chi bit; with bResponse 0 it is enough to bring up the panel, even though no card is
    // named.
    play.dwActionMask = 0x08;
    play.cbOutCardData = 0;
    // 0xFFFF stands for no chair, here and in wCurrentUser, so neither a discarder nor a turn can
    // be taken from the record.
    play.wOutCardUser = 0xFFFF;
    play.wCurrentUser = 0xFFFF;
    play.cbMustOutCard = 0;
    seatPlayers(0, game_cmd::kStatusPlay, statusPlay(play));
    ASSERT_TRUE(shown("optNode"));
    click("btnChi");
    EXPECT_TRUE(shown("optNode")) << "there is nothing to eat: the offer stays to be answered";
    EXPECT_FALSE(shown("bgSelectChi"));
    EXPECT_TRUE(choiceRows(table().m_pSelectChiBg).empty());
    // The click on chi must not send an empty answer, as the offer would then be used up with no
    // choice made.
    EXPECT_TRUE(sentGame(game_cmd::SUB_C_OPERATE_CARD).empty());
    click("btnGuo");
    ASSERT_EQ(sentGame(game_cmd::SUB_C_OPERATE_CARD).size(), 1u);
    EXPECT_EQ(sentGame(game_cmd::SUB_C_OPERATE_CARD)[0], Bytes(6, 0)) << "a pass";
    EXPECT_FALSE(shown("optNode"));
}

TEST_F(RestoreTest, WithoutACurrentChairThePlayerAfterTheLastOneHasTheTurn) {
    CMD_S_StatusPlay play = runningGame();
    play.wCurrentUser = 0xFFFF;
    // The turn goes down the chair numbers: after chair 1 comes chair 0, the local player, and not
    // chair 2.
    play.wLastUser = 1;
    play.wOutCardUser = 0xFFFF;
    seatPlayers(0, game_cmd::kStatusPlay, statusPlay(play));
    EXPECT_EQ(table().m_wCurrentUser, 0);
    // The record names no chair here, so this value too is filled in from the turn that was worked
    // out.
    EXPECT_EQ(table().m_wOutCardUser, 0);
    EXPECT_EQ(seat(0).m_bCanOutCard, 0) << "no discard hint for a turn the record did not name";
    EXPECT_FALSE(shown("TipsNode"));
    runFor(3.0);
    EXPECT_TRUE(sentGame(game_cmd::SUB_C_CONTINUE_CARD).empty());
}

TEST_F(RestoreTest, ATurnNoticeAfterARestoreThatNamedNoChairLetsThePlayerDiscard) {
    // Restored right after a deal: the scene names no current chair and nobody who acted.
    CMD_S_StatusPlay play = runningGame();
    play.wCurrentUser = 0xFFFF;
    play.wLastUser = 0xFFFF;
    play.cbMustOutCard = 0;
    seatPlayers(0, game_cmd::kStatusPlay, statusPlay(play));
    // The second argument, 1, asks for a discard. This notice is the first thing to name a chair,
    // so the right to discard must come from it alone.
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1));
    runFor(0.5);
    ASSERT_EQ(seat(0).m_bCanOutCard, 1);
    Card* card = seat(0).m_HandCards.front().get();
    // The code is read before the drag because the discard may take the card out of the hand,
    // after which the pointer must not be used.
    const uint8_t code = card->m_cbCardData;
    const engine::Vec2 from = centreOf(card);
    harness->touchDown(from);
    run(1);
    // The finger moves straight up or down to height 540 with x unchanged. A step runs after each
    // touch so that the table handles press, move and release one by one.
    harness->touchMove({from.x, 540.0f});
    run(1);
    harness->touchUp({from.x, 540.0f});
    run(2);
    ASSERT_EQ(sentGame(game_cmd::SUB_C_OUT_CARD).size(), 1u) << "the card went back into the hand";
    EXPECT_EQ(sentGame(game_cmd::SUB_C_OUT_CARD)[0], Bytes{code});
}

TEST_F(RestoreTest, AStatusRecordOfTheWrongSizeOrOutOfRangeChangesNothing) {
    seatPlayers();
    dealPlainHand();
    // Taken before the drops: a record that was applied in part would show up as a difference in
    // these counts.
    const auto hand = handCounts();
    Bytes shortRecord = statusPlay(runningGame());
    // One byte short is enough for the record to be refused as a whole.
    shortRecord.pop_back();
    CMD_S_StatusPlay overfull = runningGame();
    // The size is right this time; the count of 200 left cards is what makes the record
    // unacceptable.
    overfull.cbLeftCardCount = 200;
    for (const Bytes& broken : {shortRecord, statusPlay(overfull)}) {
        dropAndReconnect(game_cmd::kStatusPlay, broken);
        EXPECT_FALSE(LoadingOverlay::getInstance()->isShown()) << "the player is not left behind a spinner";
        EXPECT_EQ(handCounts(), hand);
        EXPECT_EQ(table().m_iLeftCardCount, 19);
        EXPECT_EQ(table().getPlayerByChairID(1)->m_cbWeaveCount, 0);
        EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStatePlaying);
        // The count stays at 1 in both rounds: a refused record must not tell the server that the
        // table is ready.
        EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size(), 1u) << "only the deal's";
    }

    // The good record that follows restores the table.
    server.sendToClient(100, 101, statusPlay(runningGame()));
    run(3);
    EXPECT_EQ(table().m_iLeftCardCount, 12);
}

TEST_F(RestoreTest, AStatusRecordOfTheWrongSizeStillSetsTheGameStateItNames) {
    seatPlayers();
    dealPlainHand();
    ASSERT_EQ(table().getGameState(), ZKMJGameScence::kStatePlaying);
    // The state travels in a message of its own ahead of the record, so it takes effect even when
    // the record is refused for its size.
    dropAndReconnect(game_cmd::kStatusFree, shorter(statusFree(0)));
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStateFree) << "the server says no game runs";
    EXPECT_EQ(seat(0).m_HandCards.size(), 20u) << "nothing was restored";
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
    // The opposite case, a record that is too long; it moves the state back to playing and leaves
    // the 19 left cards of the deal alone.
    dropAndReconnect(game_cmd::kStatusPlay, longer(statusPlay(runningGame())));
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStatePlaying);
    EXPECT_EQ(table().m_iLeftCardCount, 19) << "nothing was restored";
    EXPECT_EQ(text(table().m_pCardInfo, "num"), "19") << "the centre panel was refreshed";
}

TEST_F(RestoreTest, ARestoreKeepsTheGameWhenAWeaveCannotBeShownInFull) {
    seatPlayers();
    dealPlainHand();
    // A weave place that holds no card is left empty; the rest of the game comes back.
    CMD_S_StatusPlay spoiled = runningGame();
    // Spoils the middle place of chair 1's second weave; the places on either side still hold
    // s(10).
    spoiled.WeaveItemArray[1][1].cbCardData[1] = 0x2B;
    dropAndReconnect(game_cmd::kStatusPlay, statusPlay(spoiled));
    EXPECT_EQ(table().m_iLeftCardCount, 12);
    EXPECT_EQ(seat(0).m_HandCards.size(), 14u);
    // This reference is used again after the second reconnect, so it relies on the player object
    // living through a reconnect.
    ZKMJPlayer& second = *table().getPlayerByChairID(1);
    ASSERT_EQ(second.m_cbWeaveCount, 2);
    EXPECT_EQ(second.m_WeaveItemArray[1].cbCardData[0], s(10));
    EXPECT_EQ(second.m_WeaveItemArray[1].cbCardData[1], 0) << "the place that held no card";
    // A chair with more weaves than a seat shows keeps the ones it had; the others restore.
    CMD_S_StatusPlay crowded = runningGame();
    // 10 instead of 12, so that the second restore can be told from the first.
    crowded.cbLeftCardCount = 10;
    crowded.cbWeaveCount[1] = 9;
    dropAndReconnect(game_cmd::kStatusPlay, statusPlay(crowded));
    EXPECT_EQ(table().m_iLeftCardCount, 10);
    EXPECT_EQ(second.m_cbWeaveCount, 2) << "chair 1 keeps its two weaves";
    EXPECT_EQ(seat(0).m_HandCards.size(), 14u);
}

TEST_F(RestoreTest, ARestoreWithNoOfferTakesAnEarlierOffersButtonsAway) {
    seatPlayers();
    CMD_S_StatusPlay offered = runningGame();
    offered.bResponse = 0;
    offered.dwActionMask = 0x20;
    // The state has to come before the record, since it says which kind of record follows.
    server.sendToClient(100, 100, Bytes{game_cmd::kStatusPlay, 0});
    server.sendToClient(100, 101, statusPlay(offered));
    run(3);
    ASSERT_TRUE(shown("optNode"));
    // The server restores the game again, the offer answered meanwhile.
    server.sendToClient(100, 101, statusPlay(runningGame()));
    run(3);
    EXPECT_FALSE(shown("optNode")) << "no button of an offer that is no more";
}

TEST_F(RestoreTest, ARunningGameRestoredAtTheEntryTakesTheReadyButtonAway) {
    // The entry's free table offers the ready button; the server then restores a running game.
    seatPlayers();
    ASSERT_TRUE(shown("ready_btn"));
    // The state changes from free to playing without a deal, so the restore has to remove the
    // button that the deal would otherwise have made pointless.
    server.sendToClient(100, 100, Bytes{game_cmd::kStatusPlay, 0});
    server.sendToClient(100, 101, statusPlay(runningGame()));
    run(3);
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStatePlaying);
    EXPECT_FALSE(shown("ready_btn")) << "a game in play has no ready to give";
}

TEST_F(RestoreTest, ABankersHandWithASecondSaoChuanCardComesBackWhole) {
    seatPlayers();
    dealPlainHand();
    // The banker's 21 cards and the second sao chuan card: 22 in the hand.
    CMD_S_StatusPlay play = runningGame();
    // Empties the 14 cards of runningGame() first, or they would be added to the ones counted
    // below.
    std::fill(std::begin(play.cbCardIndex), std::end(play.cbCardIndex), uint8_t{0});
    for (uint8_t card : kHand) {
        ++play.cbCardIndex[indexOf(card)];
    }
    // kHand gives 20 cards, and these two bring the hand to 22.
    ++play.cbCardIndex[indexOf(s(9))];
    ++play.cbCardIndex[indexOf(s(10))];
    dropAndReconnect(game_cmd::kStatusPlay, statusPlay(play));
    EXPECT_EQ(table().m_iLeftCardCount, 12);
    EXPECT_EQ(seat(0).m_HandCards.size(), 22u);
    EXPECT_NE(handCard(s(9)), nullptr);
    EXPECT_NE(handCard(s(10)), nullptr);
}

TEST_F(RestoreTest, AReconnectInTheMiddleOfATurnRestoresItAndSendsNothingTwice) {
    seatPlayers();
    dealPlainHand();
    // A turn without a discard is pending when the connection drops: the stale continue of
    // the old connection must not go out; the restored turn sends its own once.
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 0));
    // One second is shorter than the delay of the continue, so it is still pending when the
    // connection drops.
    runFor(1.0);
    CMD_S_StatusPlay play = runningGame();
    play.cbMustOutCard = 0;
    dropAndReconnect(game_cmd::kStatusPlay, statusPlay(play));
    // Long enough for both the stale and the restored continue to fire; a total of 1 therefore
    // shows that the old one was dropped.
    runFor(5.0);
    EXPECT_EQ(sentGame(game_cmd::SUB_C_CONTINUE_CARD).size(), 1u);
    EXPECT_EQ(sentGame(game_cmd::SUB_C_DEAL_FINISHED).size(), 2u) << "the deal's and the restore's";
    EXPECT_EQ(count(100, 2), 0u) << "no ready";
    EXPECT_EQ(seat(0).m_HandCards.size(), 14u);
    EXPECT_EQ(seat(1).GetNickName(), "东邪") << "the seats kept their players";
}

TEST_F(RestoreTest, GoingToTheBackgroundInATurnPausesTheMusicAndTheTurnComesBack) {
    seatPlayers();
    dealPlainHand();
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1));
    engine::AudioPlayer* audio = engine::AudioPlayer::getInstance();
    ASSERT_TRUE(audio->isMusicPlaying());
    // Forgets what the seating and the deal played, so that the loop at the end judges just the
    // events from the pause onwards.
    audio->clearEvents();
    // The logon and the game record are prepared before the app leaves the foreground, because the
    // reconnect asks for them as soon as it returns.
    server.acceptLogon({player(kOwnId, 0, US_PLAYING, "自己"), player(1002, 1, US_PLAYING, "东邪"),
                        player(1003, 2, US_PLAYING, "西毒")},
                       8);
    server.answerGameOption(game_cmd::kStatusPlay, statusPlay(runningGame()));

    // The phone's background: the frame loop stops, the music pauses, the room is closed for
    // a reconnect; effects are left alone.
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    audio->pauseMusic();
    manager->applicationDidEnterBackground();
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_TRUE(LoadingOverlay::getInstance()->isShown());
    const std::size_t frames = director->getFrameCount();
    run(120);
    EXPECT_EQ(director->getFrameCount(), frames) << "no frame runs in the background";

    // Frames must run again before anything else can be awaited, as the reconnect needs them to
    // progress.
    director->startAnimation();
    audio->resumeMusic();
    manager->applicationWillEnterForeground();
    // The deal left 19 cards, so a count of 12 can come just from the restored record and marks
    // the end of the reconnect.
    ASSERT_TRUE(runUntil([&] { return table().m_iLeftCardCount == 12; }, 900));
    run(10);
    EXPECT_TRUE(audio->isMusicPlaying());
    for (const engine::AudioEvent& event : audio->events()) {
        EXPECT_NE(event.kind, engine::AudioEventKind::StopAllEffects);
        EXPECT_NE(event.kind, engine::AudioEventKind::PauseAll);
    }
    // The discard right was there before the background as well; together with the 14 cards below
    // it shows that the record's turn is in force.
    EXPECT_EQ(seat(0).m_bCanOutCard, 1) << "the turn to discard is back";
    EXPECT_EQ(seat(0).m_HandCards.size(), 14u);
    EXPECT_FALSE(LoadingOverlay::getInstance()->isShown());
    EXPECT_EQ(sentGame(game_cmd::SUB_C_OUT_CARD).size(), 0u);
}

}  // namespace
