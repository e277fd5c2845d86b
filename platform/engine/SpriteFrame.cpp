/*
 * Reads JSON sheets into named frames and hands them out by name. A sheet name is mapped to its
 * file, parsed, and its entries registered one by one; lookups then search only what is registered
 * and load nothing, so a sheet must be added before its frames are asked for.
 */
#include "platform/engine/SpriteFrame.h"

#include <cmath>

#include <rapidjson/document.h>

#include "platform/engine/Log.h"
#include "platform/engine/ResourceFiles.h"

namespace engine {
namespace {

// The length test comes first because the unsigned subtraction would wrap for a text shorter than
// the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void addFrameEntry(SpriteFrameCache& cache, const rapidjson::Value& entry, const std::string& sheet) {
    // Each test guards the next: rapidjson requires an object for HasMember and an existing member
    // for the type check.
    const bool wellFormed = entry.IsObject() && entry.HasMember("name") && entry["name"].IsString() &&
                            entry.HasMember("width") && entry["width"].IsNumber() && entry.HasMember("height") &&
                            entry["height"].IsNumber();
    if (!wellFormed) {
        ZK_LOGW("SpriteFrameCache: \"%s\": skipped an entry without name, width and height", sheet.c_str());
        return;
    }
    const Size size(entry["width"].GetFloat(), entry["height"].GetFloat());
    if (SpriteFrame* frame = SpriteFrame::create(entry["name"].GetString(), size, sheet)) {
        if (entry.HasMember("caption") && entry["caption"].IsString()) {
            frame->setCaption(entry["caption"].GetString());
        }
        cache.addSpriteFrame(frame);
    }
}

}  // namespace

// The negated comparisons also refuse NaN, which compares false with everything; zero is allowed.
// Fields are set only after the checks pass.
bool SpriteFrame::init(const std::string& name, Size size, const std::string& sheet) {
    // A size past what a float holds reads as infinity; no sheet has such a frame.
    if (name.empty() || !(size.width >= 0.0f) || !(size.height >= 0.0f) || !std::isfinite(size.width) ||
        !std::isfinite(size.height)) {
        ZK_LOGW("SpriteFrame: bad frame \"%s\"", name.c_str());
        return false;
    }
    name_ = name;
    size_ = size;
    sheet_ = sheet;
    return true;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

std::string SpriteFrameCache::sheetFileName(const std::string& sheet) {
    if (endsWith(sheet, ".plist")) {
        // Six is the length of ".plist": "cards.plist" has 11 characters, keeps 5 and becomes
        // "cards.json".
        return sheet.substr(0, sheet.size() - 6) + ".json";
    }
    return sheet;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheet) const {
    return loadedSheets_.count(sheetFileName(sheet)) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    const std::string file = sheetFileName(sheet);
    if (loadedSheets_.count(file) != 0) {
        return true;
    }
    const auto text = ResourceFiles::getInstance()->readText(file);
    if (!text) {
        ZK_LOGW("SpriteFrameCache: no sheet \"%s\"", file.c_str());
        return false;
    }
    rapidjson::Document document;
    document.Parse(text->data(), text->size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("frames") ||
        !document["frames"].IsArray()) {
        ZK_LOGW("SpriteFrameCache: \"%s\" is not a sheet (an object with a \"frames\" list)", file.c_str());
        return false;
    }
    // A bad entry is skipped without failing the sheet.
    for (const auto& entry : document["frames"].GetArray()) {
        addFrameEntry(*this, entry, file);
    }
    // Marked only after a successful parse, so a failed sheet is read again on the next call.
    loadedSheets_.insert(file);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    // The first frame of a name wins, even across sheets.
    if (frames_.count(frame->getName()) != 0) {
        ZK_LOGD("SpriteFrameCache: frame \"%s\" already registered", frame->getName().c_str());
        return;
    }
    frames_.emplace(frame->getName(), RefPtr<SpriteFrame>(frame));
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    if (found == frames_.end()) {
        ZK_LOGW("SpriteFrameCache: no frame \"%s\"", name.c_str());
        return nullptr;
    }
    // The cache keeps its reference; a caller that holds the frame beyond removeAll() needs its
    // own, as Sprite has in a RefPtr.
    return found->second.get();
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

void SpriteFrameCache::removeAll() {
    // The frames are released when this local goes out of scope, after both members are already
    // empty. Clearing the sheet names lets the same files be loaded again.
    auto frames = std::move(frames_);
    frames_.clear();
    loadedSheets_.clear();
}

}  // namespace engine
