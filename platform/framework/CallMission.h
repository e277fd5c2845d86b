#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/RequestMission.h"

namespace framework {

// A request mission that keeps a queue of request closures and a table of reply handlers.
// When the connection stands every queued closure runs, in queue order, and the queue is
// emptied (a closure queued by a running one runs after those queued before it); a reply goes by its sub-command alone to the first handler registered for it, and
// a reply whose sub-command has none is refused. A connection that fails or closes drops
// the requests still queued: a later call starts afresh.
class CallMission : public RequestMission {
public:
    using Request = std::function<void()>;
    using ReplyHandler = std::function<void(void* data, int size)>;

    CallMission(std::string name, const char* address, int port);
    ~CallMission() override;

    const std::string& name() const { return name_; }
    void addNetCall(int sub, ReplyHandler handler, std::string handlerName);
    // Queues a request and starts the mission.
    void addLinkCall(Request request);
    std::size_t queuedCalls() const { return queue_.size(); }

    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int code) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    struct NetCall {
        int sub;
        ReplyHandler handler;
        std::string name;
    };

    std::string name_;
    std::vector<NetCall> handlers_;
    std::vector<Request> queue_;
    bool linking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace framework
