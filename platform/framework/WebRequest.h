#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/framework/MainThread.h"

// Web GET requests. Each request runs on a worker thread of its own; its answer, or the reason
// it failed, is handed to the main loop and delivered there to the requester's callback.
namespace framework {

namespace detail {
struct WebResult;
struct WebClientShared;
}  // namespace detail

enum class WebFailure {
    None,        // the answer arrived and was read
    Network,     // no answer: refused, reset, name or TLS failure, answer too large
    HttpStatus,  // the server answered with a status outside 200-299
    BadJson,     // the body is not a JSON document
    Timeout,     // no complete answer within the time-out
    Aborted,     // the client shut down before the answer came
};

const char* webFailureName(WebFailure failure);

// What a JSON request delivers. `document` holds the parsed body when `ok()`.
struct WebReply {
    WebFailure failure = WebFailure::None;
    long httpStatus = 0;
    std::string reason;  // for the log; never carries the request's query
    rapidjson::Document document;

    bool ok() const { return failure == WebFailure::None; }
};

// What a raw request (an image) delivers: the body bytes when `ok()`.
struct WebBytesReply {
    WebFailure failure = WebFailure::None;
    long httpStatus = 0;
    std::string reason;
    std::string body;

    bool ok() const { return failure == WebFailure::None; }
};

using WebJsonCallback = std::function<void(WebReply&)>;
using WebBytesCallback = std::function<void(WebBytesReply&)>;

// Held by an object that makes requests. When it goes (or `cancelAll` runs), answers still on
// their way to its requests are dropped, so no callback runs on a dead object. Main thread only.
class WebRequestOwner {
public:
    WebRequestOwner();
    ~WebRequestOwner() = default;
    WebRequestOwner(const WebRequestOwner&) = delete;
    WebRequestOwner& operator=(const WebRequestOwner&) = delete;

    void cancelAll();

private:
    friend class WebRequestClient;
    std::shared_ptr<int> m_token;
};

class WebRequestClient {
public:
    struct Options {
        long timeoutMs = 10000;
        long connectTimeoutMs = 5000;
        std::size_t maxJsonBytes = 1 << 20;
        std::size_t maxBytesBytes = 4 << 20;
        // Certificates to trust instead of the system's (a private deployment, the tests).
        std::string caBundlePath;
    };

    // `poster` hands finished requests to the main loop; empty means framework::postToMainThread.
    explicit WebRequestClient(MainThreadPoster poster = {});
    WebRequestClient(MainThreadPoster poster, Options options);
    // Aborts transfers still running and joins every worker; answers not yet delivered are dropped.
    ~WebRequestClient();
    WebRequestClient(const WebRequestClient&) = delete;
    WebRequestClient& operator=(const WebRequestClient&) = delete;

    // The client of the program, made on first use.
    static WebRequestClient& shared();

    // Starts a GET whose body is read as JSON. Returns the request's id (never 0). Main thread.
    int getJson(const std::string& url, WebJsonCallback callback,
                const WebRequestOwner* owner = nullptr);
    // Starts a GET whose body is delivered as it came. Redirects are followed (http and https
    // only), as image hosts use them.
    int getBytes(const std::string& url, WebBytesCallback callback,
                 const WebRequestOwner* owner = nullptr);

    // Drops the answer of one request; its callback will not run.
    void cancel(int requestId);

    // Requests started and not yet delivered or cancelled.
    std::size_t pendingCount() const;

private:
    int start(const std::string& url, bool json, std::function<void(detail::WebResult&)> deliver,
              const WebRequestOwner* owner);

    Options m_options;
    MainThreadPoster m_poster;
    std::shared_ptr<detail::WebClientShared> m_shared;
};

// Percent-encodes every byte outside the unreserved set of RFC 3986 (letters, digits, "-._~").
std::string percentEncode(std::string_view text);

// Appends one query pair the way the web requests build their addresses: "&" unless the address
// ends in "?", then the key, "=" and the value, both percent-encoded.
void appendQueryPair(std::string& address, std::string_view key, std::string_view value);

// base + path + "?" + the pairs in order.
std::string makeQueryAddress(std::string_view base, std::string_view path,
                             const std::vector<std::pair<std::string, std::string>>& pairs);

// The address without its query, for log lines (queries carry tokens and keys).
std::string addressForLog(std::string_view address);

}  // namespace framework
