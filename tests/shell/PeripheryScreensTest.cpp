/*
 * Drives lobby screens against local fake servers: the one-game record sheet loads its head images
 * over HTTP, the news pages fetch their texts from a plaza server, and the help and rule scenes
 * run without either. The two fixtures that have a server start it before they use its address,
 * and the tests then tap widgets by name. Answers arrive while frames are pumped, so a test waits
 * for a condition or lets a fixed time pass before it checks. Results are read back from the
 * widgets, from the image cache and from the servers' lists of received requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Sprite.h"
#include "platform/framework/NetProtocol.h"
#include "platform/ui/Button.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/ImageCoding.h"
#include "platform/framework/WebRequest.h"
#include "peers/FakePlazaServer.h"
#include "peers/FakeWebServer.h"
#include "services/PlazaScript.h"
#include "shell/EachGameRecord.h"
#include "shell/ShellFixture.h"
#include "shell/ZKHelpScence.h"
#include "shell/ZKNewsScence.h"
#include "shell/ZKRuleScene.h"
#include "support/NetLoop.h"

namespace {

using shelltest::textOf;

// One-game record sheet ------------------------------------------------------------------------

class EachGameRecordTest : public shelltest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(web.start());
        // The reply is registered for the common path prefix, so one picture serves all three
        // players.
        web.setReply(peers::FakeWebServer::kHeadImagePrefix, headPicture());
        client = std::make_unique<framework::WebRequestClient>(framework::MainThreadPoster{},
                                                               framework::WebRequestClient::Options{});
        // The downloader gets a plain pointer while the fixture keeps ownership. TearDown
        // therefore resets the downloader before it destroys the client.
        HeadImageDownloader::getInstance()->setWebClient(client.get());
    }
    void TearDown() override {
        HeadImageDownloader::getInstance()->reset();
        client.reset();
        ScreenTest::TearDown();
    }
    static peers::FakeWebServer::Reply headPicture() {
        peers::FakeWebServer::Reply picture;
        picture.body = zktest::encodePng(132, 132, 0x3080C0FF);
        picture.contentType = "image/png";
        return picture;
    }
    // The address ends in "/0", but the test counts requests that end in "/132": the downloader
    // replaces the last part, so p1/0 is fetched as p1/132.
    std::string headAddress(const std::string& who) const {
        return web.baseAddress() + peers::FakeWebServer::kHeadImagePrefix + who + "/0";
    }

    peers::FakeWebServer web;
    std::unique_ptr<framework::WebRequestClient> client;
};

TEST_F(EachGameRecordTest, EachLineShowsItsOwnPlayersTextsAndHeadImage) {
    EachGameRecord* sheet = EachGameRecord::create();
    ASSERT_NE(sheet, nullptr);
    engine.scene()->addChild(sheet);
    std::vector<EachGamePlayerRecord> players(3);
    const char* names[] = {"东家", "南家", "西家"};
    // Every value is derived from the index, so a mixed-up row shows at once: player 1 has score
    // 10 * 2 = 20, zimo "+1" and id 7001.
    for (int i = 0; i < 3; ++i) {
        players[i].name = names[i];
        players[i].score = std::to_string(10 * (i + 1));
        players[i].zimo = "+" + std::to_string(i);
        players[i].headHttp = headAddress("p" + std::to_string(i));
        players[i].userId = 7000 + i;
    }
    sheet->writeRecord(players.data(), 3, "2024-05-01 12:00:00", "3/10", 123456, 0);
    EXPECT_EQ(textOf(sheet, "gameID"), "123456");
    EXPECT_EQ(textOf(sheet, "textJu"), "3/10");
    engine::Node* line = ui::seekByName(sheet, "player_1");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(textOf(line, "name"), "南家");
    EXPECT_EQ(textOf(line, "score"), "20");
    EXPECT_EQ(textOf(line, "textZimo"), "+1");

    // The wait covers all three ids, since nothing fixes the order in which the pictures arrive.
    ASSERT_TRUE(svctest::pumpUntil([&] { engine.frame(); }, [&] {
        HeadImageDownloader* heads = HeadImageDownloader::getInstance();
        return heads->cachedImage(7000) != nullptr && heads->cachedImage(7001) != nullptr &&
               heads->cachedImage(7002) != nullptr;
    }));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(HeadImageDownloader::getInstance()->cachedImage(7000 + i), nullptr);
        EXPECT_EQ(web.requestsTo(peers::FakeWebServer::kHeadImagePrefix + std::string("p") +
                                 std::to_string(i) + "/132")
                      .size(),
                  1u)
            << "each line asks for its own player's picture";
        auto* head = ui::seekByName(ui::seekByName(sheet, "player_" + std::to_string(i)), "clipping");
        ASSERT_NE(head, nullptr);
    }
    capture("one-game-sheet");

    ASSERT_TRUE(tapWidget(sheet, "btnOut"));
    EXPECT_EQ(sheet->getChildrenCount(), 0u);
}

// News, help and rule scenes ------------------------------------------------------------------

class NewsScenceTest : public shelltest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The script values need the port of a running server, and the scene is created after they
        // are loaded.
        ASSERT_TRUE(plaza.start());
        loop.add(plaza);
        svctest::loadPlazaScript(plaza.port());
        news = ZKNewsScence::create();
        ASSERT_NE(news, nullptr);
        engine.scene()->addChild(news);
    }
    void TearDown() override {
        plaza.stop();
        ScreenTest::TearDown();
    }
    // A missing node counts as not shown.
    bool shown(const std::string& name) const {
        engine::Node* node = ui::XmlLayout::find(news, name);
        return node != nullptr && node->isVisibleInTree();
    }
    std::size_t noticeRequests() const {
        return plaza.countOf(framework::plaza::kMainUserService, framework::plaza::kSubNoticeByKey);
    }

    peers::FakePlazaServer plaza;
    zktest::NetLoop loop{engine};
    ZKNewsScence* news = nullptr;
};

TEST_F(NewsScenceTest, PagesFillFromTheirNoticeKeysAndAFailureIsNotNews) {
    // The second argument is the result code: 0 delivers the text, 1 reports a failure whose text
    // must not reach the page.
    plaza.setNotice("ZK_NEWS_TXT_0", 0, "今晚八点系统维护");
    plaza.setNotice("ZK_NEWS_TXT_1", 1, "查询失败");
    ASSERT_TRUE(tapWidget(news, "btnXinWen"));
    EXPECT_TRUE(shown("NewsPlane0"));
    ASSERT_TRUE(loop.runUntil([&] { return textOf(news, "ZK_NEWS_TXT_0") == "今晚八点系统维护"; }));

    ASSERT_TRUE(tapWidget(news, "btnNews1"));
    EXPECT_TRUE(shown("NewsPlane1"));
    EXPECT_FALSE(shown("NewsPlane0"));
    // The text must stay unchanged, so there is no condition to wait for; half a second gives the
    // failed answer time to arrive.
    loop.runFor(0.5);
    EXPECT_EQ(textOf(news, "ZK_NEWS_TXT_1"), "暂无活动") << "a failed answer leaves the page's text";

    loop.runFor(0.5);
    // The count is taken after the earlier pages have settled, so any increase must come from page
    // 2.
    const std::size_t asked = noticeRequests();
    ASSERT_TRUE(tapWidget(news, "btnNews2"));
    loop.runFor(0.5);
    EXPECT_TRUE(shown("NewsPlane2"));
    EXPECT_EQ(noticeRequests(), asked)
        << "page 2 holds its own text";

    news->hideAll();
    EXPECT_FALSE(shown("NewsPlane"));
}

using LobbyComponentsTest = shelltest::ScreenTest;

TEST_F(LobbyComponentsTest, HelpSceneOpensItsPanelAndRuleSceneReadsItsStrings) {
    ZKHelpScence* help = ZKHelpScence::create();
    ASSERT_NE(help, nullptr);
    engine.scene()->addChild(help);
    EXPECT_FALSE(ui::XmlLayout::find(help, "HelpPlane")->isVisible());
    ASSERT_TRUE(tapWidget(help, "btnWanFa"));
    EXPECT_TRUE(ui::XmlLayout::find(help, "HelpPlane")->isVisible());
    help->hideAll();
    EXPECT_FALSE(ui::XmlLayout::find(help, "HelpPlane")->isVisible());

    // The log capture has to exist before the scene is constructed, because the constructor is
    // what logs the strings.
    shelltest::DebugLog log;
    // The scene is never added to a parent, so the test holds the reference from new and gives it
    // back with release() below. The constructor registers the object as pInstance, and its
    // destruction clears that again.
    auto* rules = new ZKRuleScene();
    EXPECT_EQ(ZKRuleScene::pInstance(), rules);
    EXPECT_TRUE(log.contains("字牌")) << "the first string of config/strings.xml";
    auto* back = ui::findWidget<ui::Button>(rules, "btnBackHome");
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getZoomScale(), -0.2f);
    rules->hideAll();
    EXPECT_FALSE(rules->isVisible());
    rules->EnterScence();
    EXPECT_TRUE(rules->isVisible());
    rules->release();
    EXPECT_EQ(ZKRuleScene::pInstance(), nullptr);
}

}  // namespace
