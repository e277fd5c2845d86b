/*
 * Fetches web addresses with curl, one thread per request, and hands each answer back through the
 * main loop. start files a transfer under a new id and launches runWorker, which downloads, parses
 * JSON where asked and posts deliverOnMainThread with the result. The table of waiting transfers
 * belongs to the main thread and takes no lock, while the worker table and the stop flag are
 * shared under the mutex. Cancelling a request or losing its requester discards the answer but
 * does not stop the download.
 */
#include "platform/framework/WebRequest.h"

#include <curl/curl.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/engine/Log.h"

namespace framework {

namespace detail {

// What a worker produces: plain data, safe to destroy on any thread.
struct WebResult {
    // Stays None until a step fails; the status check and the JSON parsing run only while it is
    // None.
    WebFailure failure = WebFailure::None;
    // Remains 0 when no HTTP response arrived.
    long httpStatus = 0;
    std::string reason;
    std::string body;
    rapidjson::Document document;
};

// A request waiting for its answer. Main thread only.
struct PendingTransfer {
    std::string logAddress;
    std::function<void(WebResult&)> deliver;
    std::weak_ptr<int> owner;
    // An unset weak pointer also reports expired, so this flag tells a request made without an
    // owner from one whose owner has gone.
    bool hasOwner = false;
};

// The worker sets finished under the mutex as its last step. start later joins and removes such
// threads, and the destructor joins the rest.
struct WorkerThread {
    std::thread thread;
    bool finished = false;
};

// The client's state. Answers on their way to the main loop hold it weakly, so an answer that
// arrives after the client has gone finds nothing and is dropped.
struct WebClientShared {
    // Main thread only.
    std::map<int, PendingTransfer> transfers;
    int nextId = 1;

    // Shared with the workers, under the mutex.
    std::mutex mutex;
    // Set by the destructor; a worker that finds it set posts no answer.
    bool stopping = false;
    std::map<int, WorkerThread> workers;
    MainThreadPoster poster;

    // Atomic because curl's progress callback reads it during a transfer without taking the mutex.
    std::atomic<bool> abort{false};
};

}  // namespace detail

using detail::WebClientShared;
using detail::WebResult;

const char* webFailureName(WebFailure failure) {
    switch (failure) {
        case WebFailure::None:
            return "none";
        case WebFailure::Network:
            return "network error";
        case WebFailure::HttpStatus:
            return "HTTP status";
        case WebFailure::BadJson:
            return "bad JSON";
        case WebFailure::Timeout:
            return "time-out";
        case WebFailure::Aborted:
            return "aborted";
    }
    return "?";
}

WebRequestOwner::WebRequestOwner() : m_token(std::make_shared<int>(0)) {}

// Replacing the token expires the weak pointers held by earlier requests, so their answers are
// dropped, while requests made afterwards hold the new token and are delivered.
void WebRequestOwner::cancelAll() {
    m_token = std::make_shared<int>(0);
}

namespace {

struct TransferRequest {
    int id = 0;
    std::string url;
    bool json = false;
    long timeoutMs = 0;
    long connectTimeoutMs = 0;
    std::size_t limit = 0;
    std::string caBundlePath;
};

// The client's constructor runs this before it starts any worker, so curl's global setup is not
// left to the first curl_easy_init on a worker thread.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct BodySink {
    std::string* body;
    std::size_t limit;
    // curl reports just a write error when the sink refuses data, so this flag keeps the real
    // cause for classifyTransfer.
    bool tooLarge = false;
};

// curl may call this many times for one body, so the bound is checked against the running total.
// With a limit of 100 and 90 bytes held, 10 more are accepted and 11 fail the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->tooLarge = true;
        return 0;  // fails the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

// A nonzero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool isHttpsAddress(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    return url.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
               // Only the address is lowered, as the scheme is already lower case. The cast is
               // needed because tolower is undefined for negative char values.
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

// curl keeps the pointers to the sink, the abort flag and the error buffer, so all three must
// outlive the transfer.
void configure(CURL* curl, const TransferRequest& request, BodySink& sink, std::atomic<bool>& abort,
               char* errorBuffer) {
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for time-outs, which would not work with transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Other schemes curl may support, such as file, are refused.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caBundlePath.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caBundlePath.c_str());
    }
    // This limit covers the whole transfer, connecting included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // The JSON services answer directly; image hosts send their pictures through redirects.
    // The addresses come from the server, so an https one is never followed to plain http.
    if (!request.json) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         isHttpsAddress(request.url) ? "https" : "http,https");
    }
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // curl calls the progress function only when progress reporting is switched on, and without it
    // the abort flag would go unseen.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
}

// An oversized body is classed as Network and told apart by its reason alone. For other errors
// curl's detailed message is preferred, with the general text for the code as fallback.
void classifyTransfer(CURLcode code, const BodySink& sink, const char* errorBuffer,
                      WebResult& result) {
    if (code == CURLE_OK) {
        return;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        result.failure = WebFailure::Timeout;
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.failure = WebFailure::Aborted;
    } else {
        result.failure = WebFailure::Network;
    }
    if (sink.tooLarge) {
        result.reason = "answer too large";
    } else {
        result.reason = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    }
}

void performGet(const TransferRequest& request, std::atomic<bool>& abort, WebResult& result) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.failure = WebFailure::Network;
        result.reason = "no transfer handle";
        return;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySink sink{&result.body, request.limit};
    configure(curl, request, sink, abort, errorBuffer);
    const CURLcode code = curl_easy_perform(curl);
    // The status must be read before the cleanup, which frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    curl_easy_cleanup(curl);
    classifyTransfer(code, sink, errorBuffer, result);
    // curl treats any completed exchange as success, so the status is judged here. JSON requests
    // do not follow redirects, so a 302 ends them with "status 302".
    if (result.failure == WebFailure::None &&
        (result.httpStatus < 200 || result.httpStatus > 299)) {
        result.failure = WebFailure::HttpStatus;
        result.reason = "status " + std::to_string(result.httpStatus);
    }
}

// The services answer with one JSON object; anything else is refused here, so that callers may
// look members up without checking the document's kind first.
void parseJson(WebResult& result) {
    // Iterative parsing: a deeply nested body cannot exhaust the worker's stack.
    result.document.Parse<rapidjson::kParseIterativeFlag>(result.body.data(), result.body.size());
    if (result.document.HasParseError()) {
        result.failure = WebFailure::BadJson;
        result.reason = rapidjson::GetParseError_En(result.document.GetParseError());
        // Leaves an empty object behind, so member look-ups stay valid after a failure.
        result.document.SetObject();
        return;
    }
    if (!result.document.IsObject()) {
        result.failure = WebFailure::BadJson;
        result.reason = "not a JSON object";
        result.document.SetObject();
    }
}

// Runs as a posted task, possibly long after the request was cancelled or the client destroyed.
// Each of these cases ends in a silent or logged drop, and the requester's callback is not called.
void deliverOnMainThread(const std::weak_ptr<WebClientShared>& weak, int id, WebResult& result) {
    const std::shared_ptr<WebClientShared> shared = weak.lock();
    if (!shared) {
        return;
    }
    auto it = shared->transfers.find(id);
    if (it == shared->transfers.end()) {
        return;  // cancelled
    }
    // The entry is taken out before the callback runs, so the callback can start or cancel
    // requests, and pendingCount no longer includes this one.
    detail::PendingTransfer transfer = std::move(it->second);
    shared->transfers.erase(it);
    if (transfer.hasOwner && transfer.owner.expired()) {
        ZK_LOGD("WebRequestClient: answer to request %d dropped, its requester is gone", id);
        return;
    }
    if (result.failure != WebFailure::None) {
        ZK_LOGW("WebRequestClient: %s failed (%s): %s", transfer.logAddress.c_str(),
                webFailureName(result.failure), result.reason.c_str());
    }
    transfer.deliver(result);
}

// What every kind of reply tells: how the request ended.
template <class Reply>
void takeOutcome(Reply& reply, WebResult& result) {
    reply.failure = result.failure;
    reply.httpStatus = result.httpStatus;
    reply.reason = std::move(result.reason);
}

// The raw pointer stays valid because the client's destructor joins the worker before releasing
// the state. The weak pointer is for the posted task, which may outlive the client.
void runWorker(WebClientShared* shared, std::weak_ptr<WebClientShared> weak,
               TransferRequest request) {
    // Held by shared pointer because the posted task must be copyable and a rapidjson document is
    // not.
    auto result = std::make_shared<WebResult>();
    performGet(request, shared->abort, *result);
    if (request.json && result->failure == WebFailure::None) {
        parseJson(*result);
    }
    // Held from the check of stopping through the post, so nothing is posted once the destructor
    // has set the flag. The poster therefore runs under the mutex and must queue the task, not run
    // it at once.
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->stopping) {
        const int id = request.id;
        shared->poster(
            [weak = std::move(weak), id, result] { deliverOnMainThread(weak, id, *result); });
    }
    // The entry is absent when the destructor has already taken the table over.
    auto worker = shared->workers.find(request.id);
    if (worker != shared->workers.end()) {
        worker->second.finished = true;
    }
}

}  // namespace

WebRequestClient::WebRequestClient(MainThreadPoster poster)
    : WebRequestClient(std::move(poster), Options()) {}

WebRequestClient::WebRequestClient(MainThreadPoster poster, Options options)
    : m_options(options), m_shared(std::make_shared<WebClientShared>()) {
    initCurlOnce();
    if (poster) {
        m_shared->poster = std::move(poster);
    } else {
        m_shared->poster = [](MainThreadTask task) { postToMainThread(std::move(task)); };
    }
}

// Stops all workers and waits for them. Answers already queued find their weak pointer expired and
// are dropped.
WebRequestClient::~WebRequestClient() {
    std::map<int, detail::WorkerThread> workers;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->abort = true;
        // The threads are moved out and joined after the lock is released, since each worker takes
        // the mutex before it ends and would otherwise block the join forever.
        workers.swap(m_shared->workers);
    }
    for (auto& [id, worker] : workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

// Made on first use and destroyed at program exit, where the destructor joins any workers still
// running.
WebRequestClient& WebRequestClient::shared() {
    static WebRequestClient client;
    return client;
}

int WebRequestClient::getJson(const std::string& url, WebJsonCallback callback,
                              const WebRequestOwner* owner) {
    auto deliver = [callback = std::move(callback)](WebResult& result) {
        WebReply reply;
        takeOutcome(reply, result);
        // Swapping hands the parsed document over without copying it.
        reply.document.Swap(result.document);
        if (!reply.ok()) {
            // A request that failed before parsing has a null document; this gives the callback an
            // empty object instead.
            reply.document.SetObject();
        }
        if (callback) {
            callback(reply);
        }
    };
    return start(url, true, std::move(deliver), owner);
}

int WebRequestClient::getBytes(const std::string& url, WebBytesCallback callback,
                               const WebRequestOwner* owner) {
    auto deliver = [callback = std::move(callback)](WebResult& result) {
        WebBytesReply reply;
        takeOutcome(reply, result);
        // The body is passed on for a successful reply only, so a server's error page is not taken
        // for the requested bytes.
        if (reply.ok()) {
            reply.body = std::move(result.body);
        }
        if (callback) {
            callback(reply);
        }
    };
    return start(url, false, std::move(deliver), owner);
}

// The worker keeps running, and its answer finds no entry and is dropped. An unknown id does
// nothing.
void WebRequestClient::cancel(int requestId) {
    m_shared->transfers.erase(requestId);
}

std::size_t WebRequestClient::pendingCount() const {
    return m_shared->transfers.size();
}

// Returns the id before the callback can run, since the answer, even for a failed thread start,
// goes through the poster.
int WebRequestClient::start(const std::string& url, bool json,
                            std::function<void(WebResult&)> deliver, const WebRequestOwner* owner) {
    const int id = m_shared->nextId++;
    // Filed before the worker starts, so the answer has an entry to find.
    detail::PendingTransfer& transfer = m_shared->transfers[id];
    transfer.logAddress = addressForLog(url);
    transfer.deliver = std::move(deliver);
    if (owner != nullptr) {
        transfer.owner = owner->m_token;
        transfer.hasOwner = true;
    }

    TransferRequest request;
    request.id = id;
    request.url = url;
    request.json = json;
    request.timeoutMs = m_options.timeoutMs;
    request.connectTimeoutMs = m_options.connectTimeoutMs;
    request.limit = json ? m_options.maxJsonBytes : m_options.maxBytesBytes;
    request.caBundlePath = m_options.caBundlePath;

    // Collects workers that have marked themselves finished. They set the mark under this mutex,
    // so seeing it here means they no longer need the lock and can be joined while it is held.
    std::vector<std::thread> finished;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    for (auto it = m_shared->workers.begin(); it != m_shared->workers.end();) {
        if (it->second.finished) {
            finished.push_back(std::move(it->second.thread));
            it = m_shared->workers.erase(it);
        } else {
            ++it;
        }
    }
    try {
        m_shared->workers[id].thread =
            std::thread(runWorker, m_shared.get(), std::weak_ptr<WebClientShared>(m_shared),
                        std::move(request));
    } catch (const std::system_error& error) {
        // Removes the entry, which has no running thread to join.
        m_shared->workers.erase(id);
        auto result = std::make_shared<WebResult>();
        result->failure = WebFailure::Network;
        result->reason = std::string("no worker thread: ") + error.what();
        std::weak_ptr<WebClientShared> weak = m_shared;
        m_shared->poster([weak, id, result] { deliverOnMainThread(weak, id, *result); });
    }
    // Finished workers have only their return left; joining them here keeps no thread behind.
    for (std::thread& thread : finished) {
        thread.join();
    }
    return id;
}

std::string percentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, in which every byte becomes three characters.
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            // The two digits are the byte's high and low halves: '/' is 0x2F, giving 2 and F, so
            // "%2F". Text in UTF-8 is encoded byte by byte.
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
    return out;
}

// The first pair follows the '?' directly and later ones get '&'. An encoded value cannot end in
// '?', so the last character is enough to tell them apart. An '&' inside a value becomes "%26" and
// does not start a new pair.
void appendQueryPair(std::string& address, std::string_view key, std::string_view value) {
    if (address.empty() || address.back() != '?') {
        address.push_back('&');
    }
    address += percentEncode(key);
    address.push_back('=');
    address += percentEncode(value);
}

// Base and path are joined as they are, without encoding or an added slash. Without pairs the
// address ends in '?'.
std::string makeQueryAddress(std::string_view base, std::string_view path,
                             const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string address(base);
    address += path;
    address.push_back('?');
    for (const auto& [key, value] : pairs) {
        appendQueryPair(address, key, value);
    }
    return address;
}

// Keeps query values and fragments out of the log. An address with neither is returned whole, as
// find_first_of then gives npos.
std::string addressForLog(std::string_view address) {
    return std::string(address.substr(0, address.find_first_of("?#")));
}

}  // namespace framework
