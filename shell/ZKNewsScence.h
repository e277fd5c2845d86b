#pragma once

#include <string>

#include "platform/engine/Node.h"
#include "platform/framework/PublicNoticeService.h"

namespace ui {
class WidgetData;
}

// The news scene: up to five pages of texts that the plaza keeps under the news keys. The
// scene manager can make it (tag 203); no flow shows it.
class ZKNewsScence : public engine::Node, public CGPublicNoticMissionSink {
public:
    static constexpr const char* kLayoutFile = "Script/ZKNewsScence.xml";
    static constexpr const char* kPageName = "NewsPlane";
    static constexpr const char* kNewsKey = "ZK_NEWS_TXT_";
    static constexpr int kPages = 5;
    // The page that shows what its layout holds and asks the plaza for nothing.
    static constexpr int kFixedPage = 2;

    ZKNewsScence();
    ~ZKNewsScence() override;
    static ZKNewsScence* create() { return engine::createObject<ZKNewsScence>(); }
    using engine::Node::init;
    bool init() override;
    const char* typeName() const override { return "ZKNewsScence"; }

    void Button_XinWen(engine::Node* sender, const ui::WidgetData* data);
    void Button_NewsShow(engine::Node* sender, const ui::WidgetData* data);
    void EnterScence();
    void showNews(int page);
    void hideAll();
    void onGPPublicNoticeResult(const std::string& key, int code, const char* text) override;

private:
    framework::PublicNoticeService m_kNoticeMission;
};
