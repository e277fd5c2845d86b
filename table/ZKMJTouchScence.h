#pragma once

#include "platform/engine/Layer.h"

class ZKMJGameScence;

// A transparent layer over the table that takes the screen's touches one at a time and hands
// those of the first finger to the table: to the open chi or luo rows, or to the local seat,
// which drags a hand card and decides whether it was played.
class ZKMJTouchScence : public engine::Layer {
public:
    static ZKMJTouchScence* create() { return engine::createObject<ZKMJTouchScence>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "ZKMJTouchScence"; }

    void setGameScence(ZKMJGameScence* table) { m_pGameScence = table; }
    ZKMJGameScence* getGameScence() const { return m_pGameScence; }

    bool onTouchBegan(engine::Touch* touch, engine::TouchEvent* event) override;
    void onTouchMoved(engine::Touch* touch, engine::TouchEvent* event) override;
    void onTouchEnded(engine::Touch* touch, engine::TouchEvent* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::TouchEvent* event) override;

private:
    bool accepts(const engine::Touch* touch) const;

    ZKMJGameScence* m_pGameScence = nullptr;
};
