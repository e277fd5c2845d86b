// The table's fixed buttons, the room rules panel, the centre panel with its turn indicator,
// turn timer and clock, and the card flights.

#include <fstream>

#include "platform/engine/Animation.h"
#include "platform/engine/AudioPlayer.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/ui/Timeline.h"
#include "table/ZKSetScence.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// Table fixture with shortcuts for the button tests: room() feeds in a room info, recording()
// prepares the file the fake phone recorder hands over, and holdTalk() presses the talk button for
// a given time. A test that records has to call recording() before the finger goes down.
class ButtonsTest : public TableFixture {
protected:
    // The defaults describe a private room (type 0) with number 123456, at game 3 of 8, created by
    // user 1002 and so not by the local player.
    void room(uint32_t rules, uint32_t creator = 1002, uint8_t type = 0, uint32_t played = 3,
              uint32_t total = 8) {
        roomInfo({type, rules, played, 123456, creator, total, {}});
    }
    void dealt() {
        dealPlainHand();
    }
    // Looks the call up afresh each time, so after another click it gives the newest share.
    const bridge::DesktopJavaBridge::Call* share() const { return javaBridge.lastCall("ShareUrlWX"); }
    // A recording of `seconds` as the phone's recorder writes it.
    std::string recording(double seconds) {
        const std::string path = engine::ResourceFiles::getInstance()->writablePath() + "/record.amr";
        std::ofstream file(path, std::ios::binary);
        // One frame is 32 bytes and stands for 0.02 s: recording(0.5) writes 25 frames, 800 bytes
        // after the header. The stream closes when the function returns, so the file is complete
        // before a test goes on.
        file << "#!AMR\n" << std::string(static_cast<std::size_t>(seconds / 0.02) * 32, '\x3c');
        javaBridge.setRecordingPath(path);
        return path;
    }
    // The finger stays on the button's centre throughout; only the time differs between a tap, a
    // message and a hold beyond the limit.
    void holdTalk(double seconds) {
        engine::Node* talk = node("btnYuYin");
        harness->touchDown(centreOf(talk));
        runFor(seconds);
        harness->touchUp(centreOf(talk));
        run(2);
    }
};

TEST_F(ButtonsTest, TheRulesPanelShowsTheRoomAsOneTableOfRuleBits) {
    seatPlayers();
    const std::string x = ui::scriptText("XingChater");
    // The rule bits and the texts they must produce. Within a pair one bit outranks the other:
    // 0x002 alone gives HuType_15, but together with 0x001 it gives HuType_10. 0x008 likewise
    // outranks 0x004, and 0x010 outranks 0x020. The letters of xing add up instead, in the order
    // up, middle, down, with the common ending after them.
    struct Case {
        uint32_t rules;
        std::string hu, zimo, zi, xing;
    } cases[] = {
        {0x001 | 0x002, ui::scriptText("HuType_10"), "", "", ""},
        {0x002, ui::scriptText("HuType_15"), "", "", ""},
        {0x008 | 0x004, "", "", ui::scriptText("ZiType_5"), ""},
        {0x004, "", "", ui::scriptText("ZiType_3"), ""},
        {0x010 | 0x020, "", ui::scriptText("zimoDouble"), "", ""},
        {0x020, "", ui::scriptText("zimoAdd1"), "", ""},
        {0x040 | 0x100, "", "", "", ui::scriptText("upLetter") + ui::scriptText("downLetter") + x},
        {0x040 | 0x080 | 0x100, "", "", "", ui::scriptText("upLetter") + ui::scriptText("middleLetter") + ui::scriptText("downLetter") + x},
    };
    for (const Case& c : cases) {
        // A text whose bits are missing keeps what it showed; mark the texts to see that.
        for (const char* name : {"huType", "zimoType", "ziType"}) {
            ui::findChild<ui::Text>(table().m_pRoomInfo, name)->setString("-");
        }
        room(c.rules);
        SCOPED_TRACE("rules " + std::to_string(c.rules));
        // Where the case names no text, the dash set above must have survived the room info.
        EXPECT_EQ(text(table().m_pRoomInfo, "huType"), c.hu.empty() ? "-" : c.hu);
        EXPECT_EQ(text(table().m_pRoomInfo, "zimoType"), c.zimo.empty() ? "-" : c.zimo);
        EXPECT_EQ(text(table().m_pRoomInfo, "ziType"), c.zi.empty() ? "-" : c.zi);
        // This text is not marked with a dash, because it is rewritten by every room info, also
        // when no letter bit is set.
        EXPECT_EQ(text(table().m_pRoomInfo, "fanXingType"), c.xing);
    }
    // Games played and total come from the defaults of room().
    EXPECT_EQ(text(table().m_pRoomInfo, "ju"), "3/8");
    EXPECT_EQ(text(table().m_pRoomInfo, "id"), "123456");
    EXPECT_TRUE(shown("roomInfo"));
    EXPECT_TRUE(shown("btnYuYin"));

    // A public room hides the panel and the talk button, but keeps every value.
    room(0x001, 1002, 1, 2, 5);
    EXPECT_FALSE(shown("roomInfo"));
    EXPECT_FALSE(shown("btnYuYin"));
    // The stored type and rules are checked beside the hidden texts, since hiding the panel must
    // not stop the update.
    EXPECT_EQ(table().m_cbGameType, 1);
    EXPECT_EQ(table().m_dwPlayRule, 0x001u);
    EXPECT_EQ(text(table().m_pRoomInfo, "id"), "123456");
    EXPECT_EQ(text(table().m_pRoomInfo, "ju"), "2/5");
}

TEST_F(ButtonsTest, TheQuitButtonAndDialogFollowThePlayersRole) {
    seatPlayers();
    auto* quit = ui::findWidget<ui::Button>(root(), "btnQuit");
    engine::Node* confirm = ui::childByName(table().m_pQuitLayer, "confirmBg");
    // The local player is the creator here, which changes the button's picture, the dialog's title
    // and the host mark at his seat.
    room(0x001, kOwnId);
    EXPECT_EQ(quit->getNormalImage(), "btn_dismiss_room.png");
    EXPECT_EQ(text(confirm, "title"), ui::scriptText("QuitRMTitle"));
    EXPECT_TRUE(seat(0).m_pSeatNode && ui::seekByName(seat(0).m_pSeatNode, "imgFangzhu")->isVisible());
    // The creator's quit asks for a dismissal and stays at the table.
    click("btnQuit");
    click(ui::childByName(confirm, "btnConfirm"));
    // The dismissal is a single request with the byte 1. No stand-up may go with it, as the
    // creator stays seated until the room is really dismissed.
    EXPECT_EQ(sent(10, 406), std::vector<Bytes>{Bytes{1}});
    EXPECT_TRUE(server.receivedOf(3, 2).empty());
    EXPECT_FALSE(table().m_pQuitLayer->isVisible());

    // A new room info with another creator is enough to switch the role; nobody has to sit down
    // again.
    room(0x001, 1003);
    EXPECT_EQ(quit->getNormalImage(), "btn_out.png");
    EXPECT_EQ(text(confirm, "content"), ui::scriptText("QuitContent"));
    EXPECT_FALSE(ui::seekByName(seat(0).m_pSeatNode, "imgFangzhu")->isVisible());
    click("btnQuit");
    click(ui::childByName(confirm, "btnCancel"));
    // Cancel must send nothing, so the single stand-up counted below can only come from the
    // confirm.
    EXPECT_TRUE(server.receivedOf(3, 2).empty());
    click("btnQuit");
    click(ui::childByName(confirm, "btnConfirm"));
    EXPECT_EQ(server.receivedOf(3, 2).size(), 1u) << "anyone else stands up";
}

TEST_F(ButtonsTest, ReadyAndSettings) {
    seatPlayers();
    click("ready_btn");
    // The press both reports ready and hides the button, so it cannot be sent twice by a second
    // tap.
    EXPECT_EQ(server.countOf(100, 2), 1u);
    EXPECT_FALSE(shown("ready_btn"));
    click("setting");
    // The panel is found by its tag, and the cast gives null if another kind of node carries that
    // tag.
    auto* panel = dynamic_cast<ZKSetScence*>(table().getChildByTag(ZKMJGameScence::kSettingsTag));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
}

// One finger rests on a dialog's button while another finger's press closes the dialog; when
// the dialog opens again nothing of it is drawn pressed, and the first finger's release,
// wherever it lands, presses nothing.
TEST_F(ButtonsTest, ADialogClosedUnderAFingerOpensAgainUnpressed) {
    seatPlayers();
    // The creator is someone else, so a confirm that fired by mistake would stand the player up
    // and show in the last check.
    room(0x001, 1003);
    auto* settingsPanel = dynamic_cast<ZKSetScence*>(table().getChildByTag(ZKMJGameScence::kSettingsTag));
    ASSERT_NE(settingsPanel, nullptr);
    struct Case {
        const char* what;
        const char* open;  // the table's button that opens the dialog
        engine::Node* dialog;
        const char* held;    // the widget the resting finger holds
        const char* closer;  // the button the other finger presses
    };
    const Case cases[] = {
        {"the quit question's confirm", "btnQuit", table().m_pQuitLayer, "btnConfirm", "btnCancel"},
        {"the quit question's mask", "btnQuit", table().m_pQuitLayer, "mask", "btnCancel"},
        {"the settings' confirm", "setting", settingsPanel, "btnComfirm", "btnBackHome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(c.open);
        auto* held = ui::findWidget<ui::Widget>(c.dialog, c.held);
        engine::Node* closer = ui::seekByName(c.dialog, c.closer);
        ASSERT_NE(held, nullptr);
        // Both widgets are looked up while the dialog is open and used again after it reopens, so
        // the dialog must be hidden and not rebuilt.
        ASSERT_NE(closer, nullptr);
        // The mask is held at a corner, away from the dialog's panel.
        const engine::Vec2 rest = held->getName() == "mask" ? engine::Vec2{20, 20} : centreOf(held);
        // Touch 0 is the resting finger and stays down until the dialog has closed; touch 1 does
        // the closing.
        harness->touchDown(rest, 0);
        run(1);
        // Proves that the press was really taken; without it the later check for an unpressed
        // widget would pass for nothing.
        ASSERT_TRUE(held->isHighlighted());
        harness->tap(centreOf(closer), 1);
        run(2);
        ASSERT_FALSE(c.dialog->isVisible());
        // The release comes at the same place, but the dialog under it is hidden by now.
        harness->touchUp(rest, 0);
        run(2);

        click(c.open);
        ASSERT_TRUE(c.dialog->isVisible());
        EXPECT_FALSE(held->isHighlighted()) << "no finger is down";
        // The dump covers every node of the dialog, so a pressed state left on the closer or any
        // other widget is found as well.
        EXPECT_EQ(testing_support::dumpTree(c.dialog).find(" pressed"), std::string::npos)
            << testing_support::dumpTree(c.dialog);
        // Closes the dialog, since the next case opens the same one from its button.
        click(closer);
    }
    EXPECT_TRUE(server.receivedOf(3, 2).empty()) << "the held confirm never stood the player up";
}

TEST_F(ButtonsTest, TheInvitationNamesTheRoomThePlayersAndTheRules) {
    // Chair 2 stays empty: the invitation button is offered only while there is a seat to fill.
    seatPlayers(0, game_cmd::kStatusFree, statusFree(0), {player(1002, 1, US_SIT, "东邪")});
    room(0x001 | 0x010 | 0x004 | 0x040);
    ASSERT_TRUE(shown("invite_btn")) << "a seat is empty";
    engine::SettingsStore::getInstance()->setString("DownloadHttp", "https://example.test/get");
    click("invite_btn");
    ASSERT_NE(share(), nullptr);
    // The parts follow the rule bits set above: 0x001, 0x010, 0x004, 0x040. A blank separates the
    // groups, but the letter and its ending are joined without one.
    const std::string rules = ui::scriptText("HuType_10") + " " + ui::scriptText("zimoDouble") + " " +
                              ui::scriptText("ZiType_3") + " " + ui::scriptText("upLetter") +
                              ui::scriptText("XingChater");
    EXPECT_EQ(share()->args[0], "https://example.test/get");
    // The digit of the title key is the number of empty seats: 1 with two players seated, 2 for a
    // player alone, 0 for a full table.
    EXPECT_EQ(share()->args[1], ui::scriptTextFilled("PrivateYaoQing1", {"123456"}));
    // Each name is followed by a blank and names are parted by a comma, which gives the blank
    // before the comma and before the closing bracket.
    EXPECT_EQ(share()->args[2], "[自己 ,东邪 ]" + rules + "," + ui::scriptText("PrivateTxt3"));
    EXPECT_EQ(share()->args[3], "0");

    // Alone at the table, with no download page stored.
    engine::SettingsStore::getInstance()->setString("DownloadHttp", "");
    // The other player leaves through the normal server message, so both the title and the list of
    // names must follow the seats as they are now.
    server.sendToClient(3, 104, peers::FakeRoomServer::userLeave(1002));
    run(3);
    click("invite_btn");
    EXPECT_EQ(share()->args[0], ui::scriptText("PrivateTxtUrl"));
    EXPECT_EQ(share()->args[1], ui::scriptTextFilled("PrivateYaoQing2", {"123456"}));
    // rfind with position 0 only tests the start of the text; the rules after the names are not
    // compared again.
    EXPECT_EQ(share()->args[2].rfind("[自己 ]", 0), 0u);

    // The stored page is the server's word: friends are only ever sent a web page.
    for (const char* stored : {"javascript:alert(1)", "file:///data/data/app/secret", "https://a b"}) {
        SCOPED_TRACE(stored);
        engine::SettingsStore::getInstance()->setString("DownloadHttp", stored);
        click("invite_btn");
        // A rejected page does not stop the share; the built-in address takes its place.
        EXPECT_EQ(share()->args[0], ui::scriptText("PrivateTxtUrl"));
    }
}

TEST_F(ButtonsTest, ARoomInfoThatTurnsTheRoomPublicOrPrivateShowsOrHidesTheInvitationAtOnce) {
    seatPlayers(0, game_cmd::kStatusFree, statusFree(0), {player(1002, 1, US_SIT, "东邪")});
    room(0x001);
    ASSERT_TRUE(shown("invite_btn")) << "a seat of a private room is empty";
    // The seats do not change between the calls, so only the room type can move the button.
    room(0x001, 1002, 1);
    EXPECT_FALSE(shown("invite_btn")) << "no invitations to a public room";
    room(0x001, 1002, 0);
    EXPECT_TRUE(shown("invite_btn"));
}

TEST_F(ButtonsTest, AFullTableInvitesWithTheThirdTitleAndAPublicRoomNotAtAll) {
    seatPlayers();
    // The handler is called directly, because the button is hidden while all seats are taken and
    // could not be tapped.
    table().XZDDButton_WeiXinFriend(nullptr);
    ASSERT_NE(share(), nullptr);
    EXPECT_EQ(share()->args[1], ui::scriptTextFilled("PrivateYaoQing0", {""}));
    EXPECT_EQ(share()->args[2].rfind("[自己 ,东邪 ,西毒 ]", 0), 0u);
    EXPECT_FALSE(shown("invite_btn"));

    room(0x001, 1002, 1);
    // A seat falls empty, which would bring the button back in a private room.
    server.sendToClient(3, 104, peers::FakeRoomServer::userLeave(1003));
    run(3);
    EXPECT_FALSE(shown("invite_btn")) << "no invitations to a public room";
    EXPECT_FALSE(shown("cardInfo"));
}

TEST_F(ButtonsTest, ALeaveOrAStandUpOffersTheInvitationAtOnce) {
    // The two ways a seat empties: the user leaves the room, or he stays in it and his status
    // changes to no table and no chair (0xFFFF for both).
    const struct {
        const char* what;
        uint16_t sub;
        Bytes body;
    } cases[] = {
        {"a leave", 104, peers::FakeRoomServer::userLeave(1003)},
        {"a stand-up", 102, peers::FakeRoomServer::userStatus(1003, 0xFFFF, 0xFFFF, US_FREE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seatPlayers();
        room(0x001);
        dealt();
        // The card area must be showing first, so that hiding it below is a real change.
        ASSERT_TRUE(shown("cardInfo"));
        ASSERT_FALSE(shown("invite_btn"));
        server.sendToClient(3, c.sub, c.body);
        run(3);
        EXPECT_EQ(seat(2).getUserItem(), nullptr) << "the seat is empty";
        EXPECT_TRUE(shown("invite_btn")) << "a seat to fill";
        EXPECT_FALSE(shown("cardInfo"));
        // Leaves the table so that the next case starts from a fresh seating.
        table().ExitGame();
        run(2);
    }
}

TEST_F(ButtonsTest, HoldingTheTalkButtonRecordsAtMostTenSeconds) {
    seatPlayers();
    recording(10.0);
    // The hold outlasts the limit by two seconds. The message goes out at the limit, and the
    // release at 12 s must not send it again.
    holdTalk(12.0);
    EXPECT_EQ(server.countOf(100, 12), 1u) << "the recording ended at 10 s and went out";
    // The stored length is that of the recording, not the 12 seconds the finger was down.
    EXPECT_NEAR(engine::SettingsStore::getInstance()->getFloat("voiceTime", 0.0f), 10.0f, 0.05f);
    EXPECT_FALSE(javaBridge.isRecording());
    EXPECT_FALSE(table().m_pVoiceBg->isVisible());
    EXPECT_FLOAT_EQ(engine::AudioPlayer::getInstance()->musicVolume(), 1.0f);
}

TEST_F(ButtonsTest, ATapOnTheTalkButtonSendsNothingAndBringsTheSoundBack) {
    seatPlayers();
    recording(0.5);
    engine::Node* talk = node("btnYuYin");
    harness->touchDown(centreOf(talk));
    run(3);
    EXPECT_TRUE(table().m_pVoiceBg->isVisible());
    // Sounds are silent while recording, so that the microphone does not pick them up; each way a
    // recording ends has to restore the volume.
    EXPECT_FLOAT_EQ(engine::AudioPlayer::getInstance()->effectsVolume(), 0.0f);
    // With the three frames above this comes to about the half second expected in voiceTime.
    runFor(0.45);
    harness->touchUp(centreOf(talk));
    run(2);
    EXPECT_EQ(server.countOf(100, 12), 0u);
    // The length is stored even though the recording is too short to be sent.
    EXPECT_NEAR(engine::SettingsStore::getInstance()->getFloat("voiceTime", 0.0f), 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(engine::AudioPlayer::getInstance()->effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(engine::AudioPlayer::getInstance()->musicVolume(), 1.0f);
}

TEST_F(ButtonsTest, AReconnectDuringARecordingDropsItAndUnmutes) {
    seatPlayers();
    recording(3.0);
    harness->touchDown(centreOf(node("btnYuYin")));
    runFor(3.0);
    // This is the step a reconnect runs, called here while the finger is still down.
    table().recoverGame();
    EXPECT_FALSE(table().m_pVoiceBg->isVisible());
    EXPECT_EQ(table().m_bTalking, 0);
    EXPECT_FALSE(javaBridge.isRecording()) << "the recorder stops";
    EXPECT_FLOAT_EQ(engine::AudioPlayer::getInstance()->musicVolume(), 1.0f) << "the sound comes back";
    // The finger lifts only after the recording was dropped, and that late release must not send
    // it.
    harness->touchUp(centreOf(node("btnYuYin")));
    // Long enough to pass the ten-second limit as counted from the press, so a timer left running
    // would show up as a message.
    runFor(10.0);
    EXPECT_EQ(server.countOf(100, 12), 0u);
}

TEST_F(ButtonsTest, SharingAScreenshotOfTheTableKeepsThePlayerSeated) {
    seatPlayers();
    table().XZDDButton_WeiXinImagic(nullptr);
    run(3);
    const auto* shared = javaBridge.lastCall("ShareImageWX");
    ASSERT_NE(shared, nullptr);
    // Only the file name is checked, because the folder depends on where the test runs.
    EXPECT_NE(shared->args[0].find("screenshot.png"), std::string::npos);
    EXPECT_TRUE(attached()) << "still at the table";
    EXPECT_TRUE(server.receivedOf(3, 2).empty());
    // The share must not have replaced the scene: the one running is still the table's parent.
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), table().getParent());
}

TEST_F(ButtonsTest, TheTurnIndicatorPointsAtTheActingSeat) {
    seatPlayers();
    dealt();
    ASSERT_NE(table().m_pDirection, nullptr);
    const struct {
        uint16_t chair;
        // Each seat takes a third of the circle, so the angle is 120 - 120 * chair: 120, 0 and
        // -120 degrees.
        float rotation;
    } turns[] = {{0, 120.0f}, {1, 0.0f}, {2, -120.0f}};
    for (const auto& turn : turns) {
        game(game_cmd::SUB_S_PUT_CARD, putCard(s(9), turn.chair, 1));
        EXPECT_FLOAT_EQ(table().m_pDirection->getRotation(), turn.rotation) << "chair " << turn.chair;
        // A third of the ring is drawn, matching the 120 degrees of one seat.
        EXPECT_NEAR(table().m_pDirection->getPercentage(), 33.3f, 1e-4);
        // Exactly one action: the blink of the turn before must be stopped, or the blinks would
        // pile up from turn to turn.
        EXPECT_EQ(table().m_pDirection->getNumberOfRunningActions(), 1u) << "it blinks";
    }
}

TEST_F(ButtonsTest, TheTurnTimerEmptiesTurnsRedAndStartsAgain) {
    seatPlayers();
    dealt();
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(1, 1));
    engine::ProgressTimer* ring = table().m_pTurnTimer;
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    // The values are set directly to skip the long wait until the ring is nearly empty.
    table().m_fTurnPercent = 22.0f;
    table().m_fTurnRotation = 200.0f;
    // A single long frame of half a second, so each value below changes by one known step.
    harness->frameOf(0.5);
    // The ring loses 6 percent a second: 22 - 6 * 0.5 = 19, which already lies in the red range.
    EXPECT_NEAR(table().m_fTurnPercent, 19.0f, 1e-4);
    EXPECT_EQ(table().m_bTurnTimerRed, 1);
    EXPECT_EQ(ring->getSprite()->getPictureName(), "loading_r.png");
    // The rotation grows by 10.8 degrees a second: 200 + 10.8 * 0.5 = 205.4.
    EXPECT_NEAR(table().m_fTurnRotation, 205.4f, 1e-3);
    // At zero the next frame fills the ring to exactly 100 and puts the yellow picture back.
    table().m_fTurnPercent = 0.0f;
    harness->frame();
    EXPECT_FLOAT_EQ(table().m_fTurnPercent, 100.0f);
    EXPECT_EQ(ring->getSprite()->getPictureName(), "loading_y.png");
}

TEST_F(ButtonsTest, TheClockShowsTheInjectedTimeOfDay) {
    seatPlayers();
    EXPECT_EQ(text(node("imgTime"), "textTime"), " 12:00");
    // 61 seconds move both the minute shown on the table and the seconds seen in the full time
    // below.
    harness->clock().advance(61.0);
    harness->frame();
    EXPECT_EQ(text(node("imgTime"), "textTime"), " 12:01");
    EXPECT_EQ(gettimecurrent(true), "2024-05-01 12:01:01");
}

TEST_F(ButtonsTest, CardsFlyToTheCentreFromTheDiscarderOrFromTheStock) {
    seatPlayers();
    dealt();
    engine::Node* marker = ui::childByName(table().m_pCardInfo, "bigCardPos_2");
    engine::Node* bigCard = ui::childByName(table().m_pCardInfo, "bigCard");
    // A card in flight is one extra child of the card area, so the count tells when it starts and
    // when it has landed.
    const std::size_t children = table().m_pCardInfo->getChildrenCount();
    // Sent without running frames, so that runUntil stops at the first frame that has the flying
    // card, while it is still near its start.
    server.sendToClient(200, game_cmd::SUB_S_SEND_CARD, sendCard(2, s(9)));
    ASSERT_TRUE(runUntil([&] { return table().m_pCardInfo->getChildrenCount() == children + 1; }, 60))
        << "a card in flight";
    // It starts at the discarder's marker at half size.
    engine::Node* flying = table().m_pCardInfo->getChildren().back();
    EXPECT_NEAR(flying->getScale(), 0.5f, 0.05f);
    // The card has already moved a little when it is first seen, hence the wide tolerance.
    EXPECT_NEAR(flying->getPositionX(), marker->getPositionX(), 40.0f);
    EXPECT_FALSE(bigCard->isVisible());
    runFor(0.25);
    // The flying card is removed on landing, and the big card takes over in its place.
    EXPECT_EQ(table().m_pCardInfo->getChildrenCount(), children);
    EXPECT_TRUE(bigCard->isVisible());

    // From the stock a card back flies, and the face shows only when it lands.
    game(game_cmd::SUB_S_PUT_CARD, putCard(s(4), 1, 1));
    // Partway through the flight the face must still be hidden; by half a second in all it has
    // landed.
    runFor(0.15);
    EXPECT_FALSE(bigCard->isVisible());
    runFor(0.35);
    EXPECT_TRUE(bigCard->isVisible());
}

TEST_F(ButtonsTest, TwoTurnNoticesRunOneDiscardHint) {
    seatPlayers();
    dealt();
    // The hint's timeline is the one action the layout's root runs.
    auto timelines = [&] { return root()->getNumberOfRunningActions(); };
    // Chair 0 is the local player, whose turn notice starts the hint.
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1));
    const std::size_t afterOne = timelines();
    game(game_cmd::SUB_S_OUT_CARD_NOTIFY, outCardNotify(0, 1));
    EXPECT_EQ(timelines(), afterOne);
    // Comparing the two counts alone would also pass if no hint ran at all, so the number itself
    // is checked.
    EXPECT_EQ(afterOne, 1u);
}

// A null file marks a kind that has no voice. Kinds 1, 4 and 0x40 share the plain hu.mp3, while
// the others listed have a file of their own.
TEST_F(ButtonsTest, TheHuEffectOfAKindIsOneVoiceOfTheChosenLanguage) {
    struct Case {
        uint32_t kind;
        const char* file;
    } cases[] = {{0x8000, "tianhu.mp3"}, {0x4000, "hu_dihu.mp3"}, {0x20, "hu_korvan.mp3"}, {2, "hu_paohu.mp3"},
                 {1, "hu.mp3"}, {4, "hu.mp3"}, {0x40, "hu.mp3"}, {0x100, nullptr}, {0x200, nullptr}};
    for (int mandarin : {1, 0}) {
        // The setting is changed between calls on the same table, so the language has to be read
        // at each call: 1 picks sound/02, 0 picks sound/01.
        engine::SettingsStore::getInstance()->setInt("mandarin", mandarin);
        for (const Case& c : cases) {
            // Earlier events are dropped so that exactly one sound can be expected for each kind.
            engine::AudioPlayer::getInstance()->clearEvents();
            table().playHuEffectByKind(c.kind);
            const auto& events = engine::AudioPlayer::getInstance()->events();
            if (c.file == nullptr) {
                EXPECT_TRUE(events.empty()) << c.kind;
                // With no event recorded there is no first entry to read below.
                continue;
            }
            ASSERT_EQ(events.size(), 1u) << c.kind;
            EXPECT_EQ(events[0].file, std::string(mandarin ? "sound/02/" : "sound/01/") + c.file);
        }
    }
}

TEST_F(ButtonsTest, TheHuAndZimoAnimationsAreRegistered) {
    // Both are looked up by name in the shared cache before any player sits down, so they must be
    // registered by then.
    engine::Animation* hu = engine::AnimationCache::getInstance()->getAnimation("hu");
    engine::Animation* zimo = engine::AnimationCache::getInstance()->getAnimation("zimo");
    ASSERT_NE(hu, nullptr);
    ASSERT_NE(zimo, nullptr);
    EXPECT_EQ(hu->getFrames().size(), 6u);
    // Six frames of 0.1 s make one run of 0.6 s.
    EXPECT_FLOAT_EQ(hu->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(zimo->getFrames().size(), 3u);
    // Its three frames are played three times over, nine frame steps in all.
    EXPECT_EQ(zimo->getLoops(), 3u);
}

}  // namespace
