/*
 * Appends each outgoing call to one in-memory list by name and text arguments, and callCount and
 * lastCall read that list back. Only LoginWX can lead to an answer: the kind and text chosen
 * beforehand are posted to the main thread and then go through the free WxLogin functions to the
 * installed receiver. Voice recording is just a flag and a preset path.
 */
#include "platform/bridge/DesktopJavaBridge.h"

#include <utility>

#include "platform/engine/Log.h"
#include "platform/framework/MainThread.h"

namespace bridge {

void DesktopJavaBridge::LoginWX(const std::string& first, const std::string& second) {
    // Recorded before the early return, so a login that gets no answer still shows up in callCount
    // and lastCall.
    record("LoginWX", {first, second});
    if (m_loginAnswer == LoginAnswer::None) {
        return;
    }
    // The phone's Java part answers later, from its own callback; so does this one.
    const bool grant = m_loginAnswer == LoginAnswer::Grant;
    // The closure holds copies of the kind and the text and not `this`. Changing the answer after
    // this point affects later logins only, and the queued answer does not need the bridge to be
    // alive.
    framework::postToMainThread([grant, text = m_loginText] {
        if (grant) {
            WxLoginGetAccessToken(text);
        } else {
            WxLoginGetFailToken(text);
        }
    });
}

void DesktopJavaBridge::ShareImageWX(const std::string& imagePath, int scene) {
    record("ShareImageWX", {imagePath, std::to_string(scene)});
}

void DesktopJavaBridge::ShareUrlWX(const std::string& url, const std::string& title,
                                   const std::string& description, int scene) {
    record("ShareUrlWX", {url, title, description, std::to_string(scene)});
}

void DesktopJavaBridge::ShareTextWX(const std::string& text, int scene) {
    record("ShareTextWX", {text, std::to_string(scene)});
}

void DesktopJavaBridge::OpenWebPage(const std::string& url) {
    record("OpenWebPage", {url});
}

void DesktopJavaBridge::StartVoiceRecord() {
    record("StartVoiceRecord", {});
    m_recording = true;
}

std::string DesktopJavaBridge::StopVoiceRecord() {
    record("StopVoiceRecord", {});
    m_recording = false;
    // The path is returned as set, whether or not a recording was started, and it stays in place
    // for the next stop.
    return m_recordingPath;
}

void DesktopJavaBridge::answerLoginWith(std::string authorisationText) {
    m_loginAnswer = LoginAnswer::Grant;
    m_loginText = std::move(authorisationText);
}

void DesktopJavaBridge::failLoginWith(std::string text) {
    m_loginAnswer = LoginAnswer::Fail;
    m_loginText = std::move(text);
}

void DesktopJavaBridge::leaveLoginUnanswered() {
    // An answer already posted by an earlier LoginWX still arrives, because it carries its own
    // copy of the text.
    m_loginAnswer = LoginAnswer::None;
    m_loginText.clear();
}

void DesktopJavaBridge::setRecordingPath(std::string path) {
    m_recordingPath = std::move(path);
}

std::size_t DesktopJavaBridge::callCount(const std::string& method) const {
    std::size_t count = 0;
    for (const Call& call : m_calls) {
        count += call.method == method ? 1 : 0;
    }
    return count;
}

// Searches from the newest call backwards. The pointer leads into m_calls, so it is good only
// until the next recorded call, which may move the vector's storage, or until clearCalls. Copy the
// entry to keep it longer.
const DesktopJavaBridge::Call* DesktopJavaBridge::lastCall(const std::string& method) const {
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
        if (it->method == method) {
            return &*it;
        }
    }
    return nullptr;
}

void DesktopJavaBridge::record(std::string method, std::vector<std::string> args) {
    // Only the method: arguments may carry a share text or path the log has no need of.
    ZK_LOGD("DesktopJavaBridge: %s", method.c_str());
    // The name is moved away here, so the log line that reads it has to come first.
    m_calls.push_back({std::move(method), std::move(args)});
}

}  // namespace bridge
