/*
 * Builds widget trees from XML documents under a host node and checks the result by looking
 * widgets up by name, tapping them and advancing a virtual clock. Inline documents pin down single
 * rules: callback binding, search order, geometry, skins, entry and exit actions, and the handling
 * of broken input. The last case loads the shipped layouts and checks the names and button actions
 * it expects in them. Skins live in a process-wide registry, so they are loaded before the
 * document that names them and cleared after each case. Log captures are opened just before the
 * calls whose messages matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "platform/ui/XmlLayout.h"

namespace {

using ui::XmlLayout;
using ui_test::must;
using ui_test::UiFixture;

// Adds an empty host node on the running scene to the ui fixture, so that built widgets are live
// and can receive taps and run actions.
class XmlLayoutTest : public UiFixture {
protected:
    void SetUp() override {
        // The base has to run first: it creates the engine whose scene takes the host.
        UiFixture::SetUp();
        host = engine::Node::create();
        engine->scene()->addChild(host);
    }
    void TearDown() override {
        // The skin registry outlives the engine and the fixture; skins left in it would reach the
        // layouts of later cases.
        ui::WidgetSkins::shared().clear();
        UiFixture::TearDown();
    }

    engine::Node* host = nullptr;
};

// A node class with XML button callbacks, as a panel of the app has them.
class KeyPad : public engine::Node {
public:
    // Records "none" for missing data, which keeps a call without data apart from a button that
    // has data but no Idex; the latter records an empty string.
    void onKey(engine::Node* sender, const ui::WidgetData* data) {
        senders.push_back(sender);
        keys.push_back(data != nullptr ? data->value("Idex") : "none");
    }
    std::vector<engine::Node*> senders;
    std::vector<std::string> keys;
};

// The taps in the cases below aim at the button positions given here, (100,100), (300,100) and
// (500,100). Idex and Pop are free attributes that reach the callback as the widget's data.
constexpr const char* kPad = R"(<WidgetLayout>
  <Panel name="JoinRoomPlane" width="600" height="400">
    <Text name="JoinTxt0" x="50" y="350"/>
    <Button name="key1" normal="test_btn.png" x="100" y="100" action="Button_JoinNum" Idex="1" Pop="1"/>
    <Button name="key2" normal="test_btn.png" x="300" y="100" action="Button_JoinNum" Idex="2"/>
    <Button name="del" normal="test_btn.png" x="500" y="100" action="Button_JoinNumDel"/>
  </Panel>
</WidgetLayout>)";

TEST_F(XmlLayoutTest, NamedCallbacksReceiveTheSenderAndItsKeyValueData) {
    ASSERT_TRUE(XmlLayout::buildDocument(host, kPad, "pad"));
    // The bound buttons call this object, so it has to live until the last tap.
    KeyPad pad;
    // The result is the number of buttons whose action has this name: key1 and key2 match, del
    // does not. A name without any button gives 0.
    EXPECT_EQ(XmlLayout::bindButton(host, "Button_JoinNum", &pad, &KeyPad::onKey), 2);
    EXPECT_EQ(XmlLayout::bindButton(host, "Button_Nothing", &pad, &KeyPad::onKey), 0);
    engine->tap({100, 100});
    engine->tap({300, 100});
    engine->tap({500, 100});  // bound to another callback, which nobody registered
    ASSERT_EQ(pad.keys, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(pad.senders[0], XmlLayout::find(host, "key1"));
    const ui::Widget& key1 = must(XmlLayout::find<ui::Widget>(host, "key1"));
    EXPECT_EQ(key1.data().value("Pop"), "1");
    EXPECT_EQ(key1.data().value("Missing"), "");
    EXPECT_EQ(must(XmlLayout::find<ui::Widget>(host, "key2")).data().value("Pop"), "");
}

TEST_F(XmlLayoutTest, MemberFunctionPointerOfTheCallbackTypeCanBeKeptAndCalledDirectly) {
    ASSERT_TRUE(XmlLayout::buildDocument(host, kPad, "pad"));
    auto* pad = new KeyPad();
    engine->scene()->addChild(pad);
    // The scene holds its own reference after addChild, so this gives up the one from new and
    // leaves the pad to the scene.
    pad->release();
    // A panel keeps the target and the function and calls them itself, with no sender or data.
    const ui::XmlButtonHandler handler = static_cast<ui::XmlButtonHandler>(&KeyPad::onKey);
    engine::Node* target = pad;
    XmlLayout::bindButton(host, "Button_JoinNumDel", target, handler);
    engine->tap({500, 100});
    (target->*handler)(nullptr, nullptr);
    // The tap on del passes data without an Idex and records an empty string; the direct call
    // passes null and records "none".
    EXPECT_EQ(pad->keys, (std::vector<std::string>{"", "none"}));
}

TEST_F(XmlLayoutTest, FindLooksAtTheNodeThenItsChildrenThenDepthFirst) {
    // Three texts share the name target. A plain depth-first walk from the host would meet the one
    // inside first before the host's direct child, so the lookup below tells the two orders apart.
    const char* xml = R"(<WidgetLayout>
      <Panel name="first"><Panel name="deep"><Text name="target" text="deep in first"/></Panel></Panel>
      <Panel name="second"><Text name="target" text="deep in second"/></Panel>
      <Text name="target" text="child"/>
      <Panel name="third"><Panel name="x"><Text name="only" text="only one"/></Panel></Panel>
    </WidgetLayout>)";
    host->setName("host");
    ASSERT_TRUE(XmlLayout::buildDocument(host, xml, "find"));
    EXPECT_EQ(XmlLayout::find(host, "host"), host);
    EXPECT_EQ(must(XmlLayout::find<ui::Text>(host, "target")).getString(),
              "child");  // a child before any grandchild
    // Started at first, the search finds no direct child of that name and goes deeper, staying
    // inside that subtree.
    EXPECT_EQ(must(XmlLayout::find<ui::Text>(XmlLayout::find(host, "first"), "target")).getString(),
              "deep in first");
    EXPECT_EQ(must(XmlLayout::find<ui::Text>(host, "only")).getString(), "only one");
    EXPECT_EQ(XmlLayout::find(host, "none"), nullptr);
    EXPECT_EQ(XmlLayout::find(nullptr, "target"), nullptr);
}

TEST_F(XmlLayoutTest, SetTextAndVisibilityByName) {
    ASSERT_TRUE(XmlLayout::buildDocument(host, kPad, "pad"));
    EXPECT_TRUE(XmlLayout::setText(host, "JoinTxt0", "7"));
    EXPECT_EQ(must(XmlLayout::find<ui::Text>(host, "JoinTxt0")).getString(), "7");
    EXPECT_TRUE(XmlLayout::setText(host, "key1", "一"));  // a button's title
    EXPECT_EQ(must(XmlLayout::find<ui::Button>(host, "key1")).getTitleText(), "一");
    EXPECT_TRUE(XmlLayout::setVisible(host, "JoinRoomPlane", false));
    EXPECT_FALSE(must(XmlLayout::find(host, "JoinRoomPlane")).isVisible());
    // Opened only now, so that the messages come from the failing calls below.
    testing_support::LogCapture log;
    EXPECT_FALSE(XmlLayout::setText(host, "JoinRoomPlane", "x"));  // not a text
    EXPECT_FALSE(XmlLayout::setText(host, "missing", "x"));
    EXPECT_FALSE(XmlLayout::setVisible(host, "missing", true));
    EXPECT_TRUE(log.contains("missing"));
}

TEST_F(XmlLayoutTest, GeometryInPointsAndInPartsOfTheParent) {
    const char* xml = R"(<WidgetLayout>
      <Node name="top" y="100%" height="80">
        <Panel name="bar" width="100%" height="80" background="#102030" backgroundOpacity="200"/>
      </Node>
      <Panel name="box" x="50%" y="50%-10" width="25%" height="100" anchorX="0.5" anchorY="0.5" scale="2" rotation="90"
             zOrder="3" tag="42" opacity="128" visible="false"/>
      <Image name="pic" image="test_card.png" x="100" y="-20"/>
    </WidgetLayout>)";
    ASSERT_TRUE(
        XmlLayout::buildDocument(host, xml, "geometry"));  // the host has no size: the screen's
    const engine::Node& top = must(XmlLayout::find(host, "top"));
    // Percentages are taken of the parent's size, here 1280 by 720: y="100%" gives 720, the top
    // edge.
    EXPECT_EQ(top.getPosition(), (engine::Vec2{0, 720}));
    // No width is written for top, and it gets the full 1280. Its child bar then takes 100% of
    // that.
    EXPECT_EQ(top.getContentSize(), (engine::Size{1280, 80}));
    const ui::Layout& bar = must(XmlLayout::find<ui::Layout>(host, "bar"));
    EXPECT_EQ(bar.getContentSize(), (engine::Size{1280, 80}));
    EXPECT_EQ(bar.getBackGroundColor(), (engine::Color3B{0x10, 0x20, 0x30}));
    EXPECT_EQ(bar.getBackGroundColorOpacity(), 200);
    const engine::Node& box = must(XmlLayout::find(host, "box"));
    // x is 50% of 1280, so 640; y is 50% of 720 less 10 points, so 350.
    EXPECT_EQ(box.getPosition(), (engine::Vec2{640, 350}));
    // The width is 25% of 1280, so 320. The scale of 2 does not enter the content size.
    EXPECT_EQ(box.getContentSize(), (engine::Size{320, 100}));
    EXPECT_EQ(box.getScaleX(), 2.0f);
    EXPECT_EQ(box.getRotation(), 90.0f);
    EXPECT_EQ(box.getLocalZOrder(), 3);
    EXPECT_EQ(box.getTag(), 42);
    EXPECT_EQ(box.getOpacity(), 128);
    EXPECT_FALSE(box.isVisible());
    const engine::Node& pic = must(XmlLayout::find(host, "pic"));
    EXPECT_EQ(pic.getContentSize(), (engine::Size{46, 66}));  // the image's own size
    EXPECT_EQ(pic.getPosition(), (engine::Vec2{100, -20}));
}

TEST_F(XmlLayoutTest, SkinsGiveDefaultsThatTheElementOverrides) {
    ASSERT_TRUE(ui::WidgetSkins::shared().loadDocument(
        R"(<WidgetSkins><Skin name="Big" fontSize="40" textColor="#FF0000" text="from skin"/></WidgetSkins>)",
        "skins"));
    const char* xml = R"(<WidgetLayout>
      <Text name="a" skin="Big"/>
      <Text name="b" skin="Big" fontSize="20" text="own"/>
      <Text name="c" skin="Nowhere" text="plain"/>
    </WidgetLayout>)";
    // An unknown skin is reported while the document is built, so the capture has to be open
    // before that.
    testing_support::LogCapture log;
    ASSERT_TRUE(XmlLayout::buildDocument(host, xml, "skinned"));
    const ui::Text& a = must(XmlLayout::find<ui::Text>(host, "a"));
    EXPECT_EQ(a.getFontSize(), 40);
    EXPECT_EQ(a.getTextColor(), (engine::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(a.getString(), "from skin");
    EXPECT_EQ(a.data().value("fontSize"), "40");  // the skin's values are part of the data
    const ui::Text& b = must(XmlLayout::find<ui::Text>(host, "b"));
    // The element's own fontSize of 20 wins over the skin's 40, and its own text over the skin's.
    EXPECT_EQ(b.getFontSize(), 20);
    EXPECT_EQ(b.getString(), "own");
    // An unknown skin does not stop the widget from being built with its own attributes.
    EXPECT_EQ(must(XmlLayout::find<ui::Text>(host, "c")).getString(), "plain");
    EXPECT_TRUE(log.contains("no skin \"Nowhere\""));
}

TEST_F(XmlLayoutTest, EntryAndExitActionsRunTheirSteps) {
    const char* xml = R"(<WidgetLayout>
      <Panel name="dialog" visible="false" width="200" height="100">
        <EntryAction><Scale value="0.5"/><Show/><ScaleTo time="0.2" value="1"/></EntryAction>
        <ExitAction><MoveBy time="0.1" x="0" y="-50"/><Hide/><Place x="0" y="0"/></ExitAction>
      </Panel>
      <Panel name="plain" visible="false"/>
    </WidgetLayout>)";
    ASSERT_TRUE(XmlLayout::buildDocument(host, xml, "actions"));
    engine::Node* dialog = &must(XmlLayout::find(host, "dialog"));
    ASSERT_TRUE(XmlLayout::runEntryAction(dialog));
    // One frame gets through the instant steps, Scale to 0.5 and Show, and leaves the timed
    // ScaleTo still below 1.
    engine->frame();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_LT(dialog->getScale(), 1.0f);
    engine->advance(0.2);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.0f);
    ASSERT_TRUE(XmlLayout::runExitAction(dialog));
    engine->frame();
    // This is about halfway through the 0.1 s move: the dialog is on its way down, and Hide waits
    // until the move has ended.
    engine->advance(0.05);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_LT(dialog->getPositionY(), 0.0f);
    // The move is now over, so Hide and Place have run. Place undoes the offset of -50; without
    // it, each further exit would leave the dialog lower.
    engine->advance(0.1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getPosition(), (engine::Vec2{0, 0}));
    // Without actions of its own a widget is simply shown and hidden.
    engine::Node* plain = &must(XmlLayout::find(host, "plain"));
    // No frame is needed here: the widget is visible as soon as the call returns.
    XmlLayout::runEntryAction(plain);
    EXPECT_TRUE(plain->isVisible());
    XmlLayout::runExitAction(plain);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_FALSE(XmlLayout::runEntryAction(nullptr));
}

TEST_F(XmlLayoutTest, BrokenDocumentsAddNothing) {
    struct Case {
        const char* xml;
        const char* logged;
    };
    const Case cases[] = {
        {"<WidgetLayout><Panel name=\"a\">", "not well-formed"},
        {"<Other/>", "no <WidgetLayout> root"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from the case before cannot satisfy this
        // one.
        testing_support::LogCapture log;
        EXPECT_FALSE(XmlLayout::buildDocument(host, c.xml, "broken"));
        EXPECT_TRUE(log.contains(c.logged)) << c.xml;
    }
    EXPECT_FALSE(XmlLayout::build(host, "Script/NoSuchLayout.xml"));
    EXPECT_FALSE(XmlLayout::buildDocument(nullptr, kPad, "no host"));
    testing_support::LogCapture log;
    // Faults in single elements do not fail the build: the unknown element is skipped, and the
    // text with the bad x is still made.
    EXPECT_TRUE(XmlLayout::buildDocument(
        host, R"(<WidgetLayout><Gadget name="g"/><Text name="t" x="ten"/></WidgetLayout>)", "odd"));
    EXPECT_EQ(XmlLayout::find(host, "g"), nullptr);
    EXPECT_NE(XmlLayout::find(host, "t"), nullptr);
    EXPECT_TRUE(log.contains("unknown widget kind <Gadget>"));
    EXPECT_TRUE(log.contains("bad value \"ten\""));
    // The one child is the text t. The failed builds above left nothing behind, not even the panel
    // that was opened before the first document broke off.
    EXPECT_EQ(host->getChildrenCount(), 1u);
}

// The layouts the app ships carry every widget and callback name its panels look up.
TEST_F(XmlLayoutTest, ShippedNoticeAndPopUpLayouts) {
    ASSERT_TRUE(ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml"));
    engine::Node* notice = engine::Node::create();
    engine->scene()->addChild(notice);
    testing_support::LogCapture log;
    ASSERT_TRUE(XmlLayout::build(notice, "Script/NoticeMsg.xml"));
    for (const char* name :
         {"TopNoticeMsgBack", "TopMsg", "NoticeMsgBack", "NoticeMsg1", "NoticeMsg2"}) {
        EXPECT_NE(XmlLayout::find(notice, name), nullptr) << name;
    }
    // The typed lookup also requires the node to be a Text, which the lookup by name alone does
    // not show.
    for (const char* name : {"TopMsg", "NoticeMsg1", "NoticeMsg2"}) {
        EXPECT_NE(XmlLayout::find<ui::Text>(notice, name), nullptr) << name;
    }
    // The banner starts above the top edge and shows once moved down by its height.
    engine::Node* banner = &must(XmlLayout::find(notice, "TopNoticeMsgBack"));
    EXPECT_FALSE(banner->isVisible());
    // 720 is the height of the screen, so a lower edge at that height puts the whole banner out of
    // sight.
    EXPECT_FLOAT_EQ(banner->convertToWorldSpace({0, 0}).y, 720);
    banner->setPosition(0, -banner->getContentSize().height);
    EXPECT_FLOAT_EQ(banner->convertToWorldSpace({0, 0}).y, 720 - banner->getContentSize().height);

    engine::Node* pop = engine::Node::create();
    engine->scene()->addChild(pop);
    ASSERT_TRUE(XmlLayout::build(pop, "Script/PopScence.xml"));
    for (const char* name : {"AccessPlane", "AccessTxt", "ACPlane1", "ACPlane2", "PlayerInfoPlane",
                             "PopName", "PopID", "PopIP", "HeadImagic"}) {
        EXPECT_NE(XmlLayout::find(pop, name), nullptr) << name;
    }
    EXPECT_NE(XmlLayout::find<engine::Sprite>(pop, "HeadImagic"), nullptr);
    int ok = 0;
    int cancel = 0;
    // Two buttons carry the ok action and one the cancel action. The counters are captured by
    // reference and must outlive the taps.
    EXPECT_EQ(XmlLayout::bindButton(pop, "Button_PopAccess",
                                    [&](engine::Node*, const ui::WidgetData*) { ++ok; }),
              2);
    EXPECT_EQ(XmlLayout::bindButton(pop, "Button_PopCancel",
                                    [&](engine::Node*, const ui::WidgetData*) { ++cancel; }),
              1);
    // The two-button form: ok on the left, cancel on the right of the centred box.
    XmlLayout::runEntryAction(XmlLayout::find(pop, "AccessPlane"));
    XmlLayout::setVisible(pop, "ACPlane1", false);
    XmlLayout::setVisible(pop, "ACPlane2", true);
    // Lets the entry action run on before the tap positions are taken, since a panel that is still
    // moving or scaling would shift them.
    engine->advance(0.3);
    // The point {0, 0} relative to the anchor is the button's anchor point in world coordinates,
    // so the tap follows the layout file instead of fixed numbers.
    engine->tap(must(XmlLayout::find(pop, "btnAccessOk2")).convertToWorldSpaceAR({0, 0}));
    engine->tap(must(XmlLayout::find(pop, "btnAccessCancel")).convertToWorldSpaceAR({0, 0}));
    engine->tap({10, 10});  // outside the box: the open panel takes it, nothing else
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 1);
    // The capture was opened before both builds, so this covers the notice layout as well as the
    // pop-up.
    EXPECT_FALSE(log.contains("no image"));
    EXPECT_FALSE(log.contains("bad value"));
}

}  // namespace
