/*
 * Checks the check box, slider, text field and loading bar that SceneReader builds from one scene
 * file. SetUp loads the tree and puts it on the scene, and each test fetches its widget by name
 * and type through get. The first three tests tap or drag at world positions and record what the
 * listeners are told, while the text field and loading bar are driven by direct calls. Starting
 * values such as the slider's 50 percent come from the scene file, not from the tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/engine/Scene.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WidgetFind.h"

namespace {

using ui_test::UiFixture;

// The check boxes, slider, text field and loading bar of "Rows.csb": boxes of 40 x 40 at
// (200, 600) and (300, 600), a 400-wide slider centred at (640, 500).
class ControlsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        root = ui::SceneReader::createNode("Test_res/Rows.csb");
        ASSERT_NE(root, nullptr);
        engine->scene()->addChild(root);
    }
    template <class T>
    T* get(const char* name) {
        // ASSERT_NE can only stand in a function that returns void, so a missing widget is
        // recorded with EXPECT_NE and null goes back to the caller. The name is streamed in to
        // show which lookup failed.
        T* widget = ui::findWidget<T>(root, name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    engine::Node* root = nullptr;
};

TEST_F(ControlsTest, CheckBoxClickFlipsTheStateAndTellsTheListener) {
    auto* box = get<ui::CheckBox>("cb15Hu");
    std::vector<ui::CheckBox::EventType> events;
    box->addEventListener([&](engine::Node* sender, ui::CheckBox::EventType type) {
        EXPECT_EQ(sender, box);
        events.push_back(type);
    });
    EXPECT_FALSE(box->isSelected());
    engine->tap({300, 600});
    EXPECT_TRUE(box->isSelected());
    engine->tap({300, 600});
    EXPECT_FALSE(box->isSelected());
    // The box reaches from y 580 to 620, so a tap at 650 misses it and adds no event.
    engine->tap({300, 650});  // outside
    box->setSelected(true);   // tells no one
    EXPECT_EQ(events, (std::vector<ui::CheckBox::EventType>{ui::CheckBox::EventType::Selected,
                                                            ui::CheckBox::EventType::Unselected}));
    ui::WidgetLook look;
    box->describeLook(look);
    ASSERT_EQ(look.parts.size(), 2u);  // background and cross
    EXPECT_EQ(look.parts[1].image, "test_cross.png");
}

// The room page pairs two boxes so that exactly one stays selected, whatever is clicked.
TEST_F(ControlsTest, PairedBoxesThroughTheirListeners) {
    auto* ten = get<ui::CheckBox>("cb10Hu");
    auto* fifteen = get<ui::CheckBox>("cb15Hu");
    // The click has already flipped the box when its listener runs, so the listener sets both
    // boxes outright instead of relying on the new state. Calling setSelected here cannot loop,
    // since it notifies no listener.
    ten->addEventListener([=](engine::Node*, ui::CheckBox::EventType) {
        ten->setSelected(true);
        fifteen->setSelected(false);
    });
    fifteen->addEventListener([=](engine::Node*, ui::CheckBox::EventType) {
        ten->setSelected(false);
        fifteen->setSelected(true);
    });
    EXPECT_TRUE(ten->isSelected());
    engine->tap({200, 600});  // clicking the selected box keeps it selected
    EXPECT_TRUE(ten->isSelected());
    EXPECT_FALSE(fifteen->isSelected());
    engine->tap({300, 600});
    EXPECT_FALSE(ten->isSelected());
    EXPECT_TRUE(fifteen->isSelected());
}

TEST_F(ControlsTest, SliderFollowsTheTouchInWholePercent) {
    auto* slider = get<ui::Slider>("sliderMusic");
    EXPECT_EQ(slider->getPercent(), 50);
    std::vector<int> seen;
    slider->addEventListener(
        [&](engine::Node*, ui::Slider::EventType) { seen.push_back(slider->getPercent()); });
    // The slider spans x 440..840, so x 540 is 100 / 400 = 25 % and x 741 is 301 / 400 = 75.25 %,
    // cut to 75. The press and the two moves report one value each and the release adds none.
    engine->drag({{540, 500}, {741, 505}, {1000, 500}});  // 25 %, then 75.25 %, then past the end
    EXPECT_EQ(seen, (std::vector<int>{25, 75, 100}));
    EXPECT_EQ(slider->getPercent(), 100);
    slider->setPercent(-5);
    EXPECT_EQ(slider->getPercent(), 0);
    slider->setPercent(42);
    EXPECT_EQ(seen.size(), 3u);  // setPercent tells no one
    slider->setEnabled(false);
    // On an enabled slider x 740 would mean 75 %, so a value still at 42 shows that the tap was
    // ignored.
    engine->tap({740, 500});
    EXPECT_EQ(slider->getPercent(), 42);
}

TEST_F(ControlsTest, TextFieldKeepsWholeCharactersUnderItsLimit) {
    auto* field = get<ui::TextField>("content");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getPlaceHolder(), "请输入");
    field->insertText("问题");
    // The limit counts characters, not bytes: the two Chinese characters take two of the four
    // places although each needs several bytes.
    field->insertText("abc");  // limit 4: only "ab" fits
    EXPECT_EQ(field->getString(), "问题ab");
    // Three deletions take away "b", "a" and then one whole Chinese character, never a part of its
    // bytes.
    field->deleteBackward();
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "问");
    field->setString("一二三四五");
    // Text set from code is cut like typed text: five characters become four.
    EXPECT_EQ(field->getString(), "一二三四");
    // A maximum length of 0 means no limit, so the same five characters now stay whole.
    field->setMaxLength(0);
    field->setString("一二三四五");
    EXPECT_EQ(field->getString(), "一二三四五");
}

TEST_F(ControlsTest, LoadingBarShowsItsPercentOfTheImage) {
    auto* bar = get<ui::LoadingBar>("voiceProcess");
    EXPECT_FLOAT_EQ(bar->getPercent(), 30);
    bar->setPercent(150);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    bar->setPercent(25);
    ui::WidgetLook look;
    bar->describeLook(look);
    ASSERT_EQ(look.parts.size(), 1u);
    // At 25 % a width of 100 is drawn, so the full bar is 400 wide.
    EXPECT_FLOAT_EQ(look.parts[0].rect.size.width, 100);
    bar->setDirection(ui::LoadingBar::Direction::Right);
    // Emptied so that parts[0] below can only come from the second call.
    look = {};
    bar->describeLook(look);
    // With direction Right the filled part lies against the right end and starts at 400 - 100 =
    // 300.
    EXPECT_FLOAT_EQ(look.parts[0].rect.minX(), 300);
}

}  // namespace
