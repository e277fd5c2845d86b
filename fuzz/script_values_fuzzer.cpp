// The tables of named constants and texts as a damaged install can hold them. The input is a
// script file; its entries are looked up the ways the system uses them (texts with
// placeholders, the banner that shows a script text, numbers), and the placeholders must fill
// as the tables promise.
#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzChecks.h"
#include "platform/engine/ResourceFiles.h"
#include "platform/engine/Scene.h"
#include "platform/ui/ScriptValues.h"
#include "platform/ui/XmlLayout.h"
#include "services/NoticeMsg.h"
#include "services/ScriptReplaceValue.h"
#include "support/EngineHarness.h"

namespace {

testing_support::EngineHarness* harness = nullptr;

// The keys the file names (read here only to know what to ask for), and the ones the system
// always asks for.
std::vector<std::string> keysOf(const uint8_t* data, std::size_t size) {
    std::vector<std::string> keys = {"address", "Port", "NetError", "Line", "PrivateTxt0"};
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) {
        return keys;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLElement* entry = root ? root->FirstChildElement() : nullptr;
         entry != nullptr && keys.size() < 64; entry = entry->NextSiblingElement()) {
        if (const char* key = entry->Attribute("key")) {
            keys.emplace_back(key);
        }
    }
    return keys;
}

void checkFilling(const std::string& key) {
    const std::string text = ui::scriptText(key);
    FUZZ_CHECK(ui::fillPlaceholders(text, {}) == text, "filling nothing changed the text");
    const std::size_t mark = text.find('#');
    const std::string filled = utility::getScriptReplaceValue(key, "V");
    if (mark == std::string::npos) {
        FUZZ_CHECK(filled == text, "a text without placeholders changed");
    } else {
        FUZZ_CHECK(filled == text.substr(0, mark) + "V" + text.substr(mark + 1),
                   "the first placeholder was not the one filled");
    }
    // A value holding "#" is never taken for a placeholder of a later value.
    const std::string twice = utility::getScriptReplaceValue(key, "#", "W");
    FUZZ_CHECK(std::count(twice.begin(), twice.end(), 'W') <=
                   std::count(text.begin(), text.end(), 'W') + 1,
               "a value filled more than once");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::quietLog();
    harness = new testing_support::EngineHarness();
    engine::ResourceFiles::getInstance()->addSearchPath("ClientZK_VEM");
    engine::ResourceFiles::getInstance()->addSearchPath(fuzzing::scratchFolder(), true);
    ui::WidgetSkins::shared().loadFile("Script/ZKWidgetSkin.xml");
    harness->scene()->addChild(NoticeMsg::getInstance(), 1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = fuzzing::scratchFolder() + "/FuzzScript.xml";
    FUZZ_CHECK(fuzzing::writeFile(path, data, size), "cannot write the scratch file");
    ui::ScriptValues& values = ui::ScriptValues::shared();
    values.clear();
    values.loadFile("FuzzScript.xml");
    for (const std::string& key : keysOf(data, size)) {
        FUZZ_CHECK(values.hasText(key) || values.text(key).empty(), "a missing text with a value");
        FUZZ_CHECK(values.hasNumber(key) || (values.number(key) == 0 && values.real(key) == 0),
                   "a missing number with a value");
        (void)ui::scriptNumber(key);
        checkFilling(key);
        NoticeMsg::getInstance()->ShowTopMsgByScript(key, "1", "2");
        NoticeMsg::getInstance()->ShowNoticeMsgByScript(key);
    }
    harness->advance(0.25);
    NoticeMsg::getInstance()->resetUi();
    fuzzing::checkTree(harness->scene(), 64);
    return 0;
}
