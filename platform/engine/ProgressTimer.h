#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace engine {

// A sprite shown in part: radially, the part swept clockwise from twelve o'clock (or
// anticlockwise when reversed) through `percentage` of a full turn.
class ProgressTimer : public Node {
public:
    enum class Type { Radial };

    // None (with a log line) without a sprite.
    static ProgressTimer* create(Sprite* sprite) { return createObject<ProgressTimer>(sprite); }
    using Node::init;
    bool init(Sprite* sprite);

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    // The colour tints the sprite as well.
    void setColor(Color3B color) override;
    void setOpacity(uint8_t opacity) override;

    const char* typeName() const override { return "ProgressTimer"; }
    void describe(std::string& out) const override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    float percentage_ = 0.0f;
    bool reverse_ = false;
};

}  // namespace engine
