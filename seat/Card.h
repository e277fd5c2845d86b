#pragma once

#include <cstdint>

#include "platform/engine/Sprite.h"

// A sprite that carries one card code, so that the seat view can find, sort, drag, discard
// and fly cards by code. A new card shows no picture; its creator gives it a face or a back.
class Card : public engine::Sprite {
public:
    static Card* create(uint8_t code) { return engine::createObject<Card>(code); }

    using engine::Sprite::init;
    bool init(uint8_t code);

    const char* typeName() const override { return "Card"; }
    void describe(std::string& out) const override;

    uint8_t m_cbCardData = 0;
};
