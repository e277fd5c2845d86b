// Pages and layers shown over the live lobby hold the touches that fall on them: a tap on a
// page where a lobby button lies beneath presses nothing of the lobby.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "shell/AgentLayer.h"
#include "shell/CustomerLayer.h"
#include "shell/EachGameRecord.h"
#include "shell/PostLayer.h"
#include "shell/RecordLayer.h"
#include "shell/ShellWorld.h"
#include "shell/SysMsgLayer.h"
#include "shell/VersionUpdate.h"
#include "shell/ZKHomeScence.h"
#include "shell/ZKPrivateScenceZK.h"
#include "table/ZKSetScence.h"

namespace {

namespace room = framework::room;

using testing_support::namesOf;
using testing_support::widgetsBelow;

// A control a player presses: not a backing panel, list or picture.
bool isControl(const ui::Widget& widget) {
    // The pointer form of dynamic_cast gives null for another type, so a widget of any other kind
    // simply counts as no control. A point may therefore lie on a page's backing panel and still
    // be a valid test point.
    return dynamic_cast<const ui::Button*>(&widget) != nullptr ||
           dynamic_cast<const ui::CheckBox*>(&widget) != nullptr ||
           dynamic_cast<const ui::Slider*>(&widget) != nullptr ||
           dynamic_cast<const ui::TextField*>(&widget) != nullptr;
}

// One page over the lobby, a point on it and the lobby button beneath that point.
struct Case {
    // Also the key that open() compares, so it must match one of the names there exactly.
    const char* page;
    engine::Vec2 point;
    const char* beneath;
};

// GoogleTest prints a failing parameter through this operator. It has to stand in the same
// namespace as Case to be found; without it the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.page << " at (" << c.point.x << ", " << c.point.y << ") over " << c.beneath;
}

class PagesOverTheLobbyTest : public shelltest::ShellWorld {
protected:
    void SetUp() override {
        ShellWorld::SetUp();
        scriptUserService();
        UserInfo::getInstance()->m_iLobbyState = 1;
        startRoot(false);
        engine.advance(ZKGame::kFadeInSeconds);
        home = dynamic_cast<ZKHomeScence*>(lobbyScene(ZKScenceManager::kTagHome));
        ASSERT_NE(home, nullptr);
        // Pages opened by a test are added to home, beside this root and not below it. Searching
        // from lobby therefore finds the lobby's own buttons even when a page has widgets of the
        // same name.
        lobby = ui::seekByName(home, "LobbyRoot");
        ASSERT_NE(lobby, nullptr);
    }

    ZKPrivateScenceZK* rooms() const { return scenes()->getPrivateScene(); }

    // Opens a page as the player does, or, for the ones no lobby button opens, as the lobby
    // would add it; none when it did not open.
    engine::Node* open(const std::string& page) {
        // Taken before anything is tapped, as added() recognises a new page by the count having
        // grown.
        const std::size_t before = home->getChildrenCount();
        // Waits for the loading overlay to go first, since a layer may appear only once its answer
        // is in. The newest child is the last one; without growth the result is null and the test
        // stops at its first ASSERT.
        const auto added = [&]() -> engine::Node* {
            runUntil([&] { return !overlayShown(); });
            return home->getChildrenCount() > before ? home->getChildren().back() : nullptr;
        };
        const auto byButton = [&](const char* button) {
            return tapWidget(lobby, button) ? added() : nullptr;
        };
        const auto overLobby = [&](engine::Node* layer) {
            home->addChild(layer);
            return layer;
        };
        // This page, the join page and the settings are fetched from where they are kept and not
        // through added(), so finding them does not depend on home gaining a child.
        if (page == "create page") {
            return tapWidget(lobby, "btnCreateRoom") ? rooms()->getCreatePage() : nullptr;
        }
        if (page == "join page") {
            return tapWidget(lobby, "btnJoinRoom") ? rooms()->getJoinPage() : nullptr;
        }
        if (page == "settings") {
            return tapWidget(lobby, "btnSetting") ? lobbyScene(ZKScenceManager::kTagSetting) : nullptr;
        }
        if (page == "record layer") {
            return byButton("btnRecord");
        }
        if (page == "customer layer") {
            return byButton("btnCustomer");
        }
        if (page == "system messages") {
            return byButton("btnMessage");
        }
        // The rules panel is only hidden when it closes and is shown again later, so it is looked
        // up by name; a child count would miss a panel that already exists.
        if (page == "rules panel") {
            home->Button_Help(nullptr);
            return ui::seekByName(home, "RuleRoot");
        }
        if (page == "card panel") {
            home->setAddPineconeInfo({"a"}, {"b"}, "c");
            return added();
        }
        if (page == "one-game sheet") {
            return overLobby(EachGameRecord::create());
        }
        if (page == "agent layer") {
            return overLobby(AgentLayer::create());
        }
        if (page == "mail layer") {
            return overLobby(PostLayer::create());
        }
        if (page == "version prompt") {
            // Over the root node, where the version check puts it.
            engine::Node* prompt = VersionUpdate::create();
            // Hangs on the running scene and not on home, so the prompt never shows in home's
            // child count.
            engine::Director::getInstance()->getRunningScene()->addChild(prompt, 1);
            return prompt;
        }
        // A misspelt page name fails the test with a message instead of passing as a page that
        // merely did not open.
        ADD_FAILURE() << "no page " << page;
        return nullptr;
    }

    ZKHomeScence* home = nullptr;
    engine::Node* lobby = nullptr;
};

class ATapOnAPage : public PagesOverTheLobbyTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ATapOnAPage, ReachesNoLobbyButtonBeneath) {
    const Case& c = GetParam();
    engine::Node* page = open(c.page);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisibleInTree());
    engine.frame();
    auto* beneath = ui::findWidget<ui::Widget>(lobby, c.beneath);
    ASSERT_NE(beneath, nullptr);
    // Without this check a point beside the button would let the test pass for the wrong reason,
    // as nothing would be there to press.
    ASSERT_TRUE(beneath->isVisibleInTree() && beneath->isPointInside(c.point)) << "the point misses the button";
    // A control of the page under the point would rightly react, perhaps by closing the page, and
    // spoil the checks after the tap. The points in the table are chosen to miss them all.
    const auto controls = widgetsBelow(page, [&](ui::Widget& widget) {
        return isControl(widget) && widget.isVisibleInTree() && widget.isPointInside(c.point);
    });
    ASSERT_TRUE(controls.empty()) << "the point is on the page's " << namesOf(controls);
    // Counted with the page already open, so any growth after the tap is a second layer, such as
    // another record layer opened by btnRecord.
    const std::size_t layers = home->getChildrenCount();

    // The highlight is read between touch down and touch up, because a button shows it only while
    // it is held. The second check covers the whole lobby, in case the touch lands on a neighbour
    // of the expected button.
    engine.touchDown(c.point);
    EXPECT_FALSE(beneath->isHighlighted());
    EXPECT_EQ(namesOf(widgetsBelow(lobby, [](ui::Widget& widget) { return widget.isHighlighted(); })), "")
        << "lobby buttons pressed";
    engine.touchUp(c.point);
    settle(0.1);
    EXPECT_TRUE(page->isVisibleInTree()) << "the page stays";
    EXPECT_EQ(home->getChildrenCount(), layers) << "nothing opened over the page";
    EXPECT_FALSE(overlayShown());
    // These last checks cover lobby buttons whose effect adds no layer to home: a room request, a
    // share and the end of the app would all escape the child count.
    EXPECT_EQ(room.countOf(room::kMainPrivate, room::kSubCreatePrivate), 0u) << "no public-room request";
    EXPECT_EQ(javaPart.lastCall("ShareUrlWX"), nullptr) << "no share";
    EXPECT_FALSE(engine::Director::getInstance()->isEndRequested()) << "the app did not quit";
}

// The same button appears with different points, btnPublic at (550, 300) under the create page and
// at (640, 300) under the card panel, because each point has to miss the controls of its own page.
// A new entry needs a point that lies inside the lobby button as well.
INSTANTIATE_TEST_SUITE_P(
    PagesOverTheLobby, ATapOnAPage,
    ::testing::Values(Case{"create page", {550, 300}, "btnPublic"},  // between two rule boxes
                      Case{"create page", {300, 250}, "btnCreateRoom"},
                      Case{"create page", {1000, 300}, "btnJoinRoom"},
                      Case{"create page", {55, 675}, "btnHead"},
                      Case{"create page", {820, 690}, "btnShare"},
                      Case{"create page", {1220, 690}, "btnOut"},
                      Case{"create page", {800, 40}, "btnRecord"},
                      Case{"join page", {615, 267}, "btnPublic"},  // between four digit keys
                      Case{"join page", {420, 300}, "btnCreateRoom"},
                      Case{"join page", {940, 690}, "btnMessage"},
                      Case{"join page", {1080, 40}, "btnCustomer"},
                      Case{"record layer", {55, 675}, "btnHead"},
                      Case{"record layer", {820, 675}, "btnShare"},
                      Case{"record layer", {940, 675}, "btnMessage"},
                      Case{"record layer", {1200, 700}, "btnOut"},
                      Case{"record layer", {800, 25}, "btnRecord"},  // a second record layer
                      Case{"customer layer", {640, 220}, "btnPublic"},
                      Case{"system messages", {55, 675}, "btnHead"},
                      Case{"settings", {800, 40}, "btnRecord"},
                      Case{"rules panel", {55, 675}, "btnHead"},
                      Case{"rules panel", {800, 40}, "btnRecord"},
                      Case{"card panel", {640, 300}, "btnPublic"},
                      Case{"one-game sheet", {640, 300}, "btnPublic"},
                      Case{"one-game sheet", {55, 675}, "btnHead"},
                      Case{"agent layer", {55, 675}, "btnHead"},
                      Case{"mail layer", {1080, 40}, "btnCustomer"},
                      Case{"version prompt", {300, 300}, "btnCreateRoom"}),
    [](const ::testing::TestParamInfo<Case>& test) {
        // Test names must be unique within the suite; the index keeps them so even if a page and
        // button pair is listed twice. The first entry becomes "0_create_page_over_btnPublic".
        std::string name = std::to_string(test.index) + "_";
        for (const char* part : {test.param.page, " over ", test.param.beneath}) {
            for (const char* ch = part; *ch != '\0'; ++ch) {
                // GoogleTest takes only letters, digits and underscores in a name, so "one-game
                // sheet" turns into "one_game_sheet". The cast is needed because isalnum is
                // undefined for negative char values.
                name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
            }
        }
        return name;
    });

}  // namespace
