#pragma once

#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/SpriteFrame.h"

namespace engine {

// A picture: a sheet frame by name or a whole image file. Its content size is the picture's
// size; it anchors at its centre. Colour tints it; flips mirror it without moving it.
class Sprite : public Node {
public:
    Sprite();

    // An empty sprite (no picture, size 0).
    static Sprite* create() { return createObject<Sprite>(); }
    // None (with a log line) when the file is missing or not a picture.
    static Sprite* create(const std::string& imageFile) { return createObject<Sprite>(imageFile); }
    // None (with a log line) when no registered sheet has the frame.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    bool init() override;
    bool init(const std::string& imageFile);
    bool init(SpriteFrame* frame);

    // Shows another picture and takes its size. A miss logs and keeps the current picture.
    bool setSpriteFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& frameName);
    bool setTexture(const std::string& imageFile);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The name of what is shown: the frame name or the image file; empty for none.
    const std::string& getPictureName() const;
    // Whether the picture is a sheet frame (else an image file or nothing).
    bool isSheetFrame() const { return frame_ && !frame_->getSheet().empty(); }

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    const char* typeName() const override { return "Sprite"; }
    void describe(std::string& out) const override;

private:
    RefPtr<SpriteFrame> frame_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
