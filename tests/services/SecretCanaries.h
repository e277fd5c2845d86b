#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ResourceFiles.h"

// Recognisable values for every secret and id of the login chain, the WeiXin answers that
// carry them, and what the app wrote to disk, for the tests that look for them in the log and
// in the files written in the clear.
namespace svctest::canary {

struct Canary {
    const char* what;
    const char* value;
};

inline constexpr const char* kCode = "CNRY-code-5eb1";
inline constexpr const char* kSecret = "CNRY-secret-c4d8";
inline constexpr const char* kToken = "CNRY-token-0a7c";
inline constexpr const char* kRefresh = "CNRY-refresh-91f3";
inline constexpr const char* kToken2 = "CNRY-token-2d4e";
inline constexpr const char* kRefresh2 = "CNRY-refresh-6b20";
inline constexpr const char* kPassword = "CNRY-logonpw-7e15";
inline constexpr const char* kLocationKey = "CNRY-lockey-3a9b";
inline constexpr const char* kOpenId = "CNRY-openid-e2f6";

inline const std::vector<Canary>& all() {
    static const std::vector<Canary> canaries = {
        {"WeiXin code", kCode},        {"app secret", kSecret},         {"access token", kToken},
        {"refresh token", kRefresh},   {"refreshed token", kToken2},    {"new refresh token", kRefresh2},
        {"logon password", kPassword}, {"location key", kLocationKey}, {"openid", kOpenId},
    };
    return canaries;
}

// The Java part's answer: app id, app secret, authorisation code, grant type.
inline std::string grant(const std::string& appId) {
    return appId + ":" + kSecret + ":" + kCode + ":authorization_code";
}

inline std::string tokenAnswer(const char* token, const char* refresh) {
    return std::string(R"({"access_token":")") + token + R"(","expires_in":7200,"refresh_token":")" +
           refresh + R"(","openid":")" + kOpenId + R"(","scope":"snsapi_userinfo","unionid":"union-4d"})";
}

inline std::string userAnswer(const std::string& headAddress = "http://head.example/abc/0") {
    return std::string(R"({"openid":")") + kOpenId +
           R"(","nickname":"张三","sex":2,"province":"湖南","city":"长沙","country":"中国",)"
           R"("headimgurl":")" + headAddress + R"(","privilege":[],"unionid":"union-4d"})";
}

// Every file under the app's folders (the settings folder, the writable folder, the data
// folder), with its bytes.
inline std::vector<std::pair<std::filesystem::path, std::string>> writtenFiles(
    const std::string& settingsFolder) {
    std::vector<std::filesystem::path> folders = {settingsFolder,
                                                  engine::ResourceFiles::getInstance()->writablePath()};
    if (const char* data = std::getenv("ZK_DATA_DIR")) {
        folders.emplace_back(data);
    }
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ignored;
        for (std::filesystem::recursive_directory_iterator it(folder, ignored), end; it != end;
             it.increment(ignored)) {
            if (it->is_regular_file()) {
                std::ifstream in(it->path(), std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                files.emplace_back(it->path(), bytes.str());
            }
        }
    }
    return files;
}

}  // namespace svctest::canary
