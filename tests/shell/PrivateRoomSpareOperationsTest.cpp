/*
 * Drives two operations of the private-room scene by direct call and judges them by the create
 * page's text and boxes, the popup's parent and the request bodies at the loopback server. The
 * popup test walks through the six game counts and then sends a create, to show which state the
 * popup writes and which it leaves. The public-button test sends three requests from one scene
 * object, so each expected body depends on the steps before it. It ends with the server list
 * stripped of both room servers, so nothing can follow that part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/WidgetData.h"
#include "services/RoomTestSupport.h"
#include "shell/PrivateRoomFixture.h"
#include "shell/ShellFixture.h"
#include "shell/ZKPrivateScenceZK.h"

// The private-room scene's operations that no page button is bound to: the games popup and
// the XML public-room button, checked by what the create page shows and by the bytes that
// reach the private-room server.
namespace {

using shelltest::textOf;

class PrivateRoomSpareOperationsTest : public shelltest::PrivateRoomFixture {
protected:
    // Looks the popup up by name on each call, so the result is null whenever none hangs under the
    // scene.
    engine::Node* gamesPopup() const { return rooms->getChildByName("GamesRoot"); }
};

TEST_F(PrivateRoomSpareOperationsTest, TheGamesPopupWritesTheCostOfTheChosenCountAndGoes) {
    rooms->showCreateRoomScene();
    const struct {
        const char* box;
        const char* cost;
    } cases[] = {{"cb_5games", "1"},  {"cb_10games", "1"}, {"cb_20games", "2"},
                 {"cb_30games", "3"}, {"cb_40games", "4"}, {"cb_50games", "5"}};
    const char* boxes[] = {"cb_5games", "cb_10games", "cb_20games", "cb_30games", "cb_40games", "cb_50games"};

    // The popup dims the page and holds the touches around its panel: the create button
    // beneath it takes none.
    rooms->selectGames(nullptr);
    ASSERT_NE(gamesPopup(), nullptr);
    // Taps the point where the create button lies, not the button itself, so the popup gets the
    // touch first.
    harness->tap(shelltest::centreOf(ui::seekByName(rooms->getCreatePage(), "btnCreateRoom")));
    runFor(0.3);
    EXPECT_TRUE(createRequests().empty());
    EXPECT_EQ(server.openSessions(), 0u);
    // No box was tapped, so this popup would stay; it must go before the loop, where the lookup by
    // name has to find the new one.
    gamesPopup()->removeFromParent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        rooms->selectGames(nullptr);
        // The reference keeps the popup alive after the scene drops it, so its parent can still be
        // asked for at the end of the pass.
        engine::RefPtr<engine::Node> popup(gamesPopup());
        ASSERT_TRUE(popup.get() != nullptr);
        for (const char* box : boxes) {
            // The popup opens on 10 games in each pass, whatever count the pass before it chose.
            EXPECT_EQ(selected(popup.get(), box), std::string(box) == "cb_10games") << "as it opens: " << box;
        }
        if (std::string(c.box) == "cb_30games") {
            harness->frame();
            shelltest::capture(*harness, "games-popup");
        }
        tap(popup.get(), c.box);
        for (const char* box : boxes) {
            EXPECT_EQ(selected(popup.get(), box), std::string(box) == c.box) << "after the tap: " << box;
        }
        EXPECT_EQ(textOf(rooms->getCreatePage(), "textFangkaNum"), c.cost);
        // The two steps bracket the removal: 0.1 s after the tap the popup is still a child, and
        // at 0.1 + 0.15 = 0.25 s it is gone.
        harness->advance(0.1);
        EXPECT_EQ(popup->getParent(), rooms) << "it lingers a moment";
        harness->advance(0.15);
        EXPECT_EQ(popup->getParent(), nullptr) << "gone 0.2 s after the tap";
    }
    // The last pass chose 50 games and wrote cost 5, yet the page still stands at 10 games, index
    // 1.
    EXPECT_TRUE(selected(rooms->getCreatePage(), "cb10Ju")) << "the create page's own boxes are left as they are";
    EXPECT_EQ(rooms->getGameCountIndex(), 1) << "the popup writes only the cost";

    tap(rooms->getCreatePage(), "btnCreateRoom");
    ASSERT_NO_FATAL_FAILURE(waitForCreates(1));
    // Byte 0 is the request type and byte 1 the game-count index, where 1 stands for 10 games.
    EXPECT_EQ(createRequests().back()[1], 1) << "a room of 10 games is asked for";
}

TEST_F(PrivateRoomSpareOperationsTest, TheXmlPublicButtonSendsTheLastGatheredRulesAsAPlainCreate) {
    logOnAt(otherServer);
    ASSERT_EQ(other.openSessions(), 1u);
    const ui::WidgetData data;

    rooms->Button_JoinPublic(nullptr, &data);
    ASSERT_TRUE(runUntil([&] { return other.openSessions() == 0; })) << "the current room connection is closed first";
    ASSERT_NO_FATAL_FAILURE(waitForCreates(1));
    // The page's boxes already stand at their defaults here, but this button does not read them,
    // so the rule bits go out as zero.
    EXPECT_EQ(createRequests().back(), request(0, 0, 0, 0x000)) << "no rules were ever gathered";

    rooms->showCreateRoomScene();
    for (const char* name : {"cb15Hu", "cb5HuEach", "cbZimoDouble", "cbMiddle", "cb20Ju"}) {
        tap(rooms->getCreatePage(), name);
    }
    tap(rooms->getCreatePage(), "btnCreateRoom");
    ASSERT_NO_FATAL_FAILURE(waitForCreates(2));
    // The four rule boxes give 0x02 + 0x08 + 0x10 + 0x80 = 0x09A, and 20 games is index 2. This
    // create is what stores the rules that the next call sends.
    ASSERT_EQ(createRequests().back(), request(0, 2, 0, 0x09A));

    for (const char* name : {"cb10Hu", "cbTop", "cb50ju"}) {
        tap(rooms->getCreatePage(), name);
    }
    rooms->Button_JoinPublic(nullptr, &data);
    ASSERT_NO_FATAL_FAILURE(waitForCreates(3));
    // Gathering afresh would give 0x0D9 and index 5, since 10 hu replaces 15 hu and the top box
    // adds 0x40. The body shows the stored 0x09A with index 0 instead.
    EXPECT_EQ(createRequests().back(), request(0, 0, 0, 0x09A))
        << "the rules of the last request, not the boxes as they stand, and its own game count";
    EXPECT_EQ(createRequests().size(), 3u);

    // Without a room server of the kind nothing is asked for, and the room that was open is
    // closed all the same.
    logOnAt(otherServer);
    ServerList::getInstance()->remove(roomtest::kPrivateServerId);
    ServerList::getInstance()->remove(roomtest::kOtherServerId);
    rooms->Button_JoinPublic(nullptr, &data);
    // Asked before any frame runs, so the close has to happen inside the call itself.
    EXPECT_FALSE(inService()) << "the earlier connection is closed";
    runFor(0.5);
    EXPECT_EQ(other.openSessions(), 0u);
    EXPECT_EQ(createRequests().size(), 3u);
}

}  // namespace
