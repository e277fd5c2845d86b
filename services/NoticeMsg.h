#pragma once

#include <string>

#include "common/FvSingleton.h"
#include "platform/engine/Node.h"

// The app's one node for short messages: the top message (a banner that slides down by its
// height, stays 3 s and slides back) and the fading notice (two text lines that fade in, stay
// 3 s and fade out). The scene manager and the game manager move it between the lobby and the
// table and call resetUi after each move.
class NoticeMsg : public FvSingleton<NoticeMsg>, public engine::Node {
public:
    static constexpr const char* kLayoutFile = "Script/NoticeMsg.xml";
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr float kShowSeconds = 3.0f;

    // Builds the layout into the node; the instance stays until the end of the run.
    NoticeMsg();
    ~NoticeMsg() override;
    using engine::Node::init;
    bool init() override;

    void ShowTopMsg(const std::string& text);
    void ShowTopMsgByScript(const std::string& key);
    void ShowTopMsgByScript(const std::string& key, const std::string& value);
    void ShowTopMsgByScript(const std::string& key, const std::string& value1,
                            const std::string& value2);
    void ShowNoticeMsg(const std::string& text);
    void ShowNoticeMsgByScript(const std::string& key);
    // The fade sequence on one widget.
    void ShowNoticeAction(engine::Node* node);
    // Stops and hides everything.
    void resetUi();

    const char* typeName() const override { return "NoticeMsg"; }
};
