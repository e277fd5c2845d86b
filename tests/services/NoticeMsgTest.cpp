/*
 * Plays messages on the notice widget in simulated time and checks where the top banner sits, how
 * opaque the fading notice is and which text they show. The fixture builds an engine harness,
 * loads the widget skin and a small script table, then hangs the notice in the harness's scene. A
 * test shows a message, advances the clock and reads the widgets by name. Banner positions are
 * compared as multiples of the banner's own height, so the expectations don't depend on a
 * particular layout size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/Text.h"
#include "platform/ui/XmlLayout.h"
#include "services/NoticeMsg.h"
#include "support/EngineHarness.h"

namespace {

class NoticeMsgTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<testing_support::EngineHarness>();
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ASSERT_TRUE(ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml"));
        // Two entries are enough: one plain text and one with two # placeholders, which the script
        // test fills in part or in full.
        ASSERT_TRUE(ui::ScriptValues::shared().loadDocument(
            R"(<ScriptValues><Text key="Hello">你好</Text><Text key="Two">房间#，第#局</Text></ScriptValues>)",
            "test"));
        notice = NoticeMsg::getInstance();
        harness->scene()->addChild(notice, 1000);
        banner = ui::XmlLayout::find(notice, "TopNoticeMsgBack");
        ASSERT_NE(banner, nullptr);
        height = banner->getContentSize().height;
        // With a height of zero every expected position would be zero as well, and a banner that
        // never moved would pass.
        ASSERT_GT(height, 0.0f);
    }
    void TearDown() override {
        harness.reset();
        NoticeMsg::pInstance()->release();
    }

    std::string textOf(const char* name) const {
        auto* text = ui::XmlLayout::find<ui::Text>(notice, name);
        return text ? text->getString() : "<none>";
    }
    engine::Node* widget(const char* name) const { return ui::XmlLayout::find(notice, name); }

    std::unique_ptr<testing_support::EngineHarness> harness;
    NoticeMsg* notice = nullptr;
    engine::Node* banner = nullptr;
    float height = 0.0f;
};

TEST_F(NoticeMsgTest, ATopMessageSlidesInStaysThreeSecondsAndSlidesBack) {
    EXPECT_FALSE(banner->isVisible());
    notice->ShowTopMsg("连接超时");
    EXPECT_EQ(textOf("TopMsg"), "连接超时");
    // Times are seconds since the message, y is in banner heights. The slide takes 0.5 s, so at
    // 0.25 s the banner is half way at -0.5. It stays from 0.5 to 3.5 s, is half way back at 3.75
    // s and hidden at 4.0 s. The row at 6.0 s shows that nothing starts again.
    const struct {
        double at;
        float y;
        bool visible;
    } timeline[] = {
        {0.25, -0.5f, true}, {0.5, -1.0f, true}, {2.0, -1.0f, true}, {3.5, -1.0f, true},
        {3.75, -0.5f, true}, {4.0, 0.0f, false}, {6.0, 0.0f, false},
    };
    double now = 0.0;
    for (const auto& point : timeline) {
        // The clock moves by differences, so the row at 2.0 s after the one at 0.5 s advances 1.5
        // s.
        harness->advance(point.at - now);
        now = point.at;
        EXPECT_FLOAT_EQ(banner->getPositionY(), point.y * height) << point.at;
        EXPECT_FLOAT_EQ(banner->getPositionX(), 0.0f) << point.at;
        EXPECT_EQ(banner->isVisible(), point.visible) << point.at;
    }
}

TEST_F(NoticeMsgTest, ASecondTopMessageReplacesTheFirstAndRestartsFromWhereTheBannerIs) {
    notice->ShowTopMsg("first");
    harness->advance(1.0);
    notice->ShowTopMsg("second");
    EXPECT_EQ(textOf("TopMsg"), "second");
    // The first message alone would have ended 4.0 s after its start, which is 3.0 s after the
    // second. A banner still visible at 3.5 s therefore proves that the old sequence no longer
    // runs.
    harness->advance(3.5);  // its own slide and its three seconds
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FLOAT_EQ(banner->getPositionY(), -height);
    harness->advance(0.5);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_FLOAT_EQ(banner->getPositionY(), 0.0f);
}

TEST_F(NoticeMsgTest, ScriptKeysAndPlaceholdersGiveTheBannerText) {
    // An empty argument uses up no placeholder: with "" and "3" the first # becomes 3 and the
    // second stays. All cases share one notice, so each message also interrupts the stay of the
    // one before.
    const struct {
        std::function<void()> show;
        const char* text;
    } cases[] = {
        {[&] { notice->ShowTopMsgByScript("Hello"); }, "你好"},
        {[&] { notice->ShowTopMsgByScript("Missing"); }, ""},
        {[&] { notice->ShowTopMsgByScript("Two", "123456"); }, "房间123456，第#局"},
        {[&] { notice->ShowTopMsgByScript("Two", "123456", "3"); }, "房间123456，第3局"},
        {[&] { notice->ShowTopMsgByScript("Two", "", "3"); }, "房间3，第#局"},
    };
    for (const auto& c : cases) {
        c.show();
        EXPECT_EQ(textOf("TopMsg"), c.text);
        EXPECT_TRUE(banner->isVisible());
        harness->advance(0.5);
        EXPECT_FLOAT_EQ(banner->getPositionY(), -height);  // an empty banner slides in too
    }
}

TEST_F(NoticeMsgTest, AFadingNoticeFadesInStaysAndFadesOut) {
    notice->ShowNoticeMsgByScript("Hello");
    EXPECT_EQ(textOf("NoticeMsg1"), "你好");
    EXPECT_EQ(textOf("NoticeMsg2"), "你好");
    const struct {
        double at;
        int opacity;
        bool visible;
    } timeline[] = {
        {0.25, 127, true}, {0.5, 255, true}, {3.5, 255, true}, {3.75, 127, true}, {4.0, 0, false},
    };
    double now = 0.0;
    for (const auto& point : timeline) {
        harness->advance(point.at - now);
        now = point.at;
        for (const char* name : {"NoticeMsgBack", "NoticeMsg1", "NoticeMsg2"}) {
            // Half of 255 is 127.5, so the tolerance of 1 accepts rounding in either direction.
            EXPECT_NEAR(widget(name)->getOpacity(), point.opacity, 1) << name << " at " << point.at;
            EXPECT_EQ(widget(name)->isVisible(), point.visible) << name << " at " << point.at;
        }
    }
    EXPECT_FALSE(banner->isVisible());  // the top banner is not part of it
}

TEST_F(NoticeMsgTest, ResetHidesEverythingAtOnceForGood) {
    notice->ShowTopMsg("top");
    notice->ShowNoticeMsg("notice");
    // After one second both messages are in their stay, so the reset has to break off running
    // sequences. The five seconds further down go past the point where either would have ended by
    // itself.
    harness->advance(1.0);
    notice->resetUi();
    for (const char* name : {"TopNoticeMsgBack", "NoticeMsgBack", "NoticeMsg1", "NoticeMsg2"}) {
        EXPECT_FALSE(widget(name)->isVisible()) << name;
    }
    harness->advance(5.0);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->getNumberOfRunningActions(), 0u);
}

TEST_F(NoticeMsgTest, TheBannerWorksAgainAfterMovingToAnotherScene) {
    notice->ShowTopMsg("lobby");
    harness->advance(1.0);
    // As the game manager moves it into the table's scene.
    auto* table = engine::Scene::create();
    // Removal drops the old parent's reference. The extra one keeps the notice alive until the
    // table's scene holds it, and is given back after addChild.
    notice->retain();
    notice->removeFromParentAndCleanup(false);
    table->addChild(notice, 1000);
    notice->release();
    notice->resetUi();
    engine::Director::getInstance()->replaceScene(table);
    // One frame lets the scene change take effect before the banner is checked and used again.
    harness->frame();
    EXPECT_FALSE(banner->isVisible());
    notice->ShowTopMsg("table");
    harness->advance(0.5);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FLOAT_EQ(banner->getPositionY(), -height);
    EXPECT_EQ(textOf("TopMsg"), "table");
}

}  // namespace
