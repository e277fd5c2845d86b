#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/RefPtr.h"

namespace engine {

// One picture of a sprite sheet (or a whole image file): its name, size and where it comes
// from. There are no pixels; the capture draws a placeholder of this size named after it.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& name, Size size, const std::string& sheet = "") {
        return createObject<SpriteFrame>(name, size, sheet);
    }
    bool init(const std::string& name, Size size, const std::string& sheet);

    const std::string& getName() const { return name_; }
    Size getOriginalSize() const { return size_; }
    Rect getRect() const { return {0, 0, size_.width, size_.height}; }
    // The sheet file the frame was registered from; empty for a frame made in code.
    const std::string& getSheet() const { return sheet_; }
    // What the picture stands for, in words a player reads ("庄", "准备"); the screen capture
    // writes it over the placeholder. Empty for most pictures.
    const std::string& getCaption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

private:
    std::string name_;
    Size size_;
    std::string sheet_;
    std::string caption_;
};

// The frames of every registered sheet, by frame name. A sheet is registered once; a later
// registration of the same file does nothing.
//
// Sheet file (JSON, docs/assets.md): {"frames": [{"name": "s_card1.png", "width": 46,
// "height": 66}, ...]}; an entry may carry a "caption" text. A sheet asked for as "name.plist" is read from "name.json".
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // False (with a log line) when the file is missing or not a sheet; entries that are not
    // frames are skipped with a log line each.
    bool addSpriteFramesWithFile(const std::string& sheet);
    bool isSheetLoaded(const std::string& sheet) const;
    // Registers one frame under its name; an existing frame of that name is kept.
    void addSpriteFrame(SpriteFrame* frame);
    // None, with a log line, when no sheet has the frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;
    std::size_t frameCount() const { return frames_.size(); }
    void removeAll();

    // The file a sheet name is read from: ".plist" becomes ".json".
    static std::string sheetFileName(const std::string& sheet);

private:
    SpriteFrameCache() = default;

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::set<std::string> loadedSheets_;
};

}  // namespace engine
