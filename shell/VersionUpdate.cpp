/*
 * Shows the update prompt and opens the download page from its "ok" button. The address is looked
 * up at each press, not when the prompt is made.
 */
#include "shell/VersionUpdate.h"

#include "platform/bridge/JavaBridge.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/ui/SceneReader.h"
#include "services/DownloadPage.h"
#include "shell/ShellSupport.h"

bool VersionUpdate::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    engine::Node* layout = ui::SceneReader::createNode(kLayoutFile);
    if (layout == nullptr) {
        // A prompt without its layout would have no button, so initialisation fails instead.
        return false;
    }
    addChild(layout);
    const engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    // The layout sits at half the visible size and the layer at the visible origin; together they
    // centre it.
    layout->setPosition(visible.width / 2, visible.height / 2);
    setPosition(director->getVisibleOrigin());
    shell::bindClick(layout, "ok", true, [this](engine::Node*) { openDownloadPage(); });
    return true;
}

void VersionUpdate::openDownloadPage() {
    // The stored download page when it is a web page, else the configured one.
    const std::string page = download_page::current();
    if (page.empty()) {
        ZK_LOGW("VersionUpdate: no download page to open");
        return;
    }
    // The prompt stays on screen.
    bridge::javaBridge().OpenWebPage(page);
}
