#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace peers {

// A loopback stand-in for the WeiXin web API, the IP-location service and the head-image host.
// It listens on 127.0.0.1 at a free port, answers GET requests from a script of replies per path
// and records every request it sees.
class FakeWebServer {
public:
    static constexpr const char* kAccessTokenPath = "/sns/oauth2/access_token";
    static constexpr const char* kRefreshTokenPath = "/sns/oauth2/refresh_token";
    static constexpr const char* kUserInfoPath = "/sns/userinfo";
    static constexpr const char* kIpLocationPath = "/ws/location/v1/ip";
    static constexpr const char* kHeadImagePrefix = "/head/";

    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        double delaySeconds = 0;      // waits this long before answering (cut short by stop())
        bool dropConnection = false;  // sends the headers, then closes without the body
    };

    struct Request {
        std::string path;
        std::string query;                               // as received, without "?"
        std::multimap<std::string, std::string> params;  // decoded query pairs

        std::string param(const std::string& key) const;
    };

    FakeWebServer();
    ~FakeWebServer();
    FakeWebServer(const FakeWebServer&) = delete;
    FakeWebServer& operator=(const FakeWebServer&) = delete;

    // Starts listening; false when no port could be bound.
    bool start();
    // Starts listening with TLS, under a fresh self-signed certificate whose subject names the
    // given alternative name ("IP:127.0.0.1", "DNS:elsewhere.test"). certificatePath() then
    // holds the certificate, for a client told to trust it.
    bool startTls(const std::string& subjectAltName);
    void stop();

    std::string certificatePath() const { return m_certificatePath; }

    int port() const { return m_port; }
    std::string baseAddress() const;  // "http://127.0.0.1:<port>" (https after startTls)

    // The answer a path gives every time, unless a queued one comes first.
    void setReply(const std::string& path, Reply reply);
    // A one-off answer; queued answers of a path are used in order before its standing one.
    void queueReply(const std::string& path, Reply reply);
    // A standing JSON answer with status 200.
    void setJson(const std::string& path, const std::string& json);
    // A standing redirect (302) of the path to the address.
    void setRedirect(const std::string& path, const std::string& location);

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& path) const;
    // Waits (up to the time-out) until `count` requests have arrived.
    bool waitForRequests(std::size_t count, double timeoutSeconds = 5.0) const;

private:
    bool listen();
    Reply replyFor(const std::string& path);
    void waitDelay(double seconds);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    bool m_tls = false;
    std::string m_folder;
    std::string m_certificatePath;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::map<std::string, Reply> m_standing;
    std::map<std::string, std::string> m_redirects;
    std::map<std::string, std::deque<Reply>> m_queued;
    std::vector<Request> m_requests;
};

}  // namespace peers
