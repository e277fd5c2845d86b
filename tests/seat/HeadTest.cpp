// The seat's head: who sits there, the head image, the marks, the player-information popup and
// the scores.
#include <chrono>
#include <thread>

#include "peers/FakeWebServer.h"
#include "platform/engine/ClippingNode.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/ImageCoding.h"
#include "platform/framework/WebRequest.h"
#include "platform/ui/Button.h"
#include "seat/SeatTestWorld.h"

namespace seattest {
namespace {

// Seats users on the table double and checks what each seat then shows: head image, marks, scores
// and the player-information popup. sitDown pushes a user through the view's refresh calls, and
// the tests then read the seat's nodes directly. The popup is driven by taps instead, because the
// same touch path also closes it, and the table double records the queries and voice replays that
// result.
class Head : public SeatFixture {
protected:
    std::string text(const engine::Node* parent, const char* name) {
        auto* field = ui::findChild<ui::Text>(parent, name);
        return field == nullptr ? "<none>" : field->getString();
    }
    engine::Node* popup(int index) { return seat(index).m_pPlayerInfoBg; }
    void openPopup(int index) {
        auto* head = ui::findChild<ui::Button>(seat(index).m_pHeadNode, "head_btn");
        ASSERT_NE(head, nullptr);
        harness.tap(head->convertToWorldSpace({50, 50}));
    }
    // Counts direct children only. getChildByName yields a single node, so a leftover second head
    // image would go unnoticed without this count.
    int clippings(const engine::Node* holder) {
        int found = 0;
        for (const engine::Node* child : holder->getChildren()) {
            found += child->getName() == "clipping" ? 1 : 0;
        }
        return found;
    }
};

TEST_F(Head, TheHeadShowsNameLocationAndOneRoundHeadImage) {
    sitDown(1,
            SeatUser(42, 1).named("张三").at("湖南-长沙").withHead("http://127.0.0.1:9/head/a/0"));
    ZKMJPlayer& view = seat(1);
    EXPECT_EQ(view.m_pNameTxt->getString(), "张三");
    EXPECT_EQ(text(view.m_pHeadNode, "textAddr"), "湖南-长沙");
    // sitDown has already run one refresh, so this is the second; a count of 1 after it rules out
    // a new clipping node per refresh.
    view.upPlayerInfo();
    ASSERT_EQ(clippings(view.m_pHeadNode), 1) << "refreshes reuse the head image";
    auto* clipping =
        dynamic_cast<engine::ClippingNode*>(view.m_pHeadNode->getChildByName("clipping"));
    ASSERT_NE(clipping, nullptr);
    EXPECT_EQ(clipping->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(clipping->getAlphaThreshold(), 0.5f);
    EXPECT_FALSE(clipping->isInverted());
    EXPECT_EQ(clipping->getPosition(), engine::Vec2(50, 50));
    auto* stencil = dynamic_cast<engine::Sprite*>(clipping->getStencil());
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->getPictureName(), "unknow_head.png");
    auto* head = ui::findChild<engine::Sprite>(clipping, "head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getContentSize(), stencil->getContentSize());

    view.initHeadInfo();
    EXPECT_EQ(clippings(view.m_pHeadNode), 0);
    view.upPlayerInfo();
    EXPECT_EQ(clippings(view.m_pHeadNode), 1) << "the next refresh makes a new one";

    // The view reads this flag through isReconnecting, so it has to be set before the refresh
    // below.
    table->reconnecting = true;
    IClientUserItem* item = view.getUserItem();
    ASSERT_NE(item, nullptr);
    // Overwrites the first byte of a two-byte GB2312 character in the item the view itself holds,
    // so a refresh that ignored the flag would visibly change the label.
    item->GetUserInfo()->szNickName[0] = 'Z';
    view.upPlayerInfo();
    EXPECT_EQ(view.m_pNameTxt->getString(), "张三") << "nothing changes while the room reconnects";
}

TEST_F(Head, TheDownloadedPictureFillsTheHeadImage) {
    peers::FakeWebServer web;
    ASSERT_TRUE(web.start());
    peers::FakeWebServer::Reply picture;
    picture.body = zktest::encodePng(132, 132, 0x3366CCFF);
    picture.contentType = "image/png";
    // The reply is registered under a path ending in 132 while the user's address ends in 0, so
    // the last segment must be rewritten on the way for this picture to be found.
    web.setReply("/head/a/132", picture);
    framework::WebRequestClient client;
    HeadImageDownloader* heads = HeadImageDownloader::getInstance();
    // Must come before sitDown, whose refresh is what asks for the picture.
    heads->setWebClient(&client);

    sitDown(2, SeatUser(77, 2).named("李四").withHead(web.baseAddress() + "/head/a/0"));
    // The loop ends when no download is left or after ten seconds. A timeout is not reported here;
    // it shows up as a wrong picture name further down.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heads->downloadsInFlight() > 0 && std::chrono::steady_clock::now() < end) {
        harness.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto* head =
        ui::findChild<engine::Sprite>(seat(2).m_pHeadNode->getChildByName("clipping"), "head");
    ASSERT_NE(head, nullptr);
    // The picture is named after the user id, 77 here, not after its address.
    EXPECT_EQ(head->getPictureName(), "head:77");
    EXPECT_EQ(head->getContentSize(), engine::Size(90, 90)) << "the picture takes the mask's size";
    // The downloader is a singleton that outlives this test, while the client is a local, so the
    // reset runs while the client still exists.
    heads->reset();
}

TEST_F(Head, ThePopupShowsPaddedIdsAndTheAddressThenAsksTheTableForFreshInformation) {
    // Ids are padded to at least six digits and never cut: 42 gains four zeros, 123456 fits
    // exactly and 1234567 keeps its seventh digit.
    const std::pair<uint32_t, const char*> ids[] = {
        {42, "ID：000042"}, {123456, "ID：123456"}, {1234567, "ID：1234567"}};
    for (const auto& [id, shown] : ids) {
        sitDown(1, SeatUser(id, 1)
                       .named("王五")
                       .withIp("10.0.0.7")
                       .withHead("http://127.0.0.1:9/head/b/0"));
        openPopup(1);
        EXPECT_EQ(text(popup(1), "textId"), shown);
    }
    EXPECT_TRUE(popup(1)->isVisible());
    EXPECT_EQ(text(popup(1), "textName"), "昵称：王五");
    EXPECT_EQ(text(popup(1), "textIp"), "IP:10.0.0.7");
    // One query for each of the three openings in the loop; sitting down alone asks for nothing.
    EXPECT_EQ(table->queries, 3);
    engine::Node* headBg = popup(1)->getChildByName("headBg");
    // Three users have used this popup by now, so a single clipping node means that each head
    // image replaced the one before it.
    ASSERT_EQ(clippings(headBg), 1);
    auto* head = ui::findChild<engine::Sprite>(headBg->getChildByName("clipping"), "head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getContentSize(), engine::Size(80, 80)) << "the holder less 20";
    auto* round = dynamic_cast<engine::ClippingNode*>(headBg->getChildByName("clipping"));
    ASSERT_NE(round, nullptr);
    auto* stencil = dynamic_cast<engine::Sprite*>(round->getStencil());
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->getPictureName(), "headMask.png");

    // The voice button replays this seat's chair's last message.
    auto* voice = ui::findChild<ui::Button>(popup(1), "btnVoice");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->isPressedZoomEnabled());
    harness.tap(voice->convertToWorldSpace({40, 22}));
    // Comparing the whole list checks two things at once: the tap caused exactly one replay, and
    // it was for chair 1.
    EXPECT_EQ(table->replayedChairs, std::vector<uint16_t>{1});
}

TEST_F(Head, ANewUserWithoutAHeadAddressShowsNoneOfThePreviousUsersPictureOrAddress) {
    sitDown(2,
            SeatUser(5, 2).named("甲").withIp("10.1.1.1").withHead("http://127.0.0.1:9/head/c/0"));
    openPopup(2);
    ASSERT_EQ(text(popup(2), "textIp"), "IP:10.1.1.1");
    harness.tap({640, 700});  // anywhere else closes it
    ASSERT_FALSE(popup(2)->isVisible());

    // The second user takes the seat with no clearing call in between, so the refresh itself must
    // drop the old picture. An IP is given on purpose: the empty line below then comes from the
    // missing head address, not from missing data.
    sitDown(2, SeatUser(6, 2).named("乙").withIp("10.2.2.2"));
    EXPECT_EQ(clippings(seat(2).m_pHeadNode), 0) << "no picture of the previous player";
    EXPECT_EQ(seat(2).m_pNameTxt->getString(), "乙");
    openPopup(2);
    EXPECT_EQ(text(popup(2), "textName"), "昵称：乙");
    EXPECT_EQ(text(popup(2), "textId"), "ID：000006");
    EXPECT_EQ(text(popup(2), "textIp"), "")
        << "without a head address the address line stays empty";
    EXPECT_EQ(clippings(popup(2)->getChildByName("headBg")), 0);
}

TEST_F(Head, ThePopupClosesOnATouchOutsideIt) {
    sitDown(0, SeatUser(3, 0).named("本家"));
    openPopup(0);
    ASSERT_TRUE(popup(0)->isVisible());
    // The popup's position is in the seat node's space, while taps are given in world coordinates.
    const engine::Vec2 inside = seat(0).m_pSeatNode->convertToWorldSpace(popup(0)->getPosition());
    harness.tap(inside);
    EXPECT_TRUE(popup(0)->isVisible()) << "a touch inside keeps it open";
    harness.tap({1100, 600});
    EXPECT_FALSE(popup(0)->isVisible());
    // Repeats the point that was inside the popup a moment ago, so a hit test that ignored
    // visibility would be caught.
    harness.tap(inside);
    EXPECT_FALSE(popup(0)->isVisible()) << "a touch while hidden does nothing";
}

TEST_F(Head, ScoresOfTheGameAndTheMatch) {
    sitDown(0, SeatUser(3, 0));
    ZKMJPlayer& view = local();
    const struct {
        std::function<void()> change;
        const char* score;
    } games[] = {{[&] { view.setScoreValue(-12); }, "胡息 -12"},
                 {[&] { view.reSetScore(); }, "胡息 0"},
                 {[&] { view.setScoreValue(8); }, "胡息 8"},
                 {[&] { view.setScore(5); }, "13"}};
    for (const auto& game : games) {
        game.change();
        EXPECT_EQ(view.m_pScoreTxt->getString(), game.score);
    }
    const struct {
        std::function<void()> change;
        // The label shows 2000 plus the given value, so -35 gives 1965. The following 0 gives 2000
        // again, which shows that values replace each other and do not add up. With 2147483647 the
        // sum would not fit in 32 bits, and the label stays at that maximum.
        const char* total;
    } matches[] = {{[&] { view.setTotalScore(-35); }, "1965"},
                   {[&] { view.setTotalScore(0); }, "2000"},
                   {[&] { view.setTotalScore(2147483647); }, "2147483647"},
                   {[&] { view.reSetTotalScore(); }, "2000"}};
    for (const auto& match : matches) {
        match.change();
        EXPECT_EQ(view.m_pTotalScoreTxt->getString(), match.total);
    }
}

TEST_F(Head, MarksOfBankerAndOwner) {
    sitDown(1, SeatUser(8, 1));
    ZKMJPlayer& view = seat(1);
    engine::Node* owner = view.m_pHeadNode->getChildByName("imgFangzhu");
    view.setBanker(true, 0);
    view.showFangzhu();
    EXPECT_TRUE(view.m_pBankerImg->isVisible());
    EXPECT_EQ(view.m_pBankerImg->getImageName(), "flag_zhuang.png");
    EXPECT_TRUE(owner->isVisible());
    // Both marks are visible at this point, so the checks below prove that the hiding calls work
    // and not merely that the marks started hidden.
    view.setBanker(false, 0);
    view.hideFangzhu();
    EXPECT_FALSE(view.m_pBankerImg->isVisible());
    EXPECT_FALSE(owner->isVisible());
}

TEST_F(Head, PersonalDataStaysOutOfTheLogAboveDebug) {
    // The level is set before the user sits down, because seating and opening the popup are the
    // steps whose log lines are examined.
    engine::setLogLevel(engine::LogLevel::Info);
    testing_support::LogCapture log;
    sitDown(1, SeatUser(424242, 1)
                   .named("赵六")
                   .withIp("10.9.8.7")
                   .at("秘密-地址")
                   .withHead("http://127.0.0.1:9/h/0"));
    openPopup(1);
    for (const std::string& line : log.lines()) {
        // Fragments are searched for, such as only the first part of the location, so a shortened
        // value in a log line is found too.
        for (const char* secret : {"10.9.8.7", "424242", "秘密", "127.0.0.1:9/h"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace seattest
