// The dismiss vote at the table, as the panel shows it through each state of the vote.

#include <algorithm>
#include <cmath>

#include "platform/ui/Text.h"
#include "table/DismissTexts.h"
#include "table/DissmissLayer.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// Starts each test with players seated and a hand dealt. Chair 0 is the local player, named 自己 in
// the texts, chair 1 is 东邪 and chair 2 is 西毒.
class DismissTest : public TableFixture {
protected:
    void SetUp() override {
        // The base must be called by hand, since this override replaces its SetUp, and the seating
        // below works on the table it prepares.
        TableFixture::SetUp();
        seatPlayers();
        dealPlainHand();
    }
    // Plays the server's part: the lists hold chairs, and the first chair in `agree` is the one
    // who asked. A `running` of 0 tells the client that the vote is over. The run afterwards lets
    // the record reach the table before the caller checks anything.
    void vote(std::vector<uint32_t> agree, std::vector<uint32_t> reject, uint8_t running = 1) {
        server.sendToClient(10, 406, peers::FakeRoomServer::dismissInfo(agree, reject, running));
        run(3);
    }
    engine::Node* panel() const { return table().m_pDismissLayer; }
    engine::Node* bg() const { return ui::childByName(panel(), "bg"); }
    // The index counts rows, not chairs, because the applicant has no row. When chair 1 asks, row
    // 0 is chair 0 and row 1 is chair 2.
    ui::Text* row(int index) const {
        return ui::findWidget<ui::Text>(table().m_pDismissText, dismiss_texts::rowName(index));
    }
    // Everything the client has sent as 10/406 so far, so the count grows through a test. Each
    // body is one byte: 1 for asking or agreeing, 0 for refusing.
    std::vector<Bytes> votes() const { return sent(10, 406); }
    // The expected texts are built from the loaded script values, so a changed wording there does
    // not break the tests.
    static std::string wait(const char* name) { return std::string("[") + name + "]" + ui::scriptText("DissMissWait"); }
    static std::string agreed(const char* name) { return std::string("[") + name + "]" + ui::scriptText("Agree"); }
};

TEST_F(DismissTest, AskingOpensThePanelAndItsButtonsAnswer) {
    click("btnDismiss");
    ASSERT_TRUE(utility::isNodeVisible(panel()));
    EXPECT_EQ(text(bg(), "content"), ui::scriptText("DissMissText"));
    EXPECT_TRUE(utility::isNodeVisible(table().m_pBtnAgree));
    EXPECT_TRUE(utility::isNodeVisible(table().m_pBtnReject));
    click(table().m_pBtnAgree);
    ASSERT_EQ(votes().size(), 1u);
    EXPECT_EQ(votes()[0], Bytes{1});
    EXPECT_TRUE(utility::isNodeVisible(panel())) << "agreeing leaves the panel as it is";

    click(table().m_pBtnReject);
    // Two in all: the agreement sent above is still in the list, so the refusal is entry 1.
    ASSERT_EQ(votes().size(), 2u);
    EXPECT_EQ(votes()[1], Bytes{0});
    EXPECT_FALSE(panel()->isVisible());
}

TEST_F(DismissTest, TheVoteButtonsTakeTheirTapsOverAHandCardBeneathThem) {
    // A hand laid out four high right under the reject button: the touch layer over the table
    // must leave the tap to the panel.
    game(game_cmd::SUB_S_GAME_START, gameStart(1, 1, {b(10), b(10), s(10), s(6), s(6), b(3), b(3), s(7), s(8),
                                                      s(9), b(1), b(2), s(4), b(7), b(9)}));
    runFor(5.0);
    vote({1}, {});
    ui::Button* reject = table().m_pBtnReject;
    ASSERT_TRUE(utility::isNodeVisible(reject));
    const engine::Vec2 tap = centreOf(reject);
    // Repeats a hit area of three quarters of the card, centred on its position: a card 80 wide
    // would count up to 30 to either side. The position is relative to the card's parent, so the
    // parent converts it to world space before it is compared with the tap.
    const bool cardBeneath = std::any_of(seat(0).m_HandCards.begin(), seat(0).m_HandCards.end(), [&](const auto& card) {
        const engine::Vec2 at = card->getParent()->convertToWorldSpace(card->getPosition());
        const engine::Size size = card->getContentSize();
        return std::abs(at.x - tap.x) <= size.width * 3 / 8 && std::abs(at.y - tap.y) <= size.height * 3 / 8;
    });
    // Without a card under the button the rest would pass while proving nothing, so a changed hand
    // layout stops the test here.
    ASSERT_TRUE(cardBeneath) << "the hand no longer reaches under the button";
    click(reject);
    ASSERT_EQ(votes().size(), 1u);
    EXPECT_EQ(votes()[0], Bytes{0});
    EXPECT_EQ(seat(0).m_bTouching, 0) << "no card was picked up";
}

// The steps share one table and build on each other, so their order matters: the fourth shows that
// a new applicant replaces the rows left by the vote that ended before it.
TEST_F(DismissTest, TheVoteShowsTheApplicantAndWhoStillHasToVote) {
    // An empty `content` skips the text and colour checks, so the colours given in those steps are
    // not compared. The shown flags are each node's own: after the vote is over the panel is
    // hidden while its background and buttons still count as visible.
    struct Step {
        const char* what;
        std::vector<uint32_t> agree;
        std::vector<uint32_t> reject;
        uint8_t running;
        bool panelShown, bgShown, buttonsShown;
        std::string content, row0, row1;
        engine::Color4B row0Colour;
    };
    const std::string applicant = "[东邪]" + ui::scriptText("DissMissApply");
    const Step steps[] = {
        {"chair 1 asks", {1}, {}, 1, true, true, true, applicant, wait("自己"), wait("西毒"),
         dismiss_texts::kWaitingColour},
        {"the local player agrees", {1, 0}, {}, 1, true, true, false, applicant, agreed("自己"),
         wait("西毒"), dismiss_texts::kAgreedColour},
        {"the vote is over", {1, 0, 2}, {}, 0, false, true, true, "", "", "", dismiss_texts::kAgreedColour},
        {"a second vote, asked by chair 2", {2}, {}, 1, true, true, true,
         "[西毒]" + ui::scriptText("DissMissApply"), wait("自己"), wait("东邪"), dismiss_texts::kWaitingColour},
        {"a running record with no entries", {}, {}, 1, true, false, true, "", "", "", dismiss_texts::kWaitingColour},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        vote(step.agree, step.reject, step.running);
        EXPECT_EQ(panel()->isVisible(), step.panelShown);
        EXPECT_EQ(bg()->isVisible(), step.bgShown);
        EXPECT_EQ(table().m_pBtnAgree->isVisible(), step.buttonsShown);
        EXPECT_EQ(table().m_pBtnReject->isVisible(), step.buttonsShown);
        if (!step.content.empty()) {
            EXPECT_EQ(text(bg(), "content"), step.content);
            ASSERT_NE(row(0), nullptr);
            EXPECT_EQ(row(0)->getString(), step.row0);
            EXPECT_EQ(row(1)->getString(), step.row1);
            EXPECT_EQ(row(0)->getTextColor(), step.row0Colour);
        }
        // Compared as std::string, since == on two char pointers would compare addresses.
        if (std::string(step.what) == "chair 1 asks") {
            ASSERT_TRUE(harness->capturePng(capturePath("table-dismiss-vote.png")));
        }
    }
}

TEST_F(DismissTest, AVoteStartsItsCountdownAtTwoMinutes) {
    vote({1}, {});
    EXPECT_EQ(table().m_bDismissRunning, 1);
    EXPECT_FLOAT_EQ(table().m_fDismissTime, 120.0f);
    // Called directly instead of running half a minute of frames. 120 - 30.4 leaves 89.6, which
    // the panel shows as 90.
    table().updateDissmissTime(30.4f);
    EXPECT_EQ(table().m_pDismissTimeText->getString(), "90");
    vote({1, 0}, {});
    // The tolerance is far below one frame of 1/60 s, so it would catch a restart at 120 and also
    // a single frame's time taken off by the second record.
    EXPECT_NEAR(table().m_fDismissTime, 89.6f, 1e-4) << "a running vote keeps its countdown";
}

TEST_F(DismissTest, TheApplicantsOwnClientOnlyWatches) {
    // The local chair is the applicant and so already counts as agreeing: the buttons are gone,
    // and the rows move on to chairs 1 and 2.
    vote({0}, {});
    EXPECT_EQ(text(bg(), "content"), "[自己]" + ui::scriptText("DissMissApply"));
    EXPECT_EQ(row(0)->getString(), wait("东邪"));
    EXPECT_EQ(row(1)->getString(), wait("西毒"));
    EXPECT_TRUE(table().m_pDismissText->isVisible());
    EXPECT_FALSE(table().m_pBtnAgree->isVisible());
    EXPECT_FALSE(table().m_pBtnReject->isVisible());
}

TEST_F(DismissTest, ARefusalNamesThePlayerAndItsButtonForgetsTheRows) {
    vote({1}, {});
    // The vote is still marked as running here; the refusal alone swaps the background for the
    // box.
    vote({1}, {2});
    EXPECT_FALSE(bg()->isVisible());
    engine::Node* box = ui::childByName(panel(), "comFirmBg");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(utility::isNodeVisible(box));
    EXPECT_EQ(text(box, "content"), dismiss_texts::rejectedBy("西毒"));
    ASSERT_TRUE(harness->capturePng(capturePath("table-dismiss-refused.png")));
    // Looked up inside the box, because the vote's own agree button is a different one. Closing
    // the box clears the chairs and the running flag with no further record from the server, which
    // leaves the table ready for a new vote.
    click(ui::childByName(box, "btnAgree"));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(table().m_vecDismissChairs.empty());
    EXPECT_EQ(table().m_bDismissRunning, 0);
}

TEST_F(DismissTest, CountsAndChairsOutsideTheRecordAreKeptOut) {
    // An agree count far past the 100 entries of the record, and chairs that are no seat.
    Bytes record = peers::FakeRoomServer::dismissInfo({1, 7, 0xFFFFFFFF, 0}, {}, 1);
    framework::ByteWriter count;
    count.u32(5000);
    // The agree count is the first four bytes of the record, so this turns the true count of 4
    // into 5000 and leaves the entries as they were.
    std::copy(count.data().begin(), count.data().end(), record.begin());
    // The first record of a vote writes the waiting rows; the next one shows who agreed.
    server.sendToClient(10, 406, record);
    server.sendToClient(10, 406, record);
    run(3);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(row(0)->getString(), agreed("自己"));
    // The rows belong to the two seats other than applicant 1. Neither 7 nor 0xFFFFFFFF becomes a
    // row, and the 0 listed after them is still read, which is why row 0 shows agreement.
    EXPECT_EQ(table().m_vecDismissChairs, (std::vector<int>{0, 2}));

    // A negative count reads as none.
    framework::ByteWriter negative;
    // Taken as unsigned, -3 would be over four billion. The entries are still in the record, so a
    // hidden background shows that the count decides, just as with a record that has none.
    negative.i32(-3);
    std::copy(negative.data().begin(), negative.data().end(), record.begin());
    server.sendToClient(10, 406, record);
    run(3);
    EXPECT_FALSE(bg()->isVisible());
}

TEST_F(DismissTest, TheStandAloneDialogSpeaksTheSameVote) {
    // The reference keeps the dialog alive after it leaves the table, so its parent can still be
    // asked for at the end.
    const engine::RefPtr<DissmissLayer> dialog(DissmissLayer::create());
    ASSERT_TRUE(dialog);
    table().addChild(dialog.get(), 2000);
    dialog->setDissmissButton();
    dialog->showApplyPlayer("东邪");
    // The flags run parallel to the names and mean "still to vote": false gives 自己 the agreed
    // text, true gives 西毒 the waiting one.
    dialog->showResult({"自己", "西毒"}, 2, {false, true});
    engine::Node* bgNode = ui::seekByName(dialog.get(), "bg");
    EXPECT_EQ(text(bgNode, "content"), "[东邪]" + ui::scriptText("DissMissApply"));
    EXPECT_EQ(text(bgNode, "player0Result"), agreed("自己"));
    EXPECT_EQ(text(bgNode, "player1Result"), wait("西毒"));
    click(ui::seekByName(dialog.get(), "btnReject"));
    ASSERT_EQ(votes().size(), 1u);
    EXPECT_EQ(votes()[0], Bytes{0});
    // Gives the same button another meaning: after setDissmissButton it sent a refusal, now it
    // closes the dialog.
    dialog->setSelectButton();
    click(ui::seekByName(dialog.get(), "btnReject"));
    EXPECT_EQ(dialog->getParent(), nullptr) << "cancel closes the dialog";
}

TEST_F(DismissTest, TheStandAloneDialogAsksListsTheWaitingAndNamesWhoRefused) {
    const engine::RefPtr<DissmissLayer> dialog(DissmissLayer::create());
    ASSERT_TRUE(dialog);
    table().addChild(dialog.get(), 2000);
    engine::Node* bgNode = ui::seekByName(dialog.get(), "bg");
    auto rowOf = [&](int i) { return ui::findWidget<ui::Text>(bgNode, dismiss_texts::rowName(i)); };

    // Asking: the question, and confirm sends the request.
    dialog->showSelection();
    dialog->setSelectButton();
    EXPECT_EQ(text(bgNode, "content"), ui::scriptText("DissMissText"));
    click(ui::seekByName(dialog.get(), "btnAgree"));
    // Compares the whole list, so a second request sent by the same click would fail as well.
    EXPECT_EQ(votes(), std::vector<Bytes>{Bytes{1}});
    EXPECT_EQ(dialog->getParent(), &table()) << "confirming leaves the dialog up";

    // The waiting rows: as many as asked for and names given, in the waiting colour.
    const struct {
        std::vector<std::string> names;
        int count;
        std::string row0, row1;
    } waits[] = {
        {{"自己", "西毒"}, 2, wait("自己"), wait("西毒")},
        {{"东邪", "西毒"}, 1, wait("东邪"), wait("西毒")},  // row 1 keeps what it read
        {{"西毒"}, 5, wait("西毒"), wait("西毒")},
        {{"自己"}, -1, wait("西毒"), wait("西毒")},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE("count " + std::to_string(w.count));
        dialog->showWaittingPlayers(w.names, w.count);
        EXPECT_EQ(rowOf(0)->getString(), w.row0);
        EXPECT_EQ(rowOf(1)->getString(), w.row1);
        EXPECT_EQ(rowOf(0)->getTextColor(), dismiss_texts::kWaitingColour);
    }

    // The vote buttons come and go.
    for (bool shownNow : {false, true}) {
        shownNow ? dialog->showButton() : dialog->hideButton();
        EXPECT_EQ(utility::isNodeVisible(ui::seekByName(dialog.get(), "btnAgree")), shownNow);
        EXPECT_EQ(utility::isNodeVisible(ui::seekByName(dialog.get(), "btnReject")), shownNow);
    }

    // A refusal: a box in the middle of the screen names the player; its button closes it.
    dialog->showRejectBox("西毒");
    engine::Node* box = dialog->getChildByName("ComfirmBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(text(box, "content"), dismiss_texts::rejectedBy("西毒"));
    EXPECT_EQ(box->getPosition(), (engine::Vec2{640.0f, 360.0f}));
    ASSERT_TRUE(harness->capturePng(capturePath("table-dismiss-dialog-refused.png")));
    click(ui::seekByName(box, "btnAgree"));
    // Searched for again by name, because `box` may no longer point to a live node once its button
    // has closed it.
    EXPECT_EQ(dialog->getChildByName("ComfirmBox"), nullptr);
    EXPECT_EQ(dialog->getParent(), &table()) << "the dialog stays";

    // A box without its text says nothing and goes at once.
    BrokenAsset noText("kv_game_res/ComfirmBox.json",
                       R"({"root": {"type": "Image", "name": "ComfirmBox", "image": "confirm_bg.png"}})");
    dialog->showRejectBox("西毒");
    // The layout above still names its root ComfirmBox, so finding nothing means that the box is
    // gone, not that it goes by another name.
    EXPECT_EQ(dialog->getChildByName("ComfirmBox"), nullptr);
}

TEST_F(DismissTest, TheTablesOwnRejectionBoxOpensInTheMiddleAndClosesByItsButton) {
    // The count before the box opens is the baseline: one more child while it is up, and the same
    // number again once it has closed.
    const std::size_t children = table().getChildrenCount();
    table().showRejectBox();
    ASSERT_EQ(table().getChildrenCount(), children + 1);
    engine::Node* box = table().getChildByName("comFirmBg");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(utility::isNodeVisible(box));
    EXPECT_EQ(box->getPosition(), (engine::Vec2{640.0f, 360.0f}));
    EXPECT_FALSE(panel()->isVisible()) << "the vote panel is not opened by it";
    // Holds the box through the click that removes it; without this reference, asking for its
    // parent afterwards could read a destroyed node.
    const engine::RefPtr<engine::Node> held(box);
    click(ui::seekByName(box, "btnAgree"));
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(table().getChildrenCount(), children);
    EXPECT_TRUE(votes().empty()) << "it only closes";
}

}  // namespace
