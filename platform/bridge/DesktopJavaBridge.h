#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/bridge/JavaBridge.h"

namespace bridge {

// The Java part on a desktop: every call is recorded, and the bridge can be told how to answer.
// Answers to a login start arrive like the phone's, through the main loop on a later frame.
class DesktopJavaBridge : public JavaBridge {
public:
    struct Call {
        std::string method;             // "LoginWX", "ShareImageWX", ...
        std::vector<std::string> args;  // in order; numbers in decimal
    };

    enum class LoginAnswer { None, Grant, Fail };

    void LoginWX(const std::string& first, const std::string& second) override;
    void ShareImageWX(const std::string& imagePath, int scene) override;
    void ShareUrlWX(const std::string& url, const std::string& title,
                    const std::string& description, int scene) override;
    void ShareTextWX(const std::string& text, int scene) override;
    void OpenWebPage(const std::string& url) override;
    void StartVoiceRecord() override;
    std::string StopVoiceRecord() override;

    // Every later login start is answered with WxLoginGetAccessToken(text).
    void answerLoginWith(std::string authorisationText);
    // Every later login start is answered with WxLoginGetFailToken(text).
    void failLoginWith(std::string text);
    // Login starts get no answer (the player never comes back from WeiXin).
    void leaveLoginUnanswered();
    // What StopVoiceRecord returns.
    void setRecordingPath(std::string path);

    bool isRecording() const { return m_recording; }
    const std::vector<Call>& calls() const { return m_calls; }
    std::size_t callCount(const std::string& method) const;
    // The last call of a method, or none.
    const Call* lastCall(const std::string& method) const;
    void clearCalls() { m_calls.clear(); }

private:
    void record(std::string method, std::vector<std::string> args);

    std::vector<Call> m_calls;
    LoginAnswer m_loginAnswer = LoginAnswer::None;
    std::string m_loginText;
    std::string m_recordingPath;
    bool m_recording = false;
};

}  // namespace bridge
