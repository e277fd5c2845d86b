#pragma once

#include "platform/engine/Layer.h"

namespace ui {
class ImageView;
}

// The customer-service page of the lobby, with a question form. Nothing is sent to any
// server: a confirmed question goes to the debug log, and the player is told so.
class CustomerLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "Lobby_res/customerLayer.csb";

    static CustomerLayer* create() { return engine::createObject<CustomerLayer>(); }
    using engine::Layer::init;
    bool init() override;
    const char* typeName() const override { return "CustomerLayer"; }

private:
    void openQuestionForm();
    void closeQuestionForm();
    void confirmQuestion();

    engine::Node* m_pLayout = nullptr;
    engine::Node* m_pQuestionForm = nullptr;
};
