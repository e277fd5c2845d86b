// The operate panel: which buttons an offer shows, the 6-byte answer on every path, the chi
// and luo rows chosen by touch, and the automatic pass of an empty offer.

#include <cairo.h>

#include <cstring>

#include "platform/engine/Director.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/ui/Button.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// A hand in which the offered small 3 can be eaten three ways: two with a luo group.
const std::vector<uint8_t> kChiHand = {s(1), s(2), s(3), s(4), s(5), b(3), b(2), b(4), s(7), s(8),
                                       s(10), b(7), b(8), b(10), b(6), b(6), b(9), b(9), b(5), b(1)};

// Builds the six bytes of an answer: one for the chi kind, four for the code with the lowest byte
// first, one for the luo kind. answer(0, 0x20, 0) gives 00 20 00 00 00 00, the peng answer spelled
// out byte by byte in the button tests.
Bytes answer(uint8_t chiKind, uint32_t code, uint8_t luoKind) {
    return framework::ByteWriter().u8(chiKind).u32(code).u8(luoKind).take();
}

// Starts each test with kChiHand dealt and a small 3 from chair 2 on the table, the card that
// offer() then names. The waits matter: touches and pictures need the deal, the top message and
// the flying card out of the way.
class OperateTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers();
        game(game_cmd::SUB_S_GAME_START, gameStart(1, 1, kChiHand));
        runFor(5.0);  // the deal is over and the head poll's top message has gone
        game(game_cmd::SUB_S_SEND_CARD, sendCard(2, s(3)));
        runFor(0.5);  // the discard has flown to the centre
    }

    // The mask's bits say what is offered: 0x40 hu, 0x20 peng, 0x08 and 0x10 chi. A mask of 0 is
    // the empty offer.
    void offer(uint32_t mask) { game(game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(s(3), mask)); }
    // Returns all answers sent since the test began, so a test that goes through several offers
    // compares against the count it took before.
    std::vector<Bytes> answers() const { return sentGame(game_cmd::SUB_C_OPERATE_CARD); }
    // A missing button counts as disabled, so check with shown() as well when the difference
    // matters.
    bool enabled(const char* name) const {
        const ui::Button* button = ui::findWidget<ui::Button>(root(), name);
        return button != nullptr && button->isEnabled();
    }

    // The short run after the tap lets the row's handler finish before the test looks at panels or
    // answers.
    void tapRow(engine::Node* row) {
        harness->tap(centreOf(row));
        run(2);
    }
};

TEST_F(OperateTest, TheOfferDecidesWhichButtonsShowAndWork) {
    // When a hu is in the mask it stands alone, even with peng beside it (0x60). Otherwise all
    // three other buttons show, and those not offered are disabled: 0x08 leaves peng visible but
    // dead.
    struct Case {
        uint32_t mask;
        bool huShown, pengShown, pengOn, chiShown, chiOn, guoShown;
    } cases[] = {
        {0x60, true, false, false, false, false, false},  // a hu can only be taken
        {0x40, true, false, false, false, false, false},
        {0x28, false, true, true, true, true, true},
        {0x20, false, true, true, true, false, true},
        {0x10, false, true, false, true, true, true},
        {0x08, false, true, false, true, true, true},
        {0x07, false, true, false, true, false, true},  // ti, pao, wei bits only
    };
    for (const Case& c : cases) {
        // No offer is answered before the next one comes, so each must fully replace the buttons
        // of the one before.
        offer(c.mask);
        SCOPED_TRACE("mask " + std::to_string(c.mask));
        if (c.mask == 0x28) {
            ASSERT_TRUE(harness->capturePng(capturePath("table-operate-panel.png")));
        }
        EXPECT_TRUE(shown("optNode"));
        EXPECT_EQ(shown("btnHu"), c.huShown);
        EXPECT_EQ(shown("btnPeng"), c.pengShown);
        EXPECT_EQ(shown("btnChi"), c.chiShown);
        EXPECT_EQ(shown("btnGuo"), c.guoShown);
        // Whether a button works is compared only where the three buttons are on screen; under a
        // hu they are hidden and their state is of no interest.
        if (c.pengShown) {
            EXPECT_EQ(enabled("btnPeng"), c.pengOn);
            EXPECT_EQ(enabled("btnChi"), c.chiOn);
            EXPECT_TRUE(enabled("btnGuo"));
        }
    }
}

TEST_F(OperateTest, EachButtonSendsItsAnswerAndClosesThePanel) {
    struct Case {
        uint32_t mask;
        const char* pressed;
        Bytes sent;
    } cases[] = {
        {0x20, "btnPeng", {0x00, 0x20, 0x00, 0x00, 0x00, 0x00}},
        {0x60, "btnHu", {0x00, 0x40, 0x00, 0x00, 0x00, 0x00}},
        {0x28, "btnGuo", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        // The answers pile up over the cases, so each case expects exactly one more than it
        // started with.
        const std::size_t before = answers().size();
        offer(c.mask);
        click(c.pressed);
        ASSERT_EQ(answers().size(), before + 1) << c.pressed;
        // The answer names only the action chosen: pressing hu on the mask 0x60 sends 0x40,
        // without the peng bit.
        EXPECT_EQ(answers().back(), c.sent) << c.pressed;
        EXPECT_FALSE(shown("optNode"));
        // The mask is cleared along with the panel, so the table no longer holds an open offer.
        EXPECT_EQ(table().m_dwActionMask, 0u);
    }
}

TEST_F(OperateTest, AChiWithALuoChoiceSendsTheKindOfBothRows) {
    offer(0x08);
    click("btnChi");
    // Chi closes the panel without sending anything; the answer waits until a row is chosen.
    EXPECT_FALSE(shown("optNode"));
    std::vector<engine::Node*> chiRows = choiceRows(table().m_pSelectChiBg);
    ASSERT_EQ(chiRows.size(), 3u);
    EXPECT_FALSE(shown("bgSelectChi") && ui::childByName(chiRows[0], "imgArrow")->isVisible());
    // The arrow marks a row that still needs a luo group.
    EXPECT_TRUE(ui::childByName(chiRows[1], "imgArrow")->isVisible());
    ASSERT_TRUE(harness->capturePng(capturePath("table-chi-rows.png")));

    // The row of the run 3-4-5 needs a luo group: the first tap opens the luo rows only.
    tapRow(chiRows[1]);
    EXPECT_TRUE(answers().empty());
    ASSERT_TRUE(table().m_pSelectLuoBg);
    std::vector<engine::Node*> luoRows = choiceRows(table().m_pSelectLuoBg.get());
    // The offered 3 goes with the hand's 4 and 5, which leaves the hand's own small 3 over. The
    // hand has one small 4, one small 5 and one b(3), so only 1-2-3 can take it, and there is one
    // row.
    ASSERT_EQ(luoRows.size(), 1u);
    EXPECT_GT(table().m_pSelectLuoBg->getPositionY(), table().m_pSelectChiBg->getPositionY())
        << "the luo rows sit above the chi rows";
    ASSERT_TRUE(harness->capturePng(capturePath("table-luo-rows.png")));
    tapRow(luoRows[0]);
    ASSERT_EQ(answers().size(), 1u);
    // The first byte is the kind of the chi row, the code repeats the offered chi bit and the last
    // byte is the kind of the luo row. The 0x10 and 0x40 here are row kinds and not the action
    // bits with the same values.
    EXPECT_EQ(answers()[0], answer(0x10, 0x08, 0x40));
    EXPECT_FALSE(shown("bgSelectChi"));
    EXPECT_EQ(table().m_dwActionMask, 0u);
}

TEST_F(OperateTest, WithThreeLuoRowsBothCloseButtonsStayInSight) {
    offer(0x08);
    click("btnChi");
    // Three luo rows make the luo panel as wide as the chi panel, whose close button reaches
    // into the luo panel's right end.
    tagChiCardInfo option{};
    // The option is filled in by hand because kChiHand yields at most one luo row for a chi, and
    // the overlap needs three.
    option.dwChiKind = 0x10;
    option.cbChiCard = s(3);
    option.cbLuoCount = 3;
    const uint8_t groups[3][3] = {{s(3), s(4), s(5)}, {s(1), s(2), s(3)}, {s(3), b(3), b(3)}};
    for (int k = 0; k < 3; ++k) {
        // Copies the three cards of a group into the first card set of luo item k.
        std::copy(std::begin(groups[k]), std::end(groups[k]), option.LuoItemArray[k].cbLuoCard[0]);
    }
    table().luoStart(option, 3);
    ASSERT_EQ(choiceRows(table().m_pSelectLuoBg.get()).size(), 3u);
    // Equal widths are what makes the panels overlap at the right end; without them the pixel
    // check below would prove nothing.
    ASSERT_EQ(table().m_pSelectLuoBg->getContentSize().width, table().m_pSelectChiBg->getContentSize().width);
    run(1);
    const engine::CairoSurface shot =
        engine::renderScene(engine::Director::getInstance()->getRunningScene(), {1280, 720});
    ASSERT_TRUE(harness->capturePng(capturePath("table-three-luo-rows.png")));
    // The close picture is drawn in one flat colour, so a pixel of exactly this colour is a part
    // of the button that nothing covers.
    const engine::Color3B face = engine::placeholderColour("btn_close.png");
    const int stride = cairo_image_surface_get_stride(shot.get());
    const unsigned char* pixels = cairo_image_surface_get_data(shot.get());
    for (ui::Button* close : {table().m_pBtnSelectClose, table().m_pBtnLuoClose}) {
        const engine::Rect box = close->getBoundingBox();
        const engine::Vec2 low = close->getParent()->convertToWorldSpace(box.origin);
        int shown = 0;
        // The two pixels left out at the edges keep blended border pixels out of the count. Only
        // the left half is scanned, up to the middle of the button's width.
        for (int y = static_cast<int>(low.y) + 2; y < static_cast<int>(low.y + box.size.height) - 2; ++y) {
            for (int x = static_cast<int>(low.x) + 2; x < static_cast<int>(low.x + box.size.width / 2); ++x) {
                uint32_t pixel = 0;
                // memcpy reads the four bytes without asking for alignment or breaking the
                // aliasing rules.
                std::memcpy(&pixel, pixels + (719 - y) * stride + x * 4, sizeof pixel);
                shown += ((pixel >> 16) & 0xFF) == face.r && ((pixel >> 8) & 0xFF) == face.g &&
                                 (pixel & 0xFF) == face.b
                             ? 1
                             : 0;
            }
        }
        EXPECT_GT(shown, 300) << close->getParent()->getName() << ": the left half of its close button shows";
    }
}

TEST_F(OperateTest, AChiWithoutALuoChoiceGoesOutAtTheEndOfTheTap) {
    // The mask 0x18 carries both chi bits, which shows the one used in the answer: 0x10 wins over
    // 0x08, and they are not sent together.
    offer(0x18);
    click("btnChi");
    std::vector<engine::Node*> chiRows = choiceRows(table().m_pSelectChiBg);
    ASSERT_EQ(chiRows.size(), 3u);
    // Row 0 has no arrow, so there is no luo step: this one tap sends the answer, with 0 as its
    // luo kind.
    tapRow(chiRows[0]);
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0], answer(0x01, 0x10, 0x00)) << "an offer with 0x10 is answered with 0x10";
}

TEST_F(OperateTest, ClosingTheRowsBringsThePanelBackForAnotherAnswer) {
    offer(0x08);
    click("btnChi");
    // Row 1 needs a luo group, so this tap only opens the second panel and both sets of rows are
    // now up.
    tapRow(choiceRows(table().m_pSelectChiBg)[1]);
    // Closing the luo rows closes the chi rows too and goes back to the buttons. The offer is
    // still open, as the pass that follows shows.
    click(table().m_pBtnLuoClose);
    EXPECT_FALSE(table().m_pSelectLuoBg->isVisible());
    EXPECT_FALSE(shown("bgSelectChi"));
    EXPECT_TRUE(shown("optNode"));
    EXPECT_TRUE(answers().empty());
    click("btnGuo");
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0], answer(0, 0, 0));
}

TEST_F(OperateTest, AnEmptyOfferIsPassedAfterThreeSecondsButNeverAnswersANewerOne) {
    offer(0);
    EXPECT_FALSE(shown("optNode"));
    runFor(1.0);
    game(game_cmd::SUB_S_PUT_CARD, putCard(s(6), 1, 1));  // another message meanwhile
    // 1.0 + 1.9 = 2.9 seconds have passed, just short of the pass; the next 0.2 take it to 3.1.
    // Had the other message restarted the wait, the pass would not come before about 4 seconds.
    runFor(1.9);
    EXPECT_TRUE(answers().empty());
    runFor(0.2);
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0], answer(0, 0, 0));

    // A real offer comes before the pass of an empty one is due: only the player answers it.
    game(game_cmd::SUB_S_SEND_CARD, sendCard(2, s(3)));
    offer(0);
    runFor(1.0);
    offer(0x20);
    // Five seconds run well past the moment when the empty offer's pass was due, so a timer that
    // was not cancelled would have answered the peng offer by now.
    runFor(5.0);
    EXPECT_EQ(answers().size(), 1u) << "no stale pass for the peng offer";
    EXPECT_TRUE(shown("optNode"));
    click("btnPeng");
    ASSERT_EQ(answers().size(), 2u);
    EXPECT_EQ(answers()[1], answer(0, 0x20, 0));

    // An empty offer in the same read as a real one replaces it: its buttons go at once, so
    // the offer is answered once, by the automatic pass.
    game(game_cmd::SUB_S_SEND_CARD, sendCard(2, s(3)));
    engine::Node* peng = node("btnPeng");
    ASSERT_NE(peng, nullptr);
    // The spot is noted beforehand because the button is hidden by the time it is tapped.
    const engine::Vec2 where = centreOf(peng);
    // Both offers are sent with no frame run between them, so the table gets them together and the
    // second must undo the first.
    server.sendToClient(200, game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(s(3), 0x20));
    server.sendToClient(200, game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(s(3), 0));
    run(3);
    EXPECT_FALSE(shown("optNode"));
    // Taps where the peng button would be. If the first offer's button still worked, this would
    // send a peng answer, and the automatic pass could follow as another.
    harness->tap(where);
    runFor(4.0);
    ASSERT_EQ(answers().size(), 3u) << "one answer for the offer";
    EXPECT_EQ(answers()[2], answer(0, 0, 0));
}

TEST_F(OperateTest, WithTheChiRowsOpenATouchOnTheHandStartsNoDrag) {
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1));
    offer(0x08);
    click("btnChi");
    ZKMJPlayer& local = seat(0);
    // Guards the front() below, which is undefined on an empty hand.
    ASSERT_FALSE(local.m_HandCards.empty());
    Card* card = local.m_HandCards.front().get();
    // The finger only goes down and is not lifted, so a drag that did start would still be holding
    // its card when the next line looks.
    harness->touchDown(centreOf(card));
    EXPECT_EQ(local.getTouchCard(), nullptr);
}

}  // namespace

namespace {

using namespace tabletest;
using namespace tablerec;

// A hand laid out in columns four cards high: its top layer reaches up to the operate panel.
const std::vector<uint8_t> kTallHand = {s(3), s(3), s(4), s(6), s(6), s(7), s(8), s(9), s(9), s(10),
                                        b(1), b(2), b(3), b(3), b(6), b(6), b(7), b(9), b(10), b(10)};

// Deals the tall hand, which holds two b(6), and then puts a third b(6) from chair 2 on the table,
// so that the peng offered in the test fits the cards.
class TallHandTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers();
        game(game_cmd::SUB_S_GAME_START, gameStart(2, 2, kTallHand));
        runFor(5.0);
        game(game_cmd::SUB_S_SEND_CARD, sendCard(2, b(6)));
        runFor(0.5);
    }
};

TEST_F(TallHandTest, TheOperateButtonsTakeTheirTapsOverAHandOfFourLayers) {
    float handTop = 0.0f;
    for (const auto& card : seat(0).m_HandCards) {
        // Takes the top edge of each card in world coordinates and keeps the highest, so the
        // result does not depend on the order of the cards or on how the hand node is placed.
        handTop = std::max(handTop, card->convertToWorldSpace({0, card->getContentSize().height}).y);
    }
    // Checks the layout itself: if the hand were lower, no card would lie beneath the buttons and
    // the taps below would pass without testing anything.
    ASSERT_GT(handTop, 300.0f) << "the hand stands four layers high";
    struct Case {
        uint32_t mask;
        const char* pressed;
        Bytes sent;
    } cases[] = {
        {0x28, "btnPeng", {0x00, 0x20, 0x00, 0x00, 0x00, 0x00}},
        {0x28, "btnGuo", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0x60, "btnHu", {0x00, 0x40, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        const std::size_t before = sentGame(game_cmd::SUB_C_OPERATE_CARD).size();
        game(game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(b(6), c.mask));
        click(c.pressed);
        ASSERT_EQ(sentGame(game_cmd::SUB_C_OPERATE_CARD).size(), before + 1) << c.pressed << " was not pressed";
        EXPECT_EQ(sentGame(game_cmd::SUB_C_OPERATE_CARD).back(), c.sent) << c.pressed;
        // The tap must reach the button alone. A card picked up at the same spot would mean that
        // the hand had taken the touch as well.
        EXPECT_EQ(seat(0).getTouchCard(), nullptr) << "no hand card was picked up under " << c.pressed;
    }
    // The chi button opens its rows.
    game(game_cmd::SUB_S_OPERATE_NOTIFY, operateNotify(b(6), 0x08));
    // Chi sends no answer at this point, so the closed panel is the sign that the button took the
    // tap.
    click("btnChi");
    EXPECT_FALSE(shown("optNode"));
    EXPECT_EQ(seat(0).getTouchCard(), nullptr);
}

}  // namespace
