#pragma once

#include "platform/engine/Layer.h"

// The update prompt: its one button opens the download page in the browser.
class VersionUpdate : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "Version/VersionUpdate.csb";

    static VersionUpdate* create() { return engine::createObject<VersionUpdate>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "VersionUpdate"; }

    // The page the button opens (and the lobby shares): the stored download page when it is a
    // web page, else the configured one; empty when neither is.
    static std::string downloadPage();

private:
    void openDownloadPage();
};
