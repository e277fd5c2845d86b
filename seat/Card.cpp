/*
 * Stores the code a card sprite is created with and adds it to the sprite's own description.
 */
#include "seat/Card.h"

#include <cstdio>

bool Card::init(uint8_t code) {
    if (!engine::Sprite::init()) {
        return false;
    }
    m_cbCardData = code;
    return true;
}

void Card::describe(std::string& out) const {
    engine::Sprite::describe(out);
    char text[16];
    std::snprintf(text, sizeof(text), " card=0x%02x", m_cbCardData);
    out += text;
}
