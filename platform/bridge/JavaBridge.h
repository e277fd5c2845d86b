#pragma once

#include <string>

// The Java part of the app as the native library sees it: calls out to the activity (WeiXin
// authorisation and sharing, web pages, voice recording) and the two calls back in that carry
// the outcome of a WeiXin authorisation. On the phone both directions go through JNI; on the
// desktop DesktopJavaBridge stands in. Everything here runs on the engine's main thread.
namespace bridge {

// Calls out, one per static method of the app's Java bridge class.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // Starts the WeiXin authorisation; the answer comes back through WxLoginGetAccessToken or
    // WxLoginGetFailToken. The system passes two empty texts.
    virtual void LoginWX(const std::string& first, const std::string& second) = 0;
    virtual void ShareImageWX(const std::string& imagePath, int scene) = 0;
    virtual void ShareUrlWX(const std::string& url, const std::string& title,
                            const std::string& description, int scene) = 0;
    virtual void ShareTextWX(const std::string& text, int scene) = 0;
    virtual void OpenWebPage(const std::string& url) = 0;
    virtual void StartVoiceRecord() = 0;
    // Ends the recording and returns the path of the recorded file (empty when there is none).
    virtual std::string StopVoiceRecord() = 0;
};

// The bridge in use: the one installed, else the desktop stand-in of the process.
JavaBridge& javaBridge();
// Installs a bridge (not owned); none restores the desktop stand-in.
void setJavaBridge(JavaBridge* bridge);

// Calls in, received by the system's WeiXin login. The texts carry the app secret and the
// authorisation code: a receiver never logs or stores them.
class JavaBridgeCallbacks {
public:
    virtual ~JavaBridgeCallbacks() = default;

    // The authorisation was granted: "appid:secret:code:grant_type".
    virtual void WxLoginGetAccessToken(const std::string& text) = 0;
    // The authorisation failed; the text is the Java part's own.
    virtual void WxLoginGetFailToken(const std::string& text) = 0;
};

// Sets the one receiver of the calls in (none clears it).
void setJavaBridgeCallbacks(JavaBridgeCallbacks* callbacks);
JavaBridgeCallbacks* javaBridgeCallbacks();

// The native entry points the Java part calls, on the main thread. Each hands the text to the
// receiver; with no receiver set the call is logged and dropped.
void WxLoginGetAccessToken(const std::string& text);
void WxLoginGetFailToken(const std::string& text);

}  // namespace bridge
