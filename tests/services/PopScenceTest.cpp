/*
 * Shows the pop-up panel in a headless scene and checks what the player sees and which functions
 * the buttons call. Each test attaches Asker nodes as targets, opens a panel, advances the harness
 * clock past the fade and taps widgets by name. The askers write calls and their own destruction
 * into one journal, so its order proves both who was called and how long a target lived. Player id
 * parsing is tested without a scene, and head images are fetched from a local web server in real
 * time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/WebRequest.h"
#include "platform/ui/Text.h"
#include "platform/ui/XmlLayout.h"
#include "services/PopScence.h"
#include "support/EngineHarness.h"
#include "peers/FakeWebServer.h"
#include "tests/platform/framework/ImageCoding.h"

namespace {

// A node whose member functions the confirm panel calls.
class Asker : public engine::Node {
public:
    // The journal is borrowed and must outlive the node, whose destructor still writes to it.
    static Asker* create(std::vector<std::string>& journal, const std::string& name) {
        Asker* asker = engine::createObject<Asker>();
        asker->journal_ = &journal;
        asker->name_ = name;
        return asker;
    }
    // The journal pointer is null until create() has set it, hence the check.
    ~Asker() override {
        if (journal_ != nullptr) {
            journal_->push_back(name_ + " gone");
        }
    }
    // Notes whether either argument was set, so a plain "lobby ok" also proves that the panel
    // passed null for both.
    void onOk(engine::Node* sender, const ui::WidgetData* data) {
        journal_->push_back(name_ + " ok" + (sender || data ? " with arguments" : ""));
    }
    void onCancel(engine::Node*, const ui::WidgetData*) { journal_->push_back(name_ + " cancel"); }

private:
    std::vector<std::string>* journal_ = nullptr;
    std::string name_;
};

// Converts a member pointer of Asker into one of its base class, which C++ allows only by an
// explicit cast. Calling the result is defined only on an object that really is an Asker, so pass
// it together with an Asker target.
ui::XmlButtonHandler handler(void (Asker::*member)(engine::Node*, const ui::WidgetData*)) {
    return static_cast<ui::XmlButtonHandler>(member);
}

class PopScenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<testing_support::EngineHarness>();
        engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
        ASSERT_TRUE(ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml"));
        pop = PopScence::getInstance();
        harness->scene()->addChild(pop, 1000);
    }
    // The harness goes first, while the journal still exists. Left to the destructor, the journal
    // would be destroyed before the harness, being declared after it, and dying askers would write
    // into a dead vector.
    void TearDown() override {
        harness.reset();
        PopScence::pInstance()->release();
    }

    engine::Node* widget(const char* name) const { return ui::XmlLayout::find(pop, name); }
    // Asks for visibility through the whole tree, so a button inside a hidden panel is not shown.
    // A name that isn't found also reads as not shown.
    bool shown(const char* name) const {
        engine::Node* node = widget(name);
        return node != nullptr && node->isVisibleInTree();
    }
    // A press as the player makes it: a tap in the middle of the button.
    void tap(const char* button) {
        engine::Node* node = widget(button);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(node, nullptr) << button;
        const engine::Size size = node->getContentSize();
        harness->tap(node->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    std::string text(const char* name) const {
        auto* label = ui::XmlLayout::find<ui::Text>(pop, name);
        return label ? label->getString() : "<none>";
    }

    std::unique_ptr<testing_support::EngineHarness> harness;
    PopScence* pop = nullptr;
    std::vector<std::string> journal;
};

// One function given means the one-button form: btnAccessOk1 is visible and the two-button part
// ACPlane2 is not. The press calls the function at once, before another frame runs.
TEST_F(PopScenceTest, AOneButtonConfirmCallsTheOkFunctionOnce) {
    Asker* asker = Asker::create(journal, "lobby");
    harness->scene()->addChild(asker);
    pop->showAccessPlane("解散房间？", asker, handler(&Asker::onOk));
    harness->advance(0.3);
    EXPECT_TRUE(shown("AccessPlane"));
    EXPECT_EQ(text("AccessTxt"), "解散房间？");
    EXPECT_TRUE(shown("btnAccessOk1"));
    EXPECT_FALSE(shown("ACPlane2"));

    tap("btnAccessOk1");
    EXPECT_EQ(journal, std::vector<std::string>{"lobby ok"});
    // A second press while the panel fades out calls nothing more.
    harness->frame();
    EXPECT_TRUE(shown("btnAccessOk1"));
    tap("btnAccessOk1");
    // Calls the button's function directly, so the guard against a second call is tested apart
    // from touch handling.
    pop->Button_PopAccess(nullptr, nullptr);
    harness->advance(0.3);
    EXPECT_EQ(journal, std::vector<std::string>{"lobby ok"});
    EXPECT_FALSE(shown("AccessPlane"));
    // A cancel of the one-button form only closes the panel.
    pop->showAccessPlane("again", asker, handler(&Asker::onOk));
    pop->Button_PopCancel(nullptr, nullptr);
    harness->advance(0.3);
    EXPECT_EQ(journal, std::vector<std::string>{"lobby ok"});
    EXPECT_FALSE(shown("AccessPlane"));
}

// The same question is asked twice and answered by a different button each time, so the second
// round also shows that a closed panel can be used again. Cancel comes first in the list and thus
// in the journal.
TEST_F(PopScenceTest, TwoButtonsCallTheirOwnFunctions) {
    Asker* asker = Asker::create(journal, "table");
    harness->scene()->addChild(asker);
    for (const char* button : {"btnAccessCancel", "btnAccessOk2"}) {
        pop->showAccessPlane("离开房间？", asker, handler(&Asker::onOk), handler(&Asker::onCancel));
        harness->advance(0.3);
        EXPECT_TRUE(shown("btnAccessOk2"));
        EXPECT_TRUE(shown("btnAccessCancel"));
        EXPECT_FALSE(shown("ACPlane1"));
        tap(button);
        harness->advance(0.3);
        EXPECT_FALSE(shown("AccessPlane"));
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"table cancel", "table ok"}));
}

// The second question arrives before the first is answered. It has no cancel function, so the
// panel must also change from two buttons to one, and the first target hears nothing.
TEST_F(PopScenceTest, ANewConfirmReplacesTheTargetAndTheFunctions) {
    Asker* first = Asker::create(journal, "first");
    Asker* second = Asker::create(journal, "second");
    harness->scene()->addChild(first);
    harness->scene()->addChild(second);
    pop->showAccessPlane("one", first, handler(&Asker::onOk), handler(&Asker::onCancel));
    pop->showAccessPlane("two", second, handler(&Asker::onOk));
    harness->advance(0.3);
    EXPECT_EQ(text("AccessTxt"), "two");
    tap("btnAccessOk1");
    EXPECT_EQ(journal, std::vector<std::string>{"second ok"});
}

TEST_F(PopScenceTest, ATargetThatLeavesItsSceneIsHeldUntilThePress) {
    Asker* asker = Asker::create(journal, "private room");
    harness->scene()->addChild(asker);
    pop->showAccessPlane("解散？", asker, handler(&Asker::onOk));
    asker->removeFromParent();  // its scene is rebuilt meanwhile
    harness->advance(0.3);
    // An empty journal means no "private room gone" yet: the panel itself keeps the target alive
    // after the scene has let go of it.
    EXPECT_TRUE(journal.empty());
    tap("btnAccessOk1");
    // The hold ends with the answer, and by the end of this frame the node is destroyed, after its
    // function has run.
    harness->frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"private room ok", "private room gone"}));
}

TEST_F(PopScenceTest, EachShowHidesTheOtherPanel) {
    pop->showIPInfo("张三", "1002", "10.0.0.7", "");
    harness->advance(0.3);
    EXPECT_TRUE(shown("PlayerInfoPlane"));
    EXPECT_EQ(text("PopName"), "张三");
    EXPECT_EQ(text("PopID"), "1002");
    EXPECT_EQ(text("PopIP"), "10.0.0.7");
    pop->showAccessPlane("confirm", nullptr, nullptr);
    harness->advance(0.3);
    EXPECT_FALSE(shown("PlayerInfoPlane"));
    EXPECT_TRUE(shown("AccessPlane"));
    tap("btnAccessOk1");  // no target: only closes
    // No time passes between this call and the checks, so the confirm panel must vanish at once,
    // even in the middle of its fade. HideAll() below is held to the same.
    pop->showIPInfo("李四", "1003", "", "");
    EXPECT_FALSE(shown("AccessPlane"));
    EXPECT_TRUE(shown("PlayerInfoPlane"));
    pop->HideAll();
    EXPECT_FALSE(shown("PlayerInfoPlane"));
}

// Blanks around the number and leading zeros are accepted, but any other character makes the whole
// text 0: "12a" is not read as 12. The largest 32-bit value is kept, and one more gives 0 instead
// of wrapping or stopping at the limit. A result of 0 therefore also stands for unreadable text.
TEST(PopPlayerId, TheIdTextIsReadAsADecimalNumber) {
    const struct {
        const char* text;
        uint32_t id;
    } cases[] = {{"000123", 123},  {"  42 ", 42}, {"1002", 1002},
                 {"", 0},          {"abc", 0},    {"12a", 0},
                 {"-5", 0},        {"1 2", 0},    {"4294967295", 4294967295u},
                 {"4294967296", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(popPlayerIdOf(c.text), c.id) << '"' << c.text << '"';
    }
}

TEST_F(PopScenceTest, TheHeadImageIsCachedUnderThePlayersId) {
    peers::FakeWebServer web;
    ASSERT_TRUE(web.start());
    peers::FakeWebServer::Reply picture;
    picture.body = zktest::encodePng(132, 132, 0xFF0000FF);
    picture.contentType = "image/png";
    // The pictures are served under /132 while the panel is given addresses ending in /0, so they
    // are found only if the last part is replaced before the request.
    web.setReply("/head/a/132", picture);
    web.setReply("/head/b/132", picture);
    framework::WebRequestClient client;
    HeadImageDownloader* heads = HeadImageDownloader::getInstance();
    heads->setWebClient(&client);
    // Downloads run in real time, which the harness clock can't speed up. This keeps drawing
    // frames until none is in flight, gives up after ten seconds, and returns whether all
    // finished.
    auto settle = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (heads->downloadsInFlight() > 0 && std::chrono::steady_clock::now() < end) {
            harness->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return heads->downloadsInFlight() == 0;
    };

    pop->showIPInfo("张三", "000123", "10.0.0.7", web.baseAddress() + "/head/a/0");
    ASSERT_TRUE(settle());
    ASSERT_NE(heads->cachedImage(123), nullptr);
    auto* head = ui::XmlLayout::find<engine::Sprite>(pop, "HeadImagic");
    ASSERT_NE(head, nullptr);
    EXPECT_FLOAT_EQ(head->getContentSize().width, 132.0f);  // the widget's own size

    // An id text that is not a number is read as 0, so this picture is cached under 0.
    pop->showIPInfo("李四", "not a number", "", web.baseAddress() + "/head/b/0");
    ASSERT_TRUE(settle());
    EXPECT_NE(heads->cachedImage(0), nullptr);
    // The downloader is shared beyond this test but was given a client from this stack, so it is
    // reset while that client still exists.
    heads->reset();
}

}  // namespace
