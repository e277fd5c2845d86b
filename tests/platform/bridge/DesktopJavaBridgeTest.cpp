/*
 * Checks the desktop bridge through the global bridge accessor: a call is recorded at once, but a
 * login answer reaches the callbacks only when the main queue is run. The fixture puts its own
 * queue, bridge and recording callbacks into global slots. A login test then scripts the answer,
 * makes the call, runs the queue and looks at both the call log and the received texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bridge/DesktopJavaBridge.h"
#include "platform/framework/MainQueue.h"

namespace {

using bridge::DesktopJavaBridge;

// Keeps the two outcomes in separate lists, so a test can show that one arrived and that the other
// did not.
struct RecordingCallbacks : bridge::JavaBridgeCallbacks {
    void WxLoginGetAccessToken(const std::string& text) override { granted.push_back(text); }
    void WxLoginGetFailToken(const std::string& text) override { failed.push_back(text); }
    std::vector<std::string> granted;
    std::vector<std::string> failed;
};

class DesktopJavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue takes over main-thread posting, so nothing is delivered until a test calls
        // runPending; the old poster is kept for TearDown.
        previousPoster = framework::setMainThreadPoster(queue.poster());
        bridge::setJavaBridge(&desktop);
        bridge::setJavaBridgeCallbacks(&callbacks);
    }
    void TearDown() override {
        // The global slots point at members of this fixture, so they are cleared before those
        // members are destroyed.
        bridge::setJavaBridgeCallbacks(nullptr);
        bridge::setJavaBridge(nullptr);
        framework::setMainThreadPoster(previousPoster);
    }

    zktest::MainQueue queue;
    framework::MainThreadPoster previousPoster;
    DesktopJavaBridge desktop;
    RecordingCallbacks callbacks;
};

TEST_F(DesktopJavaBridgeTest, LoginStartIsAnsweredOnALaterMainLoopTurn) {
    desktop.answerLoginWith("wx0123:secret:code9:authorization_code");
    bridge::javaBridge().LoginWX("", "");

    ASSERT_EQ(desktop.callCount("LoginWX"), 1u);
    EXPECT_EQ(desktop.lastCall("LoginWX")->args, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(callbacks.granted.empty());  // not from inside the call

    queue.runPending();
    EXPECT_EQ(callbacks.granted,
              (std::vector<std::string>{"wx0123:secret:code9:authorization_code"}));
    EXPECT_TRUE(callbacks.failed.empty());
}

TEST_F(DesktopJavaBridgeTest, LoginAnswersFollowTheScript) {
    desktop.failLoginWith("user cancelled");
    bridge::javaBridge().LoginWX("", "");
    queue.runPending();
    EXPECT_EQ(callbacks.failed, (std::vector<std::string>{"user cancelled"}));

    desktop.leaveLoginUnanswered();
    bridge::javaBridge().LoginWX("", "");
    queue.runPending();
    // Still the one failure from the first login: the unanswered call added nothing, though it was
    // recorded as the second call below.
    EXPECT_EQ(callbacks.failed.size(), 1u);
    EXPECT_TRUE(callbacks.granted.empty());
    EXPECT_EQ(desktop.callCount("LoginWX"), 2u);

    // With nobody listening the answer is dropped, not delivered to a stale receiver.
    desktop.answerLoginWith("a:b:c:d");
    bridge::javaBridge().LoginWX("", "");
    // The receiver goes away after the call but before the queue runs, so the bridge has to look
    // for it at delivery, not when the login starts.
    bridge::setJavaBridgeCallbacks(nullptr);
    queue.runPending();
    EXPECT_TRUE(callbacks.granted.empty());
}

TEST_F(DesktopJavaBridgeTest, SharesPagesAndRecordingsAreRecorded) {
    bridge::JavaBridge& java = bridge::javaBridge();
    java.ShareImageWX("/tmp/screenshot.png", 0);
    java.ShareUrlWX("https://example.test/dl", "title", "desc", 1);
    java.ShareTextWX("hello", 0);
    java.OpenWebPage("https://example.test/update");

    EXPECT_FALSE(desktop.isRecording());
    java.StartVoiceRecord();
    EXPECT_TRUE(desktop.isRecording());
    EXPECT_EQ(java.StopVoiceRecord(), "");  // nothing recorded unless told
    desktop.setRecordingPath("/tmp/voice.amr");
    java.StartVoiceRecord();
    EXPECT_EQ(java.StopVoiceRecord(), "/tmp/voice.amr");
    EXPECT_FALSE(desktop.isRecording());

    std::vector<std::string> methods;
    for (const auto& call : desktop.calls()) {
        methods.push_back(call.method);
    }
    EXPECT_EQ(methods,
              (std::vector<std::string>{"ShareImageWX", "ShareUrlWX", "ShareTextWX", "OpenWebPage",
                                        "StartVoiceRecord", "StopVoiceRecord", "StartVoiceRecord",
                                        "StopVoiceRecord"}));
    // Numeric arguments are logged as decimal text, so the 0 passed above is compared as "0".
    EXPECT_EQ(desktop.lastCall("ShareImageWX")->args,
              (std::vector<std::string>{"/tmp/screenshot.png", "0"}));
    EXPECT_EQ(desktop.lastCall("ShareUrlWX")->args,
              (std::vector<std::string>{"https://example.test/dl", "title", "desc", "1"}));
    EXPECT_EQ(desktop.lastCall("OpenWebPage")->args,
              (std::vector<std::string>{"https://example.test/update"}));
    // A method that was never called gives a null pointer, so callers must check before reading
    // args.
    EXPECT_EQ(desktop.lastCall("LoginWX"), nullptr);
}

TEST(JavaBridgeTest, DesktopStandInIsUsedUntilABridgeIsInstalled) {
    bridge::setJavaBridge(nullptr);
    EXPECT_NE(dynamic_cast<DesktopJavaBridge*>(&bridge::javaBridge()), nullptr);
    DesktopJavaBridge mine;
    bridge::setJavaBridge(&mine);
    EXPECT_EQ(&bridge::javaBridge(), &mine);
    // The slot must let go of the local bridge before it leaves scope; the accessor then falls
    // back to another object.
    bridge::setJavaBridge(nullptr);
    EXPECT_NE(&bridge::javaBridge(), &mine);
}

}  // namespace
