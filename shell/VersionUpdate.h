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

private:
    void openDownloadPage();
};
