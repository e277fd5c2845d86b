// The end of a match at the table: when the summary opens, its ranking and what each panel
// shows, its buttons, and the per-game record of the match.

#include <limits>

#include "platform/engine/Director.h"
#include "platform/engine/SceneRenderer.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "seat/WinLayer.h"
#include "table/GameEndLayer.h"
#include "table/GameRecord.h"
#include "tests/table/TableWorld.h"

namespace {

using namespace tabletest;
using namespace tablerec;

// Both 0xFFFF seats mean that no chair won or paid the win. The braces zero the remaining fields,
// and lScore is indexed by chair, so the three arguments are the scores of chairs 0, 1 and 2. They
// need not be zero: the tests pass 10, -5, -5.
CMD_S_GameEnd drawnGame(int32_t a, int32_t b, int32_t c) {
    CMD_S_GameEnd end{};
    end.wHuUser = 0xFFFF;
    end.wDianPaoUser = 0xFFFF;
    end.lScore[0] = a;
    end.lScore[1] = b;
    end.lScore[2] = c;
    return end;
}

// Each test plays the server's part: room() states the progress, playAGame() deals and ends a
// game, totals() gives the match scores and roomEnd() closes the room. The checks then read the
// nodes the table put up, so the order of these calls is the scenario under test.
class MatchEndTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        seatPlayers();
    }
    // The room: `played` of `total` games, created by `creator`.
    void room(uint32_t played, uint32_t total, uint32_t creator = 1003, uint8_t type = 0) {
        // The number 654321 comes back as the summary's gameID text. Type 0 is the kind of room
        // that gets a summary and type 1 the public kind that gets none.
        roomInfo({type, 0x001 | 0x010 | 0x004, played, 654321, creator, total, {}});
    }
    void totals(int32_t a, int32_t b, int32_t c) {
        // Each group holds one value per chair and differs from the others, so a panel that mixes
        // up chairs or columns is noticed. Chair 2, for instance, owns 3 of {1, 2, 3} and 12 of
        // {10, 11, 12}.
        CMD_S_UpdateData data{{a, b, c}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {0, 1, 0}, {1, 0, 0}, {0, 0, 2}};
        game(game_cmd::SUB_S_UPDATE_DATA, updateData(data));
    }
    void playAGame(int32_t a, int32_t b, int32_t c) {
        // The deal has to come first so that there is a game to end. On return the result is not
        // up yet: callers run 9.1 seconds before they look for it.
        dealPlainHand();
        game(game_cmd::SUB_S_GAME_END, gameEnd(drawnGame(a, b, c)));
    }
    void roomEnd() {
        // Both lists of the end message are empty, so the scores on the summary can only be those
        // sent earlier by totals(). The short run afterwards lets the table read the message but
        // is far too brief for a result to appear.
        server.sendToClient(10, 407, peers::FakeRoomServer::privateEnd({}, {}));
        run(3);
    }
    // Looks the layer up anew on each call, so no test holds a pointer to a summary that has since
    // been removed. Null stands for no summary.
    GameEndLayer* summary() const {
        return dynamic_cast<GameEndLayer*>(table().getChildByTag(ZKMJGameScence::kMatchSummaryTag));
    }
    // Counts the children by tag, because a lookup by tag hands back a single node and would hide
    // a second summary.
    int summaries() const {
        int count = 0;
        for (engine::Node* child : table().getChildren()) {
            count += child->getTag() == ZKMJGameScence::kMatchSummaryTag ? 1 : 0;
        }
        return count;
    }
    // The row is the place in the ranking, not the chair: with totals 10, 10, 25, row 0 belongs to
    // chair 2. Check that summary() is not null before calling this.
    engine::Node* panel(int row) const {
        return ui::seekByName(summary(), "player_" + std::to_string(row));
    }
    WinLayer* result() const {
        return dynamic_cast<WinLayer*>(table().getChildByName(ZKMJGameScence::kWinLayerName));
    }
    // The rows of the per-game record that the result's record button opens, as the player
    // reads them (each row's three scores), and its totals row last. The sheet is closed again.
    std::vector<std::vector<std::string>> recordSheet() {
        // Every early return adds a failure and gives back what was gathered so far, which is
        // nothing, so a missing layer fails the test instead of crashing it.
        std::vector<std::vector<std::string>> rows;
        if (result() == nullptr) {
            ADD_FAILURE() << "no game result";
            return rows;
        }
        click(ui::seekByName(result(), "btnRecord"));
        GameRecord* sheet = nullptr;
        for (engine::Node* child : result()->getChildren()) {
            // Keeps the first record sheet found and skips the cast for the children after it.
            sheet = sheet ? sheet : dynamic_cast<GameRecord*>(child);
        }
        if (sheet == nullptr) {
            ADD_FAILURE() << "no record sheet";
            return rows;
        }
        auto* list = ui::findWidget<ui::ListView>(sheet, "listView");
        const auto items = list->getItems();
        // The items are copied so that the totals row can be appended and read by the same loop. A
        // record of two games therefore gives three rows, and a record of one game gives two.
        std::vector<engine::Node*> lines(items.begin(), items.end());
        lines.push_back(ui::seekByName(sheet, "totalLayout"));
        for (engine::Node* line : lines) {
            rows.push_back({text(line, "player_0"), text(line, "player_1"), text(line, "player_2")});
        }
        // Closing the sheet leaves the result uncovered, so the caller can go on to press its ok
        // button.
        click(ui::seekByName(sheet, "btnComfirm"));
        return rows;
    }
    std::string drawnScore(int row) const {
        auto* atlas = ui::findWidget<ui::TextAtlas>(panel(row), "score");
        if (atlas == nullptr) {
            return "<none>";
        }
        ui::WidgetLook look;
        atlas->describeLook(look);
        for (const auto& part : look.parts) {
            if (part.kind == engine::LookPart::Kind::Text) {
                return part.text;
            }
        }
        return "";
    }
};

TEST_F(MatchEndTest, ADismissedMatchShowsItsSummaryAtOnceRankedByTotal) {
    // Three of eight games are played and no game end was sent, so no result is on its way that
    // the summary would have to wait for.
    room(3, 8, 1002);
    totals(10, 10, 25);
    roomEnd();
    ASSERT_NE(summary(), nullptr);
    // Chair 2 first, then chairs 0 and 1 in chair order.
    EXPECT_EQ(text(panel(0), "name"), "西毒");
    EXPECT_EQ(text(panel(1), "name"), "自己");
    EXPECT_EQ(text(panel(2), "name"), "东邪");
    // The top panel must carry chair 2's figures along with its name: the third value of each
    // group in totals(), here 3, 12 and 2.
    EXPECT_EQ(text(panel(0), "textPinghu"), "3");
    EXPECT_EQ(text(panel(0), "textFanXing"), "12");
    EXPECT_EQ(text(panel(0), "text35"), "2");
    EXPECT_EQ(text(summary(), "gameID"), "654321");
    // This is the number of games played, 3, and not the 8 the room was created for.
    EXPECT_EQ(text(summary(), "textJu"), "3");
    EXPECT_EQ(text(summary(), "textTime"), "2024-05-01 12:00:00");
    // The owner's mark is on the creator's panel, wherever the ranking put it.
    EXPECT_FALSE(ui::seekByName(panel(0), "imgFangZhu")->isVisible());
    EXPECT_FALSE(ui::seekByName(panel(1), "imgFangZhu")->isVisible());
    EXPECT_TRUE(ui::seekByName(panel(2), "imgFangZhu")->isVisible());
}

TEST_F(MatchEndTest, EqualTotalsKeepChairOrder) {
    // No seated player has the id 4242, so the owner's mark has no panel to go to.
    room(2, 8, 4242);
    totals(5, 5, 5);
    roomEnd();
    ASSERT_NE(summary(), nullptr);
    EXPECT_EQ(text(panel(0), "name"), "自己");
    EXPECT_EQ(text(panel(1), "name"), "东邪");
    EXPECT_EQ(text(panel(2), "name"), "西毒");
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(ui::seekByName(panel(row), "imgFangZhu")->isVisible()) << "the creator is not seated";
    }
}

TEST_F(MatchEndTest, TotalsShowWithTheirSignInTheRightAtlasAndPictures) {
    room(2, 8);
    // The totals already fall from chair to chair, so panel i shows chair i. The lowest 32-bit
    // value is the edge case: its magnitude 2147483648 does not fit into int32_t, so negating it
    // in that type would overflow.
    totals(0, -12, std::numeric_limits<int32_t>::min());
    roomEnd();
    ASSERT_NE(summary(), nullptr);
    // The characters '.' and '/' come right before '0' in ASCII, and the atlas draws them as plus
    // and minus. Zero counts as a win here: it gets the plus sign, the first atlas and the win
    // picture.
    struct Row {
        std::string atlasText, drawn, charMap, winImage;
    } rows[] = {
        {".0", "+0", "number/0123456789_1.png", "kv_game_res/gameEnd_win.png"},
        {"/12", "-12", "number/0123456789_2.png", "kv_game_res/gameEnd_lose.png"},
        {"/2147483648", "-2147483648", "number/0123456789_2.png", "kv_game_res/gameEnd_lose.png"},
    };
    for (int i = 0; i < 3; ++i) {
        auto* atlas = ui::findWidget<ui::TextAtlas>(panel(i), "score");
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getString(), rows[i].atlasText);
        EXPECT_EQ(atlas->getCharMapFile(), rows[i].charMap);
        EXPECT_EQ(drawnScore(i), rows[i].drawn) << "what the player reads";
        auto* win = ui::findWidget<ui::ImageView>(panel(i), "winImg");
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->getImageName(), rows[i].winImage);
    }
}

TEST_F(MatchEndTest, TotalsAreWrittenInInkThatStandsOutOnTheirPanels) {
    // All three games are played, yet the summary is expected at once, because no game end was
    // sent and so no result is pending. What delays a summary is the pending result and not the
    // count.
    room(3, 3);
    // Two totals are positive and one is negative, so both digit atlases are measured.
    totals(10, 10, -20);
    roomEnd();
    ASSERT_NE(summary(), nullptr);
    runFor(5.0);  // the top message of the head poll has come and gone
    const engine::CairoSurface shot =
        engine::renderScene(engine::Director::getInstance()->getRunningScene(), {1280, 720});
    ASSERT_TRUE(harness->capturePng(capturePath("table-match-summary-totals.png")));
    const int stride = cairo_image_surface_get_stride(shot.get());
    const unsigned char* pixels = cairo_image_surface_get_data(shot.get());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("panel " + std::to_string(row));
        auto* atlas = ui::findWidget<ui::TextAtlas>(panel(row), "score");
        ASSERT_NE(atlas, nullptr);
        const engine::Rect box = atlas->getBoundingBox();
        const engine::Vec2 low = atlas->getParent()->convertToWorldSpace(box.origin);
        int ink = 0;
        // World y grows upwards while image rows run downwards, so the row is 719 - y: y = 0 reads
        // the last row of the 720. One world unit is one pixel at this size.
        for (int y = static_cast<int>(low.y); y < static_cast<int>(low.y + box.size.height); ++y) {
            for (int x = static_cast<int>(low.x); x < static_cast<int>(low.x + box.size.width); ++x) {
                // The stride counts bytes and may exceed the width, hence the byte arithmetic with
                // four bytes per pixel before the cast.
                const auto pixel = *reinterpret_cast<const uint32_t*>(pixels + (719 - y) * stride + x * 4);
                const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                ink += r + g + b < 330 ? 1 : 0;  // well darker than the pale panel
            }
        }
        EXPECT_GT(ink, 60) << "the total is dark on its pale panel";
    }
}

TEST_F(MatchEndTest, AfterTheLastGameTheSummaryWaitsForTheResultToBeDismissed) {
    room(7, 8);
    playAGame(10, -5, -5);
    // The room info that counts the last game follows the game's end, so the table learns that 8
    // of 8 are played while the result is still to come.
    room(8, 8);
    totals(40, -20, -20);
    roomEnd();
    EXPECT_EQ(summary(), nullptr) << "never straight from the end message after the last game";
    // The reveal after a game end takes about nine seconds, and the result opens after it.
    runFor(9.1);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(summary(), nullptr);
    pressResultOk();
    run(2);
    ASSERT_NE(summary(), nullptr);
    EXPECT_EQ(summaries(), 1);
    // Ten seconds outlast the result's own time-out of about eight, so a timer left running after
    // the ok button would show up here as a second summary.
    runFor(10.0);
    EXPECT_EQ(summaries(), 1) << "no second summary from the spent time-out";
    ASSERT_TRUE(harness->capturePng(capturePath("table-match-summary.png")));
}

TEST_F(MatchEndTest, AReconnectWhileTheLastGameEndsStillShowsItsResultBeforeTheSummary) {
    room(7, 8);
    playAGame(10, -5, -5);
    room(8, 8);
    // One second is well inside the nine-second reveal, so the connection drops before the result
    // has opened.
    runFor(1.0);
    // Between games now: the server restores a free table while the reveal still runs.
    dropAndReconnect(game_cmd::kStatusFree, statusFree(1));
    roomEnd();
    EXPECT_EQ(summary(), nullptr) << "the result still to come opens the summary";
    // With the second already spent, a little over ten seconds have passed since the game end:
    // enough for the result to open, but short of its time-out.
    runFor(9.1);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(summary(), nullptr);
    pressResultOk();
    run(2);
    EXPECT_NE(summary(), nullptr);
    EXPECT_EQ(summaries(), 1);
}

TEST_F(MatchEndTest, TheTimeOutOpensTheSummaryToo) {
    room(7, 8);
    playAGame(10, -5, -5);
    room(8, 8);
    roomEnd();
    // 9.1 seconds bring up the result, and 8.1 more let it time out with nobody touching it.
    runFor(9.1 + 8.1);
    EXPECT_NE(summary(), nullptr);
    EXPECT_EQ(summaries(), 1);
}

TEST_F(MatchEndTest, AnEndThatComesAfterTheLastResultWasDismissedStillShowsTheSummary) {
    room(7, 8);
    playAGame(10, -5, -5);
    room(8, 8);
    runFor(9.1);
    ASSERT_NE(result(), nullptr);
    pressResultOk();
    run(2);
    // Eight of eight games played and a dismissed result do not open the summary on their own; the
    // room's end has to arrive too.
    EXPECT_EQ(summary(), nullptr);
    roomEnd();
    EXPECT_NE(summary(), nullptr) << "the summary is not lost";
}

TEST_F(MatchEndTest, APublicRoomNeverShowsASummary) {
    room(3, 8, 1003, 1);
    roomEnd();
    EXPECT_EQ(summary(), nullptr);
    // Even a direct request must be turned down, so the rule cannot rest on the handler of the end
    // message alone.
    table().showGameEndLayer();
    EXPECT_EQ(summary(), nullptr);
}

TEST_F(MatchEndTest, TheRoomsKindAtItsEndDecidesTheSummary) {
    // A room info after the end (a refresh, a reconnect) may name another kind.
    struct Case {
        uint8_t atEnd;
        uint8_t after;
        bool summary;
    } cases[] = {{0, 1, true}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.atEnd));
        room(7, 8, 1003, c.atEnd);
        playAGame(10, -5, -5);
        room(8, 8, 1003, c.atEnd);
        roomEnd();
        // The kind changes while the result is pending. The summary opens only after the ok
        // button, so the table has to go by the kind it had when the end came.
        room(8, 8, 1003, c.after);
        runFor(9.1);
        ASSERT_NE(result(), nullptr);
        pressResultOk();
        run(2);
        EXPECT_EQ(summary() != nullptr, c.summary);
        // Entering the scene again clears the first case's summary, which would otherwise be found
        // by the second case, where none may exist.
        table().EnterScence();
        seatPlayers();
    }
}

TEST_F(MatchEndTest, TheButtonsStandUpOrShareAndLeave) {
    room(3, 8);
    roomEnd();
    ASSERT_NE(summary(), nullptr);
    click(ui::seekByName(summary(), "btnOut"));
    // Leaving by this button sends exactly one stand-up request, and the layer stays up after it.
    EXPECT_EQ(server.receivedOf(3, 2).size(), 1u);
    EXPECT_NE(summary(), nullptr) << "the summary stays";

    click(ui::seekByName(summary(), "btnShare"));
    run(3);
    // The share goes out through the Java bridge. Only the file name in the path is compared, not
    // its directory.
    const auto* share = javaBridge.lastCall("ShareImageWX");
    ASSERT_NE(share, nullptr);
    EXPECT_NE(share->args[0].find("screenshot.png"), std::string::npos);
    EXPECT_EQ(share->args[1], "0");
    // Unlike the out button, sharing takes the player back to the lobby scene.
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getName(), "lobbyRoot");
}

TEST_F(MatchEndTest, TheRecordOfTheGameResultListsTheGamesOfThisMatch) {
    room(0, 8, 1002);
    playAGame(10, -4, -6);
    runFor(9.1);
    pressResultOk();
    playAGame(-3, 8, -5);
    runFor(9.1);
    ASSERT_NE(result(), nullptr);
    // The result's record button opens the sheet over the result.
    click(ui::seekByName(result(), "btnRecord"));
    // The reference keeps the sheet alive after it is closed, so its parent can still be read at
    // the end of the test.
    engine::RefPtr<engine::Node> sheet;
    for (engine::Node* child : result()->getChildren()) {
        if (dynamic_cast<GameRecord*>(child) != nullptr) {
            sheet = child;
        }
    }
    ASSERT_TRUE(sheet);
    auto* list = ui::findWidget<ui::ListView>(sheet.get(), "listView");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 2u) << "the two games played, not a sample";
    EXPECT_EQ(text(list->getItems()[0], "player_0"), "10");
    EXPECT_EQ(text(list->getItems()[1], "player_1"), "8");
    engine::Node* total = ui::seekByName(sheet.get(), "totalLayout");
    // The totals are the sums per chair: 10 - 3 = 7, -4 + 8 = 4 and -6 - 5 = -11.
    EXPECT_EQ(text(total, "player_0"), "7");
    EXPECT_EQ(text(total, "player_1"), "4");
    EXPECT_EQ(text(total, "player_2"), "-11");
    engine::Node* title = ui::seekByName(sheet.get(), "nodeTitle");
    EXPECT_EQ(text(ui::childByName(title, "player_0"), "textName"), "自己");
    // The creator 1002 sits in chair 1, so the mark stands in that column and the others stay
    // blank.
    EXPECT_EQ(text(ui::childByName(title, "player_1"), "textFangZhu"), GameRecord::kOwnerMark);
    EXPECT_EQ(text(ui::childByName(title, "player_0"), "textFangZhu"), "");
    ASSERT_TRUE(harness->capturePng(capturePath("table-game-record.png")));
    click(ui::seekByName(sheet.get(), "btnComfirm"));
    EXPECT_EQ(sheet->getParent(), nullptr);
}

TEST_F(MatchEndTest, ARejoinKeepsTheEarlierGamesOfTheRoomOnTheRecord) {
    using Sheet = std::vector<std::vector<std::string>>;
    // A kept record shows both games and their sums. A record that started afresh shows the second
    // game alone, and its totals row repeats the same figures, hence the two equal rows. Each case
    // has room numbers of its own, so games kept from one case cannot reach the next.
    const struct {
        const char* what;
        uint32_t firstRoom, rejoinedRoom;
        bool matchEnded;
        Sheet sheet;
    } cases[] = {
        {"the same room", 500001, 500001, false, {{"10", "-4", "-6"}, {"-3", "8", "-5"}, {"7", "4", "-11"}}},
        {"another room", 500002, 500003, false, {{"-3", "8", "-5"}, {"-3", "8", "-5"}}},
        {"the same number after its match ended", 500004, 500004, true, {{"-3", "8", "-5"}, {"-3", "8", "-5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        roomInfo({0, 0x001, 0, c.firstRoom, 1002, 8, {}});
        playAGame(10, -4, -6);
        runFor(9.1);
        pressResultOk();
        // The end is sent after the result was dismissed and before the player leaves. It closes
        // the match, so the same number later stands for a new one.
        if (c.matchEnded) {
            roomEnd();
        }
        // The player leaves the table and comes back to the room.
        table().ExitGame();
        run(2);
        seatPlayers();
        roomInfo({0, 0x001, 1, c.rejoinedRoom, 1002, 8, {}});
        playAGame(-3, 8, -5);
        runFor(9.1);
        EXPECT_EQ(recordSheet(), c.sheet);
        pressResultOk();
        // Leaves and sits down again so that the next case starts from a fresh table.
        table().ExitGame();
        run(2);
        seatPlayers();
    }
}

}  // namespace
