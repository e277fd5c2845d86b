// The game-result layer, filled as the table fills it from the 424-byte game-end record.
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/ui/Button.h"
#include "rules/WeaveItemBytes.h"
#include "seat/SeatTestWorld.h"
#include "seat/WinLayer.h"

namespace seattest {
namespace {

constexpr uint16_t kNoChair = 0xFFFF;

// The game-end record (sub 110) as the server writes it.
struct GameEnd {
    uint32_t huKind = 0;
    uint8_t huCard = 0;
    uint16_t huUser = kNoChair;
    uint16_t dianPaoUser = kNoChair;
    std::vector<uint8_t> left;
    uint16_t leftCount = 0xFFFF;  // the size of `left` unless set
    int32_t scores[3] = {};
    std::vector<std::pair<uint8_t, int32_t>> xing;
    int32_t huDuo = 0;
    int32_t totalHuDuo = 0;
    std::vector<tagWeaveItem> weaves;
    uint8_t weaveCount = 0xFF;  // the size of `weaves` unless set

    std::vector<uint8_t> bytes() const {
        framework::ByteWriter out(424);
        out.u8(0).u32(huKind).u8(huCard).u16(huUser).u16(0).u16(dianPaoUser);
        std::vector<uint8_t> stock(67, 0);
        std::copy(left.begin(), left.end(), stock.begin());
        out.bytes(stock);
        for (int32_t score : scores) {
            out.i32(score);
        }
        out.zeros(3 + 63);
        out.u16(leftCount == 0xFFFF ? static_cast<uint16_t>(left.size()) : leftCount);
        for (std::size_t i = 0; i < 19; ++i) {
            out.u8(i < xing.size() ? xing[i].first : 0);
        }
        for (std::size_t i = 0; i < 19; ++i) {
            out.i32(i < xing.size() ? xing[i].second : 0);
        }
        out.i32(huDuo).i32(totalHuDuo);
        for (std::size_t i = 0; i < 7; ++i) {
            uint8_t record[23] = {};
            writeWeaveItem(i < weaves.size() ? weaves[i] : tagWeaveItem{}, record, sizeof(record));
            out.bytes(record, sizeof(record));
        }
        out.u8(weaveCount == 0xFF ? static_cast<uint8_t>(weaves.size()) : weaveCount);
        return out.take();
    }
};

tagWeaveItem huWeave(std::vector<uint8_t> cards, uint8_t huXi, uint8_t huCard = 0) {
    tagWeaveItem weave{};
    weave.cbCardCount = static_cast<uint8_t>(cards.size());
    std::copy(cards.begin(), cards.end(), weave.cbCardData);
    weave.cbWeaveHuXi = huXi;
    weave.cbHasHuCard = huCard != 0 ? 1 : 0;
    weave.cbHuCard = huCard;
    return weave;
}

class Result : public SeatFixture {
protected:
    void SetUp() override {
        SeatFixture::SetUp();
        const char* names[] = {"本家", "下家", "上家"};
        for (int i = 0; i < 3; ++i) {
            sitDown(
                i,
                UserSpec(static_cast<uint32_t>(100 + i), static_cast<uint16_t>(i)).named(names[i]));
        }
    }

    // What the table does 6 s after the left cards: make, add, hand over the callbacks, fill.
    WinLayer* show(const GameEnd& end, uint32_t rule = 0) {
        WinLayer* layer = engine::createObject<WinLayer>();
        if (layer == nullptr) {
            return nullptr;
        }
        table->addChild(layer, 0, "winLayerNode");
        layer->m_kReadyCallback = [this] { ++readies; };
        layer->m_kShareCallback = [this] { ++shares; };
        fill(*layer, end.bytes(), rule);
        return layer;
    }

    void fill(WinLayer& layer, const std::vector<uint8_t>& body, uint32_t rule) {
        ASSERT_EQ(body.size(), 424u);
        framework::ByteReader in(body.data(), body.size());
        in.skip(1);
        const uint32_t huKind = in.u32();
        in.skip(1);
        const uint16_t huUser = in.u16();
        in.skip(2);
        const uint16_t dianPaoUser = in.u16();
        uint8_t left[67];
        in.bytes(left, sizeof(left));
        int32_t scores[3];
        for (int32_t& score : scores) {
            score = in.i32();
        }
        in.skip(3 + 63);
        const uint16_t leftCount = in.u16();
        uint8_t xingCards[19];
        in.bytes(xingCards, sizeof(xingCards));
        int32_t xingValues[19];
        for (int32_t& value : xingValues) {
            value = in.i32();
        }
        const int32_t huDuo = in.i32();
        const int32_t totalHuDuo = in.i32();
        tagWeaveItem weaves[7];
        for (tagWeaveItem& weave : weaves) {
            readWeaveItem(in.rest().data(), in.remaining(), weave);
            in.skip(23);
        }
        const uint8_t weaveCount = in.u8();
        ASSERT_TRUE(in.ok());

        std::vector<uint8_t> xing;
        std::vector<int32_t> values;
        int32_t xingSum = 0;
        for (int i = 0; i < 19 && xingCards[i] != 0; ++i) {
            xing.push_back(xingCards[i]);
            values.push_back(xingValues[i]);
            xingSum += xingValues[i];
        }
        const int32_t winnerScore = huUser == kNoChair ? 0 : scores[huUser % 3];
        layer.setRootInfo("123456", "", "", "3/10");
        layer.showLeftCards(left, leftCount, xing, values);
        layer.showWeaveCards(weaves, winnerScore, weaveCount);
        ZKMJPlayer* players[3];
        std::string names[3];
        int32_t seatScores[3];
        WinLayer::WinState states[3];
        for (int i = 0; i < 3; ++i) {
            players[i] = &seat(i);
            names[i] = seat(i).GetNickName();
            const uint16_t chair = seat(i).GetChairID();
            seatScores[i] = scores[chair];
            states[i] = chair == huUser        ? WinLayer::WinStateWinner
                        : chair == dianPaoUser ? WinLayer::WinStateProvider
                                               : WinLayer::WinStateLoser;
        }
        layer.showPlayerInfo(players, names, seatScores, states, 3, huKind == 0x200);
        layer.showCurrentInfo(" 12:00", 7);
        const int32_t bonus = totalHuDuo - huDuo - xingSum;
        layer.showHuStatis(huDuo, huKind == 0x4000 ? bonus : 0, huKind == 0x200 ? bonus : 0,
                           huKind == 0x8000 ? bonus : 0, xingSum, huKind == 0x100 ? bonus : 0,
                           (rule & 0x10) != 0 ? 2 : 1, winnerScore);
    }

    engine::Node* root(WinLayer* layer) { return layer->m_pRootNode; }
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
    bool shown(engine::Node* parent, const std::string& path) {
        engine::Node* node = testing_support::findByPath(parent, path);
        return node != nullptr && node->isVisible();
    }
    std::string rowBackground(WinLayer* layer, int i) {
        auto* panel = dynamic_cast<ui::Layout*>(row(layer, i));
        return panel == nullptr ? "<none>" : panel->getBackGroundImage();
    }
    std::vector<engine::Node*> weaveColumns(WinLayer* layer) {
        return testing_support::findByPath(root(layer), "infoRoot/accountLayout/weaveLayout")
            ->getChildren();
    }
    int circles(WinLayer* layer) {
        int found = 0;
        for (engine::Node* column : weaveColumns(layer)) {
            for (engine::Node* child : column->getChildren()) {
                found += child->getName() == "huCircle" ? 1 : 0;
            }
        }
        return found;
    }
    void press(WinLayer* layer, const char* button) {
        auto* pressed = ui::findChild<ui::Button>(root(layer), button);
        ASSERT_NE(pressed, nullptr);
        harness.tap(pressed->convertToWorldSpace({50, 25}));
    }

    int readies = 0;
    int shares = 0;
};

TEST_F(Result, ADrawnGameShowsNoWinnerAndTheStinkingBankerMark) {
    GameEnd end;
    end.left = {small(1), big(2), small(3)};
    WinLayer* layer = show(end);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(weaveColumns(layer).empty());
    EXPECT_EQ(text(root(layer), "infoRoot/accountLayout/textTotal"), "0");
    EXPECT_EQ(circles(layer), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(shown(row(layer, i), "winImg")) << i;
        EXPECT_FALSE(shown(row(layer, i), "zimoImg")) << i;
    }
    EXPECT_EQ(image(root(layer), "infoRoot/bg"), "kv_game_res/lose_big_bg.png");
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

struct OutcomeCase {
    const char* name;
    uint32_t huKind;
    uint16_t huUser;
    uint16_t dianPaoUser;
    const char* bigBackground;
    const char* winImages[3];
    const char* rowBackgrounds[3];  // rows 1 and 2
    bool zimo[3];
    bool dianPao;
};

TEST_F(Result, WinnerLoserAndProviderRows) {
    const std::vector<OutcomeCase> cases = {
        {"the local player wins by self-draw",
         0x200,
         0,
         kNoChair,
         "kv_game_res/win_big_bg.png",
         {"kv_game_res/bigWin.png", "kv_game_res/smallLost.png", "kv_game_res/smallLost.png"},
         {"", "kv_game_res/lose_small_bg.png", "kv_game_res/lose_small_bg.png"},
         {true, false, false},
         false},
        {"the right-hand player wins on the local player's discard",
         0x40,
         1,
         0,
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/bigLose.png", "kv_game_res/smallWin.png", "kv_game_res/smallLost.png"},
         {"", "kv_game_res/win_small_bg.png", "kv_game_res/lose_small_bg.png"},
         {false, false, false},
         true},
        {"the left-hand player wins by self-draw, no provider",
         0x200,
         2,
         kNoChair,
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/bigLose.png", "kv_game_res/smallLost.png", "kv_game_res/smallWin.png"},
         {"", "kv_game_res/lose_small_bg.png", "kv_game_res/win_small_bg.png"},
         {false, false, true},
         false},
        {"the right-hand player provides",
         0x40,
         2,
         1,
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/bigLose.png", "kv_game_res/smallLost.png", "kv_game_res/smallWin.png"},
         {"", "kv_game_res/bgdianPao.png", "kv_game_res/win_small_bg.png"},
         {false, false, false},
         false},
    };
    for (const OutcomeCase& outcome : cases) {
        SCOPED_TRACE(outcome.name);
        GameEnd end;
        end.huKind = outcome.huKind;
        end.huUser = outcome.huUser;
        end.dianPaoUser = outcome.dianPaoUser;
        end.scores[outcome.huUser] = 6;
        end.scores[(outcome.huUser + 1) % 3] = -6;
        WinLayer* layer = show(end);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(image(root(layer), "infoRoot/bg"), outcome.bigBackground);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(shown(row(layer, i), "winImg")) << i;
            EXPECT_EQ(image(row(layer, i), "winImg"), outcome.winImages[i]) << i;
            EXPECT_EQ(shown(row(layer, i), "zimoImg"), outcome.zimo[i]) << i;
            if (i > 0) {
                EXPECT_EQ(rowBackground(layer, i), outcome.rowBackgrounds[i]) << i;
            }
        }
        EXPECT_EQ(shown(row(layer, 0), "dianPao"), outcome.dianPao);
        EXPECT_FALSE(shown(row(layer, 0), "chouZhuangImg"));
        EXPECT_EQ(text(row(layer, outcome.huUser), "score"), "+6");
        EXPECT_EQ(text(row(layer, (outcome.huUser + 1) % 3), "score"), "-6");
        layer->removeFromParent();
    }
}

TEST_F(Result, TheWinnersWeavesWithTheirHuXiAndOneCircleOnTheWinningCard) {
    GameEnd end;
    end.huKind = 0x40;
    end.huUser = 0;
    end.huCard = small(7);
    end.weaves = {huWeave({small(2), small(7), small(10)}, 6, small(7)),  // the circle's place
                  huWeave({big(3), big(3)}, 3),
                  huWeave({small(7), small(7), small(7), small(7)}, 0, small(7)),  // a second match
                  huWeave({big(1), big(2), big(3)}, 0, small(9))};  // flagged, card absent
    WinLayer* layer = show(end);
    ASSERT_NE(layer, nullptr);
    const auto columns = weaveColumns(layer);
    ASSERT_EQ(columns.size(), 4u);
    const std::vector<std::vector<std::string>> faces = {
        {"s_s_card2.png", "s_s_card7.png", "s_s_card10.png", ""},
        {"b_s_card3.png", "b_s_card3.png", "", ""},
        {"s_s_card7.png", "s_s_card7.png", "s_s_card7.png", "s_s_card7.png"},
        {"b_s_card1.png", "b_s_card2.png", "b_s_card3.png", ""}};
    const char* huXi[] = {"6", "3", "0", "0"};
    for (std::size_t k = 0; k < columns.size(); ++k) {
        for (int place = 0; place < 4; ++place) {
            const std::string name = "card_" + std::to_string(place);
            EXPECT_EQ(shown(columns[k], name), !faces[k][place].empty()) << k << "/" << place;
            if (!faces[k][place].empty()) {
                EXPECT_EQ(image(columns[k], name), faces[k][place]) << k << "/" << place;
            }
        }
        EXPECT_EQ(text(columns[k], "score"), huXi[k]);
        EXPECT_FLOAT_EQ(columns[k]->getPosition().x,
                        static_cast<float>(k) * columns[k]->getContentSize().width);
    }
    EXPECT_EQ(text(root(layer), "infoRoot/accountLayout/textTotal"), "9");
    ASSERT_EQ(circles(layer), 1);
    engine::Node* circle = columns[0]->getChildByName("huCircle");
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->isVisible());
    EXPECT_EQ(circle->getPosition(), columns[0]->getChildByName("card_1")->getPosition());
    EXPECT_EQ(root(layer)->getChildByName("huCircle"), nullptr) << "only the one shown";

    // The player sees which card won: the ring is drawn over that card and over the cards
    // above and below it, which it overlaps, and the card's face shows through it.
    std::vector<const engine::Node*> drawn;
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

TEST_F(Result, LeftCardsAreShownFromTheLastWithTheXingCardsGreyed) {
    GameEnd end;
    // Walked from the end: 0x07, 0x05, another 0x07, then 0x03.
    end.left = {small(3), small(7), small(5), small(7)};
    end.xing = {{small(5), 4}, {small(7), 2}};
    WinLayer* layer = show(end);
    ASSERT_NE(layer, nullptr);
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
    table->addChild(fewer);
    fewer->showLeftCards(end.left.data(), 4, {small(7), small(5)}, {9});
    const auto& few = testing_support::findByPath(fewer->m_pRootNode, "leaveCards")->getChildren();
    ASSERT_EQ(few.size(), 4u);
    EXPECT_EQ(text(few[0], "textScore"), "9");
    EXPECT_EQ(text(few[1], "textScore"), "");
    auto* greyed = ui::findChild<ui::ImageView>(few[1], "cardItem");
    ASSERT_NE(greyed, nullptr);
    EXPECT_EQ(greyed->getColor(), (engine::Color3B{112, 112, 112}));
    EXPECT_EQ(text(few[2], "textScore"), "");
}

TEST_F(Result, HuStatisticsShowOnlyWhatCounts) {
    GameEnd end;
    end.huKind = 0x4000;  // di hu: the bonus goes to its slot
    end.huUser = 0;
    end.scores[0] = 36;
    end.huDuo = 15;
    end.totalHuDuo = 30;
    end.xing = {{small(2), 3}, {big(2), 2}};
    WinLayer* layer = show(end, 0x10);
    ASSERT_NE(layer, nullptr);
    engine::Node* hu = testing_support::findByPath(root(layer), "infoRoot/huLayout");
    const std::pair<const char*, const char*> lines[] = {
        {"textHuduo", "+15"}, {"textDihu", "+10"},   {"textTianhu", ""},
        {"textZimo", ""},     {"textFanxing", "+5"}, {"text35", ""},
        {"textRate", "X2"},   {"textTotal", "+30"},  {"scoreCount", "36"}};
    for (const auto& [name, shownText] : lines) {
        EXPECT_EQ(text(hu, name), shownText) << name;
    }
    layer->showHuStatis(0, -3, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(text(hu, "textHuduo"), "");
    EXPECT_EQ(text(hu, "textDihu"), "");
    EXPECT_EQ(text(hu, "textRate"), "X1");
    EXPECT_EQ(text(hu, "textTotal"), "");
    EXPECT_EQ(text(hu, "scoreCount"), "");
}

TEST_F(Result, CountsFromTheRecordAreKeptToTheArraysTheyIndex) {
    GameEnd end;
    end.huUser = 0;
    tagWeaveItem wide = huWeave({small(1), small(1), small(1), small(1)}, 1);
    wide.cbCardCount = 9;
    end.weaves = std::vector<tagWeaveItem>(7, wide);
    end.weaveCount = 9;
    end.left = std::vector<uint8_t>(67, small(4));
    end.leftCount = 500;
    WinLayer* layer = show(end);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(weaveColumns(layer).size(), 7u);
    EXPECT_EQ(testing_support::findByPath(root(layer), "leaveCards")->getChildrenCount(), 67u);
    EXPECT_EQ(text(root(layer), "infoRoot/accountLayout/textTotal"), "7");
}

TEST_F(Result, TheButtonsReadyShareAndOpenTheRecord) {
    WinLayer* layer = show(GameEnd{});
    ASSERT_NE(layer, nullptr);
    for (const char* name : {"ok", "btnWeixin", "btnRecord"}) {
        auto* button = ui::findChild<ui::Button>(root(layer), name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isPressedZoomEnabled()) << name;
    }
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
    EXPECT_GT(record->getLocalZOrder(), root(layer)->getLocalZOrder());
    table->recordLayerWorks = false;
    press(layer, "btnRecord");
    EXPECT_EQ(layer->getChildrenCount(), 3u) << "a record layer that cannot be made adds nothing";

    // The record layers cover the buttons now; the ready button of a fresh layer is pressed.
    layer->removeFromParent();
    WinLayer* next = show(GameEnd{});
    ASSERT_NE(next, nullptr);
    press(next, "ok");
    EXPECT_EQ(readies, 1);
    harness.frame();
    EXPECT_EQ(table->getChildByName("winLayerNode"), nullptr);

    // Without callbacks: share does nothing, ready still removes the layer.
    WinLayer* bare = engine::createObject<WinLayer>();
    ASSERT_NE(bare, nullptr);
    table->addChild(bare, 0, "winLayerNode");
    press(bare, "btnWeixin");
    press(bare, "ok");
    harness.frame();
    EXPECT_EQ(table->getChildByName("winLayerNode"), nullptr);
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(shares, 2);
}

TEST_F(Result, WithoutItsSceneFileNoLayerIsMade) {
    engine::ResourceFiles::getInstance()->setSearchPaths({::testing::TempDir()});
    testing_support::LogCapture log;
    EXPECT_EQ(engine::createObject<WinLayer>(), nullptr);
    EXPECT_TRUE(log.contains("WinLayer: no scene file"));
}

TEST_F(Result, AFilledResultLayerAsThePlayerSeesIt) {
    GameEnd end;
    end.huKind = 0x200;
    end.huUser = 0;
    end.huCard = big(7);
    end.scores[0] = 24;
    end.scores[1] = -12;
    end.scores[2] = -12;
    end.huDuo = 21;
    end.totalHuDuo = 30;
    end.xing = {{small(10), 3}, {big(5), 0}};
    end.left = {small(1), big(5), small(8), big(9), small(10),
                small(3), big(1), small(6), big(4), small(2)};
    end.weaves = {huWeave({big(2), big(7), big(10)}, 6, big(7)),
                  huWeave({small(5), small(5), small(5), small(5)}, 9),
                  huWeave({small(1), small(2), small(3)}, 3), huWeave({big(8), big(8), big(8)}, 3),
                  huWeave({small(9), big(9)}, 0)};
    WinLayer* layer = show(end, 0x10);
    ASSERT_NE(layer, nullptr);
    harness.frame();
    EXPECT_TRUE(harness.capturePng(capturePath("seat_result_layer.png")));
}

}  // namespace
}  // namespace seattest
