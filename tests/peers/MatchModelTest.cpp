/*
 * Loads short scripts built by scriptWith, and the shipped full match, and compares the outcome
 * with cards counted by hand. Parsing plays the steps through a MatchModel, so the refused cases
 * need only the error text, while the others read the state kept for a step through stateBefore or
 * the message prepared for it. Cards appear as names in scripts and as bytes in the checks: 0x0A
 * is s10 and 0x16 is b6. Step numbers for the full match count within a game, so a step inserted
 * into its file moves the later numbers of that game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "peers/CardNames.h"
#include "peers/MatchScript.h"
#include "rules/CGameLogic.h"
#include "tests/peers/ScriptText.h"

// The match model as a script sees it: every record that contradicts the cards or the rules
// engine stops the load with a message that says why, and the state it keeps is the one the
// rules engine and the cards give.
namespace {

using peers::MatchModel;
using peers::MatchScript;
using peertest::scriptWith;

// Leaves s9 from chair 0 lying on the table, which is the starting point of many cases. The text
// has no comma at either end, so whatever follows must begin with one. It has to stay defined
// above kChairOneTurnsS10, which copies it during start-up in order of definition.
const std::string kLocalDiscardsS9 =
    R"({"send": "outCardNotify", "chair": 0}, {"local": "discard", "card": "s9"},
       {"expect": "outCard", "card": "s9"}, {"send": "sendCard", "chair": 0, "card": "s9"})";

// A script that must not load. The steps are appended to the opening that scriptWith supplies,
// which takes up four steps, so the first step given here is reported as step 5.
struct RefusedCase {
    std::string what;
    std::string steps;
    // Some cases include the step's place in this text and others only the reason; both are
    // matched as a substring.
    std::string error;  // a part of the load's message
    // The dealt hands as three quoted strings, one per chair, placed into the script as they
    // stand. Of the refused cases, only the one with five s1 replaces them.
    std::string hands = "";
};

class RefusedStep : public ::testing::TestWithParam<RefusedCase> {};

// Neither check is fatal, so a script that loads by mistake reports both the missing refusal and
// the message text that was found instead.
TEST_P(RefusedStep, StopsTheLoadAndSaysWhy) {
    std::string error;
    const auto script = MatchScript::parse(scriptWith(GetParam().steps, GetParam().hands), error);
    EXPECT_FALSE(script.has_value()) << GetParam().what;
    EXPECT_NE(error.find(GetParam().error), std::string::npos)
        << GetParam().what << ": " << error;
}

// Steps that disagree with where the cards are. The counts in the messages follow from the deal
// and stock in scriptWith: chair 2 has one s9, and a peng needs two from the hand besides the one
// on the table. A wei needs a card its own chair turned, so chair 0 is refused on the b8 that
// chair 1 discarded. Changing that deal changes the expected texts here.
INSTANTIATE_TEST_SUITE_P(
    Cards, RefusedStep,
    ::testing::Values(
        RefusedCase{"a discard of a card not held",
                    R"({"send": "outCardNotify", "chair": 0},
                       {"send": "sendCard", "chair": 0, "card": "s10"})",
                    "game 1 step 6 (send sendCard): chair 0 discards s10, which it does not hold"},
        RefusedCase{"a discard nobody asked for", R"({"send": "sendCard", "chair": 1, "card": "b8"})",
                    "chair 1 discards without being told to"},
        RefusedCase{"a card from the stock out of turn",
                    R"({"send": "putCard", "chair": 1, "card": "b1"})",
                    "the next card of the stock is s10, not b1"},
        RefusedCase{"a second card on the table",
                    kLocalDiscardsS9 + R"(, {"send": "putCard", "chair": 1})",
                    "s9 is still on the table"},
        RefusedCase{"a peng of a single card",
                    kLocalDiscardsS9 + R"(, {"send": "peng", "chair": 2})",
                    "chair 2 holds 1 of s9; a peng needs 2"},
        RefusedCase{"a wei of a card that another chair turned",
                    R"({"send": "outFoulCard", "chair": 0, "card": "s9"})",
                    "s9 is not on the table"},
        RefusedCase{"a passed card to the wrong chair",
                    kLocalDiscardsS9 + R"(, {"send": "outFoulCard", "chair": 1})",
                    "s9 came from chair 0; it goes to that chair's passed cards, not to chair 1's"},
        RefusedCase{"a kan of a pair", R"({"send": "kan", "chair": 1, "card": "s10"})",
                    "chair 1 holds 2 of s10; a kan needs 3"},
        RefusedCase{"a ti of three", R"({"send": "ti", "chair": 0, "card": "b10"})",
                    "a ti is four of b10: chair 0 gives 3 and did not turn the fourth"},
        RefusedCase{"a wei of another chair's discard",
                    kLocalDiscardsS9 + R"(, {"send": "outFoulCard"}, {"send": "putCard", "chair": 1},
                       {"send": "wei"}, {"send": "outCardNotify", "chair": 1},
                       {"send": "sendCard", "chair": 1, "card": "b8"},
                       {"send": "wei", "chair": 0, "card": "b8"})",
                    "a wei of b8 needs the card turned from the stock by chair 0"},
        RefusedCase{"a deal with a card five times", "", "the deal holds 5 of s1",
                    R"("s1 s1 s1 s1 s1 b9 b9 b8 b8 s2 s3 s4 s5 s6 b1 b2 b3 b4 b5 s7 s9", "", "")"},
        RefusedCase{"a second game start", R"({"send": "gameStart"})",
                    "no deal is prepared for a game start"}));

// Steps where the cards alone do not decide and the rules engine is asked. For chair 1 and s9 it
// finds only s8 s9 s10, so a chi with s7 s8 s9 is refused even though those three cards do form a
// run.
INSTANTIATE_TEST_SUITE_P(
    RulesEngine, RefusedStep,
    ::testing::Values(
        RefusedCase{"a chi the rules engine does not find",
                    kLocalDiscardsS9 + R"(, {"send": "chi", "chair": 1, "groups": ["s7 s8 s9"]})",
                    "chair 1 cannot chi s9 with [s7 s8 s9]; the rules engine finds [s8 s9 s10] kind 32"},
        RefusedCase{"a peng offer the local hand cannot take",
                    kLocalDiscardsS9 + R"(, {"send": "operateNotify", "mask": "peng"})",
                    "an offer of peng on s9: the local hand holds 0 of s9"},
        RefusedCase{"a chi offer the rules engine does not find",
                    kLocalDiscardsS9 + R"(, {"send": "outFoulCard"}, {"send": "putCard", "chair": 1},
                       {"send": "wei"}, {"send": "outCardNotify", "chair": 1},
                       {"send": "sendCard", "chair": 1, "card": "b8"},
                       {"send": "operateNotify", "mask": "chi"})",
                    "an offer of chi on b8: the rules engine finds chi options none"},
        RefusedCase{"a hu offer the local hand does not win with",
                    R"({"send": "outCardNotify", "chair": 0}, {"local": "discard", "card": "s9"},
                       {"expect": "outCard", "card": "s9"}, {"send": "sendCard", "chair": 0, "card": "s9"},
                       {"send": "outFoulCard"}, {"send": "putCard", "chair": 1},
                       {"send": "operateNotify", "mask": "hu"})",
                    "the local hand does not win by the rules engine"},
        RefusedCase{"a winner that does not win",
                    kLocalDiscardsS9 + R"(, {"send": "gameEnd", "winner": 1})",
                    "chair 1 does not win by the rules engine"},
        RefusedCase{"a drawn game with a card on the table",
                    kLocalDiscardsS9 + R"(, {"send": "gameEnd"})",
                    "a drawn game has no hu card, no card on the table"}));

// Steps that stand for the local player or for what the client should answer. The pass of a hu
// offer needs a long lead-in: chair 1 takes s10 as a wei, the local player pengs b8 and discards
// s7, b4 is passed, and only then does chair 2 turn b6, the card that makes the hu offer valid.
// Without that the load would stop at the offer and never reach the pass.
INSTANTIATE_TEST_SUITE_P(
    LocalPlayer, RefusedStep,
    ::testing::Values(
        RefusedCase{"a discard of a card not held",
                    R"({"send": "outCardNotify", "chair": 0}, {"local": "discard", "card": "s10"})",
                    "game 1 step 6 (local discard): the local player does not hold s10"},
        RefusedCase{"a discard out of turn", R"({"local": "discard", "card": "s9"})",
                    "the local player is not due to discard"},
        RefusedCase{"a button the panel does not show", R"({"local": "peng"})",
                    "the operate panel has no peng button now"},
        RefusedCase{"a pass of a hu offer",
                    R"({"send": "outCardNotify", "chair": 0}, {"local": "discard", "card": "s9"},
                       {"expect": "outCard", "card": "s9"}, {"send": "sendCard", "chair": 0, "card": "s9"},
                       {"send": "outFoulCard"}, {"send": "putCard", "chair": 1}, {"send": "wei"},
                       {"send": "outCardNotify", "chair": 1}, {"send": "sendCard", "chair": 1, "card": "b8"},
                       {"send": "operateNotify", "mask": "peng"}, {"local": "peng"},
                       {"expect": "operate", "action": "peng"}, {"send": "peng", "chair": 0},
                       {"send": "outCardNotify", "chair": 0}, {"local": "discard", "card": "s7"},
                       {"expect": "outCard", "card": "s7"}, {"send": "sendCard", "chair": 0, "card": "s7"},
                       {"send": "outFoulCard"}, {"send": "putCard", "chair": 1}, {"send": "outFoulCard"},
                       {"send": "putCard", "chair": 2}, {"send": "operateNotify", "mask": "hu"},
                       {"expect": "operate", "action": "pass"})",
                    "does not fit the offer of hu on b6"},
        RefusedCase{"a chi row that does not exist",
                    R"({"send": "outCardNotify", "chair": 0}, {"local": "discard", "card": "s7"},
                       {"expect": "outCard", "card": "s7"}, {"send": "sendCard", "chair": 0, "card": "s7"},
                       {"send": "outFoulCard"}, {"send": "putCard", "chair": 1}, {"send": "outFoulCard"},
                       {"send": "putCard", "chair": 2, "note": "b4"},
                       {"send": "operateNotify", "mask": "chi"}, {"local": "chi"},
                       {"local": "chooseChi", "row": 5})",
                    "chi row 5 does not exist"},
        RefusedCase{"a ready while the game runs", R"({"expect": "ready"})",
                    "a ready needs the table between games"}));

TEST(MatchScriptFormatTest, MalformedScriptsAreRefusedWithTheirPlace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {scriptWith(R"({"send": "putCard", "chiar": 1})"),
         "game 1 step 5 (send putCard): unknown field \"chiar\""},
        {scriptWith(R"({"send": "pengg", "chair": 1})"), "sends no record called pengg"},
        {scriptWith(R"({"wait": 1})"), "a step is one of send, expect, local, drop"},
        {scriptWith(R"({"send": "putCard", "chair": 3})"), "\"chair\" is not a chair 0 to 2"},
        {scriptWith(R"({"send": "operateNotify", "mask": "pong"})"), "names no action: pong"},
        {scriptWith(R"({"send": "operateNotify"})"), "needs the field \"mask\""},
        {scriptWith(R"({"send": "raw", "main": 200, "sub": 109, "body": "05 0"})"),
         "\"body\" is not bytes in hex"},
        {"{\"room\": {}, \n\"seats\": [,]}", "line 2: "},
    };
    for (const auto& [json, expected] : cases) {
        std::string error;
        EXPECT_FALSE(MatchScript::parse(json, error).has_value()) << expected;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

// Chair 0 lists its full 21 cards, chair 1 only three and chair 2 none. Filling brings both to 20,
// which leaves 80 - 21 - 20 - 20 = 19 cards for the stock.
TEST(MatchScriptFormatTest, AShortHandIsFilledFromWhatTheDeckLeaves) {
    std::string error;
    const auto script = MatchScript::parse(
        scriptWith("", R"("b10 b10 b10 b9 b9 b9 b8 b8 s1 s2 s3 s4 s5 s6 b1 b2 b3 b4 b5 s7 s9",
                          "s10 s10 b8", "")"),
        error);
    ASSERT_TRUE(script.has_value()) << error;
    // An index equal to the number of steps asks for the state after the last step.
    const MatchModel& dealt = script->stateBefore(script->steps().size());
    EXPECT_EQ(dealt.seat(1).handCount(), 20);
    EXPECT_EQ(dealt.seat(2).handCount(), 20);
    // Fatal, because the next checks index into the stock.
    ASSERT_EQ(dealt.stock().size(), 19u);
    // The listed stock comes first, in its order.
    EXPECT_EQ(dealt.stock()[0], 0x0A);
    EXPECT_EQ(dealt.stock()[1], 0x14);
    EXPECT_EQ(dealt.stock()[2], 0x16);
    const uint8_t s10 = CGameLogic::getInstance()->SwitchToCardIndex(0x0A);
    // At least two, not exactly two: the fill may hand chair 1 another s10 from the rest of the
    // deck.
    EXPECT_GE(dealt.seat(1).hand[s10], 2);
}

// The ti record's last byte tells the seats whether all four cards were the chair's own (a
// wei or kan, or four in the hand) or the fourth was turned from the stock.
struct TiCase {
    std::string what;
    std::string hands;
    std::string steps;
    // 1 when the chair had all four itself, 0 when three were in the hand and the fourth was
    // turned.
    uint8_t ownFour;
};

class TiRecord : public ::testing::TestWithParam<TiCase> {};

// Checks the flag twice, in the record and as the last encoded byte, so that a field moved inside
// the encoder is noticed as well.
TEST_P(TiRecord, SaysWhetherTheFourWereHeld) {
    std::string error;
    const auto script = MatchScript::parse(scriptWith(GetParam().steps, GetParam().hands), error);
    ASSERT_TRUE(script.has_value()) << error;
    // Takes the last step of the script, so the steps of each case must end with the ti. With
    // another record there, std::get would throw.
    const auto& message = script->steps().back().message;
    ASSERT_TRUE(message.has_value());
    const auto& ti = std::get<peers::TiCardRecord>(*message);
    EXPECT_EQ(ti.ownFour, GetParam().ownFour);
    EXPECT_EQ(peers::encode(ti).back(), GetParam().ownFour);
}

// Chair 1 holds three s10 and turns the fourth, the first card of the stock.
const std::string kChairOneTurnsS10 =
    kLocalDiscardsS9 + R"(, {"send": "outFoulCard"}, {"send": "putCard", "chair": 1})";
// Three s10 here and the one on top of the stock make up all four, so no other chair can hold one.
const std::string kChairOneHoldsThreeS10 = R"("", "s10 s10 s10", "")";

// The second and third cases turn the same card and differ only in the kan laid beforehand. That
// kan is enough to make the flag 1, so the flag cannot be derived from whether the fourth card
// came from the stock.
INSTANTIATE_TEST_SUITE_P(
    Cards, TiRecord,
    ::testing::Values(
        TiCase{"four dealt", R"("b10 b10 b10 b10", "", "")",
               R"({"send": "ti", "chair": 0, "card": "b10", "keepsTurn": true})", 1},
        TiCase{"three held and the fourth turned", kChairOneHoldsThreeS10,
               kChairOneTurnsS10 + R"(, {"send": "ti", "chair": 1, "card": "s10"})", 0},
        TiCase{"a kan and the fourth turned", kChairOneHoldsThreeS10,
               R"({"send": "kan", "chair": 1, "card": "s10"}, )" + kChairOneTurnsS10 +
                   R"(, {"send": "ti", "chair": 1, "card": "s10"})",
               1}));

// The shipped match, step by step: what the model keeps is what the cards and the rules engine
// say.
class FullMatchModel : public ::testing::Test {
protected:
    // Loads the match anew for each test. A fatal failure here keeps the test body from running,
    // so the bodies can use the script without checking it again.
    void SetUp() override {
        std::string error;
        auto loaded = MatchScript::load(std::string(ZK_ASSET_DIR) + "/matches/full-match.json",
                                        error);
        ASSERT_TRUE(loaded.has_value()) << error;
        script = std::move(*loaded);
    }
    // Turns a step number as the messages print it, counted from 1 within its game, into an index
    // over the whole script. Step 1 is the game's first step, so step 71 lies 70 places after it.
    std::size_t stepOf(int game, int index) const {
        return script.firstStepOfGame(game) + static_cast<std::size_t>(index - 1);
    }
    // The state before a step already includes the one in front of it: to see what step 34 did,
    // ask for step 35. The reference points into the fixture's script and lives as long as the
    // test.
    const MatchModel& before(int game, int index) const {
        return script.stateBefore(stepOf(game, index));
    }
    MatchScript script;
};

// Asks the rules engine for the same choice the script makes and builds the expected answer from
// its options, so the test does not rely on kind numbers copied by hand.
TEST_F(FullMatchModel, TheChiRowsAreTheRulesEnginesOptionsForTheLocalHand) {
    // Game 1 step 27: the local player chooses row 0 and luo row 1 of the chi of b3.
    const peers::ScriptStep& choose = script.steps()[stepOf(1, 27)];
    ASSERT_EQ(choose.move.kind, peers::LocalMove::Kind::ChooseChi);
    const MatchModel& state = before(1, 27);
    tagChiCardInfo options[kMaxChiCount] = {};
    const uint8_t count =
        CGameLogic::getInstance()->GetActionChiCard(state.seat(0).hand.data(), 0x13, options);
    // Fatal along with the next check, since the answer is built from option 0 and its luo item 1,
    // which must exist.
    ASSERT_EQ(count, 3);
    ASSERT_EQ(options[0].cbLuoCount, 3);
    // The six bytes of an operate answer: the chi kind, the action mask 0x10 as four little-endian
    // bytes, and the kind of the chosen luo group.
    const std::vector<uint8_t> answer = {static_cast<uint8_t>(options[0].dwChiKind), 0x10, 0, 0, 0,
                                         static_cast<uint8_t>(options[0].LuoItemArray[1].dwLuoKind)};
    EXPECT_EQ(choose.move.message.body, answer);

    // The chi the server sends lays the chosen row and the chosen luo group.
    const MatchModel& after = before(1, 30);
    const auto& weaves = after.seat(0).weaves;
    ASSERT_EQ(weaves.size(), 2u);
    EXPECT_EQ(peers::cardListName({weaves[0].cbCardData, weaves[0].cbCardData + 3}), "b3 b4 b5");
    EXPECT_EQ(peers::cardListName({weaves[1].cbCardData, weaves[1].cbCardData + 3}), "b2 b3 b4");
    // The two groups hold six cards, but one b3 came from the table, so the hand lost five.
    EXPECT_EQ(after.seat(0).handCount(), 20 - 5);
}

// Follows the first game at a few points: after the opening weaves, after a pao, just before the
// game end and just after it.
TEST_F(FullMatchModel, WeavesAndCardsAddUpThroughTheFirstGame) {
    const MatchModel& afterDeal = before(1, 11);
    EXPECT_EQ(afterDeal.seat(2).weaves.size(), 2u);  // the ti of s10 and the kan of b7
    EXPECT_EQ(uint32_t{afterDeal.seat(2).weaves[0].dwWeaveKind}, kActionTi);
    const auto& dealtTi = script.steps()[stepOf(1, 7)].message;
    ASSERT_TRUE(dealtTi.has_value());
    EXPECT_EQ(std::get<peers::TiCardRecord>(*dealtTi).ownFour, 1) << "four s10 dealt";
    // Twenty cards and one more, less four for the ti and three for the kan, leaves 14.
    EXPECT_EQ(afterDeal.seat(2).handCount(), 20 - 4 + 1 - 3);
    EXPECT_EQ(uint32_t{afterDeal.seat(1).weaves[0].dwWeaveKind}, kActionKan);
    EXPECT_EQ(afterDeal.stock().size(), 18u);

    // The kan of s5 turned into a pao when chair 2 turned the fourth s5.
    const MatchModel& afterPao = before(1, 21);
    // Still one weave: the pao replaces the kan and grows it from three cards to four instead of
    // adding a second entry.
    ASSERT_EQ(afterPao.seat(1).weaves.size(), 1u);
    EXPECT_EQ(uint32_t{afterPao.seat(1).weaves[0].dwWeaveKind}, kActionPao);
    EXPECT_EQ(afterPao.seat(1).weaves[0].cbCardCount, 4);
    EXPECT_EQ(afterPao.current(), 1);
    // Card 0 means an empty table; the turned s5 now lies in the pao and must not be counted
    // twice.
    EXPECT_EQ(afterPao.centre().card, 0);

    // The winner's hand and weaves are what the rules engine counts: a ti of s10 (9) and a
    // kan of b7 (6).
    EXPECT_EQ(before(1, 34).weaveHuXi(2), 15u);
    // Step 34 is the game end, so this state has left play and its totals already include the
    // first game's result.
    const MatchModel& ended = before(1, 35);
    EXPECT_EQ(ended.phase(), peers::MatchPhase::Waiting);
    EXPECT_EQ(ended.totals().dianpao[0], 1);
    EXPECT_EQ(ended.totals().pinghu[2], 1);
    EXPECT_EQ(ended.totals().xing[2], 3);
}

// Compares the record a reconnecting client would be given with the model at two moments: while an
// offer is open, and while a discard is owed. In the first no chair is current; in the second the
// mask's place is taken by mustDiscard for chair 0.
TEST_F(FullMatchModel, TheSceneOfATurnCarriesTheHandWeavesPassedCardsAndOffer) {
    // Game 2 step 11: the peng of b6 is offered and not answered yet.
    const peers::StatusPlayRecord offered = before(2, 11).statusPlay();
    EXPECT_EQ(offered.actionMask, kActionPeng);
    EXPECT_EQ(offered.operateAnswered, 0);
    EXPECT_EQ(offered.centreCard, 0x16);
    EXPECT_EQ(offered.provider, 2);
    EXPECT_EQ(offered.current, peers::game::kNoChair);  // nobody owes a discard while it waits

    // Game 2 step 30, where the connection drops: the local player owes a discard after its
    // peng of b6 and its wei of s3; its s9 lies among its passed cards.
    const MatchModel& atDrop = before(2, 30);
    const peers::StatusPlayRecord scene = atDrop.statusPlay();
    EXPECT_EQ(scene.current, 0);
    EXPECT_EQ(scene.mustDiscard, 1);
    EXPECT_EQ(scene.centreCard, 0);
    EXPECT_EQ(scene.leftCount, 19 - 3);
    EXPECT_EQ(scene.weaveCounts, (peers::ChairBytes{2, 0, 0}));
    EXPECT_EQ(uint32_t{scene.weaves[0][0].dwWeaveKind}, kActionPeng);
    EXPECT_EQ(uint32_t{scene.weaves[0][1].dwWeaveKind}, kActionWei);
    EXPECT_EQ(uint16_t{scene.weaves[0][1].cbCenterCard}, 0x03);
    // Hands and passed cards are stored as counts per kind of card, not as lists of card bytes. A
    // card byte must therefore be turned into its index before it can be looked up.
    const auto index = [](uint8_t card) { return CGameLogic::getInstance()->SwitchToCardIndex(card); };
    EXPECT_EQ(scene.passed[0][index(0x09)], 1);
    EXPECT_EQ(scene.passed[1][index(0x02)], 1);
    EXPECT_EQ(scene.passed[2][index(0x19)], 1);
    EXPECT_EQ(scene.hand, atDrop.seat(0).hand);
    int held = 0;
    for (uint8_t count : scene.hand) {
        held += count;
    }
    // The peng of b6 took two cards from the hand, the discard after it one, and the wei of s3 two
    // more, which leaves 15. The third card of each group came from outside the hand.
    EXPECT_EQ(held, 20 - 2 - 1 - 2);
}

// Reads the prepared game end records of two won games and checks that the columns agree with the
// winner's weaves, the winning card and the stated sum.
TEST_F(FullMatchModel, AWinnersColumnsCarryTheRulesEnginesHuXiAndMarkTheWinningCard) {
    struct Win {
        int game;
        int step;
        // One entry per column, in order, so its length is also the expected weave count. Game 1
        // has two weaves and five groups of the hand, game 3 three weaves and four groups; both
        // add up to 15.
        std::vector<int> columnHuXi;  // the winner's weaves, then the rules engine's groups
        uint8_t huCard;
    };
    // Game 1: chair 2's ti of s10 (9) and kan of b7 (6), then five groups of the hand, s8 on
    // the table among them. Game 3: the local kans of b10, b9 (6 each) and s8 (3), b6 turned.
    for (const Win& win : {Win{1, 34, {9, 6, 0, 0, 0, 0, 0}, 0x08}, Win{3, 23, {6, 6, 3, 0, 0, 0, 0}, 0x16}}) {
        SCOPED_TRACE("game " + std::to_string(win.game));
        const auto& message = script.steps()[stepOf(win.game, win.step)].message;
        ASSERT_TRUE(message.has_value());
        const auto& record = std::get<peers::GameEndRecord>(*message);
        ASSERT_EQ(record.weaveCount, win.columnHuXi.size());
        std::vector<int> columns;
        // Counts the columns flagged with the winning card. Exactly one may be flagged, even if
        // the same card also appears in another group.
        int marked = 0;
        for (uint8_t i = 0; i < record.weaveCount; ++i) {
            const tagWeaveItem& weave = record.weaves[i];
            columns.push_back(weave.cbWeaveHuXi);
            if (weave.cbHasHuCard != 0) {
                ++marked;
                EXPECT_EQ(weave.cbHuCard, win.huCard);
                // Searches only the first cbCardCount entries, because the slots after them are
                // not part of the group.
                const uint8_t* end = weave.cbCardData + weave.cbCardCount;
                EXPECT_NE(std::find(weave.cbCardData, end, win.huCard), end)
                    << "the marked group holds the winning card";
            }
        }
        EXPECT_EQ(columns, win.columnHuXi);
        EXPECT_EQ(std::accumulate(columns.begin(), columns.end(), 0), record.huXi)
            << "the columns add up to the hu xi the game end states";
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(record.huCard, win.huCard);
    }
}

// Counts the cards at the end of a game nobody won. Every card must lie in a hand, a weave or a
// passed pile, since the stock is used up and a drawn game may not end with a card on the table.
TEST_F(FullMatchModel, ADrawnGameEndsWithTheStockEmptyAndEveryCardAccounted) {
    const std::size_t end = stepOf(2, 71);
    // Confirms that the number still points at the game end. If steps are added to or removed from
    // the match, the test stops here with the name of the step it found instead.
    ASSERT_EQ(script.steps()[end].text, "game 2 step 71 (send gameEnd)");
    const MatchModel& state = script.stateBefore(end);
    EXPECT_TRUE(state.stock().empty());
    int cards = 0;
    for (uint16_t chair = 0; chair < 3; ++chair) {
        const auto& seat = state.seat(chair);
        cards += seat.handCount();
        for (const auto& weave : seat.weaves) {
            // Uses the weave's own count, as a weave may hold three cards or four.
            cards += weave.cbCardCount;
        }
        for (uint8_t count : seat.passed) {
            cards += count;
        }
    }
    // The whole deck: 20 kinds with four cards each. The card on the table is not added, so one
    // left there would show as 79.
    EXPECT_EQ(cards, 80);
    const auto& message = script.steps()[end].message;
    ASSERT_TRUE(message.has_value());
    const auto& record = std::get<peers::GameEndRecord>(*message);
    // A drawn game names no winner, and the empty stock gives a left count of zero.
    EXPECT_EQ(record.huUser, peers::game::kNoChair);
    EXPECT_EQ(record.leftCount, 0);
}

}  // namespace
