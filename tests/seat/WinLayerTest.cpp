// The game-result layer: what each of its operations shows, the counts it keeps to the arrays
// of the game-end record, and its buttons. How the table fills it from the record is the
// table's (tests/table/GameResultTest.cpp).
#include <algorithm>
#include <array>

#include "platform/ui/Button.h"
#include "seat/SeatTestWorld.h"
#include "seat/WinLayer.h"

namespace seattest {
namespace {

constexpr WinLayer::WinState kWinner = WinLayer::WinStateWinner;
constexpr WinLayer::WinState kLoser = WinLayer::WinStateLoser;
constexpr WinLayer::WinState kProvider = WinLayer::WinStateProvider;

// The item starts zeroed, so card places past the given ones stay 0. The copy isn't bounded: the
// caller passes no more cards than cbCardData holds. Leaving huCard at 0 makes a weave without a
// winning card.
tagWeaveItem huWeave(std::vector<uint8_t> cards, uint8_t huXi, uint8_t huCard = 0) {
    tagWeaveItem weave{};
    weave.cbCardCount = static_cast<uint8_t>(cards.size());
    std::copy(cards.begin(), cards.end(), weave.cbCardData);
    weave.cbWeaveHuXi = huXi;
    // The flag follows from huCard alone and isn't checked against the cards. That lets a test
    // build a weave of 1, 2, 3 flagged with a 9, which no card in it matches.
    weave.cbHasHuCard = huCard != 0 ? 1 : 0;
    weave.cbHuCard = huCard;
    return weave;
}

class Result : public SeatFixture {
protected:
    // Seats the three players before each test, so seat(i) has the nickname that showRows later
    // reads back for row i.
    void SetUp() override {
        SeatFixture::SetUp();
        const char* names[] = {"本家", "下家", "上家"};
        for (int i = 0; i < 3; ++i) {
            sitDown(
                i,
                SeatUser(static_cast<uint32_t>(100 + i), static_cast<uint16_t>(i)).named(names[i]));
        }
    }

    // The layer as the table makes it: added under its name, with both callbacks. What goes
    // into it is given to its operations as plain values, row i being seat view i.
    WinLayer* make() {
        // Null comes back when the layer can't be created, so tests assert on the result before
        // using it. A created layer stays a child of the table until it is removed; a test that
        // makes several in turn removes the old one first.
        WinLayer* layer = engine::createObject<WinLayer>();
        if (layer == nullptr) {
            return nullptr;
        }
        table->addChild(layer, 0, "winLayerNode");
        layer->m_kReadyCallback = [this] { ++readies; };
        layer->m_kShareCallback = [this] { ++shares; };
        return layer;
    }

    // Index i means the same player in all of the arrays: player, name, score and state. The
    // pointer and name arrays are locals, so they hold good just for the duration of the
    // showPlayerInfo call.
    void showRows(WinLayer* layer, const std::array<WinLayer::WinState, 3>& states,
                  const std::array<int32_t, 3>& scores, bool selfDrawn) {
        ZKMJPlayer* players[3];
        std::string names[3];
        for (int i = 0; i < 3; ++i) {
            players[i] = &seat(i);
            names[i] = seat(i).GetNickName();
        }
        layer->showPlayerInfo(players, names, scores.data(), states.data(), 3, selfDrawn);
    }

    engine::Node* root(WinLayer* layer) { return layer->m_pRootNode; }
    // The big background is also the parent of the three player rows, which is why row() looks for
    // player_0 to player_2 directly below it.
    engine::Node* bg(WinLayer* layer) {
        return testing_support::findByPath(root(layer), "infoRoot/bg");
    }
    engine::Node* row(WinLayer* layer, int i) {
        return bg(layer)->getChildByName("player_" + std::to_string(i));
    }
    std::string text(engine::Node* parent, const std::string& path) {
        auto* field = dynamic_cast<ui::Text*>(testing_support::findByPath(parent, path));
        return field == nullptr ? "<none>" : field->getString();
    }
    std::string image(engine::Node* parent, const std::string& path) {
        auto* picture = dynamic_cast<ui::ImageView*>(testing_support::findByPath(parent, path));
        return picture == nullptr ? "<none>" : picture->getImageName();
    }
    // A node that can't be found counts as not shown. A false result therefore doesn't prove that
    // the node exists, while a true one proves both that it is there and that its visible flag is
    // set.
    bool shown(engine::Node* parent, const std::string& path) {
        engine::Node* node = testing_support::findByPath(parent, path);
        return node != nullptr && node->isVisible();
    }
    // Asked for rows 1 and 2 only. Row 0 is the local player's, and its win or lose background is
    // the image at infoRoot/bg.
    std::string rowBackground(WinLayer* layer, int i) {
        auto* panel = dynamic_cast<ui::Layout*>(row(layer, i));
        return panel == nullptr ? "<none>" : panel->getBackGroundImage();
    }
    // Returns the list by value, one node per weave in the order the weaves were given, so a
    // caller can keep it and index it like its own weave array.
    std::vector<engine::Node*> weaveColumns(WinLayer* layer) {
        return testing_support::findByPath(root(layer), "infoRoot/accountLayout/weaveLayout")
            ->getChildren();
    }
    // Counts the circles that are direct children of a column, visible or not. One hanging
    // elsewhere in the scene isn't found here; the weave test looks below the root for that
    // separately.
    int circles(WinLayer* layer) {
        int found = 0;
        for (engine::Node* column : weaveColumns(layer)) {
            for (engine::Node* child : column->getChildren()) {
                found += child->getName() == "huCircle" ? 1 : 0;
            }
        }
        return found;
    }
    // Taps a point inside the button, (50, 25) from its own origin converted to world space,
    // instead of calling the callback. The button must therefore really be reachable at its place
    // on the screen. A failed ASSERT leaves just this helper, and the calling test goes on.
    void press(WinLayer* layer, const char* button) {
        auto* pressed = ui::findChild<ui::Button>(root(layer), button);
        ASSERT_NE(pressed, nullptr);
        harness.tap(pressed->convertToWorldSpace({50, 25}));
    }

    // Raised by the callbacks that make() installs. GoogleTest builds a new fixture object for
    // each test, so both start from 0 every time.
    int readies = 0;
    int shares = 0;
};

// Three losers and no winner are what make a game drawn for the layer: no separate flag is passed.
// The same loser state beside a winner shows a lose banner, as the outcome cases check, but here
// winImg is hidden in all three rows.
TEST_F(Result, ADrawnGameShowsNoWinnerAndTheStinkingBankerMark) {
    WinLayer* layer = make();
    ASSERT_NE(layer, nullptr);
    const uint8_t left[] = {small(1), big(2), small(3)};
    layer->setRootInfo("123456", "", "", "3/10");
    layer->showLeftCards(left, 3, {}, {});
    // No winner means no weaves: a null pointer goes with a count of 0, and the result must be no
    // columns and a total of "0", not an empty text.
    layer->showWeaveCards(nullptr, 0, 0);
    showRows(layer, {kLoser, kLoser, kLoser}, {0, 0, 0}, false);
    layer->showCurrentInfo(" 12:00", 7);
    layer->showHuStatis(0, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_TRUE(weaveColumns(layer).empty());
    EXPECT_EQ(text(root(layer), "infoRoot/accountLayout/textTotal"), "0");
    EXPECT_EQ(circles(layer), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(shown(row(layer, i), "winImg")) << i;
        EXPECT_FALSE(shown(row(layer, i), "zimoImg")) << i;
    }
    EXPECT_EQ(image(root(layer), "infoRoot/bg"), "kv_game_res/lose_big_bg.png");
    // The mark is looked for in row 0, and dianPao must stay hidden there because nobody provided
    // a winning card.
    EXPECT_TRUE(shown(row(layer, 0), "chouZhuangImg"));
    EXPECT_FALSE(shown(row(layer, 0), "dianPao"));
    for (int i : {1, 2}) {
        EXPECT_EQ(rowBackground(layer, i), "kv_game_res/lose_small_bg.png");
    }
    EXPECT_EQ(text(root(layer), "roomInfo/id"), "123456");
    EXPECT_EQ(text(root(layer), "roomInfo/ju"), "3/10");
    EXPECT_EQ(text(root(layer), "leftGameBg/textLeftGames"), "7");
    EXPECT_EQ(text(root(layer), "timeBg/textTime"), " 12:00");
    EXPECT_EQ(text(row(layer, 0), "name"), "本家");
    EXPECT_EQ(text(row(layer, 0), "score"), "0");
}

// One finished game and what the layer must show for it. The index of each array is the row. The
// first entry of rowBackgrounds is left empty and never compared, since bigBackground covers row
// 0.
struct OutcomeCase {
    const char* name;
    std::array<WinLayer::WinState, 3> states;
    bool selfDrawn;
    int winner;
    const char* bigBackground;
    const char* winImages[3];
    const char* rowBackgrounds[3];  // rows 1 and 2
    bool zimo[3];
    bool dianPao;
};

// The cases differ in who wins, whether the win is self-drawn and who provides. A provider in row
// 0 shows dianPao over the ordinary lose background, while one in row 1 gets the bgdianPao
// background and leaves row 0's dianPao hidden. Either way the provider's banner is the ordinary
// losing one. The zimoImg mark needs both the winner's row and a self-drawn win.
TEST_F(Result, WinnerLoserAndProviderRows) {
    const std::vector<OutcomeCase> cases = {
        {"the local player wins by self-draw",
         {kWinner, kLoser, kLoser},
         true,
         0,
         "kv_game_res/win_big_bg.png",
         {"kv_game_res/bigWin.png", "kv_game_res/smallLost.png", "kv_game_res/smallLost.png"},
         {"", "kv_game_res/lose_small_bg.png", "kv_game_res/lose_small_bg.png"},
         {true, false, false},
         false},
        {"the right-hand player wins on the local player's discard",
         {kProvider, kWinner, kLoser},
         false,
         1,
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/bigLose.png", "kv_game_res/smallWin.png", "kv_game_res/smallLost.png"},
         {"", "kv_game_res/win_small_bg.png", "kv_game_res/lose_small_bg.png"},
         {false, false, false},
         true},
        {"the left-hand player wins by self-draw, no provider",
         {kLoser, kLoser, kWinner},
         true,
         2,
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/bigLose.png", "kv_game_res/smallLost.png", "kv_game_res/smallWin.png"},
         {"", "kv_game_res/lose_small_bg.png", "kv_game_res/win_small_bg.png"},
         {false, false, true},
         false},
        {"the right-hand player provides",
         {kLoser, kProvider, kWinner},
         false,
         2,
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/bigLose.png", "kv_game_res/smallLost.png", "kv_game_res/smallWin.png"},
         {"", "kv_game_res/bgdianPao.png", "kv_game_res/win_small_bg.png"},
         {false, false, false},
         false},
    };
    for (const OutcomeCase& outcome : cases) {
        SCOPED_TRACE(outcome.name);
        // The winner gets 6 and the next row, counted round, loses 6. With winner 2 the loser is
        // (2 + 1) % 3 = 0, the local player. The third row keeps 0. The amounts are there to check
        // the sign in the text, "+6" and "-6", and don't follow the rules of the game.
        std::array<int32_t, 3> scores{};
        scores[static_cast<std::size_t>(outcome.winner)] = 6;
        scores[static_cast<std::size_t>((outcome.winner + 1) % 3)] = -6;
        WinLayer* layer = make();
        ASSERT_NE(layer, nullptr);
        showRows(layer, outcome.states, scores, outcome.selfDrawn);
        EXPECT_EQ(image(root(layer), "infoRoot/bg"), outcome.bigBackground);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(shown(row(layer, i), "winImg")) << i;
            EXPECT_EQ(image(row(layer, i), "winImg"), outcome.winImages[i]) << i;
            EXPECT_EQ(shown(row(layer, i), "zimoImg"), outcome.zimo[i]) << i;
            // Row 0 is left out because its rowBackgrounds entry is just a filler.
            if (i > 0) {
                EXPECT_EQ(rowBackground(layer, i), outcome.rowBackgrounds[i]) << i;
            }
        }
        EXPECT_EQ(shown(row(layer, 0), "dianPao"), outcome.dianPao);
        EXPECT_FALSE(shown(row(layer, 0), "chouZhuangImg"));
        EXPECT_EQ(text(row(layer, outcome.winner), "score"), "+6");
        EXPECT_EQ(text(row(layer, (outcome.winner + 1) % 3), "score"), "-6");
        // The next case makes another layer under the same name, so this one has to leave the
        // table first.
        layer->removeFromParent();
    }
}

TEST_F(Result, TheWinnersWeavesWithTheirHuXiAndOneCircleOnTheWinningCard) {
    // Three of the four weaves are flagged, but just one circle may appear. The 7 is the second
    // card of the first weave, so the circle belongs at card_1 of column 0. The third weave
    // matches too but comes later, and the fourth is flagged with a 9 it doesn't contain.
    const tagWeaveItem weaves[] = {huWeave({small(2), small(7), small(10)}, 6, small(7)),  // the circle's place
                  huWeave({big(3), big(3)}, 3),
                  huWeave({small(7), small(7), small(7), small(7)}, 0, small(7)),  // a second match
                  huWeave({big(1), big(2), big(3)}, 0, small(9))};  // flagged, card absent
    WinLayer* layer = make();
    ASSERT_NE(layer, nullptr);
    // The 6 passed here isn't the total on show. The total is the sum over the weaves, 6 + 3 + 0 +
    // 0 = 9, which is checked below.
    layer->showWeaveCards(weaves, 6, 4);
    const auto columns = weaveColumns(layer);
    // An assert and not an expect, because the loop below indexes faces and huXi, four entries
    // each, by column number.
    ASSERT_EQ(columns.size(), 4u);
    const std::vector<std::vector<std::string>> faces = {
        {"s_s_card2.png", "s_s_card7.png", "s_s_card10.png", ""},
        {"b_s_card3.png", "b_s_card3.png", "", ""},
        {"s_s_card7.png", "s_s_card7.png", "s_s_card7.png", "s_s_card7.png"},
        {"b_s_card1.png", "b_s_card2.png", "b_s_card3.png", ""}};
    const char* huXi[] = {"6", "3", "0", "0"};
    for (std::size_t k = 0; k < columns.size(); ++k) {
        // Each column has four card places. An empty name in faces means that the place must be
        // hidden, so a weave of two cards shows card_0 and card_1 and hides the other two.
        for (int place = 0; place < 4; ++place) {
            const std::string name = "card_" + std::to_string(place);
            EXPECT_EQ(shown(columns[k], name), !faces[k][place].empty()) << k << "/" << place;
            if (!faces[k][place].empty()) {
                EXPECT_EQ(image(columns[k], name), faces[k][place]) << k << "/" << place;
            }
        }
        EXPECT_EQ(text(columns[k], "score"), huXi[k]);
        // Columns stand side by side without gaps, starting at 0: column k begins at k times the
        // column width.
        EXPECT_FLOAT_EQ(columns[k]->getPosition().x,
                        static_cast<float>(k) * columns[k]->getContentSize().width);
    }
    EXPECT_EQ(text(root(layer), "infoRoot/accountLayout/textTotal"), "9");
    ASSERT_EQ(circles(layer), 1);
    engine::Node* circle = columns[0]->getChildByName("huCircle");
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->isVisible());
    // Both nodes are children of the same column, so equal positions put the circle right on the
    // card without any conversion.
    EXPECT_EQ(circle->getPosition(), columns[0]->getChildByName("card_1")->getPosition());
    EXPECT_EQ(root(layer)->getChildByName("huCircle"), nullptr) << "only the one shown";

    // The player sees which card won: the ring is drawn over that card and over the cards
    // above and below it, which it overlaps, and the card's face shows through it.
    std::vector<const engine::Node*> drawn;
    // Records the nodes in the order they are drawn. A later index means drawn on top, which is
    // what the comparison of circle and cards relies on.
    layer->visitInDrawingOrder([&](const engine::Node* node) { drawn.push_back(node); });
    const auto place = [&](const engine::Node* node) {
        return std::find(drawn.begin(), drawn.end(), node) - drawn.begin();
    };
    for (const char* card : {"card_0", "card_1", "card_2"}) {
        EXPECT_GT(place(circle), place(columns[0]->getChildByName(card))) << card;
    }
    const int opacity = circle->getDisplayedOpacity();
    EXPECT_GT(opacity, 0);
    EXPECT_LT(opacity, 160) << "the face must stay readable under the ring";
}

// The xing cards are matched in the order of their list, one after another, while the stock is
// walked from its end. With {5, 7} the last 7 stays plain, since the 5 is still awaited. The 5
// then takes the value 4, the next 7 takes 2, and the 3 matches nothing.
TEST_F(Result, LeftCardsAreShownFromTheLastWithTheXingCardsGreyed) {
    // Walked from the end: 0x07, 0x05, another 0x07, then 0x03.
    const uint8_t left[] = {small(3), small(7), small(5), small(7)};
    WinLayer* layer = make();
    ASSERT_NE(layer, nullptr);
    layer->showLeftCards(left, 4, {small(5), small(7)}, {4, 2});
    const auto& cards = testing_support::findByPath(root(layer), "leaveCards")->getChildren();
    ASSERT_EQ(cards.size(), 4u);
    const struct {
        const char* face;
        bool grey;
        const char* value;
    } expected[] = {{"s_s_card7.png", false, ""},
                    {"s_s_card5.png", true, "4"},
                    {"s_s_card7.png", true, "2"},
                    {"s_s_card3.png", false, ""}};
    // The value is compared on the plain cards as well: they must show an empty text, so that no
    // value appears on a card that isn't greyed.
    for (std::size_t p = 0; p < cards.size(); ++p) {
        auto* face = ui::findChild<ui::ImageView>(cards[p], "cardItem");
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getImageName(), expected[p].face) << p;
        EXPECT_EQ(face->getColor() == (engine::Color3B{112, 112, 112}), expected[p].grey) << p;
        EXPECT_EQ(text(cards[p], "textScore"), expected[p].value) << p;
        EXPECT_FLOAT_EQ(cards[p]->getPosition().x,
                        static_cast<float>(p) * cards[p]->getContentSize().width);
    }

    // Fewer values than greyed cards: the later ones show no value; more: the rest are not shown.
    WinLayer* fewer = engine::createObject<WinLayer>();
    // The first layer stays on the table. That does no harm, because everything below is looked up
    // from this layer's own root node.
    table->addChild(fewer);
    // Here the last card, a 7, is the first one listed and takes the 9. The 5 after it is matched
    // and greyed too, but the values have run out and its text stays empty. The third card walked
    // is a 7 again, with no entry left for it.
    fewer->showLeftCards(left, 4, {small(7), small(5)}, {9});
    const auto& few = testing_support::findByPath(fewer->m_pRootNode, "leaveCards")->getChildren();
    ASSERT_EQ(few.size(), 4u);
    EXPECT_EQ(text(few[0], "textScore"), "9");
    EXPECT_EQ(text(few[1], "textScore"), "");
    auto* greyed = ui::findChild<ui::ImageView>(few[1], "cardItem");
    ASSERT_NE(greyed, nullptr);
    EXPECT_EQ(greyed->getColor(), (engine::Color3B{112, 112, 112}));
    EXPECT_EQ(text(few[2], "textScore"), "");
}

// A bonus line is written with a plus sign when it is above zero and left empty otherwise. The
// rate is the exception and shows even at 1.
TEST_F(Result, HuStatisticsShowOnlyWhatCounts) {
    WinLayer* layer = make();
    ASSERT_NE(layer, nullptr);
    // Hu xi 15, a di hu bonus of 10, xing 5, rate 2, score 36.
    layer->showHuStatis(15, 10, 0, 0, 5, 0, 2, 36);
    engine::Node* hu = testing_support::findByPath(root(layer), "infoRoot/huLayout");
    const std::pair<const char*, const char*> lines[] = {
        {"textHuduo", "+15"}, {"textDihu", "+10"},   {"textTianhu", ""},
        {"textZimo", ""},     {"textFanxing", "+5"}, {"text35", ""},
        {"textRate", "X2"},   {"textTotal", "+30"},  {"scoreCount", "36"}};
    for (const auto& [name, shownText] : lines) {
        EXPECT_EQ(text(hu, name), shownText) << name;
    }
    // Fills the same layer a second time, so lines that showed a value before must be emptied
    // again. The negative bonus also gives a negative sum, -3, which shows as an empty total and
    // not as "-3".
    layer->showHuStatis(0, -3, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(text(hu, "textHuduo"), "");
    EXPECT_EQ(text(hu, "textDihu"), "");
    EXPECT_EQ(text(hu, "textRate"), "X1");
    EXPECT_EQ(text(hu, "textTotal"), "");
    EXPECT_EQ(text(hu, "scoreCount"), "");
}

TEST_F(Result, CountsFromTheRecordAreKeptToTheArraysTheyIndex) {
    // The record holds seven weaves and 67 stock cards; its counts may say more.
    tagWeaveItem wide = huWeave({small(1), small(1), small(1), small(1)}, 1);
    // Set after huWeave has filled in the real count of 4, so that the item claims more cards than
    // it was given.
    wide.cbCardCount = 9;
    // The vectors hold exactly as many entries as the record, 7 and 67. Following the larger
    // counts passed below, 9 and 500, would read past their ends.
    const std::vector<tagWeaveItem> weaves(7, wide);
    const std::vector<uint8_t> left(67, small(4));
    WinLayer* layer = make();
    ASSERT_NE(layer, nullptr);
    layer->showWeaveCards(weaves.data(), 0, 9);
    layer->showLeftCards(left.data(), 500, {}, {});
    EXPECT_EQ(weaveColumns(layer).size(), 7u);
    EXPECT_EQ(testing_support::findByPath(root(layer), "leaveCards")->getChildrenCount(), 67u);
    // Each weave carries 1 hu xi, so a total of 7 shows that the sum stops at the seventh weave
    // just as the columns do.
    EXPECT_EQ(text(root(layer), "infoRoot/accountLayout/textTotal"), "7");
}

// The three buttons leave the layer in different states: sharing keeps it as it is, the record
// button adds a child to it, and ready removes it from the table. The order of the presses below
// follows from that.
TEST_F(Result, TheButtonsReadyShareAndOpenTheRecord) {
    WinLayer* layer = make();
    ASSERT_NE(layer, nullptr);
    for (const char* name : {"ok", "btnWeixin", "btnRecord"}) {
        auto* button = ui::findChild<ui::Button>(root(layer), name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isPressedZoomEnabled()) << name;
    }
    // Pressed twice to show that sharing neither closes the layer nor uses up the button.
    press(layer, "btnWeixin");
    press(layer, "btnWeixin");
    EXPECT_EQ(shares, 2);
    press(layer, "btnRecord");
    press(layer, "btnRecord");
    int records = 0;
    for (engine::Node* child : layer->getChildren()) {
        records += child->getName() == "GameRecord" ? 1 : 0;
    }
    EXPECT_EQ(records, 2) << "each press adds a record layer over the result";
    engine::Node* record = layer->getChildByName("GameRecord");
    ASSERT_NE(record, nullptr);
    // The record is a sibling of the scene root inside the layer, so it needs the higher z order
    // to lie over the result.
    EXPECT_GT(record->getLocalZOrder(), root(layer)->getLocalZOrder());
    // From here on the table fails to make a record layer. The layer keeps three children: its
    // scene root and the two records added before.
    table->recordLayerWorks = false;
    press(layer, "btnRecord");
    EXPECT_EQ(layer->getChildrenCount(), 3u) << "a record layer that cannot be made adds nothing";

    // The record layers cover the buttons now; the ready button of a fresh layer is pressed.
    layer->removeFromParent();
    WinLayer* next = make();
    ASSERT_NE(next, nullptr);
    press(next, "ok");
    EXPECT_EQ(readies, 1);
    // The callback has been counted by now; the removal from the table is checked after a frame
    // has run.
    harness.frame();
    EXPECT_EQ(table->getChildByName("winLayerNode"), nullptr);

    // Without callbacks: share does nothing, ready still removes the layer.
    WinLayer* bare = engine::createObject<WinLayer>();
    // Created directly and not through make(), which would install the callbacks. It is added
    // under the same name, so the check after the frame finds out whether ready removed it.
    ASSERT_NE(bare, nullptr);
    table->addChild(bare, 0, "winLayerNode");
    press(bare, "btnWeixin");
    press(bare, "ok");
    harness.frame();
    EXPECT_EQ(table->getChildByName("winLayerNode"), nullptr);
    // Still the counts from the layers made with callbacks: the two presses on the bare layer
    // added nothing.
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(shares, 2);
}

// Points the resource search at a temporary directory, where the layer's scene isn't found.
// Creation must then give null and log the reason, not hand back a layer without its nodes. The
// log capture is set up before the creation, as the message is written during it.
TEST_F(Result, WithoutItsSceneFileNoLayerIsMade) {
    engine::ResourceFiles::getInstance()->setSearchPaths({::testing::TempDir()});
    testing_support::LogCapture log;
    EXPECT_EQ(engine::createObject<WinLayer>(), nullptr);
    EXPECT_TRUE(log.contains("WinLayer: no scene file"));
}

// A small card face as a short word: "s7" for "s_s_card7.png", "b3" for "b_s_card3.png".
std::string faceWord(const std::string& image) {
    const std::size_t digits = image.find_first_of("0123456789");
    if (digits == std::string::npos) {
        return image;
    }
    return image.substr(0, 1) + image.substr(digits, image.find('.') - digits);
}

// Checks all parts of one layer together, where the other tests take them singly, so that a later
// call that spoils what an earlier one filled in is noticed. The scene is also saved as a picture.
TEST_F(Result, AFilledResultLayerAsThePlayerSeesIt) {
    // A self-drawn win of the local player, filled in the table's order.
    const tagWeaveItem weaves[] = {huWeave({big(2), big(7), big(10)}, 6, big(7)),
                                   huWeave({small(5), small(5), small(5), small(5)}, 9),
                                   huWeave({small(1), small(2), small(3)}, 3),
                                   huWeave({big(8), big(8), big(8)}, 3), huWeave({small(9), big(9)}, 0)};
    const uint8_t left[] = {small(1), big(5), small(8), big(9), small(10),
                            small(3), big(1), small(6), big(4), small(2)};
    WinLayer* layer = make();
    ASSERT_NE(layer, nullptr);
    layer->setRootInfo("123456", "", "", "3/10");
    // Walking from the end, small 10 is the sixth card and big 5 the ninth, so the list is in
    // walking order. The value 0 for the second is deliberate: it must appear as "0", unlike a
    // missing value, which leaves the text empty.
    layer->showLeftCards(left, 10, {small(10), big(5)}, {3, 0});
    // As in the weave test, the number passed, 24, differs from the sum on show: 6 + 9 + 3 + 3 + 0
    // = 21.
    layer->showWeaveCards(weaves, 24, 5);
    showRows(layer, {kWinner, kLoser, kLoser}, {24, -12, -12}, true);
    layer->showCurrentInfo(" 12:00", 7);
    layer->showHuStatis(21, 0, 6, 0, 3, 0, 2, 24);
    // Runs a frame with the filled layer before the picture is taken.
    harness.frame();
    EXPECT_TRUE(harness.capturePng(capturePath("seat_result_layer.png")));

    // What the capture shows. The room line and the games left:
    EXPECT_EQ(text(root(layer), "roomInfo/id"), "123456");
    EXPECT_EQ(text(root(layer), "roomInfo/ju"), "3/10");
    EXPECT_EQ(text(root(layer), "leftGameBg/textLeftGames"), "7");
    EXPECT_EQ(text(root(layer), "timeBg/textTime"), " 12:00");
    // The winner's weaves, column by column, their hu xi and the circle on the winning card:
    std::vector<std::string> columnFaces;
    std::vector<std::string> columnHuXi;
    // Turns each column into one string of its visible cards, so a failure prints the whole weave.
    // Hidden places are skipped, which makes the number of words the number of cards shown.
    for (engine::Node* column : weaveColumns(layer)) {
        std::string faces;
        for (int place = 0; place < 4; ++place) {
            const std::string name = "card_" + std::to_string(place);
            if (shown(column, name)) {
                faces += (faces.empty() ? "" : " ") + faceWord(image(column, name));
            }
        }
        columnFaces.push_back(faces);
        columnHuXi.push_back(text(column, "score"));
    }
    EXPECT_EQ(columnFaces, (std::vector<std::string>{"b2 b7 b10", "s5 s5 s5 s5", "s1 s2 s3",
                                                     "b8 b8 b8", "s9 b9"}));
    EXPECT_EQ(columnHuXi, (std::vector<std::string>{"6", "9", "3", "3", "0"}));
    EXPECT_EQ(text(root(layer), "infoRoot/accountLayout/textTotal"), "21");
    ASSERT_EQ(circles(layer), 1);
    engine::Node* circle = weaveColumns(layer)[0]->getChildByName("huCircle");
    ASSERT_NE(circle, nullptr);
    // Asks utility::isNodeVisible instead of the shown() helper, which looks at the flag of the
    // node itself.
    EXPECT_TRUE(utility::isNodeVisible(circle));
    EXPECT_EQ(circle->getPosition(), weaveColumns(layer)[0]->getChildByName("card_1")->getPosition());
    // The statistics:
    engine::Node* hu = testing_support::findByPath(root(layer), "infoRoot/huLayout");
    const std::pair<const char*, const char*> lines[] = {
        {"textHuduo", "+21"},  {"textDihu", ""},  {"textTianhu", ""},  {"textZimo", "+6"},
        {"textFanxing", "+3"}, {"text35", ""},    {"textRate", "X2"},  {"textTotal", "+30"},
        {"scoreCount", "24"}};
    // The bonuses 21, 6 and 3 add up to the "+30" of textTotal, while scoreCount shows the 24
    // passed in, the same amount the winner's row carries as "+24".
    for (const auto& [name, shownText] : lines) {
        EXPECT_EQ(text(hu, name), shownText) << name;
    }
    // The stock from its last card, the xing cards greyed with their values:
    std::string stock;
    for (engine::Node* card : testing_support::findByPath(root(layer), "leaveCards")->getChildren()) {
        auto* face = ui::findChild<ui::ImageView>(card, "cardItem");
        ASSERT_NE(face, nullptr);
        stock += (stock.empty() ? "" : " ") + faceWord(face->getImageName());
        // The value goes in brackets after a greyed card only. A greyed card without a value would
        // read "()", so it can't be mistaken for a plain one.
        if (face->getColor() == (engine::Color3B{112, 112, 112})) {
            stock += "(" + text(card, "textScore") + ")";
        }
    }
    EXPECT_EQ(stock, "s2 b4 s6 b1 s3 s10(3) b9 s8 b5(0) s1");
    // The rows: names, scores, the win and lose banners, the self-draw mark by the winner.
    const char* names[] = {"本家", "下家", "上家"};
    const char* scores[] = {"+24", "-12", "-12"};
    const char* banners[] = {"kv_game_res/bigWin.png", "kv_game_res/smallLost.png",
                             "kv_game_res/smallLost.png"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(text(row(layer, i), "name"), names[i]);
        EXPECT_EQ(text(row(layer, i), "score"), scores[i]);
        EXPECT_TRUE(shown(row(layer, i), "winImg"));
        EXPECT_EQ(image(row(layer, i), "winImg"), banners[i]);
        // The win is self-drawn and row 0 is the winner, so the mark belongs there and must be
        // hidden in the other two rows.
        EXPECT_EQ(shown(row(layer, i), "zimoImg"), i == 0);
    }
    EXPECT_EQ(image(root(layer), "infoRoot/bg"), "kv_game_res/win_big_bg.png");
    EXPECT_EQ(rowBackground(layer, 1), "kv_game_res/lose_small_bg.png");
    EXPECT_EQ(rowBackground(layer, 2), "kv_game_res/lose_small_bg.png");
    EXPECT_FALSE(shown(row(layer, 0), "dianPao"));
    EXPECT_FALSE(shown(row(layer, 0), "chouZhuangImg"));
    for (const char* button : {"ok", "btnWeixin", "btnRecord"}) {
        EXPECT_TRUE(utility::isNodeVisible(root(layer)->getChildByName(button))) << button;
    }
}

}  // namespace
}  // namespace seattest
