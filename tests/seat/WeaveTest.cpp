// Weaves: the results of the server's action messages, the columns in the weave area, the
// peek at covered cards and the weave-action panel. ("+field" reads a packed field by value.)
#include <optional>
#include <sstream>

#include "platform/ui/Button.h"
#include "seat/SeatTestWorld.h"
#include "seat/WeaveActionRecords.h"

namespace seattest {
namespace {

// The kinds are separate bits. 0x10 has no name here; tests below pass it raw, and it shares the
// chi label but gets no column.
constexpr uint32_t kTi = 0x01, kPao = 0x02, kWei = 0x04, kChi = 0x08, kPeng = 0x20, kKan = 0x10000;

// A centre of 0 means the first card. The list must hold at least one card, since front() of an
// empty vector is undefined, and no more than cbCardData has places, since the copy checks no
// bound. Fields not set here are 0.
tagWeaveItem weaveOf(uint32_t kind, std::vector<uint8_t> cards, uint8_t centre = 0) {
    tagWeaveItem weave{};
    weave.dwWeaveKind = kind;
    weave.cbCardCount = static_cast<uint8_t>(cards.size());
    weave.cbCenterCard = centre != 0 ? centre : cards.front();
    std::copy(cards.begin(), cards.end(), weave.cbCardData);
    return weave;
}

std::string kindName(uint32_t kind) {
    switch (kind) {
        case kTi:
            return "ti";
        case kPao:
            return "pao";
        case kWei:
            return "wei";
        case kChi:
            return "chi";
        case kPeng:
            return "peng";
        case kKan:
            return "kan";
        default:
            return std::to_string(kind);
    }
}

// A picture of a card place as a short word: the card's name for a face, "back" for a back.
std::string placeWord(const ui::ImageView* image) {
    if (image == nullptr || !image->isVisible()) {
        return "-";
    }
    const std::string& name = image->getImageName();
    if (name == "smallCardBack.png") {
        return "back";
    }
    // rfind with position 0 tests for a leading b_. For b_card10.png the first digit is at 6 and
    // the dot at 8, so two characters are taken and the word is b10. The name must hold a digit:
    // without one, substr would throw.
    const bool bigCard = name.rfind("b_", 0) == 0;
    const std::size_t digits = name.find_first_of("0123456789");
    return std::string(bigCard ? "b" : "s") + name.substr(digits, name.find('.') - digits);
}

// The tests check an action on two levels. weaveList reads the weaves a seat holds, and columns
// reads the images drawn for them; the two differ for covered weaves, for a kind without a column,
// and until the delayed redraw after an action has run.
class Weaves : public SeatFixture {
protected:
    // The base goes first because the loop already uses its seats. A user per seat is needed since
    // an action message takes effect on the seat whose chair it names. Mandarin 1 is why the
    // expected voices lie in a folder ending in 2.
    void SetUp() override {
        SeatFixture::SetUp();
        engine::SettingsStore::getInstance()->setInt("mandarin", 1);
        for (int i = 0; i < 3; ++i) {
            sitDown(i, SeatUser(static_cast<uint32_t>(i + 1), static_cast<uint16_t>(i)));
        }
        table->prepareGameStart();
    }

    void give(int index, const std::vector<tagWeaveItem>& weaves) {
        seat(index).setWeaveItemArray(weaves.data(), static_cast<int>(weaves.size()), index == 0);
    }

    std::string weaveList(int index) {
        std::ostringstream text;
        ZKMJPlayer& view = seat(index);
        for (int i = 0; i < view.m_cbWeaveCount; ++i) {
            const tagWeaveItem& weave = view.m_WeaveItemArray[i];
            text << (i > 0 ? " | " : "") << kindName(weave.dwWeaveKind) << ":";
            for (int k = 0; k < weave.cbCardCount; ++k) {
                text << (k > 0 ? " " : "") << cardName(weave.cbCardData[k]);
            }
        }
        return text.str();
    }

    // What the columns of the weave area show, left to right.
    std::string columns(int index) {
        std::ostringstream text;
        bool first = true;
        for (engine::Node* column : seat(index).m_pWeaveNode->getChildren()) {
            text << (first ? "" : " | ");
            first = false;
            for (int k = 0; k < 4; ++k) {
                const std::string word =
                    placeWord(ui::findChild<ui::ImageView>(column, "card_" + std::to_string(k)));
                if (word != "-") {
                    text << (k > 0 ? " " : "") << word;
                }
            }
        }
        return text.str();
    }

    std::vector<std::string> voices() const {
        std::vector<std::string> files;
        for (const engine::AudioEvent& event : harness.played()) {
            if (event.kind == engine::AudioEventKind::PlayEffect) {
                files.push_back(event.file);
            }
        }
        return files;
    }

    std::string picture(int index) {
        engine::Sprite* shown = seat(index).m_pAnimationSp;
        return shown->isVisible() ? shown->getPictureName() : "";
    }
};

using SeatAction = std::function<void(ZKMJPlayer&)>;

// A row gives the state before, one action, and what must follow. listAfter, countAfter, image,
// voice and panels are read right after the action, spritesLeft after 0.8 s, when the cards that
// leave have gone.
struct ResultCase {
    const char* name;
    std::vector<tagWeaveItem> weaves;  // held before, by the acting (local) seat
    std::vector<uint8_t> hand;         // the local hand
    std::vector<uint8_t> passedByAnyone;
    SeatAction apply;
    std::string listAfter;
    uint8_t card;
    // Copies of card still counted in the hand. The count and the sprites are checked apart
    // because they need not fall together: a peng from s5 s5 s1 takes the count of s5 to 0 while
    // three sprites stay.
    int countAfter;
    int spritesLeft;
    const char* image;  // "" for none
    const char* voice;  // "" for none
    std::size_t panels;
};

// The message is built inside the call because the seat takes a pointer to it; the lambda keeps
// copies of the two values, so it can outlive paoOf. Chair 0 is the local seat.
SeatAction paoOf(uint8_t card, uint8_t removed) {
    return [=](ZKMJPlayer& view) {
        const CMD_S_UserPaoCard message{0, card, removed, 7};
        view.setPaoCardResoult(&message);
    };
}
// haveTwo tells the ti paths apart. With 1, a held wei turns into the ti and the hand keeps its
// count, or four cards leave the hand. With 0, three or four in the hand make the ti, and a single
// one makes none.
SeatAction tiOf(uint8_t card, uint8_t haveTwo) {
    return [=](ZKMJPlayer& view) {
        const CMD_S_UserTiCard message{0, card, 3, 7, 0, haveTwo};
        view.setTiCardResoult(&message, false);
    };
}
// Wei and kan share this message and this call; the kind decides between a wei with voice, picture
// and flying panel and a kan with none of them.
SeatAction weiOf(uint8_t card, uint32_t kind, bool passed = false) {
    return [=](ZKMJPlayer& view) {
        const CMD_S_UserWeiCard message{0, card, kind, 7};
        view.setWeiCardResoult(&message, true, passed);
    };
}
SeatAction pengOf(uint8_t card) {
    return [=](ZKMJPlayer& view) {
        const CMD_S_UserPengCard message{0, card, kPeng, 7};
        view.setPengCardResoult(&message);
    };
}

std::string repeated(const std::string& weave, int times) {
    std::string list;
    for (int i = 0; i < times; ++i) {
        list += (i > 0 ? " | " : "") + weave;
    }
    return list;
}

// For the pao from the hand, s5 s5 s5 s1 with three removed leaves a count of 0 and one sprite,
// and the new pao holds four cards. For the pao on a peng no weave is added: the stored one
// changes kind, grows from three cards to four, and keeps its place in the row.
TEST_F(Weaves, EveryActionChangesTheActingSeatsWeavesHandAndShow) {
    const uint8_t a = small(5), b = big(8);
    const std::vector<tagWeaveItem> pengOfA = {weaveOf(kPeng, {a, a, a})};
    // The ti beside the peng is what turns the pao into the repeated one, with the reDuo picture
    // and the chongduo voice; compare the same pao on pengOfA.
    const std::vector<tagWeaveItem> pengAndTi = {weaveOf(kPeng, {a, a, a}),
                                                 weaveOf(kTi, {b, b, b, b})};
    // clang-format off
    const std::vector<ResultCase> cases = {
        {"pao on the seat's peng: the peng becomes the pao", pengOfA, {a, small(1)}, {}, paoOf(a, 1),
         "pao:s5 s5 s5 s5", a, 0, 2, "kv_game_res/kaiDuo.png", "sound/02/kaiduo.mp3", 0},
        {"pao from the hand: a new pao, three sprites leave", {}, {a, a, a, small(1)}, {}, paoOf(a, 3),
         "pao:s5 s5 s5 s5", a, 0, 1, "kv_game_res/kaiDuo.png", "sound/02/kaiduo.mp3", 0},
        {"pao on a peng with a ti elsewhere: the repeated pao", pengAndTi, {small(1)}, {}, paoOf(a, 0),
         "pao:s5 s5 s5 s5 | ti:b8 b8 b8 b8", a, 0, 1, "kv_game_res/reDuo.png", "sound/02/chongduo.mp3", 0},
        {"ti with two: the wei becomes the ti", {weaveOf(kWei, {a, a, a})}, {a, small(1)}, {}, tiOf(a, 1),
         "ti:s5 s5 s5 s5", a, 1, 2, "", "sound/02/saochuan.mp3", 0},
        {"ti with two from the hand: four sprites leave", {}, {a, a, a, a, small(1)}, {}, tiOf(a, 1),
         "ti:s5 s5 s5 s5", a, 0, 1, "", "sound/02/saochuan.mp3", 0},
        {"ti without two from three in hand", {}, {a, a, a, small(1)}, {}, tiOf(a, 0),
         "ti:s5 s5 s5 s5", a, 0, 1, "", "sound/02/saochuan.mp3", 0},
        {"ti without two and nothing to turn: no weave, the voice still", {}, {a, small(1)}, {}, tiOf(a, 0),
         "", a, 1, 2, "", "sound/02/saochuan.mp3", 0},
        {"ti without two from four dealt: four sprites leave", {}, {a, a, a, a, small(1)}, {}, tiOf(a, 0),
         "ti:s5 s5 s5 s5", a, 0, 1, "", "sound/02/saochuan.mp3", 0},
        {"kan: one weave more, its three sprites leave, nothing else", {}, {a, a, a, small(1)}, {}, weiOf(a, kKan),
         "kan:s5 s5 s5", a, 0, 1, "", "", 0},
        {"wei: voice, picture, two sprites leave, a panel flies", {}, {a, a, small(1)}, {}, weiOf(a, kWei),
         "wei:s5 s5 s5", a, 0, 1, "kv_game_res/sao.png", "sound/02/sao.mp3", 1},
        {"wei of a card somebody passed", {}, {a, a, small(1)}, {a}, weiOf(a, kWei, true),
         "wei:s5 s5 s5", a, 0, 1, "kv_game_res/guoSao.png", "sound/02/guoSao.mp3", 1},
        {"peng: a panel flies; the table adds picture and voice", {}, {a, a, small(1)}, {}, pengOf(a),
         "peng:s5 s5 s5", a, 0, 3, "", "", 1},
        {"a seventh weave is the last", std::vector<tagWeaveItem>(7, weaveOf(kPeng, {b, b, b})), {a, a}, {},
         pengOf(a), repeated("peng:b8 b8 b8", 7), a, 0, 2, "", "", 1},
    };
    // clang-format on
    for (const ResultCase& action : cases) {
        SCOPED_TRACE(action.name);
        table->prepareGameStart();
        harness.frame();
        give(0, action.weaves);
        setHand(action.hand);
        local().resetHandCards();
        for (uint8_t passed : action.passedByAnyone) {
            local().addAllFoul(passed);
        }
        const std::size_t heard = voices().size();
        action.apply(local());
        EXPECT_EQ(weaveList(0), action.listAfter);
        EXPECT_EQ(local().m_cbCardIndex[indexOf(action.card)], action.countAfter);
        EXPECT_EQ(picture(0), action.image);
        const std::vector<std::string> now = voices();
        EXPECT_EQ(now.size() > heard ? now.back() : std::string(), std::string(action.voice));
        EXPECT_LE(now.size(), heard + 1) << "one voice at most";
        EXPECT_EQ(local().m_WeaveActions.size(), action.panels);
        // The weave row is drawn again 0.7 s after a wei, so 0.8 s is enough for the redraw and
        // for the lock on the hand to go.
        harness.advance(0.8);
        EXPECT_EQ(static_cast<int>(local().m_HandCards.size()), action.spritesLeft);
        EXPECT_EQ(local().m_bHandLocked, 0);
        EXPECT_EQ(columns(0).empty(), action.listAfter.empty()) << "redrawn";
    }
}

TEST_F(Weaves, AnotherSeatsTiFromItsConcealedHandIsLaidOut) {
    // This client never knows another seat's hand: a ti of the four cards it was dealt, with
    // no wei or kan to turn, is a new weave all the same, shown covered.
    const uint8_t card = small(10);
    const CMD_S_UserTiCard message{2, card, 4, 7, 1, 0};
    for (int index = 0; index < 3; ++index) {
        seat(index).setTiCardResoult(&message, false);
    }
    EXPECT_EQ(weaveList(2), "ti:s10 s10 s10 s10");
    EXPECT_EQ(weaveList(0), "");
    EXPECT_EQ(weaveList(1), "");
    harness.advance(0.8);
    EXPECT_EQ(columns(2), "back back back back");
}

TEST_F(Weaves, OnlyTheActingChairChangesAndAPaoClearsEverySeatsPassedCard) {
    // Seat 1 holds the card twice and seat 2 once, so one pao tells taking one copy from taking
    // them all: seat 1 goes from two to one, seat 2 from one to none.
    seat(1).addFoulCard(small(4));
    seat(1).addFoulCard(small(4));
    seat(1).showFoulCards();
    seat(2).addFoulCard(small(4));
    const CMD_S_UserPaoCard message{2, small(4), 0, 0};
    const tagWeaveItem peng = weaveOf(kPeng, {small(4), small(4), small(4)});
    seat(2).setWeaveItemArray(&peng, 1, false);
    for (int i = 0; i < 3; ++i) {
        seat(i).setPaoCardResoult(&message);
    }
    EXPECT_EQ(seat(1).m_FoulCards, std::vector<uint8_t>{small(4)}) << "one copy";
    EXPECT_EQ(seat(1).m_pFoulNode->getChildrenCount(), 1u) << "redrawn";
    EXPECT_EQ(seat(1).m_cbWeaveCount, 0);
    EXPECT_TRUE(seat(2).m_FoulCards.empty());
    EXPECT_EQ(weaveList(2), "pao:s4 s4 s4 s4");

    // Another chair, or a byte that is no card, changes nothing.
    const CMD_S_UserWeiCard other{1, small(6), kWei, 0};
    const CMD_S_UserWeiCard noCard{0, 0x1F, kWei, 0};
    local().setWeiCardResoult(&other, true, false);
    local().setWeiCardResoult(&noCard, true, false);
    EXPECT_EQ(local().m_cbWeaveCount, 0);
}

TEST_F(Weaves, AChiTakesItsGroupsWithTheEatenCardThird) {
    const uint8_t c = small(2), x = small(7), y = small(10), p = big(2), q = small(3);
    setHand({x, y, c, p, q, small(4), big(9)});
    local().resetHandCards();
    // Both groups contain the eaten s2. One copy came from the table and the other has to come
    // from the hand, so five hand cards are spent and s4 and b9 stay.
    const CMD_S_UserChiCard two{0, c, 2, {{c, x, y}, {c, p, q}, {0, 0, 0}}, 5};
    local().setChiCardResoult(&two);
    // The eaten card trades places with the third: s2 s7 s10 becomes s10 s7 s2. An eaten card in
    // the middle, as in s5 s6 s7 below, gives s5 s7 s6.
    EXPECT_EQ(weaveList(0), "chi:s10 s7 s2 | chi:s3 b2 s2");
    for (uint8_t card : {x, y, c, p, q}) {
        EXPECT_EQ(local().m_cbCardIndex[indexOf(card)], 0)
            << cardName(card) << ": the second copy of the eaten card came from the hand";
    }
    EXPECT_EQ(+local().m_WeaveItemArray[0].cbCenterCard, c);
    EXPECT_EQ(+local().m_WeaveItemArray[1].wExtra2, 5);
    EXPECT_EQ(local().m_WeaveActions.size(), 2u);

    // One group with the eaten card in the middle; a byte of the server that is no card is
    // checked before it can touch the counts.
    local().defaultState(0);
    setHand({small(5), small(7)});
    const CMD_S_UserChiCard one{
        0, small(6), 1, {{small(5), small(6), small(7)}, {0xEE, 0x3A, 0x00}}, 0};
    local().setChiCardResoult(&one);
    EXPECT_EQ(weaveList(0), "chi:s5 s7 s6");
    EXPECT_EQ(local().m_cbCardIndex[indexOf(small(5))], 0);
    EXPECT_EQ(local().m_cbCardIndex[indexOf(small(7))], 0);
    // With a count of 2 the bad group is read. It still adds a weave, 1 + 2 = 3, but its bytes
    // must not be used as an index. The hand is empty by now, so even the good group asks for
    // cards that are not held; a count taken below 0 would read as 255 in a uint8_t.
    const CMD_S_UserChiCard bad{
        0, small(6), 2, {{small(5), small(6), small(7)}, {0xEE, 0x3A, 0x00}}, 0};
    local().setChiCardResoult(&bad);
    EXPECT_EQ(local().m_cbWeaveCount, 3) << "the counts stay in range";
    for (uint8_t count : local().m_cbCardIndex) {
        EXPECT_EQ(count, 0);
    }
}

// passed puts the weave's card among the passed ones before the draw; reveal is the flag that
// updateShowWeaveCards gets, true for the end of a won game.
struct ColumnCase {
    const char* name;
    int view;
    tagWeaveItem weave;
    bool passed;
    bool reveal;
    const char* shows;
};

// The cards of a weave are alike here, so a row tests which places are turned: a ti stays covered
// even with reveal, a wei turns its third card for reveal or for a passed card, and a kan does so
// for reveal or on the local seat.
TEST_F(Weaves, ColumnsShowPaoPengAndChiOpenAndTiWeiAndKanCovered) {
    const uint8_t a = big(4);
    const std::vector<ColumnCase> cases = {
        {"peng", 1, weaveOf(kPeng, {a, a, a}), false, false, "b4 b4 b4"},
        {"pao", 2, weaveOf(kPao, {a, a, a, a}), false, false, "b4 b4 b4 b4"},
        {"ti, also at the end of a won game", 1, weaveOf(kTi, {a, a, a, a}), false, true,
         "back back back back"},
        {"wei of another seat", 1, weaveOf(kWei, {a, a, a}), false, false, "back back back"},
        {"wei of the local seat", 0, weaveOf(kWei, {a, a, a}), false, false, "back back back"},
        {"wei at the end of a won game", 2, weaveOf(kWei, {a, a, a}), false, true, "back back b4"},
        {"wei of a passed card", 1, weaveOf(kWei, {a, a, a}), true, false, "back back b4"},
        {"kan of another seat", 2, weaveOf(kKan, {a, a, a}), false, false, "back back back"},
        {"kan of the local seat", 0, weaveOf(kKan, {a, a, a}), false, false, "back back b4"},
        {"kan at the end of a won game", 1, weaveOf(kKan, {a, a, a}), false, true, "back back b4"},
    };
    for (const ColumnCase& column : cases) {
        SCOPED_TRACE(column.name);
        ZKMJPlayer& view = seat(column.view);
        // The rows share one card, so a passed mark from an earlier row would open the third card
        // in a later one.
        view.cleanAllFoul();
        if (column.passed) {
            view.addAllFoul(a);
        }
        give(column.view, {column.weave});
        view.updateShowWeaveCards(false, column.reveal);
        EXPECT_EQ(columns(column.view), column.shows);
    }
}

TEST_F(Weaves, RedrawsAndTheWeaveList) {
    // A chi stored with the eaten card elsewhere is drawn, and kept, with it third.
    give(1, {weaveOf(kChi, {small(1), small(2), small(3)}, small(1)),
             weaveOf(kChi, {small(4), small(5), small(6)}, small(5)),
             weaveOf(0x10, {small(9), small(9), small(9)}),
             weaveOf(kChi, {small(7), small(8), small(9)}, small(9)),
             weaveOf(kPeng, {big(1), big(1), big(1)}), weaveOf(kPeng, {big(2), big(2), big(2)}),
             weaveOf(kPeng, {big(3), big(3), big(3)})});
    seat(1).updateShowWeaveCards(false, false);
    seat(1).updateShowWeaveCards(false, false);
    // Seven weaves give six columns. The one of kind 0x10 is skipped without a gap: the positions
    // checked below run on from column 0 to 5.
    EXPECT_EQ(columns(1), "s3 s2 s1 | s4 s6 s5 | s7 s8 s9 | b1 b1 b1 | b2 b2 b2 | b3 b3 b3")
        << "a weave of another kind gets no column; a second redraw does not pile up";
    // Drawing changes the stored order as well: the first chi was given as s1 s2 s3 with centre s1
    // and is held as s3 s2 s1.
    EXPECT_EQ(weaveList(1),
              "chi:s3 s2 s1 | chi:s4 s6 s5 | 16:s9 s9 s9 | chi:s7 s8 s9 | peng:b1 b1 b1 | peng:b2 "
              "b2 b2 | peng:b3 b3 b3");
    const float width = seat(1).m_pWeaveItem->getContentSize().width;
    const auto& drawn = seat(1).m_pWeaveNode->getChildren();
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        EXPECT_FLOAT_EQ(drawn[k]->getPosition().x, static_cast<float>(k) * (width - 2))
            << "neighbours overlap by 2";
    }

    // The table asks before a ti, pao, wei or kan whether the seat already holds it.
    give(2, {weaveOf(kPeng, {small(1), small(1), small(1)}),
             weaveOf(kKan, {small(2), small(2), small(2)}),
             weaveOf(kTi, {small(3), small(3), small(3), small(3)})});
    // The answer is no although the peng is held: a peng is not among the kinds the table asks
    // about. The kind has to match as well, since a held kan does not answer for a wei.
    EXPECT_FALSE(seat(2).isExistWeave(small(1), kPeng));
    EXPECT_FALSE(seat(2).isExistWeave(small(2), kWei));
    EXPECT_TRUE(seat(2).isExistWeave(small(2), kKan));
    EXPECT_TRUE(seat(2).isExistWeave(small(3), kTi));

    // A restored list of eight changes nothing; a restored card count is kept to four places.
    const engine::Vec2 origin = seat(2).m_WeaveOrgPos;
    std::vector<tagWeaveItem> eight(8, weaveOf(kPeng, {big(5), big(5), big(5)}));
    // Eight weaves are refused as a whole and not cut to seven, so the three held and the row's
    // position stay as they were.
    seat(2).setWeaveItemArray(eight.data(), 8, false);
    EXPECT_EQ(seat(2).m_cbWeaveCount, 3);
    EXPECT_EQ(seat(2).m_WeaveOrgPos, origin);
    tagWeaveItem tooMany = weaveOf(kPao, {big(5), big(5), big(5), big(5)});
    tooMany.cbCardCount = 200;
    seat(2).setWeaveItemArray(&tooMany, 1, false);
    EXPECT_EQ(+seat(2).m_WeaveItemArray[0].cbCardCount, 4);
    seat(2).updateShowWeaveCards(false, false);
    EXPECT_EQ(columns(2), "b5 b5 b5 b5");
}

TEST_F(Weaves, TheLocalPlayerPeeksAtCoveredWeavesForASecond) {
    give(0,
         {weaveOf(kTi, {small(8), small(8), small(8), small(8)}),
          weaveOf(kWei, {small(6), small(6), small(6)}), weaveOf(kPeng, {big(6), big(6), big(6)})});
    local().updateShowWeaveCards(false, false);
    const auto& drawn = local().m_pWeaveNode->getChildren();
    ASSERT_EQ(drawn.size(), 3u);
    const auto tapColumn = [&](std::size_t k) {
        auto* check = ui::findChild<ui::Button>(drawn[k], "btnCheck");
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->isVisible());
        harness.tap(check->convertToWorldSpace({19, 80}));
    };
    tapColumn(0);
    EXPECT_EQ(columns(0), "s8 s8 s8 s8 | back back back | b6 b6 b6");
    harness.advance(0.6);
    // At 0.6 s the peek has 0.4 s left. After another 0.6 s it is 1.2 s since the first touch but
    // 0.6 s since this one, so the cards are still open; they close 0.4 s later, one second after
    // this touch.
    tapColumn(0);
    harness.advance(0.6);
    EXPECT_EQ(columns(0), "s8 s8 s8 s8 | back back back | b6 b6 b6")
        << "the second touch restarts the second";
    harness.advance(0.4);
    EXPECT_EQ(columns(0), "back back back back | back back back | b6 b6 b6");
    tapColumn(1);
    EXPECT_EQ(columns(0), "back back back back | s6 s6 s6 | b6 b6 b6");
    harness.advance(1.0);
    tapColumn(2);
    EXPECT_EQ(columns(0), "back back back back | back back back | b6 b6 b6")
        << "an open weave has no peek";

    // Another seat's covered weave cannot be peeked at.
    give(1, {weaveOf(kWei, {small(6), small(6), small(6)})});
    seat(1).updateShowWeaveCards(false, false);
    auto* check = ui::findChild<ui::Button>(seat(1).m_pWeaveNode->getChildren()[0], "btnCheck");
    ASSERT_NE(check, nullptr);
    harness.tap(check->convertToWorldSpace({19, 80}));
    EXPECT_EQ(columns(1), "back back back");
}

TEST_F(Weaves, TheWeaveActionPanelFliesToTheSlotAfterTheLastWeave) {
    give(2, {weaveOf(kPeng, {big(1), big(1), big(1)}), weaveOf(kPeng, {big(2), big(2), big(2)})});
    const CMD_S_UserWeiCard message{2, small(6), kWei, 0};
    seat(2).setWeiCardResoult(&message, false, false);
    ASSERT_EQ(seat(2).m_WeaveActions.size(), 1u);
    // Held here because the seat drops the panel from its list in cleanWeaveActions, and the test
    // still reads its parent after that.
    const engine::RefPtr<engine::Node> panel = seat(2).m_WeaveActions[0];
    EXPECT_EQ(panel->getPosition(), seat(2).m_pWeaveActionNode->getPosition());
    std::string shown;
    for (int k = 0; k < 4; ++k) {
        shown +=
            placeWord(ui::findChild<ui::ImageView>(panel.get(), "card_" + std::to_string(k))) + " ";
    }
    EXPECT_EQ(shown, "back back back - ") << "another seat's wei shows no card";
    harness.advance(0.7);
    const float width = seat(2).m_pWeaveItem->getContentSize().width;
    // The wei is already in the list, so the count is 3 and the panel ends three whole widths from
    // the row's origin, without the overlap of 2 that the drawn columns have.
    EXPECT_EQ(panel->getPosition(),
              engine::Vec2(3 * width + seat(2).m_WeaveOrgPos.x, seat(2).m_WeaveOrgPos.y));
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.3f);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(columns(2), "b1 b1 b1 | b2 b2 b2 | back back back") << "redrawn 0.7 s after the wei";
    seat(2).cleanWeaveActions();
    EXPECT_TRUE(seat(2).m_WeaveActions.empty());
    EXPECT_EQ(panel->getParent(), nullptr);
}

// The weave operations the seat offers beside the action results: kans made from the hand's
// threes, a column drawn from card sprites, and hand cards flown into the weave row.
TEST_F(Weaves, OfferedOperationsMakeKansDrawSpritesAndFlyHandCardsIntoTheRow) {
    // Threes of the hand become kans after the weaves held; a four or a pair stays in the hand.
    give(0, {weaveOf(kPeng, {big(1), big(1), big(1)})});
    setHand({small(2), small(2), small(2), big(5), big(5), big(5), big(7), big(7), small(9),
             small(9), small(9), small(9)});
    // Exactly three copies are needed. s2 and b5 qualify and their counts go to 0; the four s9 and
    // the two b7 stay. The new kans follow the peng in index order, small cards before big ones.
    local().defalutWeaveArray();
    EXPECT_EQ(weaveList(0), "peng:b1 b1 b1 | kan:s2 s2 s2 | kan:b5 b5 b5");
    const tagWeaveItem& kan = local().m_WeaveItemArray[1];
    EXPECT_EQ(+kan.dwSecondKind, kKan);
    EXPECT_EQ(+kan.cbCenterCard, small(2));
    EXPECT_EQ(+kan.wExtra1, 0xFFFF);
    EXPECT_EQ(+kan.wExtra2, 0xFFFF);
    EXPECT_EQ(local().m_cbCardIndex[indexOf(small(2))], 0);
    EXPECT_EQ(local().m_cbCardIndex[indexOf(big(5))], 0);
    EXPECT_EQ(local().m_cbCardIndex[indexOf(small(9))], 4);
    EXPECT_EQ(local().m_cbCardIndex[indexOf(big(7))], 2);
    local().updateShowWeaveCards(false, false);
    EXPECT_EQ(columns(0), "b1 b1 b1 | back back s2 | back back b5");
    // Never an eighth weave.
    give(1, std::vector<tagWeaveItem>(6, weaveOf(kPeng, {big(1), big(1), big(1)})));
    // Two threes and room for one: the first in index order becomes the seventh weave, and the
    // count of the second stays at 3.
    seat(1).m_cbCardIndex[indexOf(small(3))] = 3;
    seat(1).m_cbCardIndex[indexOf(small(4))] = 3;
    seat(1).defalutWeaveArray();
    EXPECT_EQ(seat(1).m_cbWeaveCount, 7);
    EXPECT_EQ(seat(1).m_cbCardIndex[indexOf(small(4))], 3);

    // A column of sprites follows the drawn columns, without their overlap.
    const engine::RefPtr<Card> three(Card::create(small(3)));
    const engine::RefPtr<Card> four(Card::create(big(4)));
    local().showWeaveCards(std::vector<Card*>{three.get(), four.get()}, false);
    EXPECT_EQ(columns(0), "b1 b1 b1 | back back s2 | back back b5 | s3 b4");
    const float width = local().m_pWeaveItem->getContentSize().width;
    EXPECT_FLOAT_EQ(local().m_pWeaveNode->getChildren().back()->getPosition().x, 3 * width);

    // Hand cards fly into the slot after the drawn columns; the hand closes up behind them and
    // the row is drawn again when they arrive.
    give(0, {weaveOf(kPeng, {big(1), big(1), big(1)}), weaveOf(kWei, {big(7), big(7), big(7)})});
    local().cleanCardsInfo();
    local().m_cbWeaveCount = 2;
    local().updateShowWeaveCards(false, false);
    // Two weaves are held but one column is left. That puts the free slot one width in, and makes
    // the later redraw visible, because it brings the wei's column back.
    local().m_pWeaveNode->removeChild(local().m_pWeaveNode->getChildren().back());
    setHand({small(1), small(2), small(3), big(7), big(7), small(10)});
    local().resetHandCards();
    ASSERT_EQ(handLayout(local()), "3.5:b7 b7 | 4.5:s1 s2 s3 | 5.5:s10");
    // The flying cards are positioned in the hand node's space, so the origin of the weave row
    // goes through world space into that of the hand; the one remaining column adds a width.
    const engine::Vec2 slot =
        local().m_pHandNode->convertToNodeSpace(local().m_pWeaveNode->convertToWorldSpace({})) +
        engine::Vec2(width, 0);
    local().moveWeaveCard({indexOf(big(7)), indexOf(big(7))});
    ASSERT_EQ(local().m_WeaveMoveCards.size(), 2u);
    // A copy of the references: the seat empties its own list when the cards arrive, and the loop
    // below still reads them.
    const std::vector<engine::RefPtr<Card>> flying = local().m_WeaveMoveCards;
    EXPECT_EQ(local().getCardByType(big(7)), nullptr);
    EXPECT_EQ(local().m_bHandLocked, 1);
    harness.advance(0.2);
    EXPECT_EQ(columns(0), "b1 b1 b1") << "the row waits for the cards";
    harness.advance(0.2 + testing_support::EngineHarness::kFrame);
    for (const auto& card : flying) {
        EXPECT_EQ(card->getParent(), nullptr);
        EXPECT_NEAR(card->getPosition().x, slot.x, 0.01);
        EXPECT_NEAR(card->getPosition().y, slot.y, 0.01);
        EXPECT_FLOAT_EQ(card->getScaleX(), 0.5f);
    }
    EXPECT_TRUE(local().m_WeaveMoveCards.empty());
    EXPECT_EQ(columns(0), "b1 b1 b1 | back back back");
    EXPECT_EQ(handLayout(local()), "3.5:s1 s2 s3 | 4.5:s10");
    EXPECT_EQ(local().m_bHandLocked, 0);
}

TEST_F(Weaves, CardAndWeaveImageNames) {
    // Indexes 0 to 9 are the small cards and 10 to 19 the big ones, so 12 is big 12 - 10 + 1 = 3,
    // and 9 is small 10.
    EXPECT_EQ(local().getCardNameByIndex(12, CARD_SIZE_NORMAL), "b_card3.png");
    EXPECT_EQ(local().getCardNameByIndex(9, CARD_SIZE_SMALL), "s_s_card10.png");
    EXPECT_EQ(local().getCardNameByIndex(3, static_cast<CARD_SIZE>(3)), "");
    char buffer[64] = "untouched";
    // An unknown size leaves the buffer as it was, where the string form returns an empty string,
    // so a caller has to give the buffer a value beforehand.
    local().getCardNameByIndex(3, buffer, sizeof(buffer), static_cast<CARD_SIZE>(7));
    EXPECT_STREQ(buffer, "untouched");
    local().getCardNameByIndex(19, buffer, sizeof(buffer), CARD_SIZE_LARGE);
    EXPECT_STREQ(buffer, "b_fp_card10.png");
    EXPECT_NE(local().getCardFrameByIndex(0, CARD_SIZE_NORMAL), nullptr);
    // Index 40 is past the last card, 19, and gives null, so a caller has to check the result.
    EXPECT_EQ(local().getCardFrameByIndex(40, CARD_SIZE_NORMAL), nullptr);
    const std::pair<uint32_t, const char*> labels[] = {
        {kTi, "wz_tilong.png"}, {kPao, "wz_pao.png"}, {kWei, "wz_sao.png"},
        {kChi, "wz_chi.png"},   {0x10, "wz_chi.png"}, {kPeng, "wz_peng.png"},
        {0x40, "wz_hu.png"},    {kKan, "wz_kan.png"}, {0x80, ""}};
    for (const auto& [kind, label] : labels) {
        EXPECT_EQ(local().getWeaveNameByKind(kind), label) << kind;
    }
}

TEST_F(Weaves, WeavesOfEveryKindAsThePlayersSeeThem) {
    // The local row is full with seven weaves and holds two weis, of which just the b7 is marked
    // as passed below and shows its third card. The chi has its eaten card in the middle and is
    // drawn as s2 s10 s7.
    give(0, {weaveOf(kTi, {small(1), small(1), small(1), small(1)}),
             weaveOf(kPao, {big(2), big(2), big(2), big(2)}),
             weaveOf(kWei, {small(3), small(3), small(3)}), weaveOf(kWei, {big(7), big(7), big(7)}),
             weaveOf(kKan, {small(10), small(10), small(10)}),
             weaveOf(kPeng, {big(9), big(9), big(9)}),
             weaveOf(kChi, {small(2), small(7), small(10)}, small(7))});
    local().addAllFoul(big(7));
    local().updateShowWeaveCards(false, false);
    give(1, {weaveOf(kWei, {small(4), small(4), small(4)}), weaveOf(kKan, {big(5), big(5), big(5)}),
             weaveOf(kChi, {small(4), small(5), small(6)}, small(6))});
    seat(1).updateShowWeaveCards(false, false);
    give(2, {weaveOf(kTi, {big(10), big(10), big(10), big(10)}),
             weaveOf(kPeng, {small(8), small(8), small(8)})});
    seat(2).updateShowWeaveCards(false, false);
    for (uint8_t card : {small(5), big(3), small(9), big(1), small(6), small(6)}) {
        seat(1).addFoulCard(card);
        seat(2).addFoulCard(card);
        local().addFoulCard(card);
    }
    for (int i = 0; i < 3; ++i) {
        seat(i).showFoulCards();
    }
    setHand({small(2), small(2), big(4), big(4), big(6), small(8), big(8)});
    local().resetHandCards();
    EXPECT_EQ(columns(0),
              "back back back back | b2 b2 b2 b2 | back back back | back back b7 | back back s10 | "
              "b9 b9 b9 | s2 s10 s7");
    EXPECT_EQ(columns(1), "back back back | back back back | s4 s5 s6");
    // Fails when the picture cannot be written; nothing here compares its pixels, so the column
    // texts above carry the check.
    EXPECT_TRUE(harness.capturePng(capturePath("seat_weaves.png")));
}

}  // namespace
}  // namespace seattest
