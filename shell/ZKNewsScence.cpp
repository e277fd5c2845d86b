/*
 * Shows one news page at a time and fills it with text fetched from the notice service. A button
 * picks the page, showNews switches visibility and requests that page's text by key, and the
 * answer later arrives in onGPPublicNoticeResult. The key doubles as the name of the widget that
 * receives the text, so no record of the outstanding request is kept.
 */
#include "shell/ZKNewsScence.h"

#include "platform/engine/Log.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/WidgetData.h"
#include "platform/ui/XmlLayout.h"
#include "shell/ShellSupport.h"

ZKNewsScence::ZKNewsScence()
    : m_kNoticeMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")) {
    m_kNoticeMission.setMissionSink(this);
}

ZKNewsScence::~ZKNewsScence() {
    // The sink is cleared before stop, so the mission no longer points at this scene while it
    // shuts down.
    m_kNoticeMission.setMissionSink(nullptr);
    m_kNoticeMission.stop();
}

bool ZKNewsScence::init() {
    if (!engine::Node::init()) {
        return false;
    }
    ui::XmlLayout::build(this, kLayoutFile);
    ui::XmlLayout::bindButton(this, "Button_XinWen", this, &ZKNewsScence::Button_XinWen);
    ui::XmlLayout::bindButton(this, "Button_NewsShow", this, &ZKNewsScence::Button_NewsShow);
    return true;
}

void ZKNewsScence::Button_XinWen(engine::Node*, const ui::WidgetData*) {
    ui::XmlLayout::setVisible(this, kPageName, true);
    EnterScence();
}

void ZKNewsScence::Button_NewsShow(engine::Node*, const ui::WidgetData* data) {
    const std::string page = data != nullptr ? data->value("Idex") : std::string();
    showNews(shell::parseWholeNumber(page));
}

void ZKNewsScence::EnterScence() { showNews(0); }

// Page 3, for example, shows NewsPlane3 and requests ZK_NEWS_TXT_3, while page 2 is shown without
// a request.
void ZKNewsScence::showNews(int page) {
    for (int i = 0; i < kPages; ++i) {
        ui::XmlLayout::setVisible(this, kPageName + std::to_string(i), false);
    }
    ui::XmlLayout::setVisible(this, kPageName + std::to_string(page), true);
    if (page != kFixedPage) {
        m_kNoticeMission.requestNotice(kNewsKey + std::to_string(page));
    }
}

void ZKNewsScence::hideAll() { ui::XmlLayout::setVisible(this, kPageName, false); }

void ZKNewsScence::onGPPublicNoticeResult(const std::string& key, int code, const char* text) {
    // A failed answer is not news: the page keeps what it shows.
    if (code != 0) {
        ZK_LOGI("ZKNewsScence: no news under %s (%d)", key.c_str(), code);
        return;
    }
    // Looking the widget up by key puts a late answer into its own page, even after the player has
    // switched to another.
    if (ui::XmlLayout::find(this, key) != nullptr) {
        ui::XmlLayout::setText(this, key, utility::gb2312ToUtf8(text != nullptr ? text : ""));
    }
}
