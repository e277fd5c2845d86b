/*
 * Shows short messages by running timed action sequences on widgets that a layout file provides.
 * The script variants first turn a key into text, then go through ShowTopMsg or ShowNoticeMsg.
 * Widgets are looked up by name on each call and no pointer to them is kept, so the only state
 * between calls is what the widgets hold: visibility, position and running actions.
 */
#include "services/NoticeMsg.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/XmlLayout.h"
#include "services/ScriptReplaceValue.h"

namespace {

constexpr const char* kTopBanner = "TopNoticeMsgBack";
constexpr const char* kTopText = "TopMsg";
constexpr const char* kNoticeBack = "NoticeMsgBack";
constexpr const char* kNoticeText1 = "NoticeMsg1";
constexpr const char* kNoticeText2 = "NoticeMsg2";

}  // namespace

NoticeMsg::NoticeMsg() {
    // A virtual call in a constructor runs this class's own init, not an override in a derived
    // class.
    init();
}

NoticeMsg::~NoticeMsg() = default;

bool NoticeMsg::init() {
    if (!engine::Node::init()) {
        return false;
    }
    if (!ui::XmlLayout::build(this, kLayoutFile)) {
        // A missing layout is only logged and init still succeeds; the lookups below are tested
        // for null for this reason.
        ZK_LOGE("NoticeMsg: layout %s missing", kLayoutFile);
    }
    return true;
}

void NoticeMsg::ShowTopMsg(const std::string& text) {
    engine::Node* banner = ui::XmlLayout::find(this, kTopBanner);
    if (banner == nullptr) {
        ZK_LOGW("NoticeMsg::ShowTopMsg: no %s", kTopBanner);
        return;
    }
    // The previous run ended with Hide, so the banner has to be made visible again before it
    // moves.
    banner->setVisible(true);
    const float height = banner->getContentSize().height;
    ui::XmlLayout::setText(this, kTopText, text);
    // Positions are absolute: the banner rests hidden at (0, 0) above the top edge, so a
    // message that arrives while another shows restarts from where the banner is now.
    banner->stopAllActions();
    // With a banner 80 units high: down to (0, -80) in 0.5 s, 3 s of rest, back to (0, 0) in 0.5
    // s, then hidden, 4 s in all. Hide comes last so that the way back is still seen.
    banner->runAction(engine::Sequence::create({
        engine::MoveTo::create(kSlideSeconds, {0.0f, -height}),
        engine::Delay::create(kShowSeconds),
        engine::MoveTo::create(kSlideSeconds, {0.0f, 0.0f}),
        engine::Hide::create(),
    }));
}

void NoticeMsg::ShowTopMsgByScript(const std::string& key) {
    ShowTopMsg(ui::scriptText(key));
}

void NoticeMsg::ShowTopMsgByScript(const std::string& key, const std::string& value) {
    ShowTopMsg(utility::getScriptReplaceValue(key, value));
}

void NoticeMsg::ShowTopMsgByScript(const std::string& key, const std::string& value1,
                                   const std::string& value2) {
    ShowTopMsg(utility::getScriptReplaceValue(key, value1, value2));
}

void NoticeMsg::ShowNoticeMsg(const std::string& text) {
    ui::XmlLayout::setText(this, kNoticeText1, text);
    ui::XmlLayout::setText(this, kNoticeText2, text);
    // Each widget runs its own copy of the same sequence; started together, the copies stay in
    // step.
    for (const char* name : {kNoticeBack, kNoticeText1, kNoticeText2}) {
        ShowNoticeAction(ui::XmlLayout::find(this, name));
    }
}

void NoticeMsg::ShowNoticeMsgByScript(const std::string& key) {
    ShowNoticeMsg(ui::scriptText(key));
}

void NoticeMsg::ShowNoticeAction(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    node->setVisible(true);
    // An older sequence left running would still reach its Hide. A second message 2 s after the
    // first would then vanish at 4 s, after only half of its own time.
    node->stopAllActions();
    node->runAction(engine::Sequence::create({
        engine::FadeIn::create(kFadeSeconds),
        engine::Delay::create(kShowSeconds),
        engine::FadeOut::create(kFadeSeconds),
        engine::Hide::create(),
    }));
}

void NoticeMsg::resetUi() {
    if (engine::Node* banner = ui::XmlLayout::find(this, kTopBanner)) {
        banner->stopAllActions();
        banner->setVisible(false);
    }
    for (const char* name : {kNoticeBack, kNoticeText1, kNoticeText2}) {
        if (engine::Node* node = ui::XmlLayout::find(this, name)) {
            node->setVisible(false);
        }
    }
}
