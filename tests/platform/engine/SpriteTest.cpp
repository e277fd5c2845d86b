/*
 * Checks how pictures get their size, name and caption, whether they come from a JSON sheet of
 * frames or straight from a PNG or JPEG file, and how animations swap them on a sprite. The
 * fixture writes tiny hand-built files into a temporary folder and adds it to the resource search
 * path, so sheets and pictures are found by relative name. The image files hold just headers and
 * chunks, no pixels, because size and caption are all that is read back. Tests that use sheet
 * frames must first register the sheet with the shared frame cache; tests about timing drive a
 * simulated clock through the harness.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/engine/Actions.h"
#include "platform/engine/ImageFiles.h"
#include "platform/engine/Animation.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "support/EngineHarness.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Builds the first 29 bytes of a PNG: the 8-byte signature, the IHDR length and type, then 13
// bytes of header data. Width and height are written highest byte first, as PNG stores them, so
// 200 becomes 00 00 00 C8.
std::string pngHeader(uint32_t width, uint32_t height) {
    // The explicit length of 16 is needed because the literal contains zero bytes; without it the
    // string would end at the first one.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    bytes.append("\x08\x06\0\0\0", 5);
    return bytes;
}

// A PNG with a chunk before the picture data, as the stand-in pictures carry their caption.
std::string pngWithChunk(uint32_t width, uint32_t height, const std::string& type,
                         const std::string& data) {
    // The header gives 29 bytes and the blank CRC brings it to 33, so the length of the added
    // chunk occupies offsets 33 to 36 and its type starts at 37. The caption test relies on these
    // offsets.
    std::string bytes = pngHeader(width, height);
    bytes.append(4, '\0');  // the IHDR CRC is not checked here
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((data.size() >> shift) & 0xFF));
    }
    bytes += type + data + std::string(4, '\0');
    // A zero-length IEND chunk closes the file: four bytes of length, four of type and four of
    // CRC.
    return bytes + std::string("\0\0\0\0IEND\0\0\0\0", 12);
}

// Builds a JPEG up to its frame header: the start marker, a 16-byte APP0 segment, then SOF0 with a
// declared length of 17. That length counts its own two bytes, one of precision, four of size and
// ten describing three components.
std::string jpegHeader(uint16_t width, uint16_t height) {
    std::string bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
    bytes.append("\xFF\xC0\x00\x11\x08", 5);
    // JPEG stores the height before the width, the reverse of PNG. A reader that mixed them up
    // would report 720x1280 for the 1280x720 picture.
    bytes.push_back(static_cast<char>(height >> 8));
    bytes.push_back(static_cast<char>(height & 0xFF));
    bytes.push_back(static_cast<char>(width >> 8));
    bytes.push_back(static_cast<char>(width & 0xFF));
    bytes.append("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return bytes;
}

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = fs::temp_directory_path() / ("zk_sprite_test_" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "kv_game_res");
        // Three of these four entries are usable. The entry for broken.png has a text as its width
        // and no height, so it must be skipped without spoiling the rest of the sheet.
        write("kv_game_res/card.json",
              R"({"frames": [{"name": "s_card1.png", "width": 46, "height": 66},
                             {"name": "s_card2.png", "width": 46, "height": 66},
                             {"name": "broken.png", "width": "wide"},
                             {"name": "b_card1.png", "width": 60, "height": 90}]})");
        // Repeats s_card1.png with a 1x1 size, so a test can tell which of two registrations won.
        write("ui1.json", R"({"frames": [{"name": "btn_out.png", "width": 120, "height": 50},
                                        {"name": "s_card1.png", "width": 1, "height": 1}]})");
        write("notasheet.json", R"(["s_card1.png"])");
        write("kv_game_res/hu.png", pngHeader(200, 120));
        write("loading_bg.jpg", jpegHeader(1280, 720));
        write("fake.png", "not a picture");
        // An iTXt chunk starts with its keyword and a zero, then two bytes for compression and two
        // empty texts that are each just a zero. That makes 7 + 5 = 12 bytes before the caption
        // text itself.
        const std::string caption("Caption\0\0\0\0\0", 12);
        write("kv_game_res/peng.png", pngWithChunk(180, 80, "iTXt", caption + "碰"));
        write("kv_game_res/other.png", pngWithChunk(180, 80, "iTXt", std::string("Title\0\0\0\0\0", 10) + "x"));
        write("kv_game_res/frame1.png", pngHeader(40, 40));
        write("kv_game_res/frame2.png", pngHeader(50, 60));
        write("marks.json", R"({"frames": [{"name": "flag_zhuang.png", "width": 28, "height": 28,
                                             "caption": "庄"},
                                            {"name": "plain.png", "width": 8, "height": 8, "caption": 3}]})");
        ResourceFiles::getInstance()->addSearchPath(folder_.string(), true);
    }
    void TearDown() override { fs::remove_all(folder_); }

    void write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the \r\n inside the PNG signature as it is. The temporary stream
        // closes at the end of the statement, so the bytes are on disk before anything reads them.
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    SpriteFrameCache& frames() { return *SpriteFrameCache::getInstance(); }

    fs::path folder_;
    testing_support::EngineHarness engine_;
};

TEST_F(SpriteTest, SheetsRegisterOnceAndFramesAreFetchedByName) {
    testing_support::LogCapture log;
    // The sheet is asked for as .plist while the folder holds card.json. The cache looks for the
    // .json name and records the sheet under it, as the later checks on the sheet name show.
    EXPECT_TRUE(frames().addSpriteFramesWithFile("kv_game_res/card.plist"));
    EXPECT_TRUE(log.contains("skipped an entry without name, width and height"));
    EXPECT_EQ(frames().frameCount(), 3u);
    EXPECT_TRUE(frames().isSheetLoaded("kv_game_res/card.json"));
    // Loading a sheet a second time still reports success, but the count stays at 3.
    EXPECT_TRUE(frames().addSpriteFramesWithFile("kv_game_res/card.plist"));
    EXPECT_EQ(frames().frameCount(), 3u);

    // A frame name already known keeps its first registration.
    EXPECT_TRUE(frames().addSpriteFramesWithFile("ui1.plist"));
    SpriteFrame* card = frames().getSpriteFrameByName("s_card1.png");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getOriginalSize(), Size(46, 66));
    EXPECT_EQ(card->getSheet(), "kv_game_res/card.json");

    EXPECT_EQ(frames().getSpriteFrameByName("s_card99.png"), nullptr);
    EXPECT_TRUE(log.contains("no frame \"s_card99.png\""));
}

TEST_F(SpriteTest, AMissingOrMalformedSheetRegistersNothing) {
    testing_support::LogCapture log;
    EXPECT_FALSE(frames().addSpriteFramesWithFile("ui3.plist"));
    EXPECT_TRUE(log.contains("no sheet \"ui3.json\""));
    // This file exists and is valid JSON, but its top level is an array instead of an object with
    // frames. It must not be marked as loaded either.
    EXPECT_FALSE(frames().addSpriteFramesWithFile("notasheet.json"));
    EXPECT_FALSE(frames().isSheetLoaded("notasheet.json"));
    EXPECT_EQ(frames().frameCount(), 0u);
}

TEST_F(SpriteTest, SpritesTakeTheSizeOfTheirPicture) {
    frames().addSpriteFramesWithFile("kv_game_res/card.plist");
    Sprite* card = Sprite::createWithSpriteFrameName("b_card1.png");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getContentSize(), Size(60, 90));
    EXPECT_EQ(card->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(card->isSheetFrame());

    Sprite* png = Sprite::create("kv_game_res/hu.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->getContentSize(), Size(200, 120));
    EXPECT_FALSE(png->isSheetFrame());
    EXPECT_EQ(png->getPictureName(), "kv_game_res/hu.png");

    Sprite* jpeg = Sprite::create("loading_bg.jpg");
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->getContentSize(), Size(1280, 720));

    // Markers without a length (TEM, a restart) before the frame header are stepped over.
    const std::string header = jpegHeader(640, 360);
    // The four extra bytes go right after the two-byte start marker. A reader that expected a
    // length after TEM would take FF D3 as 65491 and jump far past the end of this small file.
    write("marked.jpg", header.substr(0, 2) + std::string("\xFF\x01\xFF\xD3", 4) + header.substr(2));
    Sprite* marked = Sprite::create("marked.jpg");
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->getContentSize(), Size(640, 360));
}

TEST_F(SpriteTest, MissingPicturesGiveNoneAndAMissedChangeKeepsThePicture) {
    testing_support::LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("s_card1.png"), nullptr) << "no sheet registered yet";
    EXPECT_EQ(Sprite::create("kv_game_res/missing.png"), nullptr);
    // The file is there, so this failure comes from its content and not from the lookup.
    EXPECT_EQ(Sprite::create("fake.png"), nullptr);
    EXPECT_TRUE(log.contains("\"fake.png\" is not a PNG or JPEG picture"));

    frames().addSpriteFramesWithFile("kv_game_res/card.plist");
    Sprite* card = Sprite::createWithSpriteFrameName("s_card1.png");
    ASSERT_NE(card, nullptr);
    // A failed change reports false and leaves the old picture in place; a successful one also
    // updates the content size.
    EXPECT_FALSE(card->setSpriteFrame("nothing.png"));
    EXPECT_EQ(card->getPictureName(), "s_card1.png");
    EXPECT_TRUE(card->setSpriteFrame("b_card1.png"));
    EXPECT_EQ(card->getContentSize(), Size(60, 90));
}

TEST_F(SpriteTest, PicturesCarryTheCaptionOfTheirSheetEntryOrTheirFile) {
    frames().addSpriteFramesWithFile("marks.json");
    EXPECT_EQ(frames().getSpriteFrameByName("flag_zhuang.png")->getCaption(), "庄");
    // The caption in the sheet is the number 3. The frame still registers, and its caption reads
    // as empty.
    EXPECT_EQ(frames().getSpriteFrameByName("plain.png")->getCaption(), "") << "a caption is a text";

    ASSERT_NE(Sprite::create("kv_game_res/peng.png"), nullptr);
    EXPECT_EQ(ImageFiles::instance().captionOf("kv_game_res/peng.png"), "碰");
    ASSERT_NE(Sprite::create("kv_game_res/other.png"), nullptr);
    EXPECT_EQ(ImageFiles::instance().captionOf("kv_game_res/other.png"), "") << "another keyword";
    EXPECT_EQ(ImageFiles::instance().captionOf("kv_game_res/hu.png"), "");

    // A chunk that claims more bytes than the file holds ends the search.
    std::string cut = pngWithChunk(10, 10, "iTXt", std::string("Caption\0\0\0\0\0", 12) + "x");
    // Offset 36 is the lowest byte of the chunk length. It changes from 13 to 127, while only 29
    // bytes follow the chunk type, so the reader has to stop instead of reading past the end.
    cut[36] = '\x7F';
    EXPECT_EQ(imageCaptionFromPng(cut), "");
    // Four bytes are not even a whole signature, so the reader must cope with input shorter than
    // any header.
    EXPECT_EQ(imageCaptionFromPng("\x89PNG"), "");
}

TEST_F(SpriteTest, AnimationFramesComeStraightFromImageFiles) {
    Animation* animation = Animation::create();
    EXPECT_TRUE(animation->addSpriteFrameWithFile("kv_game_res/frame1.png"));
    EXPECT_TRUE(animation->addSpriteFrameWithFile("kv_game_res/frame2.png"));
    testing_support::LogCapture log;
    EXPECT_FALSE(animation->addSpriteFrameWithFile("kv_game_res/none.png"));
    EXPECT_FALSE(animation->addSpriteFrameWithFile("fake.png"));
    ASSERT_EQ(animation->getFrames().size(), 2u);
    animation->setDelayPerUnit(0.5f);
    Sprite* sprite = Sprite::create();
    engine_.scene()->addChild(sprite);
    sprite->runAction(Animate::create(animation));
    // With 0.5 seconds per picture, 0.25 falls within the first one and 0.75, after the next
    // advance, within the second.
    engine_.advance(0.25);
    EXPECT_EQ(sprite->getPictureName(), "kv_game_res/frame1.png");
    EXPECT_EQ(sprite->getContentSize(), Size(40, 40));
    EXPECT_FALSE(sprite->isSheetFrame());
    engine_.advance(0.5);
    EXPECT_EQ(sprite->getPictureName(), "kv_game_res/frame2.png");
    EXPECT_EQ(sprite->getContentSize(), Size(50, 60));
}

TEST_F(SpriteTest, FlipsTintAndOpacityShowInTheDump) {
    frames().addSpriteFramesWithFile("kv_game_res/card.plist");
    Sprite* card = Sprite::createWithSpriteFrameName("s_card2.png");
    card->setName("card");
    card->setFlippedX(true);
    card->setColor({125, 125, 125});
    card->setOpacity(100);
    card->setPosition(100, 50);
    engine_.scene()->addChild(card);
    EXPECT_EQ(testing_support::dumpTree(card),
              "Sprite \"card\" pos=(100,50) size=(46,66) anchor=(0.5,0.5) opacity=100 color=(125,125,125) "
              "frame=\"s_card2.png\" flipX\n");
    // The sprite is centred on its position: 100 - 46/2 = 77 and 50 - 66/2 = 17.
    EXPECT_EQ(card->getBoundingBox(), Rect(77, 17, 46, 66)) << "a flip does not move the sprite";
}

TEST_F(SpriteTest, AnimationsAreCachedByNameAndPlayFrameByFrameOnTheClock) {
    frames().addSpriteFramesWithFile("kv_game_res/card.plist");
    Animation* made = Animation::create();
    for (const char* name : {"s_card1.png", "s_card2.png", "b_card1.png"}) {
        EXPECT_TRUE(made->addSpriteFrameWithName(name));
    }
    made->setDelayPerUnit(0.1f);
    made->setLoops(2);
    AnimationCache::getInstance()->addAnimation(made, "deal");
    // Running one frame empties the release pool, so from here on the animation lives only through
    // the reference the cache holds.
    engine_.frame();

    Animation* animation = AnimationCache::getInstance()->getAnimation("deal");
    ASSERT_EQ(animation, made) << "the cache keeps the animation past the frame it was made in";
    Sprite* sprite = Sprite::create("kv_game_res/hu.png");
    engine_.scene()->addChild(sprite);
    sprite->runAction(Animate::create(animation));
    // Three pictures of 0.1 seconds, played twice, last 0.6 seconds or 36 frames, six for each
    // picture. The change comes exactly on frames 6 and 12, the second loop starts on 18, and at
    // 36 the action ends with the last picture still showing.
    const struct {
        int frame;
        const char* picture;
    } expected[] = {{1, "s_card1.png"}, {5, "s_card1.png"}, {6, "s_card2.png"}, {12, "b_card1.png"},
                    {18, "s_card1.png"}, {35, "b_card1.png"}, {36, "b_card1.png"}};
    int at = 0;
    for (const auto& step : expected) {
        // The table counts frames from the start, so just the difference is run; its rows must
        // stay in ascending order.
        engine_.frames(step.frame - at);
        at = step.frame;
        EXPECT_EQ(sprite->getPictureName(), step.picture) << "frame " << at;
    }
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(SpriteTest, AnAnimationThatRestoresItsFrameEndsOnTheFirstPicture) {
    frames().addSpriteFramesWithFile("kv_game_res/card.plist");
    Animation* animation = Animation::create({frames().getSpriteFrameByName("s_card2.png")}, 0.5f);
    animation->setRestoreOriginalFrame(true);
    Sprite* sprite = Sprite::createWithSpriteFrameName("s_card1.png");
    engine_.scene()->addChild(sprite);
    sprite->runAction(Sequence::create({Animate::create(animation), Hide::create()}));
    engine_.advance(0.25);
    EXPECT_EQ(sprite->getPictureName(), "s_card2.png");
    // This brings the clock to exactly 0.5 seconds. The animation ends, puts back the picture the
    // sprite had before, and the sequence goes on to Hide within the same step.
    engine_.advance(0.25);
    EXPECT_EQ(sprite->getPictureName(), "s_card1.png");
    EXPECT_FALSE(sprite->isVisible());

    testing_support::LogCapture log;
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("none"), nullptr);
    // An animation without frames gives no action at all, so callers have to expect null here.
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
    EXPECT_TRUE(log.contains("no animation \"none\""));
}

}  // namespace
