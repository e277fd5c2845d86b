#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/SettingsStore.h"
#include "platform/framework/WebRequest.h"
#include "services/IWeiXinMissionSink.h"
#include "services/ServiceWebClient.h"
#include "peers/FakeWebServer.h"

// Pieces the services' tests share: a settings store on a folder of the test's own, the web
// client pointed at the fake web server's certificate, and a pump that runs frames until a
// web answer has been handled.
namespace svctest {

// Opens the settings store on a fresh temporary folder; forgets it and the folder afterwards.
class TempSettings {
public:
    TempSettings() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zk-svc-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::SettingsStore::getInstance()->open(folder_);
    }
    ~TempSettings() {
        engine::SettingsStore::getInstance()->reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    const std::string& folder() const { return folder_; }
    std::string fileText(const char* name) const {
        std::ifstream in(std::filesystem::path(folder_) / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    std::string folder_;
};

// A web client that trusts the fake server's certificate, installed for the services while it
// lives. Its answers go to the director's hand-over queue, like the program's.
class TrustingWebClient {
public:
    explicit TrustingWebClient(const peers::FakeWebServer& server) {
        framework::WebRequestClient::Options options;
        options.caBundlePath = server.certificatePath();
        options.timeoutMs = 5000;
        client_ =
            std::make_unique<framework::WebRequestClient>(framework::MainThreadPoster{}, options);
        setServiceWebClient(client_.get());
    }
    ~TrustingWebClient() { setServiceWebClient(nullptr); }
    TrustingWebClient(const TrustingWebClient&) = delete;
    TrustingWebClient& operator=(const TrustingWebClient&) = delete;

    framework::WebRequestClient& client() { return *client_; }

private:
    std::unique_ptr<framework::WebRequestClient> client_;
};

// Runs `step` (one frame) until the condition holds. Web answers come from worker threads, so
// between frames the pump gives them real time; the wall-clock bound only ends a broken test.
inline bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done,
                      double boundSeconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Lets work that is still on its way (a web answer, a posted bridge answer) arrive.
inline void pumpFor(const std::function<void()>& step, double realSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < end) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A WeiXin sink that writes what it hears into a journal shared with other sinks, so a test
// sees the order across sinks.
class JournalSink : public IWeiXinMissionSink {
public:
    JournalSink(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(journal) {}

    void onWxLoginSuccess(WxUserInfo info) override {
        records.push_back(info);
        journal_.push_back(name_ + ":ok:" + info.openid);
        if (onEvent) {
            onEvent();
        }
    }
    void onWxLoginFail(std::string text) override {
        journal_.push_back(name_ + ":fail:" + text);
        if (onEvent) {
            onEvent();
        }
    }

    std::vector<WxUserInfo> records;
    std::function<void()> onEvent;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

}  // namespace svctest
