// The game result as the table fills it from the server's game-end record: one row per seat
// in seat view order (the local player first), with the nickname, the score of this game, the
// win or lose banner, the dian pao and stinking-banker marks and the self-draw mark, and the
// bonus of the hu kind in its own line of the statistics.

#include <array>

#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "seat/WinLayer.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// Stands for both "no winner" and "no discarder". A self-drawn win leaves dianPao at this value; a
// drawn game leaves winner at it too, and endOf then sends 0 as the hu card and no weave.
constexpr uint16_t kNone = game_cmd::kNoChair;

// The local player sits at chair 2: view 0 is chair 2, view 1 chair 0, view 2 chair 1.
constexpr uint16_t kLocalChair = 2;

// Texts are compared literally, sign included: a gain reads "+20", a loss "-10" and a zero score
// plain "0".
struct RowSeen {
    const char* name;
    const char* score;
    const char* banner;  // empty: no banner shown
    bool zimo;
};

// Scores are listed by chair but rows by view, so a new case has to translate between the two.
// With the local player at chair 2, view v shows chair (v + 2) % 3: the scores {15, 0, -15} appear
// as the rows "-15", "+15" and "0".
struct ResultCase {
    const char* what;
    uint16_t winner;
    uint16_t dianPao;
    uint32_t huKind;
    std::array<int32_t, 3> scoresByChair;
    std::array<RowSeen, 3> rows;  // by view
    const char* bigBackground;
    const char* rowBackgrounds[2];  // views 1 and 2
    bool localDianPao;
    bool stinkingBanker;
    const char* bonusLine;  // the statistics line that carries the bonus; none for a plain hu
};

// Hu xi 20 and a total of 27 without xing: the bonus of the hu kind is 7.
CMD_S_GameEnd endOf(const ResultCase& c) {
    CMD_S_GameEnd end{};
    end.dwHuKind = c.huKind;
    end.cbHuCard = c.winner == kNone ? 0 : b(6);
    end.wHuUser = c.winner;
    end.wDianPaoUser = c.dianPao;
    std::copy(c.scoresByChair.begin(), c.scoresByChair.end(), end.lScore);
    // wLeftCount below has to match the number of cards listed here.
    const uint8_t left[] = {s(9), b(9), s(10)};
    std::copy(std::begin(left), std::end(left), end.cbLeftCards);
    end.wLeftCount = 3;
    if (c.winner != kNone) {
        // This one weave, worth 3 hu xi, is what the weaveLayout checks look for: one child and a
        // total of "3". A drawn game sends no weave and expects no child and "0".
        end.WeaveItems[0] = weave(0x20, b(2), {b(2), b(2), b(2)});
        end.WeaveItems[0].cbWeaveHuXi = 3;
        end.cbWeaveCount = 1;
        end.lHuDuo = 20;
        // The record says 27 for a plain hu as well, yet the total line is then expected to read
        // "+20": the 7 on top of lHuDuo shows only when the hu kind has a bonus line.
        end.lTotalHuDuo = 27;
    }
    return end;
}

// One table serves the whole list of cases. SetUp deals the hand that the first game end closes,
// and the foot of the test's loop deals the hand for the next one.
class GameResultTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers(kLocalChair);
        // 10 hu, 3 hu xi a point, zimo adds one: the rate stays 1.
        roomInfo({0, 0x001 | 0x004 | 0x020, 3, 123456, kOwnId, 10, {}});
        dealPlainHand();
    }

    // Gives null when no result is up, so callers have to assert the layer before they read
    // through it.
    WinLayer* result() const {
        return dynamic_cast<WinLayer*>(table().getChildByName(ZKMJGameScence::kWinLayerName));
    }
    static engine::Node* at(engine::Node* from, const std::string& path) {
        return testing_support::findByPath(from, path);
    }
    static bool visible(engine::Node* from, const std::string& path) {
        return utility::isNodeVisible(at(from, path));
    }
    static std::string picture(engine::Node* from, const std::string& path) {
        auto* image = dynamic_cast<ui::ImageView*>(at(from, path));
        return image == nullptr ? "<none>" : image->getImageName();
    }
    std::string words(engine::Node* from, const std::string& path) const {
        auto* label = dynamic_cast<ui::Text*>(at(from, path));
        return label == nullptr ? "<none>" : label->getString();
    }
};

TEST_F(GameResultTest, TheRowsFollowTheSeatsWithTheirScoresAndOutcomes) {
    const std::vector<ResultCase> cases = {
        {"the local player draws his winning card",
         kLocalChair, kNone, game_cmd::kHuZimo, {-10, -10, 20},
         {{{"自己", "+20", "kv_game_res/bigWin.png", true},
           {"东邪", "-10", "kv_game_res/smallLost.png", false},
           {"西毒", "-10", "kv_game_res/smallLost.png", false}}},
         "kv_game_res/win_big_bg.png",
         {"kv_game_res/lose_small_bg.png", "kv_game_res/lose_small_bg.png"},
         false, false, "textZimo"},
        {"the right-hand player wins on the local player's discard",
         0, kLocalChair, 0x40, {15, 0, -15},
         {{{"自己", "-15", "kv_game_res/bigLose.png", false},
           {"东邪", "+15", "kv_game_res/smallWin.png", false},
           {"西毒", "0", "kv_game_res/smallLost.png", false}}},
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/win_small_bg.png", "kv_game_res/lose_small_bg.png"},
         true, false, nullptr},
        {"the left-hand player wins on the right-hand player's discard by tian hu",
         1, 0, game_cmd::kHuTianHu, {-24, 30, -6},
         {{{"自己", "-6", "kv_game_res/bigLose.png", false},
           {"东邪", "-24", "kv_game_res/smallLost.png", false},
           {"西毒", "+30", "kv_game_res/smallWin.png", false}}},
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/bgdianPao.png", "kv_game_res/win_small_bg.png"},
         false, false, "textTianhu"},
        {"another player draws his winning card: the self-draw mark is his",
         0, kNone, game_cmd::kHuZimo, {12, -6, -6},
         {{{"自己", "-6", "kv_game_res/bigLose.png", false},
           {"东邪", "+12", "kv_game_res/smallWin.png", true},
           {"西毒", "-6", "kv_game_res/smallLost.png", false}}},
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/win_small_bg.png", "kv_game_res/lose_small_bg.png"},
         false, false, "textZimo"},
        {"the local player wins with san long wu kan",
         kLocalChair, kNone, game_cmd::kHuSanLongWuKan, {-9, -9, 18},
         {{{"自己", "+18", "kv_game_res/bigWin.png", false},
           {"东邪", "-9", "kv_game_res/smallLost.png", false},
           {"西毒", "-9", "kv_game_res/smallLost.png", false}}},
         "kv_game_res/win_big_bg.png",
         {"kv_game_res/lose_small_bg.png", "kv_game_res/lose_small_bg.png"},
         false, false, "text35"},
        {"a drawn game",
         kNone, kNone, 0, {0, 0, 0},
         {{{"自己", "0", "", false}, {"东邪", "0", "", false}, {"西毒", "0", "", false}}},
         "kv_game_res/lose_big_bg.png",
         {"kv_game_res/lose_small_bg.png", "kv_game_res/lose_small_bg.png"},
         false, true, nullptr},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.what);
        game(game_cmd::SUB_S_GAME_END, gameEnd(endOf(c)));
        // The game end plays out before the result comes up, so the layer is looked for only after
        // this wait.
        runFor(9.1);
        WinLayer* layer = result();
        // An ASSERT leaves the whole test, later cases included, and is kept for pointers that the
        // following lines read through. The EXPECT checks let the other rows and cases go on.
        ASSERT_NE(layer, nullptr);
        engine::Node* info = at(layer->m_pRootNode, "infoRoot");
        ASSERT_NE(info, nullptr);
        for (int view = 0; view < 3; ++view) {
            SCOPED_TRACE("row " + std::to_string(view));
            engine::Node* row = at(info, "bg/player_" + std::to_string(view));
            ASSERT_NE(row, nullptr);
            const RowSeen& seen = c.rows[static_cast<std::size_t>(view)];
            EXPECT_EQ(words(row, "name"), seen.name);
            EXPECT_EQ(words(row, "score"), seen.score);
            // An empty banner text means that the picture must be hidden; its name is then not
            // compared.
            EXPECT_EQ(visible(row, "winImg"), *seen.banner != 0);
            if (*seen.banner != 0) {
                EXPECT_EQ(picture(row, "winImg"), seen.banner);
            }
            EXPECT_EQ(visible(row, "zimoImg"), seen.zimo);
            // The local player's row has no panel picture to compare. The big background behind
            // the rows tells his outcome and is checked after this loop.
            if (view > 0) {
                auto* panel = dynamic_cast<ui::Layout*>(row);
                ASSERT_NE(panel, nullptr);
                EXPECT_EQ(panel->getBackGroundImage(), c.rowBackgrounds[view - 1]);
            }
        }
        EXPECT_EQ(picture(info, "bg"), c.bigBackground);
        // The mark itself is looked for only in the local player's row. Another seat's discard
        // shows in its panel picture: when chair 0 discards the winning card, view 1 is expected
        // with bgdianPao.png.
        EXPECT_EQ(visible(info, "bg/player_0/dianPao"), c.localDianPao);
        EXPECT_EQ(visible(info, "bg/player_0/chouZhuangImg"), c.stinkingBanker);

        // The bonus stands only in the line of its hu kind; the weaves are the winner's.
        const bool won = c.winner != kNone;
        for (const char* line : {"textDihu", "textZimo", "textTianhu", "text35"}) {
            // The null test has to come first, since a plain hu and a drawn game name no bonus
            // line. Comparing through std::string matches the text and not the addresses. No case
            // names textDihu, so that line must stay empty throughout.
            const bool carries = c.bonusLine != nullptr && std::string(line) == c.bonusLine;
            EXPECT_EQ(words(info, std::string("huLayout/") + line), carries ? "+7" : "") << line;
        }
        EXPECT_EQ(words(info, "huLayout/textHuduo"), won ? "+20" : "");
        EXPECT_EQ(words(info, "huLayout/textTotal"),
                  !won ? "" : c.bonusLine != nullptr ? "+27" : "+20");
        EXPECT_EQ(words(info, "huLayout/textRate"), "X1");
        // The winner's score stands here without a plus sign, "20" where his row says "+20". It is
        // looked up only after a win, because kNone is no index into the three scores.
        EXPECT_EQ(words(info, "huLayout/scoreCount"),
                  won ? std::to_string(c.scoresByChair[c.winner]) : "");
        EXPECT_EQ(at(info, "accountLayout/weaveLayout")->getChildrenCount(), won ? 1u : 0u);
        EXPECT_EQ(words(info, "accountLayout/textTotal"), won ? "3" : "0");

        // Closing the result and dealing again gives the next game-end record a running game to
        // end.
        pressResultOk();
        dealPlainHand();
    }
}

}  // namespace
