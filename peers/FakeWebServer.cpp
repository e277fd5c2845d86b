/*
 * Serves scripted HTTP or HTTPS replies from a background thread and logs what was asked. A start
 * call binds a port, launches the thread and returns once the accept loop runs; each request is
 * then logged, checked against the redirects and answered from the queued or standing replies. One
 * mutex guards the scripts, the log and the stop flag, because handlers run on server threads
 * while the owner changes scripts or reads the log. One condition variable wakes both callers
 * waiting for requests and replies held back by a delay.
 */
#include "peers/FakeWebServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace peers {

// A missing key and an empty value look the same to the caller.
std::string FakeWebServer::Request::param(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

namespace {

// Writes the certificate if one is given, otherwise the key. The null cipher leaves the key
// unencrypted, so the server can load it without a passphrase.
bool writePem(const std::string& path, X509* certificate, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    const bool ok = certificate != nullptr ? PEM_write_X509(file, certificate) == 1
                                           : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0,
                                                                  nullptr, nullptr) == 1;
    std::fclose(file);
    return ok;
}

// A self-signed certificate for the given alternative name, valid for an hour.
X509* makeCertificate(EVP_PKEY* key, const std::string& subjectAltName) {
    X509* certificate = X509_new();
    // X.509 versions count from zero: 2 means version 3, which extensions need.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starting a minute in the past keeps the certificate valid for a peer whose clock lags
    // slightly.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("fake web server"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const std::pair<int, std::string> extensions[] = {
        {NID_subject_alt_name, subjectAltName},
        {NID_basic_constraints, "critical,CA:TRUE"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        if (extension != nullptr) {
            // X509_add_ext stores a copy, so the local extension still has to be freed.
            X509_add_ext(certificate, extension, -1);
            X509_EXTENSION_free(extension);
        }
    }
    // Signing comes last because the signature covers the key, names, dates and extensions set
    // above.
    X509_sign(certificate, key, EVP_sha256());
    return certificate;
}

}  // namespace

FakeWebServer::FakeWebServer() : m_server(std::make_unique<httplib::Server>()) {}

FakeWebServer::~FakeWebServer() {
    // The thread must be joined before the members go: destroying a joinable std::thread
    // terminates the process.
    stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool FakeWebServer::start() {
    return listen();
}

bool FakeWebServer::startTls(const std::string& subjectAltName) {
    std::string folder = (std::filesystem::temp_directory_path() / "zk-fakeweb-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why the path is built in a writable
    // string.
    if (mkdtemp(folder.data()) == nullptr) {
        return false;
    }
    // Stored before the later steps can fail, so the destructor removes the folder after a failed
    // start too.
    m_folder = folder;
    m_certificatePath = m_folder + "/certificate.pem";
    const std::string keyPath = m_folder + "/key.pem";

    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr) {
        return false;
    }
    X509* certificate = makeCertificate(key, subjectAltName);
    const bool written =
        writePem(m_certificatePath, certificate, nullptr) && writePem(keyPath, nullptr, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!written) {
        return false;
    }
    auto server = std::make_unique<httplib::SSLServer>(m_certificatePath.c_str(), keyPath.c_str());
    if (!server->is_valid()) {
        return false;
    }
    // The swap has to precede listen(), which sets the route and the port on m_server.
    m_server = std::move(server);
    m_tls = true;
    return listen();
}

bool FakeWebServer::listen() {
    m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Request seen;
        seen.path = req.path;
        const std::size_t mark = req.target.find('?');
        seen.query = mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
        seen.params.insert(req.params.begin(), req.params.end());
        {
            // The request is logged before any delay or reply, so waitForRequests can return while
            // the answer is still held back. The lock ends with this block because replyFor and
            // waitDelay take the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(seen);
        }
        m_changed.notify_all();

        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A redirect matches the exact path only and wins over queued and standing replies; a
            // queued reply for that path stays in its queue.
            const auto redirect = m_redirects.find(req.path);
            if (redirect != m_redirects.end()) {
                res.status = 302;
                res.set_header("Location", redirect->second);
                return;
            }
        }
        const Reply reply = replyFor(req.path);
        waitDelay(reply.delaySeconds);
        res.status = reply.status;
        if (reply.dropConnection) {
            // Promise a body, then refuse to write it: the peer sees the connection close.
            res.set_content_provider(
                reply.body.size() + 16, reply.contentType,
                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(reply.body, reply.contentType.c_str());
    });
    // The port is known before the thread starts, so baseAddress() is complete once listen()
    // returns true.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only ends a server whose accept loop runs, so wait for the loop.
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void FakeWebServer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that a handler in waitDelay cannot miss it between its check and
        // its sleep. The wake-up then ends delays early, and the join does not have to sit them
        // out. The flag is not cleared again.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string FakeWebServer::baseAddress() const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

void FakeWebServer::setReply(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_standing[path] = std::move(reply);
}

void FakeWebServer::queueReply(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queued[path].push_back(std::move(reply));
}

void FakeWebServer::setRedirect(const std::string& path, const std::string& location) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redirects[path] = location;
}

void FakeWebServer::setJson(const std::string& path, const std::string& json) {
    Reply reply;
    reply.body = json;
    setReply(path, std::move(reply));
}

std::vector<FakeWebServer::Request> FakeWebServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<FakeWebServer::Request> FakeWebServer::requestsTo(const std::string& path) const {
    std::vector<Request> matching;
    // Works on the snapshot that requests() returns, so the mutex is not held while filtering.
    for (const Request& request : requests()) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

bool FakeWebServer::waitForRequests(std::size_t count, double timeoutSeconds) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts every logged request, including redirected ones and those answered with 404. The
    // result is false if the count is still too low at the time-out.
    return m_changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return m_requests.size() >= count; });
}

// The queued answers of the exact path first, then its standing answer, then the standing
// answer of a registered folder ("/head/") that holds the path; 404 when none is scripted.
FakeWebServer::Reply FakeWebServer::replyFor(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto queued = m_queued.find(path);
    if (queued != m_queued.end() && !queued->second.empty()) {
        // Each queued reply is used up by one request: with two queued, the third request gets the
        // standing answer.
        Reply reply = std::move(queued->second.front());
        queued->second.pop_front();
        return reply;
    }
    auto standing = m_standing.find(path);
    if (standing != m_standing.end()) {
        return standing->second;
    }
    // The map is sorted, so the shortest matching folder wins: "/head/" is found before
    // "/head/big/".
    for (const auto& [key, reply] : m_standing) {
        if (!key.empty() && key.back() == '/' && path.rfind(key, 0) == 0) {
            return reply;
        }
    }
    Reply missing;
    missing.status = 404;
    missing.body = R"({"errcode":404,"errmsg":"no such path"})";
    return missing;
}

void FakeWebServer::waitDelay(double seconds) {
    if (seconds <= 0) {
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait releases the mutex, so other requests proceed meanwhile. New requests also signal
    // m_changed, but the predicate sends the wait back to sleep until the time is up or stop() is
    // called.
    m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_stopping; });
}

}  // namespace peers
