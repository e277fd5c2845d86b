/*
 * Runs the head picture downloader against a real local web server, with the engine's frames
 * driven by hand. A test registers replies, calls loadHeadImage for a sprite and a user id, then
 * runs frames until no download is in flight and looks at the sprite, the cache and the requests
 * the server saw. Addresses ending in /0 are requested with /132, which is why the replies are
 * registered under that path. The downloader is a single shared instance, so the fixture gives it
 * a client before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/ImageCoding.h"
#include "support/EngineHarness.h"
#include "peers/FakeWebServer.h"

namespace {

using framework::WebImageFrame;
using peers::FakeWebServer;

// The content type says PNG whatever the bytes are. The JPEG and the HTML replies go out under it
// too, so whether a load succeeds is decided by the bytes and not by this label.
FakeWebServer::Reply picture(const std::string& bytes, double delay = 0) {
    FakeWebServer::Reply reply;
    reply.body = bytes;
    reply.contentType = "image/png";
    reply.delaySeconds = delay;
    return reply;
}

// Packs the top left pixel as 0xRRGGBBAA, the same form encodePng takes, so the two can be
// compared directly. The first byte is widened before the shift because 0xFF << 24 does not fit a
// signed int.
std::uint32_t firstPixel(const WebImageFrame* frame) {
    const auto& rgba = frame->getImage().rgba;
    return (std::uint32_t(rgba[0]) << 24) | (rgba[1] << 16) | (rgba[2] << 8) | rgba[3];
}

// Holds the server, the engine and the web client for one test. The downloader outlives them and
// keeps working with the client it was given, so TearDown resets it before the members are
// destroyed. The reset also matters because the tests use the same user ids again, such as 1, 2
// and 7.
class HeadImageDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        downloader->setWebClient(&client);
        server.setReply("/head/red/132", picture(zktest::encodePng(132, 132, 0xFF0000FF)));
        server.setReply("/head/blue/132", picture(zktest::encodePng(132, 132, 0x0000FFFF)));
        server.setReply("/head/green.jpg", picture(zktest::encodeJpeg(64, 64, 0x00FF00)));
    }
    void TearDown() override { downloader->reset(); }

    // A seat's head sprite: a placeholder picture sized by the seat.
    engine::Sprite* headSprite(float side = 80.0f) {
        // The placeholder picture is 100 by 100 while the sprite is set to another size, so a
        // check for 80 can't pass by taking over the picture's own size.
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(
            engine::SpriteFrame::create("unknow_head.png", {100, 100}));
        sprite->setContentSize({side, side});
        engine.scene()->addChild(sprite);
        return sprite;
    }

    // Runs frames until `done` holds; the web answers come in real time.
    bool runUntil(const std::function<bool()>& done) {
        // The limit is wall-clock time, not a number of frames, because the answers come over real
        // sockets. It turns a lost answer into a failed assertion instead of a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            engine.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // True says that the downloads have ended, not that they succeeded; a failed one leaves the
    // count as well. The tests check the result separately.
    bool settled() {
        return runUntil([&] { return downloader->downloadsInFlight() == 0; });
    }

    FakeWebServer server;
    testing_support::EngineHarness engine;
    framework::WebRequestClient client;
    HeadImageDownloader* downloader = HeadImageDownloader::getInstance();
};

TEST_F(HeadImageDownloaderTest, PictureTakesTheSpriteSizeAndIsCachedPerUser) {
    engine::Sprite* sprite = headSprite(80);
    downloader->loadHeadImage(sprite, server.baseAddress() + "/head/red/0", 7, true);
    EXPECT_EQ(sprite->getPictureName(), "unknow_head.png");  // not before it arrives
    ASSERT_TRUE(settled());

    EXPECT_EQ(server.requests().at(0).path, "/head/red/132");
    EXPECT_EQ(sprite->getPictureName(), "head:7");
    EXPECT_FLOAT_EQ(sprite->getContentSize().width, 80.0f);
    EXPECT_FLOAT_EQ(sprite->getContentSize().height, 80.0f);
    auto* frame = dynamic_cast<WebImageFrame*>(sprite->getSpriteFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getImage().width, 132);
    EXPECT_EQ(firstPixel(frame), 0xFF0000FFu);
    // Compares pointers: the cache holds the very frame object the sprite shows, not a second
    // decoded copy.
    EXPECT_EQ(downloader->cachedImage(7), frame);

    // Another sprite of the same user gets the cached picture at once, without a request.
    engine::Sprite* popup = headSprite(120);
    downloader->loadHeadImage(popup, server.baseAddress() + "/head/red/0", 7, true);
    // Checked without running a frame in between, so a cached picture has to be set inside the
    // loadHeadImage call itself.
    EXPECT_EQ(popup->getSpriteFrame(), frame);
    EXPECT_FLOAT_EQ(popup->getContentSize().width, 120.0f);
    EXPECT_EQ(server.requests().size(), 1u);

    // A new address for the user is fetched anew.
    downloader->loadHeadImage(popup, server.baseAddress() + "/head/green.jpg", 7, true);
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requests().size(), 2u);
    auto* green = dynamic_cast<WebImageFrame*>(popup->getSpriteFrame());
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->getImage().width, 64);
    EXPECT_EQ(downloader->cachedImage(7), green);
    EXPECT_EQ(sprite->getSpriteFrame(), frame);  // what is shown stays until loaded again
}

TEST_F(HeadImageDownloaderTest, WithoutKeepSizeOrSizeTheSpriteTakesThePictureSize) {
    // Two ways to the same result: the first sprite has a size but is loaded with the keep flag
    // false, the second is loaded with the flag true but has no size of its own to keep. Both end
    // up 132 wide, like the picture.
    engine::Sprite* free = headSprite(80);
    engine::Sprite* empty = engine::Sprite::create();
    engine.scene()->addChild(empty);
    downloader->loadHeadImage(free, server.baseAddress() + "/head/red/0", 1, false);
    downloader->loadHeadImage(empty, server.baseAddress() + "/head/blue/0", 2, true);
    ASSERT_TRUE(settled());
    EXPECT_FLOAT_EQ(free->getContentSize().width, 132.0f);
    EXPECT_FLOAT_EQ(empty->getContentSize().width, 132.0f);
    EXPECT_EQ(empty->getPictureName(), "head:2");
}

TEST_F(HeadImageDownloaderTest, FailedDownloadLeavesTheSpriteAsItWas) {
    // The four failures differ in where they strike: a path without a reply, a connection dropped
    // by the server, a whole answer that is no picture, and a PNG cut after 60 bytes.
    FakeWebServer::Reply dropped = picture(zktest::encodePng(132, 132, 0xFF0000FF));
    dropped.dropConnection = true;
    server.setReply("/head/dropped/132", dropped);
    server.setReply("/head/html/132", picture("<html>moved</html>"));
    server.setReply("/head/cut/132",
                    picture(zktest::encodePng(132, 132, 0x123456FF).substr(0, 60)));

    const char* paths[] = {"/head/missing/0", "/head/dropped/0", "/head/html/0", "/head/cut/0"};
    // Raised before each load, so the paths use users 101 to 104 and no load can meet a cache
    // entry of an earlier one.
    std::uint32_t user = 100;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        engine::Sprite* sprite = headSprite(80);
        engine::SpriteFrame* before = sprite->getSpriteFrame();
        downloader->loadHeadImage(sprite, server.baseAddress() + path, ++user, true);
        ASSERT_TRUE(settled());
        EXPECT_EQ(sprite->getSpriteFrame(), before);
        EXPECT_FLOAT_EQ(sprite->getContentSize().width, 80.0f);
        EXPECT_EQ(downloader->cachedImage(user), nullptr);
    }
    // One request for each of the four paths: a failed download is not tried again by itself.
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(HeadImageDownloaderTest, SpriteGoneBeforeTheAnswerIsNotTouched) {
    server.setReply("/head/slow/132", picture(zktest::encodePng(132, 132, 0x00FF00FF), 0.2));
    // Counted before the sprite exists. If the sprite leaked, the final count would be two above
    // this one instead of one.
    const std::size_t liveBefore = engine::Ref::liveObjects();
    {
        engine::Sprite* sprite = headSprite(80);
        downloader->loadHeadImage(sprite, server.baseAddress() + "/head/slow/0", 9, true);
        sprite->removeFromParent();  // the seat's screen closes
    }
    engine.frame();
    ASSERT_TRUE(settled());
    engine.frame();
    // The picture is cached for the next time; the sprite itself is freed, never shown on.
    EXPECT_NE(downloader->cachedImage(9), nullptr);
    EXPECT_EQ(engine::Ref::liveObjects(), liveBefore + 1);  // only the cached picture
}

TEST_F(HeadImageDownloaderTest, LatestLoadOfASpriteWinsAndSameUserSharesOneDownload) {
    // The delay makes the order certain enough to test: the picture of user 2 arrives first, and
    // the answer for user 1 comes about 0.3 seconds later, when the seat no longer waits for it.
    // The popup still does and must get it.
    server.setReply("/head/slow/132", picture(zktest::encodePng(132, 132, 0x00FF00FF), 0.3));
    engine::Sprite* seat = headSprite(80);
    engine::Sprite* popup = headSprite(80);
    // The seat first shows player A (slow answer), then the seat passes to player B.
    downloader->loadHeadImage(seat, server.baseAddress() + "/head/slow/0", 1, true);
    downloader->loadHeadImage(popup, server.baseAddress() + "/head/slow/0", 1, true);
    downloader->loadHeadImage(seat, server.baseAddress() + "/head/blue/0", 2, true);
    ASSERT_TRUE(settled());

    EXPECT_EQ(seat->getPictureName(), "head:2");
    EXPECT_EQ(popup->getPictureName(), "head:1");
    EXPECT_EQ(server.requestsTo("/head/slow/132").size(), 1u);
}

// The rewrite applies when the last path segment is exactly 0. An address ending in /10 also ends
// in the digit 0 but stays as it is, and so does a 0 segment in the middle of the path.
TEST(HeadImageAddressTest, OriginalSizeSuffixAsksFor132) {
    struct Case {
        const char* address;
        const char* sized;
    };
    const Case cases[] = {
        {"https://img.test/mmopen/abc/0", "https://img.test/mmopen/abc/132"},
        {"https://img.test/mmopen/abc/132", "https://img.test/mmopen/abc/132"},
        {"https://img.test/mmopen/abc/96", "https://img.test/mmopen/abc/96"},
        {"https://img.test/mmopen/abc/10", "https://img.test/mmopen/abc/10"},
        {"https://img.test/0/abc", "https://img.test/0/abc"},
        {"/0", "/132"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeadImageDownloader::sizedAddress(c.address), c.sized) << c.address;
    }
}

}  // namespace
