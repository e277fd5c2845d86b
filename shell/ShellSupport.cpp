/*
 * Holds helpers the lobby screens share: loading and scaling layouts, wiring buttons, filling text
 * widgets, drawing head images and formatting ids and times. The functions keep no state of their
 * own; what must persist, such as the round head clip, lives in the node tree and is found again
 * by name. A screen loads its layout first and then binds and fills widgets inside it.
 */
#include "shell/ShellSupport.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Actions.h"
#include "platform/engine/Clock.h"
#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/framework/HeadImageDownloader.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "services/PrivateRoomMessages.h"

namespace shell {
namespace {

constexpr const char* kClipName = "clipping";
constexpr const char* kHeadName = "head";
constexpr float kHeadMaskThreshold = 0.5f;
constexpr int kUserIdDigits = 6;

}  // namespace

// The returned root has no parent yet, so the caller has to add it. The size is set before the
// layout pass, so that the pass works from the visible area.
engine::Node* loadScreen(const std::string& fileName) {
    engine::Node* root = ui::SceneReader::createNode(fileName);
    if (root == nullptr) {
        return nullptr;
    }
    root->setContentSize(engine::Director::getInstance()->getVisibleSize());
    ui::doLayout(root);
    return root;
}

// With a 1280 x 720 design and a 960 x 720 visible area this is min(0.75, 1.0) = 0.75.
float uniformScreenScale() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Size design = director->getWinSize();
    return std::min(visible.width / design.width, visible.height / design.height);
}

float screenWidthScale() {
    const engine::Director* director = engine::Director::getInstance();
    return director->getVisibleSize().width / director->getWinSize().width;
}

void scaleChildren(engine::Node* parent, std::initializer_list<const char*> names, float scale) {
    for (const char* name : names) {
        if (engine::Node* child = parent->getChildByName(name)) {
            child->setScale(scale);
        }
    }
}

void fadeInFromBlack(engine::Node* parent, float seconds) {
    engine::LayerColor* black = engine::LayerColor::create({0, 0, 0, 255});
    parent->addChild(black, 0);
    // The removal comes last in the sequence; without it a fully transparent cover would stay
    // behind as a child.
    black->runAction(engine::Sequence::create({engine::FadeOut::create(seconds), engine::RemoveSelf::create()}));
}

ui::Button* bindClick(engine::Node* root, const std::string& name, bool zoom, ClickHandler onClick) {
    auto* button = ui::findWidget<ui::Button>(root, name);
    if (button == nullptr) {
        ZK_LOGD("shell: no button %s", name.c_str());
        return nullptr;
    }
    button->setPressedZoomEnabled(zoom);
    // The button keeps the handler, so whatever it captures by raw pointer must live as long as
    // the button can be pressed.
    button->addClickEventListener(std::move(onClick));
    return button;
}

bool setTextOf(engine::Node* parent, const std::string& name, const std::string& text) {
    // A text label is tried first, so it wins when a digit atlas has the same name.
    if (auto* label = ui::findWidget<ui::Text>(parent, name)) {
        label->setString(text);
        return true;
    }
    if (auto* digits = ui::findWidget<ui::TextAtlas>(parent, name)) {
        digits->setString(text);
        return true;
    }
    return false;
}

std::string paddedUserId(uint32_t userId) { return utility::zeroPadded(userId, kUserIdDigits); }

void showRoundHead(engine::Node* holder, const std::string& maskFile, engine::Size headSize,
                   const std::string& address, uint32_t userId) {
    if (holder == nullptr) {
        return;
    }
    // A clip made by an earlier call is reused as it is; that call's mask and size stay, and only
    // the image is loaded again.
    engine::Node* clip = holder->getChildByName(kClipName);
    if (clip == nullptr) {
        auto* made = engine::ClippingNode::create(engine::Sprite::create(maskFile));
        made->setName(kClipName);
        made->setInverted(false);
        made->setAlphaThreshold(kHeadMaskThreshold);
        engine::Sprite* head = engine::Sprite::create();
        head->setName(kHeadName);
        head->setContentSize(headSize);
        made->addChild(head);
        const engine::Size holderSize = holder->getContentSize();
        made->setPosition(holderSize.width / 2, holderSize.height / 2);
        const engine::Size clipSize = made->getContentSize();
        head->setPosition(clipSize.width / 2, clipSize.height / 2);
        holder->addChild(made, 1);
        clip = made;
    }
    // Gives null when the child is missing or is no sprite, and then no image is loaded.
    auto* head = dynamic_cast<engine::Sprite*>(clip->getChildByName(kHeadName));
    if (head != nullptr) {
        HeadImageDownloader::getInstance()->loadHeadImage(head, address, userId, true);
    }
}

std::string localTimeText(bool withYear) {
    const engine::WallTime now = engine::clock().localTime();
    // The longer form takes 19 characters with a four-digit year, as in "2031-03-05 07:08:09";
    // snprintf cuts anything longer at the buffer's end.
    char text[64] = {};
    if (withYear) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month,
                      now.day, now.hour, now.minute, now.second);
    } else {
        std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d", now.month, now.day, now.hour,
                      now.minute, now.second);
    }
    return text;
}

int parseWholeNumber(const std::string& text) {
    // The same reading the room number of the join pad gets.
    return private_room::parseRoomNumber(text.c_str());
}

}  // namespace shell
