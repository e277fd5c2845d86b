#include "shell/SysMsgLayer.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/framework/LoadingOverlay.h"
#include "platform/framework/TextUtility.h"
#include "platform/ui/LayoutInfo.h"
#include "platform/ui/SceneReader.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetFind.h"
#include "shell/ShellSupport.h"

// The script tables must be loaded before this runs, since address and port are read from them
// here.
SysMsgLayer::SysMsgLayer()
    : m_kNoticeMission(ui::scriptText("address").c_str(), ui::scriptNumber("Port")) {
    m_kNoticeMission.setMissionSink(this);
}

SysMsgLayer::~SysMsgLayer() {
    // The sink is cleared before the stop, so the mission no longer points at this layer while it
    // is being destroyed.
    m_kNoticeMission.setMissionSink(nullptr);
    m_kNoticeMission.stop();
}

bool SysMsgLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    m_pLayout = ui::SceneReader::createNode(kLayoutFile);
    if (m_pLayout == nullptr) {
        return false;
    }
    ui::doLayout(m_pLayout);
    addChild(m_pLayout);
    return true;
}

void SysMsgLayer::onEnter() {
    engine::Layer::onEnter();
    m_kNoticeMission.requestSystemNotice();
    LoadingOverlay::getInstance()->show();
}

void SysMsgLayer::onExit() { engine::Layer::onExit(); }

void SysMsgLayer::onGPPublicNoticeResult(const std::string&, int code, const char* text) {
    LoadingOverlay::getInstance()->remove();
    if (code != 0) {
        // The placeholder is not a message: the failed answer replaces it with a word saying so.
        ZK_LOGI("SysMsgLayer: no system notice (%d)", code);
        setMsg(ui::scriptText(kFailedTextKey));
        return;
    }
    setMsg(utility::gb2312ToUtf8(text != nullptr ? text : ""));
}

void SysMsgLayer::setMsg(const std::string& text) {
    auto* scroll = ui::findWidget<ui::ScrollView>(m_pLayout, "ScrollView");
    if (scroll == nullptr) {
        removeFromParent();
        return;
    }
    if (auto* content = ui::findWidget<ui::Text>(scroll->getInnerContainer(), "textContent")) {
        const engine::Size view = scroll->getContentSize();
        content->ignoreContentAdaptWithSize(true);
        // Wraps at the view's width and grows downwards as far as its lines need.
        content->setTextAreaSize({view.width, 0.0f});
        content->setString(text);
        const engine::Size size = content->getContentSize();
        // Never smaller than the view: the container's top sits at the view's top, and a short
        // text placed at the view's height must fall inside it to be seen.
        scroll->setInnerContainerSize(
            {std::max(view.width, size.width), std::max(view.height, size.height)});
        content->setPosition(0.0f, std::max(view.height, size.height));
    }
    shell::bindClick(m_pLayout, "btnBack", true, [this](engine::Node*) { removeFromParent(); });
}
