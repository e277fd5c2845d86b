// The end of a game at the table: the timeline from the game-end message to the game result,
// the xing reveal, the laid-open hands and undrawn cards, the result's values, and the ready
// by button and by the 8 s time-out.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/engine/AudioPlayer.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "seat/WinLayer.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// A game won by chair `winner` with `xing` cards revealed; hands of the other chairs given.
CMD_S_GameEnd ending(uint16_t winner, uint16_t dianPao, uint32_t kind,
                     std::vector<std::pair<uint8_t, int32_t>> xing = {}) {
    // Value-initialised, so a field not set below is zero: chair 0 gets no hand cards, and the
    // xing list holds nothing after the given pairs.
    CMD_S_GameEnd end{};
    end.dwHuKind = kind;
    end.cbHuCard = winner == 0xFFFF ? 0 : b(6);
    end.wHuUser = winner;
    end.wDianPaoUser = dianPao;
    for (uint16_t chair = 0; chair < 3; ++chair) {
        // The winner's 30 is paid by two losers at -15 each, so the scores sum to zero; a draw
        // moves nothing.
        end.lScore[chair] = winner == 0xFFFF ? 0 : chair == winner ? 30 : -15;
    }
    // The order matters to the callers: the table lays the list out from its last entry, so these
    // six appear as s6 s5 b10 s10 b9 s9.
    const std::vector<uint8_t> left = {s(9), b(9), s(10), b(10), s(5), s(6)};
    std::copy(left.begin(), left.end(), end.cbLeftCards);
    end.wLeftCount = static_cast<uint16_t>(left.size());
    // The pairs are copied as given, so a caller can put a zero card between two real ones to make
    // a gap in the list.
    for (std::size_t i = 0; i < xing.size(); ++i) {
        end.cbXingCards[i] = xing[i].first;
        end.lXingValues[i] = xing[i].second;
    }
    // Chair 1: a run and two singles; chair 2: three of a kind.
    const std::vector<uint8_t> hands = {s(1), s(2), s(3), b(7), s(9), b(5), b(5), b(5)};
    // The hands are packed one after another by chair. With none for chair 0, chair 1 takes the
    // first five entries and chair 2 the next three, so these counts must match the list above.
    end.cbHandCount[1] = 5;
    end.cbHandCount[2] = 3;
    std::copy(hands.begin(), hands.end(), end.cbHandCards);
    // The winning groups, in the order in which a local winner's hand is rearranged into columns.
    end.WeaveItems[0] = weave(0x20, b(2), {b(2), b(2), b(2)});
    end.WeaveItems[1] = weave(0, s(1), {s(1), s(2), s(3)});
    end.cbWeaveCount = 2;
    end.lHuDuo = 20;
    end.lTotalHuDuo = 35;
    return end;
}

// Fixture for a game in progress: each test sends one or more game-end records and then moves time
// forward. The end has a fixed schedule, where n is the number of revealed xing cards: the undrawn
// cards come at 3 + 2n s, the result 6 s later, and the automatic ready 8 s after that. With no
// xing that is 3, 9 and 17 s.
class GameEndTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers();
        // A room numbered 123456 with 3 of 10 games played; the result test reads these values
        // back as "3/10" and 7 games left.
        roomInfo({0, 0x001 | 0x010 | 0x004, 3, 123456, kOwnId, 10, {}});
        dealPlainHand();
    }

    void end(const CMD_S_GameEnd& record) { game(game_cmd::SUB_S_GAME_END, gameEnd(record)); }
    // Null while no result is on the table, so the tests use it both for "not opened yet" and for
    // "closed again".
    WinLayer* result() const { return dynamic_cast<WinLayer*>(table().getChildByName(ZKMJGameScence::kWinLayerName)); }
    std::vector<engine::Node*> leftCards() const {
        std::vector<engine::Node*> cards;
        for (engine::Node* child : table().m_pLeftCardsLayout->getChildren()) {
            // The layout keeps a template child even when no cards are laid out, so counting all
            // the children would give one too many.
            if (child->getName() == "cardImg" && child->isVisible()) {
                cards.push_back(child);
            }
        }
        return cards;
    }
    std::vector<std::string> played() const {
        std::vector<std::string> files;
        for (const engine::AudioEvent& event : engine::AudioPlayer::getInstance()->events()) {
            // Only effects are gathered, so the background music never counts as a voice. The list
            // reaches back to the last clearEvents.
            if (event.kind == engine::AudioEventKind::PlayEffect) {
                files.push_back(event.file);
            }
        }
        return files;
    }
    static std::string largeFace(uint8_t card) {
        return CGameLogic::getInstance()->getCardNameByIndex(indexOf(card), CARD_SIZE_LARGE);
    }
    static engine::Rect worldBox(const engine::Node* node) {
        // The bounding box is in the parent's coordinates. Converting two opposite corners, not
        // just the origin, carries the scale of the ancestors into the size as well.
        const engine::Rect box = node->getBoundingBox();
        const engine::Vec2 low = node->getParent()->convertToWorldSpace(box.origin);
        const engine::Vec2 high = node->getParent()->convertToWorldSpace(
            {box.origin.x + box.size.width, box.origin.y + box.size.height});
        return {low.x, low.y, high.x - low.x, high.y - low.y};
    }
    std::string animationOf(int view) const {
        engine::Sprite* picture = seat(view).m_pAnimationSp;
        // A hidden picture counts as none: an empty string means that nothing is seen at this
        // seat, even if the sprite still exists.
        return picture != nullptr && picture->isVisible() ? picture->getPictureName() : "";
    }
};

TEST_F(GameEndTest, TheTimelineRevealsXingEveryTwoSecondsThenTheLeftCardsThenTheResult) {
    // Three xing cards put the undrawn cards at 3 + 2 * 3 = 9 s and the result at 15 s. The second
    // card is worth 0, so the sum goes 3, 3, 5.
    end(ending(0, 0xFFFF, game_cmd::kHuZimo, {{b(9), 3}, {s(10), 0}, {b(10), 2}}));
    EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStateEnded);
    EXPECT_EQ(table().m_bWinLayerShow, 1);
    EXPECT_EQ(animationOf(0), "kv_game_res/zimo.png");
    const std::string xing = " " + ui::scriptText("XingChater");
    const struct {
        // Seconds since the game end. The moments lie just before and just after a step, which
        // pins its time from both sides.
        double at;
        std::string fanxing;
        bool leftShown;
        bool resultShown;
    } timeline[] = {
        {1.9, "", false, false},  {2.7, "3" + xing, false, false}, {4.7, "3" + xing, false, false},
        {6.7, "5" + xing, false, false}, {8.9, "5" + xing, false, false}, {9.1, "5" + xing, true, false},
        {14.9, "5" + xing, true, false}, {15.1, "", false, true},
    };
    double now = 0.0;
    for (const auto& moment : timeline) {
        // runFor takes a length of time, not a point in it, so each step runs only the difference
        // from the previous moment, such as 2.7 - 1.9 = 0.8 s.
        runFor(moment.at - now);
        now = moment.at;
        SCOPED_TRACE("at " + std::to_string(moment.at) + " s");
        // An empty text in the table means "not checked here", not "the label is empty".
        if (!moment.fanxing.empty()) {
            EXPECT_EQ(text("textFanxing"), moment.fanxing);
        }
        EXPECT_EQ(!leftCards().empty(), moment.leftShown);
        EXPECT_EQ(result() != nullptr, moment.resultShown);
    }
    EXPECT_TRUE(shown("ready_btn"));
}

TEST_F(GameEndTest, WithoutXingTheLeftCardsComeAfterThreeSecondsAndTheResultAfterNine) {
    end(ending(1, 2, 0));
    EXPECT_EQ(animationOf(1), "kv_game_res/hu.png");
    EXPECT_EQ(animationOf(2), "kv_game_res/fangPao.png");
    // The steps add up to 2.9, 3.1, 8.9 and 9.1 s, one check on each side of the 3 s and the 9 s
    // mark.
    runFor(2.9);
    EXPECT_TRUE(leftCards().empty());
    runFor(0.2);
    ASSERT_EQ(leftCards().size(), 6u);
    runFor(5.8);
    EXPECT_EQ(result(), nullptr);
    runFor(0.2);
    EXPECT_NE(result(), nullptr);
}

TEST_F(GameEndTest, TheLeftCardsRunFromTheLastEntryInTwoRowsWithTheXingGreyed) {
    CMD_S_GameEnd record = ending(0, 0xFFFF, 0, {{b(9), 2}});
    // b9 stands at entries 5 and 11. Laid out from the end, entry 11 becomes card 0 and entry 5
    // becomes card 6, and only the first of them may be greyed for the single revealed b9.
    const std::vector<uint8_t> left = {s(1), s(2), s(3), s(4), s(5), b(9), s(7), s(8), s(9), s(10), b(1), b(9)};
    std::copy(left.begin(), left.end(), record.cbLeftCards);
    record.wLeftCount = 12;
    end(record);
    // One xing card moves the undrawn cards to 3 + 2 = 5 s.
    runFor(5.1);
    const std::vector<engine::Node*> cards = leftCards();
    ASSERT_EQ(cards.size(), 12u);
    auto* first = dynamic_cast<ui::ImageView*>(cards[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getImageName(), "b9.png") << "the last entry is laid out first";
    EXPECT_EQ(cards[0]->getColor(), (engine::Color3B{112, 112, 112})) << "the revealed xing card";
    EXPECT_EQ(cards[6]->getColor(), (engine::Color3B{255, 255, 255})) << "only one copy is greyed";
    // A row holds ten cards: card 10 starts the second row under card 0, while card 9 still closes
    // the first.
    EXPECT_FLOAT_EQ(cards[10]->getPositionX(), cards[0]->getPositionX());
    EXPECT_LT(cards[10]->getPositionY(), cards[0]->getPositionY());
    EXPECT_FLOAT_EQ(cards[9]->getPositionY(), cards[0]->getPositionY());
    ASSERT_TRUE(harness->capturePng(capturePath("table-game-end.png")));
    // The result clears them again, down to the template: no game's cards pile up.
    runFor(6.1);
    EXPECT_TRUE(leftCards().empty());
    // The hidden cards must really be removed, not just made invisible; leftCards alone could not
    // tell the two apart.
    EXPECT_EQ(table().m_pLeftCardsLayout->getChildrenCount(), 1u);
}

TEST_F(GameEndTest, TheOtherHandsAreLaidOpenInGroupsAndLeftovers) {
    end(ending(0, 0xFFFF, 0));
    engine::Node* right = node("handCardLayout_1");
    engine::Node* left = node("handCardLayout_2");
    // No time has run since the end: the hands are laid open with the message itself, not by a
    // step of the timeline.
    ASSERT_TRUE(shown("handCardLayout_1"));
    // Chair 1 (view 1): the run s1 s2 s3 as one column, the singles b7 and s9 in another.
    EXPECT_EQ(right->getChildrenCount(), 2u);
    // Chair 2 (view 2): three b5 in one column, no leftover column.
    EXPECT_EQ(left->getChildrenCount(), 1u);
}

TEST_F(GameEndTest, TheVoicesAndPicturesFollowWhoWonAndWhoPaid) {
    struct Case {
        const char* what;
        CMD_S_GameEnd record;
        std::string localPicture;
        bool dianPaoVoice;
    } cases[] = {
        {"a draw", ending(0xFFFF, 0xFFFF, 0), "kv_game_res/huangz_text.png", false},
        {"the local player paid", ending(1, 0, 0), "kv_game_res/fangPao.png", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the voices of the row before and of the deal, so that only those of this end are
        // judged.
        engine::AudioPlayer::getInstance()->clearEvents();
        end(c.record);
        EXPECT_EQ(animationOf(0), c.localPicture);
        bool dianPao = false;
        for (const std::string& file : played()) {
            dianPao = dianPao || file == table().getSoundName() + "dianpao.mp3";
            // The search covers the whole path, so neither a plain nor a special winning voice
            // gets through. When the local player paid, his own voice takes the place of the
            // winner's.
            EXPECT_EQ(file.find("hu"), std::string::npos) << "no hu voice: " << file;
        }
        EXPECT_EQ(dianPao, c.dianPaoVoice);
        // At 16 s the result has been open since 9 s and its automatic ready is not due until 17
        // s, so the button can still be pressed. The new deal then gives the next row a running
        // game to end.
        runFor(16.0);
        pressResultOk();
        dealPlainHand();
    }
}

TEST_F(GameEndTest, AnotherPlayersWinShowsThePictureAndTheVoiceOfItsKind) {
    struct Case {
        // The picture and the voice are chosen separately: kHuSanLongWuKan has its own voice but
        // the plain picture, and 0x40 gets the plain version of both.
        uint32_t kind;
        const char* picture;
        const char* voice;
    } cases[] = {
        {game_cmd::kHuTianHu, "kv_game_res/tianhu.png", "hu_tianhu.mp3"},
        {game_cmd::kHuDiHu, "kv_game_res/dihu.png", "hu_dihu.mp3"},
        {game_cmd::kHuSanLongWuKan, "kv_game_res/hu.png", "hu_slwk.mp3"},
        {0x40, "kv_game_res/hu.png", "hu.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + std::string(" ") + c.voice);
        engine::AudioPlayer::getInstance()->clearEvents();
        // Chair 1 wins on chair 2's discard.
        end(ending(1, 2, c.kind));
        EXPECT_EQ(animationOf(1), c.picture);
        EXPECT_EQ(animationOf(2), "kv_game_res/fangPao.png");
        // The local player neither won nor paid, so his seat stays empty.
        EXPECT_EQ(animationOf(0), "");
        // The winner speaks, in his own voice: 东邪's gender 0, and mandarin.
        const std::vector<std::string> files = played();
        EXPECT_EQ(std::count(files.begin(), files.end(), std::string("sound/02/") + c.voice), 1);
        // The payer's voice belongs to the local player's own payment; here chair 2 pays and is
        // marked by the picture alone.
        EXPECT_EQ(std::count(files.begin(), files.end(), table().getSoundName() + "dianpao.mp3"), 0);
        runFor(16.0);
        pressResultOk();
        dealPlainHand();
    }
}

TEST_F(GameEndTest, TheXingCardsAreRevealedUpToTheFirstGapWithTheWinnersPicture) {
    const std::string x = " " + ui::scriptText("XingChater");
    struct Case {
        const char* what;
        CMD_S_GameEnd record;
        int fanxingView;  // the seat that pops "fanxing.png" at 2 s; -1 none
        std::string after2, after4;
        // When the undrawn cards come, 3 s plus 2 s for each card revealed: 7 s for two, but 5 s
        // in the last row, where the gap ends the list after one card and b9 and its value are
        // ignored.
        double leftAt;
        std::vector<bool> greyed;  // the left cards s6 s5 b10 s10 b9 s9 as laid out
    } cases[] = {
        {"chair 1 wins with two xing cards", ending(1, 2, 0, {{b(10), 3}, {b(9), 2}}), 1, "3" + x, "5" + x, 7.0,
         {false, false, true, false, true, false}},
        {"a draw with two xing cards", ending(0xFFFF, 0xFFFF, 0, {{b(10), 3}, {b(9), 2}}), -1, "3" + x, "5" + x, 7.0,
         {false, false, true, false, true, false}},
        {"a list with a gap after its first card", ending(1, 2, 0, {{b(10), 3}, {0, 4}, {b(9), 2}}), 1, "3" + x,
         "3" + x, 5.0, {false, false, true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        end(c.record);
        runFor(2.1);
        for (int view = 0; view < 3; ++view) {
            // Comparing the two conditions checks both directions: the expected seat shows the
            // picture and the others do not. With -1 no view matches, so a draw must show it
            // nowhere.
            EXPECT_EQ(animationOf(view) == "kv_game_res/fanxing.png", view == c.fanxingView) << "view " << view;
        }
        // The clock is now at 2.7 s; the text is read a little after the reveal begins, once the
        // first value has been added.
        runFor(0.6);
        EXPECT_EQ(text("textFanxing"), c.after2);
        EXPECT_EQ(dynamic_cast<ui::ImageView*>(node("bigCard"))->getImageName(), largeFace(b(10)));
        runFor(2.0);
        EXPECT_EQ(text("textFanxing"), c.after4);
        // 4.7 s have passed, so this stops 0.1 s short of the mark: 4.7 + (7.0 - 4.8) = 6.9 s. The
        // next 0.2 s step crosses it.
        runFor(c.leftAt - 4.8);
        EXPECT_TRUE(leftCards().empty()) << "not before " << c.leftAt << " s";
        runFor(0.2);
        const std::vector<engine::Node*> cards = leftCards();
        ASSERT_EQ(cards.size(), c.greyed.size());
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i]->getColor() == (engine::Color3B{112, 112, 112}), c.greyed[i]) << "left card " << i;
        }
        runFor(7.0);  // the result opens 6 s after the left cards
        pressResultOk();
        dealPlainHand();
    }
}

TEST_F(GameEndTest, ALocalWinnerSeesHisHandInTheWinningArrangement) {
    end(ending(0, 1, 0, {{b(9), 3}}));
    // The counts change at once with the message, while the cards on screen keep the dealt hand
    // until the rearrangement at 1.5 s.
    EXPECT_EQ(handCounts()[indexOf(b(6))], 1) << "the winning card joins the hand";
    runFor(1.4);
    EXPECT_TRUE(shown("bigCard"));
    EXPECT_EQ(seat(0).m_HandCards.size(), kHand.size()) << "the dealt hand until 1.5 s";
    runFor(0.2);
    EXPECT_FALSE(shown("bigCard")) << "until the first xing card lands";
    // The hand stands in the winning groups, one column each, bottom to top as listed.
    const std::vector<std::vector<uint8_t>> columns = {{b(2), b(2), b(2)}, {s(1), s(2), s(3)}};
    EXPECT_EQ(handColumns(), columns);
    for (const auto& card : seat(0).m_HandCards) {
        EXPECT_TRUE(utility::isNodeVisible(card.get()));
    }
    // At 2.6 s the first xing card, due at 2 s, has brought the big card back; its reveal must not
    // disturb the hand.
    runFor(1.0);
    EXPECT_TRUE(shown("bigCard"));
    EXPECT_EQ(handColumns(), columns) << "the arrangement stays";
}

TEST_F(GameEndTest, TheResultCarriesTheGameValuesAndTheHuStatistics) {
    CMD_S_GameEnd record = ending(1, 0xFFFF, game_cmd::kHuDiHu, {{b(9), 5}, {s(10), 4}});
    end(record);
    // Two xing cards put the result at 3 + 2 * 2 + 6 = 13 s.
    runFor(13.1);
    WinLayer* layer = result();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->m_pRootNode, nullptr) << "kv_game_res/WinLayer.csb did not load";
    EXPECT_EQ(text(layer->m_pRootNode, "id"), "123456");
    EXPECT_EQ(text(layer->m_pRootNode, "ju"), "3/10");
    EXPECT_EQ(text(layer->m_pRootNode, "textTime"), " 12:00");
    EXPECT_EQ(text(layer->m_pRootNode, "textLeftGames"), "7");
    // Di hu: hu xi 20, xing 5 + 4 = 9, the bonus 35 - 20 - 9 = 6; zimo doubles: rate 2.
    engine::Node* statistics = ui::seekByName(layer->m_pRootNode, "huLayout");
    EXPECT_EQ(text(statistics, "textHuduo"), "+20");
    EXPECT_EQ(text(statistics, "textFanxing"), "+9");
    EXPECT_EQ(text(statistics, "textDihu"), "+6");
    // The self-drawn win adds no line of its own, as it shows only in the rate.
    EXPECT_EQ(text(statistics, "textZimo"), "");
    EXPECT_EQ(text(statistics, "textTotal"), "+35");
    EXPECT_EQ(text(statistics, "textRate"), "X2");
    ASSERT_TRUE(harness->capturePng(capturePath("table-result.png")));
    // The result's room line, games left and time stand on their own opaque band, drawn over
    // the table: the table's room bar and clock do not show through between them.
    auto* band = dynamic_cast<ui::Layout*>(ui::seekByName(layer->m_pRootNode, "topBand"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(utility::isNodeVisible(band));
    EXPECT_EQ(band->getBackGroundColorType(), ui::Layout::BackgroundColorType::Solid);
    EXPECT_EQ(band->getBackGroundColorOpacity(), 255);
    const auto& drawn = table().getChildren();  // in drawing order
    // Children are drawn in list order, so a later position lies on top. Both nodes must be in
    // this list for the comparison to mean anything.
    EXPECT_GT(std::find(drawn.begin(), drawn.end(), layer), std::find(drawn.begin(), drawn.end(), root()))
        << "the result lies over the table";
    const engine::Rect bandBox = worldBox(band);
    for (engine::Node* behind : {node("roomInfo"), node("imgTime")}) {
        // Only the centre of each covered node is tested, not its full box.
        EXPECT_TRUE(bandBox.containsPoint(centreOf(behind))) << behind->getName() << " is covered";
    }
    for (const char* line : {"id", "ju", "textLeftGames", "textTime"}) {
        EXPECT_TRUE(bandBox.containsPoint(centreOf(ui::seekByName(layer->m_pRootNode, line)))) << line;
    }
}

TEST_F(GameEndTest, TheGamesLeftOfAnyRoomCountsShowWithoutOverflow) {
    // The room info's counts are the server's u32s: the games left are their difference, held
    // to what the line can show.
    struct Case {
        uint32_t played;
        uint32_t total;
        // The expected texts follow from reading both counts as signed 32-bit values and holding
        // the difference to that range. Row two: -2147483392 - 671088640 = -2818572032, held to
        // -2147483648. Row three: 2147483647 + 2147483648 = 4294967295, held to 2147483647.
        const char* left;
    } cases[] = {{9, 4, "-5"}, {0x28000000, 0x80000100, "-2147483648"}, {0x80000000, 0x7FFFFFFF, "2147483647"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        roomInfo({0, 0x001, c.played, 123456, kOwnId, c.total, {}});
        dealPlainHand();
        end(ending(1, 2, 0));
        runFor(9.1);
        ASSERT_NE(result(), nullptr);
        EXPECT_EQ(text(result()->m_pRootNode, "textLeftGames"), c.left);
        pressResultOk();
        run(2);
    }
}

TEST_F(GameEndTest, AReadyByHandSpendsTheAutomaticOne) {
    end(ending(1, 2, 0));
    runFor(9.1);
    ASSERT_NE(result(), nullptr);
    // Message 100/2 is the ready. The tests compare with a count taken beforehand, so readies sent
    // earlier do not matter.
    const std::size_t readies = server.countOf(100, 2);
    pressResultOk();
    run(3);
    EXPECT_EQ(server.countOf(100, 2), readies + 1);
    EXPECT_EQ(table().m_bWinLayerShow, 0);
    EXPECT_FALSE(shown("ready_btn"));
    // Runs well past the 8 s time-out, which would have fired in this span if the button had not
    // ended it.
    runFor(10.0);
    EXPECT_EQ(server.countOf(100, 2), readies + 1) << "no second ready from the time-out";
    EXPECT_TRUE(server.receivedOf(3, 2).empty()) << "and no stand-up";
}

TEST_F(GameEndTest, WithoutAnAnswerTheResultReadiesByItselfAfterEightSeconds) {
    end(ending(1, 2, 0));
    runFor(9.1);
    const std::size_t readies = server.countOf(100, 2);
    // 9.1 + 7.8 = 16.9 s, just before the time-out at 17 s; the next 0.3 s cross it.
    runFor(7.8);
    EXPECT_EQ(server.countOf(100, 2), readies);
    runFor(0.3);
    EXPECT_EQ(server.countOf(100, 2), readies + 1);
    EXPECT_EQ(result(), nullptr);
    EXPECT_FALSE(shown("ready_btn"));
}

TEST_F(GameEndTest, AResultThatCannotBeMadeDoesNotHoldUpTheNextGame) {
    // Has to be in place before the result is made at 9 s, and is held to the end of the test.
    BrokenAsset broken("kv_game_res/WinLayer.json");
    end(ending(1, 2, 0));
    runFor(9.1);
    EXPECT_EQ(result(), nullptr);
    EXPECT_TRUE(shown("ready_btn")) << "the player can still ready";
    const std::size_t readies = server.countOf(100, 2);
    // The time-out does not depend on the result layer: it fires at 17 s, as it does when the
    // layer opens.
    runFor(8.1);
    EXPECT_EQ(server.countOf(100, 2), readies + 1) << "and the time-out readies anyway";
}

TEST_F(GameEndTest, InAPublicRoomTheReadyFirstStandsUp) {
    // The leading 1 makes this a public room, with no room number and no game counts. In the
    // private room of SetUp the ready goes out without a stand-up.
    roomInfo({1, 0x001, 0, 0, 0, 0, {}});
    end(ending(1, 2, 0));
    runFor(9.1);
    pressResultOk();
    run(3);
    ASSERT_EQ(server.receivedOf(3, 2).size(), 1u);
    ASSERT_FALSE(server.receivedOf(100, 2).empty());
    // The stand-up went out before the ready.
    std::size_t standUp = 0, ready = 0;
    // Keeps the last index of each message, so the ready compared is the latest one, not one from
    // before this game. The asserts above make sure that both indices were really set.
    for (std::size_t i = 0; i < server.received().size(); ++i) {
        const auto& frame = server.received()[i];
        standUp = frame.main == 3 && frame.sub == 2 ? i : standUp;
        ready = frame.main == 100 && frame.sub == 2 ? i : ready;
    }
    EXPECT_LT(standUp, ready);
}

TEST_F(GameEndTest, AGameEndOutOfRangeIsShownAsFarAsItCanBeAndTheReadyGoesOut) {
    // The server waits for this client's ready after a game end: a field that cannot be
    // shown is left out (or held to its list), and the result and its ready still come.
    const std::vector<std::string> hu = {"kv_game_res/hu.png", "kv_game_res/zimo.png"};
    struct Case {
        const char* what;
        // Changes one field of an otherwise good record, so a failure points to that field alone.
        std::function<void(CMD_S_GameEnd&)> spoil;
        // Runs right after the message, before any time passes, and so sees only what the end
        // shows at once.
        std::function<void()> check;
    } cases[] = {
        {"a winner chair 3", [](CMD_S_GameEnd& e) { e.wHuUser = 3; },
         [&] {
             // Chair 3 is outside the chairs 0 to 2, so no view may carry a winner's picture.
             for (int view = 0; view < 3; ++view) {
                 EXPECT_EQ(std::count(hu.begin(), hu.end(), animationOf(view)), 0) << "no winner shown";
             }
         }},
        {"a hu card that is no card", [](CMD_S_GameEnd& e) { e.cbHuCard = 0x2B; },
         [&] { EXPECT_EQ(table().m_bOutCardData, 0); }},
        {"68 left cards", [](CMD_S_GameEnd& e) { e.wLeftCount = 68; }, [] {}},
        {"a left card that is no card", [](CMD_S_GameEnd& e) { e.cbLeftCards[2] = 0x2B; }, [] {}},
        {"a hand of 22", [](CMD_S_GameEnd& e) { e.cbHandCount[1] = 22; }, [] {}},
        {"hands of 64 in all", [](CMD_S_GameEnd& e) { e.cbHandCount[0] = e.cbHandCount[1] = 21; e.cbHandCount[2] = 22; }, [] {}},
        {"eight weaves", [](CMD_S_GameEnd& e) { e.cbWeaveCount = 8; }, [] {}},
        {"a weave of five cards", [](CMD_S_GameEnd& e) { e.WeaveItems[0].cbCardCount = 5; }, [] {}},
        {"a weave card that is no card", [](CMD_S_GameEnd& e) { e.WeaveItems[1].cbCardData[2] = 0x1B; }, [] {}},
        {"a xing card that is no card", [](CMD_S_GameEnd& e) { e.cbXingCards[0] = 0x0F; e.lXingValues[0] = 4; },
         [&] { EXPECT_EQ(text("textFanxing"), "") << "nothing is revealed for it"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMD_S_GameEnd record = ending(1, 2, 0);
        c.spoil(record);
        end(record);
        EXPECT_EQ(table().getGameState(), ZKMJGameScence::kStateEnded);
        EXPECT_EQ(table().m_bWinLayerShow, 1);
        c.check();
        // No row reveals a xing card, not even the one with an invalid card worth 4, so the plain
        // schedule of 3, 9 and 17 s holds for all of them.
        runFor(3.1);
        // Only the row with the invalid card loses one of the six. A count of 68 still gives six,
        // because the entries after the filled ones are zero and are not laid out as cards.
        const std::size_t expectedLeft = std::string(c.what) == "a left card that is no card" ? 5u : 6u;
        EXPECT_EQ(leftCards().size(), expectedLeft) << "the undrawn cards that are cards";
        runFor(6.4);
        ASSERT_NE(result(), nullptr) << "the result comes";
        const std::size_t readies = server.countOf(100, 2);
        // Reaches 17.5 s, past the automatic ready. No hand is dealt between the rows, so the next
        // end meets the table as this ready left it.
        runFor(8.0);
        EXPECT_EQ(server.countOf(100, 2), readies + 1) << "and its ready goes out";
    }
}

TEST_F(GameEndTest, LeavingTheTableInTheMiddleOfTheEndStopsEveryStep) {
    end(ending(0, 1, 0, {{b(9), 3}, {b(10), 1}}));
    // Between the first reveal at 2 s and the second at 4 s, so a reveal, the undrawn cards, the
    // result and the ready are all still pending.
    runFor(3.0);
    table().ExitGame();
    run(2);
    // Counted after the exit, so that messages sent by leaving itself are not taken for a late
    // ready.
    const std::size_t frames = server.received().size();
    // Runs to 23 s after the end, beyond the 13 s of the result and the 21 s of its automatic
    // ready.
    runFor(20.0);
    EXPECT_EQ(table().getChildByName(ZKMJGameScence::kWinLayerName), nullptr);
    EXPECT_EQ(server.received().size(), frames) << "no ready from a stopped end";
}

}  // namespace
